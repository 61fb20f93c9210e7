// Runs a program in this console and copies what the console then shows into a file, in UTF-8, a
// row a line: the console's own text, read back from its cells, not the bytes sent to it.
// Usage: console_said OUT PROGRAM [ARG...]; its status is the program's. Built with mingw-w64
// (build.sh) and run under wine on a pty (tests/cross/wine_pty.py), where wine has a console.

#include <windows.h>

#include <string>

namespace {

// arg as one word of a command line: in quotes, a quote inside escaped.
std::wstring quoted(const wchar_t* arg) {
  std::wstring word = L"\"";
  for (; *arg; ++arg) {
    if (*arg == L'"') word += L'\\';
    word += *arg;
  }
  return word + L"\"";
}

std::string utf8(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  std::string bytes(static_cast<size_t>(size) * 3, '\0');
  bytes.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(),
                                                       size * 3, nullptr, nullptr)));
  return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return 3;
  DWORD done = 0;
  const auto cells = static_cast<DWORD>(info.dwSize.X * info.dwSize.Y);
  FillConsoleOutputCharacterW(console, L' ', cells, {0, 0}, &done);
  SetConsoleCursorPosition(console, {0, 0});
  std::wstring line = quoted(argv[2]);
  for (int at = 3; at < argc; ++at) line += L" " + quoted(argv[at]);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &process))
    return 4;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  GetConsoleScreenBufferInfo(console, &info);
  std::string said;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
    ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), {0, y}, &done);
    row.resize(row.find_last_not_of(L' ') + 1);
    said += utf8(row) + "\n";
  }
  HANDLE out = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  WriteFile(out, said.data(), static_cast<DWORD>(said.size()), &done, nullptr);
  CloseHandle(out);
  return static_cast<int>(status);
}
