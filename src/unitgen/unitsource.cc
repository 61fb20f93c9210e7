#include "unitgen/unitsource.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "unitgen/unitrows.h"
#include "unitgen/unittemplate.h"
#include "unitgen/words.h"

namespace {

// Rows 1 to 28: the heading, the interface, and PrinterOnLine up to its body.
constexpr auto dos_opening = std::to_array<std::string_view>({
    "(* Txt converted using qorvamel V 1.0 *)",
    "",
    "",
    "UNIT ",  // + unitname + ";"
    "",
    "INTERFACE",
    "",
    "uses crt,dos,printer;",
    "",
    "const lines =",  // + lines in 5 columns + ";"
    "",
    "type string12 = string[12];",
    "",
    "var linha    : integer;",
    "",
    "function PrinterOnLine : boolean;",
    "procedure cursoron;",
    "procedure cursoroff;",
    "procedure linhas(writeline : integer);",
    "procedure scroll;",
    "",
    " IMPLEMENTATION",
    "",
    "{----------------------------------------------------------------",
    " ---                    Printer Online                        ---",
    " ---   By: Morlukwatt (Quib package)                          ---",
    " ----------------------------------------------------------------}",
    " Function PrinterOnLine : Boolean;",
});
// Row 39, between the printer and the cursor routines.
constexpr auto dos_after_printer = std::to_array<std::string_view>({
    "",
});
// Rows 66 to 71: linhas, its row 71 written once per stored line.
constexpr auto dos_linhas = std::to_array<std::string_view>({
    "", "procedure linhas(writeline : integer);", "", "begin", "case writeline of",
    " : writeln(",  // once per line: number in 5 columns, this, literal, ");"
});

// Rows 106 to 180: statusbars, and scroll up to its reading of a scan code.
constexpr auto dos_statusbars_to_keys = std::to_array<std::string_view>({
    "   textbackground( LIGHTGRAY );",
    "   textcolor( BLACK );",
    "   gotoxy( 1, topstatusline );",
    "   clreol;",
    "   gotoxy( 25, topstatusline );",
    "   write('On-line help for');",
    "   textcolor( RED );",
    "   write(' ",  // + title, quotes doubled, + "');"
    "   {bottom bar}",
    "   textbackground( LIGHTGRAY );",
    "   textcolor( BLACK );",
    "   gotoxy( 1, bottomstatusline );",
    "   clreol;",
    "   gotoxy( 2, bottomstatusline );",
    "   write('Commands: ',char(24),' ',char(25),' PgUp PgDn Home End Esc');",
    "   gotoxy( 79, bottomstatusline );",
    "   Write('%');",
    "   end;",
    "",
    "begin",
    "if lines > totrows",
    "then lastpageline := lines - totrows + 1",
    "else lastpageline := 1;",
    "",
    "fim := false;",
    "currline := 1;",
    "action := pagedown;",
    "",
    "{ clear screen }",
    "textbackground( BLUE );",
    "textcolor( WHITE );",
    "clrscr;",
    "",
    "statusbars;",
    "",
    "",
    "while not fim",
    "do begin",
    "",
    "   { refresh screen }",
    "   if action <> none ",
    "   then begin",
    "",
    "        textbackground( BLUE );",
    "        textcolor( WHITE );",
    "        writeline := currline;",
    "        for y := firstrow to lastrow",
    "        do begin",
    "           gotoxy( 1, y );",
    "           clreol;",
    "           if writeline <= lines",
    "           then begin",
    "                linhas(writeline);",
    "                writeline := writeline + 1;",
    "                end;",
    "           end;",
    "",
    "        textbackground( LIGHTGRAY );",
    "        textcolor( RED );",
    "        percent := trunc( ( currline + totrows - 1 ) / lines * 100 );",
    "        if percent > 100 then percent := 100;",
    "        gotoxy( 75, bottomstatusline );",
    "        Write( percent:3 );",
    "        end;",
    "",
    "   { reads keyboard }",
    "   action := none;",
    "   c := readkey;",
    "   key := ord(c);",
    "   if key > 0",
    "   then case key of",
    "             27 : action := quit;",
    "             end",
    "   else begin",
    "        c := readkey;",
});
// Rows 225 to 234: the screen put back, and the initialization.
constexpr auto dos_ending = std::to_array<std::string_view>({
    "textcolor(lightgray);",
    "textbackground(black);",
    "clrscr;",
    "cursoron;",
    "",
    "end;",
    "(*  Initialization *)",
    "",
    "begin",
    "end.",
});
// The DOS unit's 234 rows, one entry per row, without the line end; the shared pieces are rows
// 29 to 38, 40 to 65, 72 to 105 and 181 to 224.
constexpr auto unit_rows =
    join_rows(dos_opening, bios_printer_rows, dos_after_printer, bios_cursor_rows, dos_linhas,
              scroll_heading_rows, dos_statusbars_to_keys, movement_rows, dos_ending);
static_assert(std::size(unit_rows) == 234);
// Rows whose text depends on the input: the table holds only their fixed part.
constexpr UnitTemplate dos_template{unit_rows, 4, 10, 71, 113, 0};
static_assert(unit_rows[71 - 1] == " : writeln(" && unit_rows[113 - 1] == "   write(' ");

const UnitTemplate& template_of(UnitKind kind) {
  return kind == UnitKind::portable ? portable_template() : dos_template;
}

constexpr std::string_view row_end = "\r\n";
constexpr std::string_view line_row_end = ");\r\n";
constexpr size_t number_width = 5;

size_t fixed_size(const UnitTemplate& unit) {
  size_t size = 0;
  for (std::string_view row : unit.rows) size += row.size() + row_end.size();
  return size - unit.rows[unit.line_row - 1].size() - row_end.size();
}

// The unit source as it is written, handed on to put whenever a piece is full. Its buffer holds a
// piece and the row that ends it, and is left as it comes (each byte handed on is written first),
// so that no page of it is touched before its rows are written there.
class SourceOut {
 public:
  explicit SourceOut(const std::function<void(std::string_view)>& put)
      : put_(put), bytes_(new char[piece_bytes + 1024]), size_(piece_bytes + 1024) {}
  // Room for size bytes after what is written.
  char* room(size_t size) {
    if (used_ + size > size_) grow(used_ + size);
    return bytes_.get() + used_;
  }
  // What was written into the room ends at end.
  void wrote(const char* end) { used_ = static_cast<size_t>(end - bytes_.get()); }
  void append(std::string_view text) {
    wrote(std::copy(text.begin(), text.end(), room(text.size())));
  }
  // Hands on what is written once it fills a piece.
  void hand_on_if_full() {
    if (used_ >= piece_bytes) hand_on();
  }
  void hand_on() {
    put_(std::string_view(bytes_.get(), used_));
    used_ = 0;
  }

 private:
  // For a row longer than the room a piece leaves (a very long unit name).
  void grow(size_t size) {
    std::unique_ptr<char[]> larger(new char[size]);
    std::copy_n(bytes_.get(), used_, larger.get());
    bytes_ = std::move(larger);
    size_ = size;
  }

  const std::function<void(std::string_view)>& put_;
  std::unique_ptr<char[]> bytes_;
  size_t size_;
  size_t used_ = 0;
};

// n right-aligned in 5 columns; a wider number takes the room it needs.
void append_number(SourceOut& out, int n) {
  char digits[16];
  const auto length =
      static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  if (length < number_width) out.append(std::string_view("     ", number_width - length));
  out.append(std::string_view(digits, length));
}

// The bytes a literal cannot hold as they are, and what each is written as. The quote is doubled.
// A line feed would split the literal and Free Pascal reads a NUL in one as a blank, so each closes
// the literal, adds the byte by its code and opens the literal again.
constexpr char specials[] = {'\'', '\n', '\0'};
std::string_view written_as(char special) {
  return special == '\'' ? "''" : special == '\n' ? "'#10'" : "'#0'";
}

// The bytes read past a line's end as it is searched, 16 at a time.
constexpr size_t search_bytes = 16;

// Where the special bytes are among the 16 at bytes: bit i for bytes[i].
uint32_t specials_in(const char* bytes) {
#if defined(__x86_64__)
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i hits = _mm_setzero_si128();
  for (char special : specials)
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(special)));
  return static_cast<uint32_t>(_mm_movemask_epi8(hits));
#else
  uint32_t hits = 0;
  for (size_t i = 0; i < search_bytes; ++i)
    for (char special : specials) hits |= static_cast<uint32_t>(bytes[i] == special) << i;
  return hits;
#endif
}

// The most bytes a literal of line takes: every byte a line feed.
size_t widest_literal(std::string_view line) {
  return 2 + line.size() * written_as('\n').size();
}

// The room a literal of line is written in: its widest, and the bytes searched past it.
size_t literal_room(std::string_view line) {
  return widest_literal(line) + search_bytes;
}

// Writes line as a literal at out, which has literal_room(line); returns its end. The line is
// copied as it is, then searched where it now stands, 16 bytes at a time, and each special byte
// is replaced by what it is written as, the rest moved on to make room.
char* write_literal(char* out, std::string_view line) {
  *out++ = '\'';
  if (!line.empty()) std::memcpy(out, line.data(), line.size());
  char* end = out + line.size();
  for (char* at = out; at < end;) {
    uint32_t hits = specials_in(at);
    if (const auto left = end - at; left < static_cast<ptrdiff_t>(search_bytes))
      hits &= (uint32_t{1} << left) - 1;  // the bytes past the line's end are not its own
    if (hits == 0) {
      at += search_bytes;
      continue;
    }
    at += std::countr_zero(hits);
    const std::string_view escape = written_as(*at);
    std::memmove(at + escape.size(), at + 1, static_cast<size_t>(end - at - 1));
    at = std::copy(escape.begin(), escape.end(), at);
    end += escape.size() - 1;
  }
  *end++ = '\'';
  return end;
}

// The start of a row of linhas: the line's number right-aligned in 5 columns and the row's fixed
// text. Each row's number is the last one counted up in place, which is cheaper than writing it
// anew.
class RowHead {
 public:
  explicit RowHead(std::string_view text)
      : head_(std::string(number_width - 1, ' ') + "0" + std::string(text)),
        text_size_(text.size()) {}
  // The head of the next line's row.
  std::string_view next() {
    for (size_t at = number_end(); at-- > 0;) {
      char& digit = head_[at];
      if (digit == '9') {
        digit = '0';
        continue;
      }
      digit = digit == ' ' ? '1' : static_cast<char>(digit + 1);
      return head_;
    }
    head_.insert(head_.begin(), '1');  // a number wider than the columns takes the room it needs
    return head_;
  }

 private:
  size_t number_end() const { return head_.size() - text_size_; }
  std::string head_;
  size_t text_size_;
};

// One line's row of linhas: its head, the literal and the row's end.
void append_line_row(SourceOut& out, std::string_view head, std::string_view line) {
  char* at = out.room(head.size() + literal_room(line) + line_row_end.size());
  at = write_literal(std::copy(head.begin(), head.end(), at), line);
  out.wrote(std::copy(line_row_end.begin(), line_row_end.end(), at));
}

// The unit's size when no line needs escaping, which is the usual case; escapes just grow it.
size_t unit_size(const UnitTemplate& unit, std::string_view unitname, std::string_view title,
                 const LineTable& table) {
  size_t size = fixed_size(unit) + unitname.size() + 1 + number_width + 1 + title.size() + 3;
  const size_t line_row_fixed =
      number_width + unit.rows[unit.line_row - 1].size() + 2 + line_row_end.size();
  for (int n = 1; n <= table.lines(); ++n) size += line_row_fixed + table.line(n).size();
  return size;
}

bool word_char(char ch) {
  return word_letter(ch) || word_digit(ch);
}

// Whether word, in any case, stands anywhere in rows, alone or in a longer word: most names do
// not, and need no scan of the rows' words then.
bool appears(std::span<const std::string_view> rows, std::string_view word) {
  if (word.empty()) return false;
  const char lower = ascii_lower(word[0]);
  const char firsts[] = {lower,
                         lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 32) : lower};
  for (std::string_view row : rows) {
    for (char first : firsts) {
      for (size_t at = row.find(first); at != std::string_view::npos; at = row.find(first, at + 1))
        if (same_word(row.substr(at, word.size()), word)) return true;
    }
  }
  return false;
}

}  // namespace

// Scans the fixed rows where they stand, with no copy of them.
bool unit_uses_word(std::string_view word, UnitKind kind) {
  if (!appears(template_of(kind).rows, word)) return false;
  std::string_view comment_end;  // what ends the comment the scan is in, if any
  for (std::string_view row : template_of(kind).rows) {
    size_t at = 0;
    while (at < row.size()) {
      if (!comment_end.empty()) {
        size_t end = row.find(comment_end, at);
        if (end == std::string_view::npos) break;
        at = end + comment_end.size();
        comment_end = {};
      } else if (row[at] == '{' || row.substr(at, 2) == "(*") {
        comment_end = row[at] == '{' ? "}" : "*)";
        at += comment_end.size();
      } else if (row[at] == '\'') {
        // A literal ends on its row; the title row's runs on to the row's end.
        size_t end = row.find('\'', at + 1);
        at = end == std::string_view::npos ? row.size() : end + 1;
      } else if (word_letter(row[at])) {
        size_t end = at;
        while (end < row.size() && word_char(row[end])) ++end;
        if (same_word(row.substr(at, end - at), word)) return true;
        at = end;
      } else if (word_digit(row[at]) || row[at] == '$') {
        ++at;  // a number, decimal, $hex or hex with an h, is no identifier
        while (at < row.size() && word_char(row[at])) ++at;
      } else {
        ++at;
      }
    }
  }
  return false;
}

void unit_source(std::string_view unitname, const LineTable& table, std::string_view title,
                 const std::function<void(std::string_view)>& put, UnitKind kind,
                 const std::function<void(std::string_view)>& each_line) {
  const UnitTemplate& unit = template_of(kind);
  const int row_count = static_cast<int>(unit.rows.size());
  SourceOut out(put);
  for (int row = 1; row <= row_count; ++row) {
    std::string_view text = unit.rows[row - 1];
    if (row == unit.glyph_row) {
      std::string glyphs;
      append_glyph_rows(glyphs);
      out.append(glyphs);
      continue;
    }
    if (row == unit.line_row) {
      RowHead head(text);
      for (int n = 1; n <= table.lines(); ++n) {
        const std::string_view line = table.line(n);
        append_line_row(out, head.next(), line);
        if (each_line) each_line(line);
        out.hand_on_if_full();
      }
      continue;
    }
    out.append(text);
    if (row == unit.unitname_row) {
      out.append(unitname);
      out.append(";");
    }
    if (row == unit.title_row) {
      for (char ch : title) out.append(ch == '\'' ? "''" : std::string_view(&ch, 1));
      out.append("');");
    }
    if (row == unit.lines_row) {
      append_number(out, table.lines());
      out.append(";");
    }
    out.append(row_end);
  }
  out.hand_on();
}

std::string unit_source(std::string_view unitname, const LineTable& table, std::string_view title,
                        UnitKind kind) {
  std::string out;
  out.reserve(unit_size(template_of(kind), unitname, title, table));
  unit_source(
      unitname, table, title, [&out](std::string_view piece) { out += piece; }, kind);
  return out;
}

std::string pascal_literal(std::string_view line) {
  std::string out(literal_room(line), ' ');
  out.resize(static_cast<size_t>(write_literal(out.data(), line) - out.data()));
  return out;
}
