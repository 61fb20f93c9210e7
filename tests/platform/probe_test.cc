#include "platform/probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace fs = std::filesystem;

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ + "/HELP.TXT") << "x";
    std::ofstream(dir_ + "/.hidden.pas") << "x";
    fs::create_directory(dir_ + "/folder.d");
    mkfifo((dir_ + "/pipe").c_str(), 0600);
    fs::create_symlink(dir_ + "/HELP.TXT", dir_ + "/link");
    fs::create_symlink(dir_ + "/gone", dir_ + "/dangling");
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = dir_ + "/socket";
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(sock);
  }
  TempDir temp_;
  std::string dir_ = temp_.path();
};

TEST_F(ProbeTest, CountsOnlyRegularFiles) {
  struct Case {
    const char* label;
    std::string name;
    bool found;
  } cases[] = {
      {"regular file", "/HELP.TXT", true},
      {"name is case-sensitive", "/help.txt", false},
      {"dot-file counts", "/.hidden.pas", true},
      {"directory", "/folder.d", false},
      {"FIFO", "/pipe", false},
      {"socket", "/socket", false},
      {"symbolic link to a file", "/link", true},
      {"dangling link", "/dangling", false},
      {"missing file", "/nothing", false},
      {"missing directory", "/no/HELP.TXT", false},
      {"file used as a directory", "/HELP.TXT/x", false},
      {"? matches one byte", "/HELP.T?T", true},
      {"* matches a run", "/H*.TXT", true},
      {"* matches a dot-file", "/*.pas", true},
      {"* matches only directories", "/folder*", false},
      {"pattern with no match", "/*.doc", false},
      {"wildcard in a directory is literal", "/fold*/x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(probe(dir_ + c.name), c.found);
  }
  EXPECT_FALSE(probe("/dev/null")) << "a device";
  EXPECT_FALSE(probe(""));
}

TEST_F(ProbeTest, APatternIsOneThatNamesNoFileOfItsOwn) {
  std::ofstream(dir_ + "/odd*.txt") << "a file with a star in its name";
  EXPECT_TRUE(is_pattern(dir_ + "/H*.TXT"));
  EXPECT_TRUE(is_pattern(dir_ + "/HELP.T?T"));
  EXPECT_FALSE(is_pattern(dir_ + "/odd*.txt")) << "the very name of a file";
  EXPECT_FALSE(is_pattern(dir_ + "/HELP.TXT"));
  EXPECT_FALSE(is_pattern(dir_ + "/fold*/x")) << "only the last component matches";
}

TEST(WildcardMatch, PatternRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "", true},          {"*", "abc", true},      {"a*c", "abbbc", true},
      {"a*c", "abcd", false},   {"?", "", false},        {"??", "ab", true},
      {"*.*", "a.b", true},     {"*.*", "ab", false},    {"a[b]", "a[b]", true},
      {"*a*a", "banana", true}, {"*x", "banana", false}, {"a\\b", "a\\b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match);
  }
}
