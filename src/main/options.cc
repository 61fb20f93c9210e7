#include "main/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/paths.h"
#include "text/convert.h"
#include "text/encodings.h"

const char* const usage_text = "\nUSAGE: qorvamel <filein> [fileout]\n";

const char* const help_text =
    "Usage: qorvamel [options] <filein> [fileout]\n"
    "Shows a text file in a full-screen viewer; U writes it as a Pascal unit, fileout.pas,\n"
    "whose procedure scroll shows the text inside your own program.\n"
    "\n"
    "  -u, --unit        write the unit at once, without the viewer, and ask nothing\n"
    "  -f, --force       replace an existing unit file (--unit; U without asking)\n"
    "  -t, --title TEXT  the program name the unit shows on its top row (at most 38\n"
    "                    characters; default YOUR PROGRAM)\n"
    "  -p, --portable    write the portable unit, whose scroll runs on DOS, Linux and\n"
    "                    Windows alike; with or without --unit\n"
    "  -d, --dos         read the text by the DOS rules alone (CR ends a line, its bytes\n"
    "                    stored as they are)\n"
    "  -l, --linux       read it by the Linux rules: CR, LF and CR LF each end a line, tabs\n"
    "                    every 8 columns (otherwise its own line ends choose)\n"
    "  -e, --encoding NAME\n"
    "                    the text's encoding: latin1, cp1252, iso-8859-15, cp850, utf-16,\n"
    "                    utf-8, or cp437: DOS bytes, stored as they are (otherwise UTF-16 by\n"
    "                    its byte-order mark, UTF-8 where it reads as UTF-8, else DOS bytes)\n"
    "  -c, --codepage N  the DOS code page the text and the title are stored in: 437 (the\n"
    "                    default), 737, 850, 852, 857, 860, 865 or 866; any but 437 for the\n"
    "                    portable unit alone (--portable)\n"
    "  -w, --wrap        wrap a line longer than 79 characters at its last blank (a longer\n"
    "                    word is broken), instead of cutting it at 80\n"
    "      --topics      read the text's topic markup (.topic lines, {text:Name} links):\n"
    "                    one topic shown at a time; writes the portable unit (as --portable)\n"
    "  -q, --quiet       no notes after the run on how the text was read (errors stay)\n"
    "      --strict      write nothing, status 1, for a text that would not be kept as\n"
    "                    written (a character replaced, mixed line ends, ...)\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "  --                end the options (or write a file named -x as ./-x)\n"
    "\n"
    "<filein> - reads standard input. [fileout] is the unit name (default: filein up to its\n"
    "first \".\"); the unit file is fileout.pas.\n";

std::string version_text() {
  return std::string("qorvamel ") + QORVAMEL_VERSION + "\n";
}

namespace {

// title as the unit shows it: UTF-8 converted to page (a character the page lacks becomes its
// plain form, or '?'; a glyph at a control code is kept, a tab typed being refused); other bytes
// are taken as bytes of the page already.
std::string stored_title(const std::string& title, CodePage page, int& replaced) {
  Utf8Check check;
  check.feed(title);
  if (!check.converts()) return title;
  std::string stored;
  replaced = convert_line(title, Encoding::utf8, page, true, title.size(), stored).replaced;
  return stored;
}

// Why a title, typed as typed and stored as stored, cannot stand on the unit's top row; empty
// when it can. A control character typed is refused; a glyph at a control code (a UTF-8 smiley
// stored as byte 1) is shown as the glyph, as in a text.
std::string title_fault(std::string_view typed, std::string_view stored) {
  if (std::any_of(typed.begin(), typed.end(),
                  [](char ch) { return static_cast<unsigned char>(ch) < 32 || ch == 127; }))
    return "the title holds a control character";
  if (stored.size() > max_title)
    return "the title has more than " + std::to_string(max_title) + " characters";
  return "";
}

// Takes an option's value into options; what is wrong with the value, or empty.
using TakeValue = std::string (*)(const std::string& value, Options& options);

// The title is taken as typed; it is stored once the code page is known (take_operands). Which
// characters the page lacks does not change its length.
std::string take_title(const std::string& title, Options& options) {
  int replaced = 0;
  if (std::string fault = title_fault(title, stored_title(title, options.page, replaced));
      !fault.empty())
    return fault;
  options.title = title;
  return "";
}

std::string take_codepage(const std::string& number, Options& options) {
  long value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  const std::optional<CodePage> page = code_page_numbered(value);
  if (error != std::errc() || end != number.data() + number.size() || !page)
    return "unknown code page '" + number + "' (--codepage takes " + code_page_numbers() + ")";
  options.page = *page;
  return "";
}

std::string take_encoding(const std::string& name, Options& options) {
  const std::optional<Encoding> encoding = encoding_named(name);
  if (!encoding || *encoding == Encoding::detect)
    return "unknown encoding '" + name + "' (--encoding takes " + encoding_names() + ")";
  options.encoding = *encoding;
  return "";
}

// Each option and what it does: sets a flag, takes a value, or asks for another command.
struct Option {
  char letter;  // 0: the option has a long name only
  std::string_view name;
  bool Options::*flag = nullptr;
  TakeValue value = nullptr;
  Command command = Command::usage;  // help or version: what the run does instead
};

constexpr Option options_known[] = {
    {'u', "unit", &Options::unit},
    {'f', "force", &Options::force},
    {'d', "dos", &Options::dos},
    {'p', "portable", &Options::portable},
    {'l', "linux", &Options::linux_rules},
    {'q', "quiet", &Options::quiet},
    {'w', "wrap", &Options::wrap},
    {0, "strict", &Options::strict},
    {0, "topics", &Options::topics},
    {'e', "encoding", nullptr, take_encoding},
    {'c', "codepage", nullptr, take_codepage},
    {'t', "title", nullptr, take_title},
    {'h', "help", nullptr, nullptr, Command::help},
    {'V', "version", nullptr, nullptr, Command::version},
};

const Option* by_letter(char letter) {
  if (letter == 0) return nullptr;
  auto it = std::find_if(std::begin(options_known), std::end(options_known),
                         [&](const Option& o) { return o.letter == letter; });
  return it == std::end(options_known) ? nullptr : it;
}

const Option* by_name(std::string_view name) {
  auto it = std::find_if(std::begin(options_known), std::end(options_known),
                         [&](const Option& o) { return o.name == name; });
  return it == std::end(options_known) ? nullptr : it;
}

// Whether an operand after <filein> is an option put after the operands: a word of "-" and
// more with no separator ("/"; on Windows "\\" too), since a unit name without a directory
// cannot begin with "-" ("-out/HELP" is the unit HELP in the directory -out).
bool misplaced_option(std::string_view word) {
  return word.size() > 1 && word[0] == '-' &&
         word.find_first_of(path_separators()) == std::string_view::npos;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  CommandLine parse() {
    while (next_ < args_.size() && result_.command == Command::usage) {
      const std::string& word = args_[next_];
      if (word == "--") {
        ++next_;
        options_ended_ = true;
        break;
      }
      if (word.size() < 2 || word[0] != '-') break;
      ++next_;
      if (word[1] == '-')
        take_long(word.substr(2));
      else
        take_short(word);
    }
    Options& options = result_.options;
    // Only the portable unit holds topics.
    options.portable = options.portable || options.topics;
    if (result_.command != Command::usage) return result_;
    // Only the first mistake is told of.
    if (options.dos && options.linux_rules)
      mistake("--dos and --linux name two ways to read one text");
    if (options.dos && options.encoding != Encoding::detect && options.encoding != Encoding::cp437)
      mistake("--dos takes the DOS bytes as they are, --encoding names another encoding");
    if (options.page != CodePage::cp437 && !options.portable)
      mistake("--codepage " + std::to_string(static_cast<int>(options.page)) +
              " is for the portable unit (--portable): the DOS unit's scroll cannot set the "
              "console's code page");
    if (result_.command == Command::usage) take_operands();
    return result_;
  }

 private:
  void mistake(std::string what) {
    if (result_.command != Command::mistake) result_ = {Command::mistake, {}, std::move(what)};
  }

  void take_long(const std::string& word) {
    auto equals = word.find('=');
    std::string name = word.substr(0, equals);
    const Option* option = by_name(name);
    if (!option) return mistake("unknown option '--" + name + "'");
    if (!option->value && equals != std::string::npos)
      return mistake("option '--" + name + "' takes no value");
    if (equals != std::string::npos) return take_value(*option, word.substr(equals + 1));
    take(*option, "--" + name);
  }

  void take_short(const std::string& word) {
    for (size_t at = 1; at < word.size() && result_.command == Command::usage; ++at) {
      const Option* option = by_letter(word[at]);
      if (!option) return mistake(std::string("unknown option '-") + word[at] + "'");
      if (option->value && at + 1 < word.size()) return take_value(*option, word.substr(at + 1));
      take(*option, std::string("-") + word[at]);
    }
  }

  void take(const Option& option, const std::string& spelt) {
    if (option.flag) {
      result_.options.*option.flag = true;
    } else if (!option.value) {
      result_.command = option.command;
    } else if (next_ < args_.size()) {
      take_value(option, args_[next_++]);
    } else {
      mistake("option '" + spelt + "' needs a value");
    }
  }

  void take_value(const Option& option, const std::string& value) {
    if (std::string fault = option.value(value, result_.options); !fault.empty()) mistake(fault);
  }

  void take_operands() {
    size_t operands = args_.size() - next_;
    Options& options = result_.options;
    if (operands == 0) {
      if (options.unit) mistake("--unit needs <filein>");
      return;
    }
    if (!options_ended_) {
      for (size_t at = next_ + 1; at < args_.size(); ++at) {
        if (misplaced_option(args_[at]))
          return mistake("'" + args_[at] +
                         "' comes after <filein>: options come before the operands");
      }
    }
    options.filein = args_[next_];
    if (options.title)
      options.title = stored_title(*options.title, options.page, options.title_replaced);
    // The unit name is taken only when it is the one operand after filein; with more, the
    // viewer asks for the name as it always has. Writing without a question wants no doubt.
    if (operands == 2) options.fileout = args_[next_ + 1];
    if (options.unit && operands > 2) return mistake("--unit takes at most <filein> and [fileout]");
    result_.command = options.unit ? Command::unit : Command::view;
  }

  const std::vector<std::string>& args_;
  size_t next_ = 0;
  bool options_ended_ = false;  // by "--"
  CommandLine result_;
};

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  return Parser(args).parse();
}

UnitSettings unit_settings(const Options& options) {
  UnitSettings settings;
  if (options.title) settings.title = *options.title;
  if (options.portable) settings.kind = options.topics ? UnitKind::topics : UnitKind::portable;
  return settings;
}

TextRules text_rules(const Options& options) {
  const LineRules lines = options.dos           ? LineRules::dos
                          : options.linux_rules ? LineRules::linux
                                                : LineRules::own;
  return {.lines = lines,
          .encoding = options.encoding,
          .page = options.page,
          .wrap = options.wrap,
          .quiet = options.quiet,
          .strict = options.strict,
          .topics = options.topics};
}

ViewSettings view_settings(const Options& options) {
  ViewSettings settings{
      options.filein, text_rules(options), {}, unit_settings(options), options.force};
  if (options.fileout) settings.unitname = parse_unitname(*options.fileout);
  return settings;
}
