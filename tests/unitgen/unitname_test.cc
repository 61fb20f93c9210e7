#include "unitgen/unitname.h"

#include <gtest/gtest.h>

TEST(UnitName, Defaults) {
  const struct {
    const char* filein;
    std::string name;
  } cases[] = {
      {"HELP.TXT", "HELP"},
      {"./help.txt", "./help"},
      {"MYHELP", "MYHELP"},
      {"docs/qorvamel.txt", "docs/qorvamel"},
      {"sub.d/guide.txt", "sub.d/guide"},
      {"A.B.C", "A"},
      {"my-notes.txt", "my_notes"},
      {"1st.txt", "_1st"},
      {"help file.txt", "help_file"},
      {"\u00e9lan.txt", "_lan"},
      {".hidden", "hidden"},
      {"..", "help"},
      {"dir/", "dir/help"},
      {"begin.txt", "begin_"},
      {"CRT.TXT", "CRT_"},
      {"lines.txt", "lines_"},
      {"con.txt", "con_"},
      {"Nul", "Nul_"},
      {"LPT9.TXT", "LPT9_"},
      {"com0.txt", "com0_"},
      {"-", "stdin"},
      {"./-", "./_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filein);
    const UnitName name = default_unitname(c.filein);
    EXPECT_EQ(name.path(), c.name);
    EXPECT_EQ(name.file, c.name + ".pas");
    EXPECT_EQ(unitname_fault(name), "") << "every default is taken";
  }
}

TEST(UnitName, WhichNamesAreTaken) {
  const struct {
    const char* name;
    std::string fault;
  } cases[] = {
      {"HELP", ""},
      {"my_help", ""},
      {"_1st", ""},
      {"MYHELP.PAS", ""},
      {"a.b.c", ""},
      {"../out/HELP", ""},
      {"sub.d/guide", ""},
      {"x.crt", ""},
      {"x.lines", ""},
      {"operator", ""},
      {"my-help", "is no Pascal identifier"},
      {"help file", "is no Pascal identifier"},
      {"123", "is no Pascal identifier"},
      {"\u00e9lan", "is no Pascal identifier"},
      {"a..b", "has an empty part"},
      {"a.", "has an empty part"},
      {".pas", "has an empty part"},
      {"", "names no unit"},
      {"dir/", "names no unit"},
      {"begin", "is a reserved word"},
      {"BEGIN", "is a reserved word"},
      {"x.end", "is a reserved word"},
      {"crt", "names a standard unit"},
      {"DOS", "names a standard unit"},
      {"printer", "names a standard unit"},
      {"System", "names a standard unit"},
      {"strings", "names a standard unit"},
      {"LineInfo", "names a standard unit"},
      {"fpintres", "names a standard unit"},
      {"lines", "is a word the unit itself uses"},
      {"Scroll", "is a word the unit itself uses"},
      {"writeln", "is a word the unit itself uses"},
      {"true.x", "is a word the unit itself uses"},
      {"crt.x", "is a word the unit itself uses"},
      {"con", "is a device on DOS and Windows"},
      {"PRN", "is a device on DOS and Windows"},
      {"Aux", "is a device on DOS and Windows"},
      {"nul", "is a device on DOS and Windows"},
      {"COM1", "is a device on DOS and Windows"},
      {"lpt9", "is a device on DOS and Windows"},
      {"nul.pas", "is a device on DOS and Windows"},
      {"dir/con.x.y", "is a device on DOS and Windows"},
      {"com0", "is a device on DOS and Windows"},
      {"LPT0", "is a device on DOS and Windows"},
      {"com10", ""},
      {"lpt", ""},
      {"console", ""},
      {"x.con", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unitname_fault(parse_unitname(c.name)), c.fault);
  }
}

// The portable unit's own words and the units its compile needs on Unix, Windows and go32v2 are
// refused there; its words are taken for the DOS unit, which has none of them.
TEST(UnitName, ThePortableUnitsWords) {
  for (const char* word : {"fpSelect", "TextRec", "helpline", "scrshow", "glyphs"}) {
    SCOPED_TRACE(word);
    const UnitName name = parse_unitname(word);
    EXPECT_EQ(unitname_fault(name, UnitKind::portable), "is a word the unit itself uses");
    EXPECT_NE(unitname_fault(name, UnitKind::portable), unitname_fault(name, UnitKind::dos));
    EXPECT_EQ(default_unitname(std::string(word) + ".txt", UnitKind::portable).path(),
              std::string(word) + "_");
  }
  EXPECT_EQ(unitname_fault(parse_unitname("scroll"), UnitKind::portable),
            "is a word the unit itself uses");
  EXPECT_EQ(unitname_fault(parse_unitname("HELP"), UnitKind::portable), "");
  // The words of a unit with topics are taken from its names, and from no other unit's.
  for (const char* word : {"topics", "helpcontext", "scrollat", "topicnumber", "storedline"}) {
    SCOPED_TRACE(word);
    const UnitName name = parse_unitname(word);
    EXPECT_EQ(unitname_fault(name, UnitKind::topics), "is a word the unit itself uses");
    EXPECT_EQ(unitname_fault(name, UnitKind::portable), "");
  }
  EXPECT_EQ(unitname_fault(parse_unitname("fpSelect"), UnitKind::topics),
            "is a word the unit itself uses");
  // Nor can it be named as one of the text's topic constants, which it declares.
  Topics topics;
  topics.list.push_back({.number = 10, .names = {"Keys", "KeyList"}});
  for (const char* taken : {"hcKeys", "HCKEYS", "dir/hckeylist"}) {
    SCOPED_TRACE(taken);
    EXPECT_EQ(unitname_refusal(parse_unitname(taken), UnitKind::topics, topics),
              "\"" + parse_unitname(taken).identifier +
                  "\" is the constant of one of the text's topics.");
  }
  for (const char* free : {"hcKey", "Keys", "hc"})
    EXPECT_EQ(unitname_refusal(parse_unitname(free), UnitKind::topics, topics), "") << free;
  for (const char* unit : {"Windows", "go32", "SysInit", "objpas"}) {
    SCOPED_TRACE(unit);
    EXPECT_EQ(unitname_fault(parse_unitname(unit), UnitKind::portable), "names a standard unit");
  }
}

TEST(UnitName, TheUnitCallsItselfByTheLastComponent) {
  const struct {
    const char* name;
    std::string directory, identifier, file;
  } cases[] = {
      {"docs/qorvamel", "docs/", "qorvamel", "docs/qorvamel.pas"},
      {"../out/HELP", "../out/", "HELP", "../out/HELP.pas"},
      {"MYHELP.PAS", "", "MYHELP.PAS", "MYHELP.PAS.pas"},
      {"/abs/x.y/U", "/abs/x.y/", "U", "/abs/x.y/U.pas"},
      {"dir/", "dir/", "", "dir/.pas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitName name = parse_unitname(c.name);
    EXPECT_EQ(name.directory, c.directory);
    EXPECT_EQ(name.identifier, c.identifier);
    EXPECT_EQ(name.file, c.file);
    EXPECT_EQ(name.path(), c.name);
  }
}

// A refusal names the part at fault: the identifier, or the one dotted part that is wrong.
TEST(UnitName, ARefusalNamesThePartAtFaultOnOneRow) {
  const struct {
    const char* name;
    std::string refusal;
  } cases[] = {
      {"sub/HELP", ""},
      {"sub/my-help", "\"my-help\" is no Pascal identifier."},
      {"a.begin", "\"begin\" is a reserved word."},
      {"Begin.x", "\"Begin\" is a reserved word."},
      {"a_very_long_unit_name.begin", "\"begin\" is a reserved word."},
      {"a.b-c.d", "\"b-c\" is no Pascal identifier."},
      {"a.1x", "\"1x\" is no Pascal identifier."},
      {"true.x", "\"true\" is a word the unit itself uses."},
      {"crt.x", "\"crt\" is a word the unit itself uses."},
      {"dir/Con.x.y", "\"Con\" is a device on DOS and Windows."},
      {"x.crt.y", ""},
      {"a..b", "\"a..b\" has an empty part."},
      {"a_very_long_unit_name", ""},
      {"a_very_long_unit_name-", "\"a_very_long_unit_...\" is no Pascal identifier."},
      {"x.a_very_long_unit_name-", "\"a_very_long_unit_...\" is no Pascal identifier."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unitname_refusal(parse_unitname(c.name)), c.refusal);
  }
}
