#pragma once
// Checked file operations: every refused call ends the run with the run-time error report.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A file opened read-only; the name "-" is standard input.
class InputFile {
 public:
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // What was left to read of the file when it was opened (0 for a stream of unknown size).
  size_t size() const { return size_; }
  // True for a regular file with a size, which can also be read at any offset.
  bool regular() const { return regular_; }
  // Reads up to size bytes into buffer; 0 at the end of the file.
  size_t read(char* buffer, size_t size);
  // Reads up to size bytes at offset (from where the file stood when opened) into buffer, for a
  // regular file; fewer at its end.
  size_t read_at(uint64_t offset, char* buffer, size_t size);
  // Waits up to timeout_ms for something to read; true when a read would not wait.
  bool wait(int timeout_ms);
  // Closes the file, checked.
  void close();

 private:
  std::string name_;
  int fd_;
  size_t size_ = 0;     // what was left to read when it was opened
  uint64_t start_ = 0;  // where it stood then
  bool regular_ = false;
};

// Takes the next piece of a file's contents.
using PutPiece = std::function<void(std::string_view piece)>;

// Puts the contents that produce hands to put, piece by piece, into the file name so that the
// file is never seen half written: a new file in the same directory (unnamed where the file
// system allows, so that even a killed run leaves nothing behind), flushed to disk, named and
// renamed over the target only when complete, and the directory flushed after. On any failure,
// running out of memory included, the old file stays as it was and the new one is removed. An
// existing file keeps its permission bits and is refused (005) when it has no write bit; a
// symbolic link is replaced at the file it points to, and a loop of links is refused (003); a
// target that exists but is not a regular file (a FIFO, a device) is written in place. A signal
// that ends the run, or the break, arriving meanwhile acts once the write is complete or undone.
void replace_file(const std::string& name, const std::function<void(const PutPiece& put)>& produce);

// The same for contents already in memory.
void replace_file(const std::string& name, std::string_view contents);
