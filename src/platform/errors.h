#pragma once
// The run-time error report: "Runtime error NNN at SSSS:OOOO." with a DOS error number and the
// place of the failing operation, printed once the terminal is restored; NNN is the exit status.

#include <cstdint>
#include <string>

// Where a file operation failed: the segment names the file, the offset the operation.
enum class Place : uint32_t {
  open_input = 0x0001'0001,
  read_input = 0x0001'0002,
  close_input = 0x0001'0003,
  store_input = 0x0001'0004,  // out of memory while the text is loaded
  check_output = 0x0002'0001,
  create_output = 0x0002'0002,
  write_output = 0x0002'0003,
  sync_output = 0x0002'0004,
  close_output = 0x0002'0005,
  replace_output = 0x0002'0006,
  build_output = 0x0002'0007,   // out of memory while the unit is converted
  open_terminal = 0x0003'0001,  // no descriptor left for the terminal at start
  read_terminal = 0x0003'0002,  // out of memory while the terminal's entry is read
};

// Which way the refused call moved data, for errors that mean a read or a write fault.
enum class Direction { reading, writing };

// DOS number for errno err from a call on path.
int dos_error(int err, const std::string& path, Direction direction);

// The report's text, line feed included.
std::string runtime_error_text(int number, Place place);

// What failed, in words: "cannot create nodir/X.pas: No such file or directory".
std::string failure_words(Place place, int err, const std::string& path);

// Queues the report for errno err from a call on path, and on standard error the same in
// words; returns the report's number.
int report_file_failure(Place place, int err, const std::string& path, Direction direction);

// Ends the run with the report for errno err from a call on path.
[[noreturn]] void file_failure(Place place, int err, const std::string& path, Direction direction);

// Ends the run with report 008 at place, for memory that ran out while path was handled.
[[noreturn]] void out_of_memory(Place place, const std::string& path);
