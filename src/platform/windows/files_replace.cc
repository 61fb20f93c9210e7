// replace_file on Windows: the new file is written beside the old one under a temporary name,
// flushed, and put in place only when complete. Windows has no unnamed files, so a run killed
// meanwhile leaves the temporary behind.

#include <windows.h>

#include <cerrno>
#include <new>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/randomness.h"
#include "platform/run.h"
#include "platform/windows/wide.h"

namespace {

constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// .qorvamel-PID-XXXXXX, six random letters or digits, as on other systems.
std::string temporary_name() {
  uint64_t bits = random_bits();
  std::string name = ".qorvamel-" + std::to_string(GetCurrentProcessId()) + "-";
  for (int n = 0; n < 6; ++n, bits /= sizeof letters - 1)
    name += letters[bits % (sizeof letters - 1)];
  return name;
}

// The file being written under its temporary name; a run that ends meanwhile removes it first.
struct NewFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring name;  // while it is not yet the target's
  UndoHandle undo = 0;

  NewFile() = default;
  ~NewFile() { discard(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void named(std::wstring given) {
    name = std::move(given);
    undo = push_undo([this] { discard(); });
  }

  // It is in place: nothing is left to remove.
  void placed() {
    drop_undo(undo);
    name.clear();
  }

  void close() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }

  void discard() {
    close();
    if (!name.empty()) DeleteFileW(name.c_str());
    placed();
  }
};

// Ends the run with the report, after undoing the new file and acting on a deferred signal.
[[noreturn]] void fail(NewFile& file, Place place, int err, const std::string& target) {
  file.discard();
  const int number = report_file_failure(place, err, target, Direction::writing);
  act_on_signals();
  end_run(number);
}

void create(NewFile& file, const std::wstring& directory, const std::string& target) {
  for (int tries = 0; tries < 100; ++tries) {
    std::wstring temp = long_form(directory + wide(temporary_name()));
    file.handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.handle != INVALID_HANDLE_VALUE) return file.named(std::move(temp));
    if (GetLastError() != ERROR_FILE_EXISTS) fail(file, Place::create_output, last_errno(), target);
  }
  fail(file, Place::create_output, EEXIST, target);
}

void write_contents(NewFile& file, const std::function<void(const PutPiece&)>& produce,
                    const std::string& target) {
  produce([&](std::string_view piece) {
    while (!piece.empty()) {
      const auto part = static_cast<DWORD>(std::min<size_t>(piece.size(), 1u << 30));
      DWORD put = 0;
      if (!WriteFile(file.handle, piece.data(), part, &put, nullptr))
        fail(file, Place::write_output, last_errno(), target);
      if (put == 0) fail(file, Place::write_output, ENOSPC, target);
      piece.remove_prefix(put);
    }
  });
}

// Puts the closed file in place; false when existing is keep and a file has the name by then.
// An old file is replaced by ReplaceFileW, which keeps its attributes and access rights; a new
// name is given by a move that is written through to the disk before it returns.
bool put_in_place(NewFile& file, const std::wstring& full, bool old_there, Existing existing,
                  const std::string& target) {
  if (old_there && existing == Existing::replace) {
    if (ReplaceFileW(full.c_str(), file.name.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
      file.placed();
      return true;
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
      fail(file, Place::replace_output, last_errno(), target);
  }
  DWORD how = MOVEFILE_WRITE_THROUGH;
  if (existing == Existing::replace) how |= MOVEFILE_REPLACE_EXISTING;
  if (!MoveFileExW(file.name.c_str(), full.c_str(), how)) {
    const DWORD error = GetLastError();
    if (existing == Existing::keep && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
      return false;
    fail(file, Place::replace_output, errno_of(error), target);
  }
  file.placed();
  return true;
}

Replaced replace_named(NewFile& file, const std::string& target, Existing existing,
                       const std::function<void(const PutPiece&)>& produce) {
  // The whole path, with backslashes: ReplaceFileW refuses a name without one.
  const std::wstring full = full_path(target);
  const DWORD old = GetFileAttributesW(full.c_str());
  const bool old_there = old != INVALID_FILE_ATTRIBUTES;
  if (old_there && (old & FILE_ATTRIBUTE_DIRECTORY) != 0)
    file_failure(Place::create_output, EISDIR, target, Direction::writing);
  if (old_there && existing == Existing::keep) return Replaced::existed;
  // A read-only file is refused, as DOS refused it.
  if (old_there && (old & FILE_ATTRIBUTE_READONLY) != 0)
    file_failure(Place::check_output, EACCES, target, Direction::writing);
  create(file, full.substr(0, full.find_last_of(L'\\') + 1), target);
  write_contents(file, produce, target);
  if (!FlushFileBuffers(file.handle)) fail(file, Place::sync_output, last_errno(), target);
  if (!CloseHandle(file.handle)) {
    file.handle = INVALID_HANDLE_VALUE;
    fail(file, Place::close_output, last_errno(), target);
  }
  file.handle = INVALID_HANDLE_VALUE;
  if (!put_in_place(file, full, old_there, existing, target)) {
    file.discard();
    return Replaced::existed;
  }
  return Replaced::written;
}

}  // namespace

// Nothing on Windows is written in place, so nothing waits for a reader: waiting is not called.
Replaced replace_file(const std::string& name, const std::function<void(const PutPiece&)>& produce,
                      Existing existing, const Waiting& /*waiting*/) {
  NewFile file;
  Replaced replaced = Replaced::written;
  try {
    replaced = replace_named(file, name, existing, produce);
  } catch (const std::bad_alloc&) {
    fail(file, Place::build_output, ENOMEM, name);
  }
  act_on_signals();
  return replaced;
}
