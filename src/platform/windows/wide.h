#pragma once
// Windows speaks UTF-16; the rest of the program UTF-8.

#include <string>

// name, UTF-8, as Windows takes it.
std::wstring wide(const std::string& name);

// text, UTF-16 as Windows gives it, in UTF-8.
std::string narrow(const std::wstring& text);

// errno for a Windows error code (GetLastError), so that the DOS numbers and the words of the
// run-time error report are the same as on other systems.
int errno_of(unsigned long error);

// errno for the calling thread's last Windows error.
int last_errno();
