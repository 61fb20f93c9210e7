// On Windows a console takes its text in UTF-16: bytes written to it are read in its output code
// page, which is not UTF-8 once the viewer has put the old one back (or was never UTF-8).

#include "platform/textout.h"

#include <io.h>
#include <windows.h>

#include <string>

#include "platform/windows/wide.h"

namespace {

// The console behind stream, or null for a file, a pipe or no stream at all.
HANDLE console_of(FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

void write_text(FILE* stream, std::string_view text) {
  HANDLE console = console_of(stream);
  if (!console) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    return;
  }
  std::fflush(stream);  // whatever the C library holds goes first
  std::wstring shown;
  for (wchar_t ch : wide(std::string(text))) {
    if (ch == L'\n') shown += L'\r';
    shown += ch;
  }
  for (size_t at = 0; at < shown.size();) {
    DWORD written = 0;
    const auto part = static_cast<DWORD>(shown.size() - at);
    // A console that takes nothing loses the text, as a closed stream does.
    if (!WriteConsoleW(console, shown.data() + at, part, &written, nullptr) || written == 0) return;
    at += written;
  }
}
