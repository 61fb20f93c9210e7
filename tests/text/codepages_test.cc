// Texts stored in each code page: converted from UTF-8 and through the encodings named, the
// notes on what a page lacks, and what --strict refuses.

#include "platform/codepages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/utf8.h"
#include "text/loader.h"
#include "text/notes.h"

namespace {

// text, UTF-8, in page by the C library's own conversion; "?" where it has no byte for a
// character.
std::string by_iconv(CodePage page, const std::string& text) {
  const std::string name = "CP" + std::to_string(static_cast<int>(page));
  iconv_t cd = iconv_open(name.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "no converter for " + name;
  std::string out(text.size(), '\0');
  char* from = const_cast<char*>(text.data());
  char* to = out.data();
  size_t left = text.size(), room = out.size();
  const size_t done = iconv(cd, &from, &left, &to, &room);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return "iconv cannot convert " + text;
  out.resize(out.size() - room);
  return out;
}

std::string in(const char* encoding, const std::string& text) {
  iconv_t cd = iconv_open(encoding, "UTF-8");
  std::string out(text.size() * 2 + 2, '\0');
  char* from = const_cast<char*>(text.data());
  char* to = out.data();
  size_t left = text.size(), room = out.size();
  iconv(cd, &from, &left, &to, &room);
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

struct Loaded {
  std::vector<std::string> lines;
  std::vector<std::string> notes;  // each with " (refused by --strict)" where it is a loss
};

Loaded load(const std::string& text, TextRules rules) {
  LineTable table;
  EXPECT_EQ(load_text(text, table, rules), LoadResult::loaded);
  Loaded loaded;
  for (int n = 1; n <= table.lines(); ++n) loaded.lines.emplace_back(table.line(n));
  for (const TextNote& note : reading_notes("T", table.reading()))
    loaded.notes.push_back(note.words + (note.loss ? " (refused by --strict)" : ""));
  return loaded;
}

TEST(StoredInCodePages, TextsOfEachPage) {
  constexpr CodePage cp437 = CodePage::cp437, cp737 = CodePage::cp737, cp850 = CodePage::cp850,
                     cp852 = CodePage::cp852, cp857 = CodePage::cp857, cp860 = CodePage::cp860,
                     cp865 = CodePage::cp865, cp866 = CodePage::cp866;
  struct Case {
    const char* label;
    CodePage page;
    std::string text;                 // the file's bytes
    std::vector<std::string> stored;  // UTF-8, each line as the page stores it (iconv)
    std::vector<std::string> notes = {};
    Encoding encoding = Encoding::detect;
  } cases[] = {
      {"437 from UTF-8", cp437, "Caf\u00e9 \u2554\u2550\u2557 \u00bd\n", {"Caf\u00e9 ╔═╗ ½"}},
      {"737 from UTF-8", cp737, "Καλημέρα κόσμε\n", {"Καλημέρα κόσμε"}},
      {"850 from UTF-8", cp850, "Smørrebrød © Ñandú\n", {"Smørrebrød © Ñandú"}},
      {"852 from UTF-8",
       cp852,
       "Zażółć gęślą jaźń\nPříliš žluťoučký kůň\n",
       {"Zażółć gęślą jaźń", "Příliš žluťoučký kůň"}},
      {"857 from UTF-8", cp857, "Iğdır Şişli ılık\n", {"Iğdır Şişli ılık"}},
      {"860 from UTF-8", cp860, "Ação, lições e Ônibus\n", {"Ação, lições e Ônibus"}},
      {"865 from UTF-8", cp865, "Æbleø på Øresund\n", {"Æbleø på Øresund"}},
      {"866 from UTF-8", cp866, "Привет мир\nЁлка, Їжак, Ўсё\n", {"Привет мир", "Ёлка, Їжак, Ўсё"}},
      {"866 from UTF-16", cp866, in("UTF-16", "Привет мир\r\n"), {"Привет мир"}},
      {"852 from latin1", cp852, in("LATIN1", "Grüße, Ça\n"), {"Grüße, Ça"}, {}, Encoding::latin1},
      {"866 from cp1252: the quotes plain, the euro lacking",
       cp866,
       in("CP1252", "“Grüße” – 5 €\n"),
       {"\"Gr??e\" - 5 ?"},
       {"T: 3 characters that code page 866 lacks, stored as '?': 'ü' (U+00FC) on line 1, 'ß' "
        "(U+00DF) on line 1 and '€' (U+20AC) on line 1. (refused by --strict)",
        "T: 3 typographic characters that code page 866 lacks, stored as plain forms: '“' "
        "(U+201C) on line 1, '”' (U+201D) on line 1 and '–' (U+2013) on line 1. (refused by "
        "--strict)"},
       Encoding::cp1252},
      {"865 from cp850", cp865, in("CP850", "Blåbær\r\n"), {"Blåbær"}, {}, Encoding::cp850},
      {"860 from iso-8859-15",
       cp860,
       in("ISO-8859-15", "Olá, Zé\n"),
       {"Olá, Zé"},
       {},
       Encoding::iso8859_15},
      {"what a page lacks becomes ? and is named",
       cp852,
       "Привет, Ærø\n",
       {"??????, ?r?"},
       {"T: 8 characters that code page 852 lacks, stored as '?': 'П' (U+041F) on line 1, 'р' "
        "(U+0440) on line 1, 'и' (U+0438) on line 1, 'в' (U+0432) on line 1, 'е' (U+0435) on "
        "line 1 and 3 more. (refused by --strict)"}},
      {"a letter and its mark become the page's letter",
       cp852,
       "Za\u0307 z\u0307o\u0301l c\u030c\n",
       {"Za żól č"},
       {"T: 1 accent with no code page 852 letter, dropped: U+0307 on line 1. (refused by "
        "--strict)"}},
      {"the marks of Cyrillic and Greek letters",
       cp866,
       "\u0438\u0306 \u0435\u0308 \u0443\u0306\n",
       {"й ё ў"}},
      {"a letter the page lacks, with a mark that makes one it holds",
       cp866,
       "\u0406\u0308\u0436\u0430\u043a \u0406\n",
       {"Їжак ?"},
       {"T: 1 character that code page 866 lacks, stored as '?': 'І' (U+0406) on line 1. "
        "(refused by --strict)"}},
      {"Greek tonos", cp737, "\u03b1\u0301\u03bf\u0301 \u03b9\u0308\n", {"άό ϊ"}},
      {"DOS bytes as they are, whatever the page",
       cp866,
       "\x8F\xE0\xA8\xA2\xA5\xE2\n",
       {"Привет"},
       {},
       Encoding::cp437},
      {"a Linux text's bytes that are no UTF-8 are the page's",
       cp866,
       "\x8F\xE0\xA8\xA2\xA5\xE2\n",
       {"Привет"},
       {"T holds bytes that are no UTF-8: read as code page 866; --encoding names its encoding "
        "(cp437, utf-8, utf-16, latin1, cp1252, iso-8859-15, cp850). (refused by --strict)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> stored;
    // The "?" of a character the page lacks stands for itself.
    for (const std::string& line : c.stored) stored.push_back(by_iconv(c.page, line));
    const Loaded loaded = load(c.text, {.encoding = c.encoding, .page = c.page});
    EXPECT_EQ(loaded.lines, stored);
    EXPECT_EQ(loaded.notes, c.notes);
  }
}

// Each glyph the screen draws, written in UTF-8, is stored as its byte, on every page; those
// that ring, move the cursor or end a line or the text aside.
TEST(StoredInCodePages, EveryGlyphReadsBackAsItsByte) {
  for (CodePage page : {CodePage::cp437, CodePage::cp737, CodePage::cp850, CodePage::cp852,
                        CodePage::cp857, CodePage::cp860, CodePage::cp865, CodePage::cp866}) {
    SCOPED_TRACE(static_cast<int>(page));
    std::string text;
    std::vector<std::string> lines(1);
    for (int byte = 1; byte <= 0xFF; ++byte) {
      const char32_t glyph = code_page_unicode(page, static_cast<uint8_t>(byte));
      // A glyph at a control code that the page also has at a printable byte is stored there;
      // a byte the page leaves undefined is none.
      if (byte == 7 || byte == 8 || byte == 10 || byte == 13 || byte == 26 ||
          code_page_from_unicode(page, glyph) != byte)
        continue;
      text += utf8_encode(glyph);
      lines.back() += static_cast<char>(byte);
      if (lines.back().size() == 64) {
        text += "\n";
        lines.emplace_back();
      }
    }
    EXPECT_EQ(load(text, {.page = page}).lines, lines);
  }
}

}  // namespace
