#pragma once
// Files for tests: a fresh directory that goes away with the test, and whole-file reads.

#include <string>

class TempDir {
 public:
  TempDir();   // makes a new empty directory under /tmp (the temporary folder on Windows)
  ~TempDir();  // removes it with everything in it
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A TempDir that is the working directory while it lives, for code that writes where a relative
// name says.
class TempWorkDir : public TempDir {
 public:
  TempWorkDir();
  ~TempWorkDir();

 private:
  std::string old_;
};

// The whole content of the file name ("" if it cannot be read).
std::string read_file(const std::string& name);
