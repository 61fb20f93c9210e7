// What the Windows platform layer alone does with a path over 259 characters: the \\?\ form
// that Windows' file calls take one in. Run under wine, which has no such limit: these show that
// the long form reaches the same files, not that a real Windows needs it.

#include "platform/windows/wide.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/files.h"
#include "platform/filesystem.h"
#include "platform/probe.h"
#include "temp_dir.h"

namespace {

// A folder name of 50 letters; six of them nest deeper than 259 characters.
const std::string folder(50, 'd');

std::string deep_path(int depth) {
  std::string path;
  for (int n = 0; n < depth; ++n) path += folder + "/";
  return path;
}

}  // namespace

TEST(LongForm, OnlyAPathOver259CharactersTakesIt) {
  const std::wstring long_tail(300, L'x');
  struct Case {
    const char* label;
    std::wstring whole;
    std::wstring taken;
  } cases[] = {
      {"short", L"C:\\dir\\HELP.TXT", L"C:\\dir\\HELP.TXT"},
      {"259 characters", L"C:\\" + std::wstring(256, L'x'), L"C:\\" + std::wstring(256, L'x')},
      {"260 characters", L"C:\\" + std::wstring(257, L'x'),
       L"\\\\?\\C:\\" + std::wstring(257, L'x')},
      {"a share", L"\\\\server\\share\\" + long_tail, L"\\\\?\\UNC\\server\\share\\" + long_tail},
      {"already in the long form", L"\\\\?\\C:\\" + long_tail, L"\\\\?\\C:\\" + long_tail},
      {"a device", L"\\\\.\\" + long_tail, L"\\\\.\\" + long_tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(long_form(c.whole), c.taken);
  }
}

TEST(FilePath, AShortNameStaysAsGivenALongOneIsMadeWhole) {
  TempWorkDir dir;
  EXPECT_EQ(file_path("docs/HELP.TXT"), L"docs/HELP.TXT");
  const std::wstring taken = file_path(deep_path(6) + "HELP.TXT");
  EXPECT_TRUE(taken.starts_with(L"\\\\?\\")) << narrow(taken);
  EXPECT_EQ(taken.find(L'/'), std::wstring::npos) << narrow(taken);
  EXPECT_TRUE(taken.ends_with(L"\\" + wide(folder) + L"\\HELP.TXT")) << narrow(taken);
}

TEST(FilePath, AFileDeeperThan259CharactersIsFoundReadAndWritten) {
  TempWorkDir dir;
  std::string path;
  for (int n = 0; n < 6; ++n) {
    path += folder + "/";
    ASSERT_TRUE(CreateDirectoryW(full_path(path).c_str(), nullptr)) << path;
  }
  replace_file(path + "HELP.pas", "unit HELP;\r\n");
  EXPECT_TRUE(is_directory(path));
  EXPECT_TRUE(is_regular_file(path + "HELP.pas"));
  EXPECT_TRUE(probe(path + "H*.pas"));
  InputFile file(path + "HELP.pas");
  char text[64] = {};
  EXPECT_EQ(std::string(text, file.read(text, sizeof text)), "unit HELP;\r\n");
  file.close();
  replace_file(path + "HELP.pas", "unit HELP; { again }\r\n");
  InputFile again(path + "HELP.pas");
  EXPECT_EQ(std::string(text, again.read(text, sizeof text)), "unit HELP; { again }\r\n");
  again.close();
}
