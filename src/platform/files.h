#pragma once
// Checked file operations: every refused call ends the run with the run-time error report.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The name "-" is standard input; input_name says which input a name is, for messages.
bool names_stdin(const std::string& name);
std::string input_name(const std::string& name);

// A file opened read-only; the name "-" is standard input.
class InputFile {
 public:
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // What was left to read of the file when it was opened (0 for a stream of unknown size).
  size_t size() const { return size_; }
  // True for a regular file with a size.
  bool regular() const { return regular_; }
  // Reads up to size bytes into buffer; 0 at the end of the file.
  size_t read(char* buffer, size_t size);
  // Waits up to timeout_ms for something to read; true when a read would not wait.
  bool wait(int timeout_ms);
  // Closes the file, checked.
  void close();

 private:
  std::string name_;
  int fd_;
  size_t size_ = 0;  // what was left to read when it was opened
  bool regular_ = false;
};

// Takes the next piece of a file's contents.
using PutPiece = std::function<void(std::string_view piece)>;

// Whether a regular file that is there when the new one is put in place may be replaced.
enum class Existing { keep, replace };

// What replace_file did: wrote the file, or left one that existed as it was (Existing::keep).
enum class Replaced { written, existed };

// Called while a FIFO or a device takes nothing of what is written, every tenth of a second or
// sooner, with how long that wait has lasted (ms); it may end the run (a viewer's keys).
using Waiting = std::function<void(int64_t waited_ms)>;

// Puts the contents that produce hands to put, piece by piece, into the file name so that the
// file is never seen half written: a new file in the same directory (unnamed where the file
// system allows), flushed to disk, and put in place only when complete: linked straight to the
// name where no file has it, else named .qorvamel-PID-XXXXXX and renamed over the old one; the
// directory is flushed after. With Existing::keep the name is taken only if no file has it at
// that moment. On any failure, running out of memory included, the old file stays as it was and
// the new one is removed. An existing file keeps its permission bits where the file system keeps
// them, and is refused (005) when it has no write bit; a symbolic link is replaced at the file it
// points to, and a loop of links is refused (003); a target that exists but is not a regular
// file (a FIFO, a device, a link to either) is written in place. A signal that ends the run, or
// the break, arriving meanwhile acts once the write is complete or undone, or at once while a
// FIFO or a device is not taking what is written, and waiting is called meanwhile. Temporary files
// left in the directory that no run holds (killed runs left them) are removed first.
Replaced replace_file(const std::string& name,
                      const std::function<void(const PutPiece& put)>& produce,
                      Existing existing = Existing::replace, const Waiting& waiting = {});

// The same for contents already in memory.
Replaced replace_file(const std::string& name, std::string_view contents,
                      Existing existing = Existing::replace);
