#include "unitgen/unitsource.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "dos_template.h"
#include "platform/codepages.h"
#include "platform/standins.h"
#include "platform/utf8.h"
#include "platform/words.h"
#include "portable_template.h"
#include "topics_template.h"

namespace {

// The holes of a template (templates/*.pas, embedded by templates/embed.cmake), each named in a
// Pascal comment, "{@" name "}", in the order of hole_names; a name not among them is unknown.
enum class Hole {
  unitname,
  lines,
  title,
  glyphs,
  codepage,
  casepairs,
  standins,
  topiccount,
  helpcontexts,
  topictables,
  firstnames,
  topicnames,
  number,
  line,
  unknown,
  none
};
constexpr std::string_view hole_names[] = {
    "unitname",   "lines",      "title",      "glyphs",       "codepage",
    "casepairs",  "standins",   "topiccount", "helpcontexts", "topictables",
    "firstnames", "topicnames", "number",     "line"};

// A hole of a template's text: where it begins, which it is, and where the text goes on after it;
// at the text's end, none.
struct HoleAt {
  size_t begin;
  Hole hole;
  size_t end;
};

constexpr HoleAt next_hole(std::string_view text, size_t from) {
  const size_t begin = text.find("{@", from);
  if (begin == std::string_view::npos) return {text.size(), Hole::none, text.size()};
  const size_t close = text.find('}', begin);
  if (close == std::string_view::npos) return {begin, Hole::unknown, text.size()};
  const std::string_view name = text.substr(begin + 2, close - begin - 2);
  const auto* known = std::find(std::begin(hole_names), std::end(hole_names), name);
  return {begin, static_cast<Hole>(known - std::begin(hole_names)), close + 1};
}

// A unit's template, split around the row that is written once per stored line: that row begins
// with {@number}, the line's number in 5 columns, and holds {@line}, the line as a literal. The
// rows before and after it hold the other holes: {@unitname}, {@lines} (the number of lines in 5
// columns), {@title} (quotes doubled), {@glyphs} (the glyph table's rows), {@codepage} (the
// number of the code page the text is stored in), {@casepairs} (each capital of the page and its
// small letter) and {@standins} (the ASCII stand-ins of the page's glyphs outside ASCII), the last
// two as literals; the unit of a text with topics also {@topiccount}, {@helpcontexts} (a constant
// for each name), {@topictables} (the topics and the links), {@firstnames} (the first name of each
// topic without a title) and {@topicnames} (each name's number), the last four as rows.
struct UnitTemplate {
  std::string_view before;          // the rows before the line row
  std::string_view number_to_line;  // the line row between the number and the literal
  std::string_view after_line;      // the line row after the literal, with its row end
  std::string_view after;           // the rows after the line row
};

constexpr std::string_view number_row = "\n{@number}";
constexpr std::string_view line_hole = "{@line}";

constexpr UnitTemplate split_template(std::string_view text) {
  const size_t row = text.find(number_row) + 1;
  const size_t number_end = row + number_row.size() - 1;
  const size_t line = text.find(line_hole, number_end);
  const size_t row_end = text.find('\n', line) + 1;
  return {text.substr(0, row), text.substr(number_end, line - number_end),
          text.substr(line + line_hole.size(), row_end - line - line_hole.size()),
          text.substr(row_end)};
}

// Whether text holds only holes it knows and no line row.
constexpr bool only_fill_holes(std::string_view text) {
  for (HoleAt at = next_hole(text, 0); at.hole != Hole::none; at = next_hole(text, at.end))
    if (at.hole == Hole::unknown || at.hole == Hole::number || at.hole == Hole::line) return false;
  return true;
}

// Whether text is a template: one line row, which holds {@line} once and no other hole, and rows
// around it whose holes are known.
constexpr bool well_formed(std::string_view text) {
  const size_t row = text.find(number_row);
  if (row == std::string_view::npos || text.find(number_row, row + 1) != std::string_view::npos)
    return false;
  const UnitTemplate unit = split_template(text);
  return text.find(line_hole, row) < text.find('\n', row + 1) &&
         next_hole(unit.number_to_line, 0).hole == Hole::none &&
         next_hole(unit.after_line, 0).hole == Hole::none && only_fill_holes(unit.before) &&
         only_fill_holes(unit.after);
}

static_assert(well_formed(dos_text) && well_formed(portable_text) && well_formed(topics_text));
static_assert(std::ranges::is_sorted(dos_words) && std::ranges::is_sorted(portable_words) &&
              std::ranges::is_sorted(topics_words));

constexpr UnitTemplate dos_template = split_template(dos_text);
constexpr UnitTemplate portable_template = split_template(portable_text);
constexpr UnitTemplate topics_template = split_template(topics_text);

// A text with topics has the unit with topics, whose scroll is the portable one's.
const UnitTemplate& template_of(UnitKind kind, const Topics& topics) {
  if (!topics.list.empty()) return topics_template;
  return kind == UnitKind::dos ? dos_template : portable_template;
}

constexpr size_t number_width = 5;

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
std::string_view written_as(char ch) {
  switch (ch) {
    case '\'':
      return "''";
    case '\n':
      return "'#10'";
    case '\0':
      return "'#0'";
    default:
      return {};
  }
}

// The most bytes a literal of line takes: every byte a line feed.
size_t widest_literal(std::string_view line) {
  return 2 + line.size() * written_as('\n').size();
}

// Writes line as a literal at out, which has widest_literal(line); returns its end. Most lines
// hold no byte to write otherwise, and are copied whole.
char* write_literal(char* out, std::string_view line) {
  *out++ = '\'';
  if (line.find('\'') == line.npos && line.find('\n') == line.npos &&
      line.find('\0') == line.npos) {
    out = std::copy(line.begin(), line.end(), out);
  } else {
    for (char ch : line) {
      const std::string_view escape = written_as(ch);
      if (escape.empty()) {
        *out++ = ch;
      } else {
        out = std::copy(escape.begin(), escape.end(), out);
      }
    }
  }
  *out++ = '\'';
  return out;
}

// The start of a row of linhas: the line's number right-aligned in 5 columns and the row's fixed
// text. Each row's number is the last one counted up in place, which is cheaper than writing it
// anew; a table's lines never outgrow the columns.
static_assert(max_lines < 100000);
class RowHead {
 public:
  explicit RowHead(std::string_view text)
      : head_(std::string(number_width - 1, ' ') + "0" + std::string(text)) {}
  // The head of the next line's row.
  std::string_view next() {
    size_t at = number_width;
    while (head_[--at] == '9') head_[at] = '0';
    head_[at] = head_[at] == ' ' ? '1' : static_cast<char>(head_[at] + 1);
    return head_;
  }

 private:
  std::string head_;
};

// One line's row of linhas: its head, the literal and the rest of the row.
void append_line_row(SourceOut& out, std::string_view head, std::string_view line,
                     std::string_view rest) {
  char* at = out.room(head.size() + widest_literal(line) + rest.size());
  at = write_literal(std::copy(head.begin(), head.end(), at), line);
  out.wrote(std::copy(rest.begin(), rest.end(), at));
}

// The rows of the portable unit's glyph table: the UTF-8 of each glyph of page, 0 to 255, as
// Pascal character codes, eight to a row; the last row's end is the template's.
void append_glyph_rows(SourceOut& out, CodePage page) {
  constexpr int glyphs_per_row = 8;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte % glyphs_per_row == 0) out.append("      ");
    for (unsigned char code : utf8_encode(code_page_unicode(page, static_cast<uint8_t>(byte)))) {
      out.append("#");
      out.append(std::to_string(code));
    }
    const bool row_end = byte % glyphs_per_row == glyphs_per_row - 1;
    out.append(byte == 255 ? ");" : row_end ? ",\r\n" : ", ");
  }
}

// bytes as one Pascal literal: printable ASCII between quotes (a quote doubled), any other byte by
// its code.
void append_literal(SourceOut& out, std::string_view bytes) {
  bool quoted = false;
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool printable = byte >= 0x20 && byte < 0x7F;
    if (printable != quoted) out.append("'");
    quoted = printable;
    if (!printable) {
      out.append("#" + std::to_string(byte));
    } else {
      out.append(ch == '\'' ? "''" : std::string_view(&ch, 1));
    }
  }
  if (quoted) out.append("'");
}

// Each capital of page followed by its small letter.
std::string case_pairs(CodePage page) {
  std::string pairs;
  for (int byte = 0; byte < 256; ++byte) {
    const auto capital = static_cast<uint8_t>(byte);
    const uint8_t small = code_page_lower(page, capital);
    if (small != capital) pairs += {static_cast<char>(capital), static_cast<char>(small)};
  }
  return pairs;
}

// The ASCII stand-ins of page's glyphs 0x00-0x1F, 0x7F and 0x80-0xFF, in that order.
std::string stand_ins(CodePage page) {
  std::string ascii;
  for (int byte = 0; byte < 256; ++byte)
    if (byte < 0x20 || byte >= 0x7F) ascii += ascii_stand_in(page, static_cast<uint8_t>(byte));
  return ascii;
}

// The rows of the tables of the topics and their links, as the unit with topics declares them
// (topicentry, linkentry); the last row's end is the template's.
void append_topic_tables(SourceOut& out, const Topics& topics) {
  const auto number = [&out](std::string_view name, int n, std::string_view after) {
    out.append(name);
    out.append(" : ");
    out.append(std::to_string(n));
    out.append(after);
  };
  out.append("topiclist : array[1..topics] of topicentry = (");
  for (size_t i = 0; i < topics.list.size(); ++i) {
    const Topic& topic = topics.list[i];
    out.append("\r\n        (");
    number("number", topic.number, "; ");
    number("first", topic.first_line, "; ");
    number("count", topic.lines, "; ");
    number("title", topic.title_line, i + 1 < topics.list.size() ? ")," : "));");
  }
  out.append("\r\n      links = " + std::to_string(topics.links.size()) + ";");
  out.append("\r\n      linklist : array[0..links] of linkentry = (");
  out.append("\r\n        (line : 0; column : 0; width : 0; target : 0)");
  for (const TopicLink& link : topics.links) {
    out.append(",\r\n        (");
    number("line", link.line, "; ");
    number("column", link.column + 1, "; ");
    number("width", link.width, "; ");
    number("target", link.topic + 1, ")");
  }
  out.append(");");
}

// A constant for each name of each topic, hc and the name as written, each on a row of its own
// after the row the hole is in.
void append_helpcontexts(SourceOut& out, const Topics& topics) {
  for (const Topic& topic : topics.list)
    for (const std::string& name : topic.names)
      out.append("\r\n      " + std::string(topic_constant_prefix) + name + " = " +
                 std::to_string(topic.number) + ";");
}

// The rows of firstname: each topic without a title, and its first name.
void append_first_names(SourceOut& out, const Topics& topics) {
  for (size_t i = 0; i < topics.list.size(); ++i) {
    const Topic& topic = topics.list[i];
    if (topic.title_line != 0 || topic.names.empty()) continue;
    out.append("\r\nif i = " + std::to_string(i + 1) + " then firstname := ");
    append_literal(out, topic.names.front());
    out.append(";");
  }
}

// The rows of topicnumber: the name asked for, in capitals, against each name.
void append_topic_names(SourceOut& out, const Topics& topics) {
  for (const Topic& topic : topics.list)
    for (const std::string& name : topic.names) {
      std::string capitals = name;
      for (char& ch : capitals)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      out.append("\r\nif key = ");
      append_literal(out, capitals);
      out.append(" then topicnumber := " + std::to_string(topic.number) + ";");
    }
}

}  // namespace

bool unit_uses_word(std::string_view word, UnitKind kind) {
  std::string lower(word);
  for (char& ch : lower) ch = ascii_lower(ch);
  const auto uses = [&lower](std::span<const std::string_view> words) {
    return std::binary_search(words.begin(), words.end(), std::string_view(lower));
  };
  switch (kind) {
    case UnitKind::dos:
      return uses(dos_words);
    case UnitKind::portable:
      return uses(portable_words);
    case UnitKind::topics:
      return uses(portable_words) || uses(topics_words);
  }
  return false;
}

void unit_source(std::string_view unitname, const LineTable& table, std::string_view title,
                 const std::function<void(std::string_view)>& put, UnitKind kind,
                 const std::function<void(std::string_view)>& each_line) {
  const Topics& topics = table.topics();
  const UnitTemplate& unit = template_of(kind, topics);
  SourceOut out(put);
  // The rows around the line row, their holes filled.
  const auto fill = [&](std::string_view text) {
    for (size_t from = 0;;) {
      const HoleAt at = next_hole(text, from);
      out.append(text.substr(from, at.begin - from));
      from = at.end;
      switch (at.hole) {
        case Hole::unitname:
          out.append(unitname);
          break;
        case Hole::lines:
          append_number(out, table.lines());
          break;
        case Hole::title:
          for (char ch : title) out.append(ch == '\'' ? "''" : std::string_view(&ch, 1));
          break;
        case Hole::glyphs:
          append_glyph_rows(out, table.reading().page);
          break;
        case Hole::codepage:
          out.append(std::to_string(static_cast<int>(table.reading().page)));
          break;
        case Hole::casepairs:
          append_literal(out, case_pairs(table.reading().page));
          break;
        case Hole::standins:
          append_literal(out, stand_ins(table.reading().page));
          break;
        case Hole::topiccount:
          append_number(out, static_cast<int>(topics.list.size()));
          break;
        case Hole::helpcontexts:
          append_helpcontexts(out, topics);
          break;
        case Hole::topictables:
          append_topic_tables(out, topics);
          break;
        case Hole::firstnames:
          append_first_names(out, topics);
          break;
        case Hole::topicnames:
          append_topic_names(out, topics);
          break;
        default:
          return;  // the text's end: the others are not there (well_formed)
      }
    }
  };
  fill(unit.before);
  RowHead head(unit.number_to_line);
  for (int n = 1; n <= table.lines(); ++n) {
    const std::string_view line = table.line(n);
    append_line_row(out, head.next(), line, unit.after_line);
    if (each_line) each_line(line);
    out.hand_on_if_full();
  }
  fill(unit.after);
  out.hand_on();
}

std::string unit_source(std::string_view unitname, const LineTable& table, std::string_view title,
                        UnitKind kind) {
  std::string out;
  unit_source(
      unitname, table, title, [&out](std::string_view piece) { out += piece; }, kind);
  return out;
}

std::string pascal_literal(std::string_view line) {
  std::string out(widest_literal(line), ' ');
  out.resize(static_cast<size_t>(write_literal(out.data(), line) - out.data()));
  return out;
}
