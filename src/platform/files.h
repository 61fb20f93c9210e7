#pragma once
// Checked file operations: every refused call ends the run with the run-time error report.

#include <cstddef>
#include <string>
#include <string_view>

// A file opened read-only for one pass from start to end.
class InputFile {
 public:
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The file's size when it was opened (0 for a stream of unknown size).
  size_t size() const { return size_; }
  // Reads up to size bytes into buffer; 0 at the end of the file.
  size_t read(char* buffer, size_t size);
  // Closes the file, checked.
  void close();

 private:
  std::string name_;
  int fd_;
  size_t size_ = 0;
};

// Puts contents into the file name so that the file is never seen half written: a new file in
// the same directory, flushed to disk, renamed over the target only when complete. An existing
// file keeps its permission bits; a symbolic link is replaced at the file it points to; a target
// that exists but is not a regular file (a FIFO, a device) is written in place.
void replace_file(const std::string& name, std::string_view contents);
