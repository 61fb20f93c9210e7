#include "main/options.h"

#include <gtest/gtest.h>

namespace {

// A command line's reading in one comparable line.
std::string reading(const CommandLine& line) {
  static const char* const names[] = {"usage", "help", "version", "view", "unit", "mistake"};
  std::string out = names[static_cast<int>(line.command)];
  if (line.command == Command::mistake) return out + ": " + line.mistake;
  const Options& o = line.options;
  if (line.command != Command::view && line.command != Command::unit) return out;
  out += " in=" + o.filein;
  if (o.fileout) out += " out=" + *o.fileout;
  if (o.title) out += " title=" + *o.title;
  if (o.force) out += " force";
  if (o.dos) out += " dos";
  if (o.portable) out += " portable";
  if (o.linux_rules) out += " linux";
  if (o.quiet) out += " quiet";
  if (o.strict) out += " strict";
  if (o.wrap) out += " wrap";
  if (o.topics) out += " topics";
  if (o.encoding != Encoding::detect) out += " encoding=" + std::string(encoding_name(o.encoding));
  if (o.page != CodePage::cp437) out += " page=" + std::to_string(static_cast<int>(o.page));
  return out;
}

}  // namespace

TEST(CommandLine, Readings) {
  const std::string long_title(max_title, 'x');
  const struct {
    const char* label;
    std::vector<std::string> args;
    std::string reading;
  } cases[] = {
      {"nothing", {}, "usage"},
      {"options but no operand", {"-d", "-t", "X"}, "usage"},
      {"one operand", {"HELP.TXT"}, "view in=HELP.TXT"},
      {"two operands", {"HELP.TXT", "MYHELP"}, "view in=HELP.TXT out=MYHELP"},
      {"three operands: the name is asked", {"HELP.TXT", "X", "Y"}, "view in=HELP.TXT"},
      {"standard input", {"-"}, "view in=-"},
      {"-- ends the options", {"--", "-x", "OUT"}, "view in=-x out=OUT"},
      {"an option after the operands",
       {"-u", "HELP.TXT", "--force"},
       "mistake: '--force' comes after <filein>: options come before the operands"},
      {"a short option after the operands",
       {"HELP.TXT", "OUT", "-f"},
       "mistake: '-f' comes after <filein>: options come before the operands"},
      {"a name in a directory that begins with -",
       {"HELP.TXT", "-out/HELP"},
       "view in=HELP.TXT out=-out/HELP"},
      {"after --, a word that begins with - is a name",
       {"--", "HELP.TXT", "-u"},
       "view in=HELP.TXT out=-u"},
      {"standard input as the second operand is a name",
       {"HELP.TXT", "-"},
       "view in=HELP.TXT out=-"},
      {"unit", {"-u", "HELP.TXT"}, "unit in=HELP.TXT"},
      {"everything, long",
       {"--unit", "--force", "--dos", "--title", "MY PROGRAM", "HELP.TXT", "HELP"},
       "unit in=HELP.TXT out=HELP title=MY PROGRAM force dos"},
      {"short options joined", {"-ufd", "IN"}, "unit in=IN force dos"},
      {"portable unit", {"--unit", "--portable", "IN"}, "unit in=IN portable"},
      {"portable in the viewer", {"-p", "IN", "OUT"}, "view in=IN out=OUT portable"},
      {"the text's reading and its notes",
       {"-lq", "--strict", "IN"},
       "view in=IN linux quiet strict"},
      {"--strict has no letter", {"-s", "IN"}, "mistake: unknown option '-s'"},
      {"topics write the portable unit",
       {"--unit", "--topics", "IN"},
       "unit in=IN portable topics"},
      {"topics in the viewer, in another code page",
       {"--topics", "-c", "866", "IN"},
       "view in=IN portable topics page=866"},
      {"wrap and an encoding", {"-w", "-e", "Latin1", "IN"}, "view in=IN wrap encoding=latin1"},
      {"an encoding joined", {"-ecp850", "--encoding=UTF-16", "IN"}, "view in=IN encoding=utf-16"},
      {"an unknown encoding",
       {"--encoding", "ebcdic", "IN"},
       "mistake: unknown encoding 'ebcdic' (--encoding takes cp437, utf-8, utf-16, latin1, cp1252, "
       "iso-8859-15, cp850)"},
      {"--dos and another encoding",
       {"-d", "-e", "latin1", "IN"},
       "mistake: --dos takes the DOS bytes as they are, --encoding names another encoding"},
      {"the DOS and the Linux rules at once",
       {"--dos", "-l", "IN"},
       "mistake: --dos and --linux name two ways to read one text"},
      {"title joined to its letter", {"-ufTitle", "IN"}, "mistake: unknown option '-T'"},
      {"title after joined letters", {"-uftTitle", "IN"}, "unit in=IN title=Title force"},
      {"title as the next word", {"-t", "-u", "IN"}, "view in=IN title=-u"},
      {"--title=", {"--title=A=B", "IN"}, "view in=IN title=A=B"},
      {"empty title", {"--title=", "IN"}, "view in=IN title="},
      {"title of 38 characters", {"-t", long_title, "IN"}, "view in=IN title=" + long_title},
      {"UTF-8 becomes code page 437, a byte a character",
       {"-t", "Caf\u00e9 \u2500" + long_title.substr(6), "IN"},
       "view in=IN title=Caf\x82 \xc4" + long_title.substr(6)},
      {"typographic characters become plain",
       {"-t", "\u201cMY\u201d \u2014 \u2026", "IN"},
       "view in=IN title=\"MY\" - ..."},
      {"bytes that are no UTF-8 are taken as code page 437",
       {"-t", "Caf\x82", "IN"},
       "view in=IN title=Caf\x82"},
      {"title of 39 characters",
       {"-t", long_title + "x", "IN"},
       "mistake: the title has more than 38 characters"},
      {"glyphs at control codes are the glyphs, as in a text",
       {"-t", "\u263a \u2665 \u25d9", "IN"},
       "view in=IN title=\x01 \x03 ?"},
      {"a code page", {"-p", "-c", "866", "IN"}, "view in=IN portable page=866"},
      {"a code page, long and joined",
       {"--codepage=852", "-pc737", "--unit", "IN"},
       "unit in=IN portable page=737"},
      {"code page 437 is the default", {"--codepage", "437", "IN"}, "view in=IN"},
      {"another code page needs the portable unit",
       {"-u", "-c", "866", "IN"},
       "mistake: --codepage 866 is for the portable unit (--portable): the DOS unit's scroll "
       "cannot set the console's code page"},
      {"an unknown code page",
       {"-c", "1252", "IN"},
       "mistake: unknown code page '1252' (--codepage takes 437, 737, 850, 852, 857, 860, 865, "
       "866)"},
      {"a code page that is no number",
       {"--codepage=866x", "IN"},
       "mistake: unknown code page '866x' (--codepage takes 437, 737, 850, 852, 857, 860, 865, "
       "866)"},
      {"the title in the code page, whichever option comes first",
       {"-t", "\u0421\u043f\u0440\u0430\u0432\u043a\u0430 \u20ac", "-p", "-c", "866", "IN"},
       "view in=IN title=\x91\xAF\xE0\xA0\xA2\xAA\xA0 ? portable page=866"},
      {"title with a control byte",
       {"-t", "a\tb", "IN"},
       "mistake: the title holds a control character"},
      {"title value missing", {"-t"}, "mistake: option '-t' needs a value"},
      {"long title value missing", {"--title"}, "mistake: option '--title' needs a value"},
      {"help wins over operands", {"-h", "IN"}, "help"},
      {"help, long", {"--help"}, "help"},
      {"version", {"-V"}, "version"},
      {"version, long", {"--version", "--bogus"}, "version"},
      {"unknown short", {"-x", "IN"}, "mistake: unknown option '-x'"},
      {"unknown long", {"--unit-name", "IN"}, "mistake: unknown option '--unit-name'"},
      {"unknown after help is not read", {"-h", "-x"}, "help"},
      {"a flag with a value", {"--unit=yes", "IN"}, "mistake: option '--unit' takes no value"},
      {"unit without input", {"--unit"}, "mistake: --unit needs <filein>"},
      {"unit with three operands",
       {"-u", "A", "B", "C"},
       "mistake: --unit takes at most <filein> and [fileout]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(reading(parse_command_line(c.args)), c.reading);
  }
}

// --force without --unit has U replace an existing unit without the question.
TEST(CommandLine, ForceReachesTheViewer) {
  EXPECT_TRUE(view_settings(parse_command_line({"-f", "IN"}).options).replace);
  EXPECT_FALSE(view_settings(parse_command_line({"IN"}).options).replace);
}

// --topics reaches the reading of the text, and has U write the portable unit.
TEST(CommandLine, TopicsReachTheTextAndTheUnit) {
  const ViewSettings topics = view_settings(parse_command_line({"--topics", "IN"}).options);
  EXPECT_TRUE(topics.rules.topics);
  EXPECT_EQ(topics.unit.kind, UnitKind::topics);
  EXPECT_FALSE(view_settings(parse_command_line({"IN"}).options).rules.topics);
}

TEST(CommandLine, Texts) {
  EXPECT_STREQ(usage_text, "\nUSAGE: qorvamel <filein> [fileout]\n");
  EXPECT_EQ(std::string(help_text).rfind("Usage: qorvamel [options] <filein> [fileout]\n", 0), 0u);
  for (const char* option :
       {"--unit", "--force", "--title", "--dos", "--portable", "--linux", "--quiet", "--strict",
        "--wrap", "--topics", "--encoding", "--codepage", "--help", "--version"})
    EXPECT_NE(std::string(help_text).find(option), std::string::npos) << option;
  EXPECT_EQ(version_text().rfind("qorvamel ", 0), 0u);
}
