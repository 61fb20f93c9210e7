#include "platform/arguments.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/windows/wide.h"

// The narrow argv is in the ANSI code page, which loses what it cannot hold: the wide command
// line has every character.
std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words) return {argv + 1, argv + argc};
  std::vector<std::string> args;
  for (int at = 1; at < count; ++at) args.push_back(narrow(words[at]));
  LocalFree(words);
  return args;
}
