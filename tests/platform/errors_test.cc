#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(DosError, MapsErrnoToDosNumbers) {
  struct Case {
    const char* label;
    int err;
    std::string path;
    Direction direction;
    int number;
  } cases[] = {
      {"missing file", ENOENT, "/tmp/none", Direction::reading, 2},
      {"missing file here", ENOENT, "none", Direction::reading, 2},
      {"missing directory", ENOENT, "/tmp/no-such-dir/x", Direction::writing, 3},
      {"not a directory", ENOTDIR, "/etc/passwd/x", Direction::reading, 3},
      {"name too long", ENAMETOOLONG, "x", Direction::reading, 3},
      {"too many open files", EMFILE, "x", Direction::reading, 4},
      {"system file table full", ENFILE, "x", Direction::reading, 4},
      {"access denied", EACCES, "x", Direction::writing, 5},
      {"not permitted", EPERM, "x", Direction::writing, 5},
      {"read-only file system", EROFS, "x", Direction::writing, 5},
      {"a directory", EISDIR, "x", Direction::reading, 5},
      {"bad handle", EBADF, "x", Direction::reading, 6},
      {"out of memory", ENOMEM, "x", Direction::reading, 8},
      {"invalid access", EINVAL, "x", Direction::reading, 12},
      {"disk full", ENOSPC, "x", Direction::writing, 101},
      {"quota", EDQUOT, "x", Direction::writing, 101},
      {"file too large", EFBIG, "x", Direction::writing, 101},
      {"read fault", EIO, "x", Direction::reading, 100},
      {"write fault", EIO, "x", Direction::writing, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(dos_error(c.err, c.path, c.direction), c.number);
  }
}

TEST(RuntimeErrorText, ThreeDigitsAndUpperCaseHexPlace) {
  EXPECT_EQ(runtime_error_text(2, Place::open_input), "Runtime error 002 at 0001:0001.\n");
  EXPECT_EQ(runtime_error_text(101, Place::write_output), "Runtime error 101 at 0002:0003.\n");
  EXPECT_EQ(runtime_error_text(5, Place::replace_output), "Runtime error 005 at 0002:0006.\n");
  EXPECT_EQ(runtime_error_text(8, Place::store_input), "Runtime error 008 at 0001:0004.\n");
  EXPECT_EQ(runtime_error_text(8, Place::build_output), "Runtime error 008 at 0002:0007.\n");
}

TEST(FailureWords, SayWhatFailedOnWhichFileAndWhy) {
  EXPECT_EQ(failure_words(Place::create_output, ENOENT, "nodir/X.pas"),
            "qorvamel: cannot create nodir/X.pas: No such file or directory\n");
  EXPECT_EQ(failure_words(Place::read_input, EIO, "in.txt"),
            "qorvamel: cannot read in.txt: Input/output error\n");
  EXPECT_EQ(failure_words(Place::build_output, ENOMEM, "U.pas"),
            "qorvamel: cannot build U.pas: Cannot allocate memory\n");
}

TEST(FileFailure, ReportOnStdoutThenWordsOnStderr) {
  EXPECT_EXIT(file_failure(Place::create_output, ENOENT, "/no/such/dir/X.pas", Direction::writing),
              ::testing::ExitedWithCode(3),
              "^qorvamel: cannot create /no/such/dir/X.pas: No such file or directory\n$");
  EXPECT_EXIT(out_of_memory(Place::store_input, "big.txt"), ::testing::ExitedWithCode(8),
              "cannot load big.txt: Cannot allocate memory");
}
