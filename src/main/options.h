#pragma once
// Reading the command line: qorvamel [options] <filein> [fileout].

#include <string>
#include <vector>

#include "platform/options.h"

// What a run does, as the command line says.
enum class Command { usage, help, version, view, unit, mistake };

struct CommandLine {
  Command command = Command::usage;
  Options options;
  std::string mistake;  // for Command::mistake: what is wrong, in one line without an ending
};

// Options come before the operands; "--" ends them, and so does the first operand. A lone "-"
// is an operand (standard input). Without "--", a later operand that begins with "-" and has no
// "/" is an option put after the operands, a mistake: it could never name a unit. Short options may
// be joined (-uf) and take a value joined or as the next word (-tX, -t X); long ones as --title=X
// or --title X.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The most characters of a title, so that the unit's top row stays within 80 columns.
constexpr size_t max_title = 38;

// The texts of the usage line, the help and the version, each ended by a line feed.
extern const char* const usage_text;
extern const char* const help_text;
std::string version_text();
