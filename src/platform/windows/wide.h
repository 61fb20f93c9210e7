#pragma once
// Windows speaks UTF-16; the rest of the program UTF-8.

#include <string>

// name, UTF-8, as Windows takes it.
std::wstring wide(const std::string& name);

// The whole path of name, UTF-8 (its drive and directory, backslashes only, as GetFullPathNameW
// gives it), in the \\?\ form where it is longer than the 259 characters that Windows' file
// calls otherwise take; name as it is, wide, where it has no whole path.
std::wstring full_path(const std::string& name);

// A whole path in the \\?\ form (\\?\UNC\ for a share) where it is longer than 259
// characters, else as it is.
std::wstring long_form(std::wstring whole);

// name, UTF-8, as Windows' file calls take it: as it is, or its full_path where that is longer
// than 259 characters.
std::wstring file_path(const std::string& name);

// text, UTF-16 as Windows gives it, in UTF-8.
std::string narrow(const std::wstring& text);

// errno for a Windows error code (GetLastError), so that the DOS numbers and the words of the
// run-time error report are the same as on other systems.
int errno_of(unsigned long error);

// errno for the calling thread's last Windows error.
int last_errno();
