#pragma once
// Reading the command line: qorvamel [options] <filein> [fileout].

#include <optional>
#include <string>
#include <vector>

#include "platform/codepages.h"
#include "text/encodings.h"
#include "unitgen/unitfile.h"
#include "viewer/viewfile.h"

// What the command line asks of a run. The driver reads it once and hands the viewer and the
// conversion the settings each takes; they never look at the arguments themselves.
struct Options {
  std::string filein;                  // the input text as typed; "-" is standard input
  std::optional<std::string> fileout;  // the unit name, when the command line gives it
  std::optional<std::string> title;    // the program name the unit shows on row 1, in page
  bool unit = false;                   // write the unit at once: no viewer, no terminal
  bool force = false;                  // an existing unit file is replaced: by --unit, by U unasked
  bool dos = false;                    // read the text by the DOS rules alone
  bool portable = false;               // write the unit whose scroll runs on Linux and Windows too
  bool linux_rules = false;            // read it by the Linux rules alone
  bool quiet = false;                  // no notes on how it was read
  bool strict = false;                 // refuse a text that would not be kept as written
  Encoding encoding = Encoding::detect;  // the text's encoding, when the command line names it
  CodePage page = CodePage::cp437;       // the code page the text and the title are stored in
  bool wrap = false;                     // wrap long lines instead of cutting them
  bool topics = false;                   // read its topic markup (and write the portable unit)
  int title_replaced = 0;                // characters of the title the page lacks, now '?'
};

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

// What the command line tells the conversion, and the viewer.
UnitSettings unit_settings(const Options& options);
TextRules text_rules(const Options& options);
ViewSettings view_settings(const Options& options);

// The most characters of a title, so that the unit's top row stays within 80 columns.
constexpr size_t max_title = 38;

// The texts of the usage line, the help and the version, each ended by a line feed.
extern const char* const usage_text;
extern const char* const help_text;
std::string version_text();
