#include "text/markup.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/words.h"
#include "text/candidates.h"

namespace {

constexpr std::string_view topic_word = ".topic";

bool blank(char ch) {
  return ch == ' ' || ch == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Whether line begins a topic: `.topic` in column 1, then a blank or the line's end.
bool topic_line(std::string_view line) {
  return line.starts_with(topic_word) &&
         (line.size() == topic_word.size() || blank(line[topic_word.size()]));
}

std::string lower_word(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
  return lower;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// A number from first_topic_number to last_topic_number, written in decimal digits.
std::optional<int> topic_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), word_digit))
    return std::nullopt;
  const int number = std::stoi(std::string(digits));
  if (number < first_topic_number || number > last_topic_number) return std::nullopt;
  return number;
}

// The names and numbers of every .topic line, read before any link is, since a link may open a
// topic written after it. The first fault stops the reading.
class TopicHeads {
 public:
  explicit TopicHeads(const LineTable& written) {
    for (int n = 1; n <= written.lines() && !fault_; ++n) {
      if (topic_line(written.line(n))) head(written.line(n).substr(topic_word.size()), n);
    }
  }
  const std::optional<MarkupFault>& fault() const { return fault_; }
  const std::vector<Topic>& heads() const { return heads_; }
  // The index among heads of the topic a name names, in any case.
  std::optional<size_t> named(std::string_view name) const {
    const auto found = by_name_.find(lower_word(name));
    if (found == by_name_.end()) return std::nullopt;
    return found->second;
  }

 private:
  void fail(int line, std::string reason) { fault_ = MarkupFault{line, std::move(reason)}; }

  // The names of one .topic line, at the file's line n: one topic, its number given by a name
  // or taken from the topic before.
  void head(std::string_view names, int n) {
    Topic topic;
    std::optional<int> given;
    for (size_t at = 0; at <= names.size();) {
      const size_t comma = std::min(names.find(',', at), names.size());
      const std::string_view item = names.substr(at, comma - at);
      at = comma + 1;
      const size_t equals = item.find('=');
      const std::string_view name = trimmed(item.substr(0, equals));
      if (name.empty()) return fail(n, "a name is missing on the .topic line");
      if (!is_identifier(name)) return fail(n, quoted(name) + " is no Pascal identifier");
      for (const std::string& own : topic.names) {
        if (same_word(own, name)) return fail(n, "the name " + quoted(name) + " is given twice");
      }
      if (const std::optional<size_t> other = named(name))
        return fail(n, "the name " + quoted(name) + " is given twice, first on line " +
                           std::to_string(lines_[*other]));
      if (equals != item.npos) {
        const std::string_view digits = trimmed(item.substr(equals + 1));
        const std::optional<int> number = topic_number(digits);
        if (!number)
          return fail(n, quoted(digits) + " is no topic number (" +
                             std::to_string(first_topic_number) + " to " +
                             std::to_string(last_topic_number) + ")");
        if (given && *given != *number)
          return fail(n, "the names of one topic give two numbers, " + std::to_string(*given) +
                             " and " + std::to_string(*number));
        given = number;
      }
      topic.names.emplace_back(name);
    }
    const int taken = heads_.empty() ? first_topic_number : heads_.back().number + 1;
    if (!given && taken > last_topic_number)
      return fail(n, "the number " + std::to_string(taken) + " that " + quoted(topic.names[0]) +
                         " takes is out of range (" + std::to_string(first_topic_number) + " to " +
                         std::to_string(last_topic_number) + ")");
    topic.number = given ? *given : taken;
    if (const auto other = by_number_.find(topic.number); other != by_number_.end())
      return fail(n, "the number " + std::to_string(topic.number) + " is given twice, first to " +
                         quoted(heads_[other->second].names[0]) + " on line " +
                         std::to_string(lines_[other->second]));
    by_number_.emplace(topic.number, heads_.size());
    for (const std::string& name : topic.names) by_name_.emplace(lower_word(name), heads_.size());
    heads_.push_back(std::move(topic));
    lines_.push_back(n);
  }

  std::vector<Topic> heads_;
  std::vector<int> lines_;  // the line of each head's .topic line
  // Each head's index by its names, in small letters, and by its number.
  std::unordered_map<std::string, size_t> by_name_;
  std::unordered_map<int, size_t> by_number_;
  std::optional<MarkupFault> fault_;
};

// A link within one line as shown.
struct ShownLink {
  size_t column, width;
  int topic;
};

// Builds the text as shown, a line as written at a time.
class ShownWriter {
 public:
  ShownWriter(ShownRules rules, ShownText& text) : rules_(rules), text_(text) {}

  // Adds line, as shown, with its links, as the file's line n.
  void add(const std::string& line, const std::vector<ShownLink>& links, int n) {
    if (!rules_.wrap) {
      if (line.size() > line_bytes) text_.cut.add(1, n);
      store(std::string_view(line).substr(0, line_bytes), links, 0);
      return;
    }
    // As a wrapped line is stored: broken at wrap_point, the blank at a break gone.
    std::string_view rest = line;
    size_t from = 0;
    do {
      const size_t piece = wrap_point(rest);
      store(rest.substr(0, piece), links, from);
      const size_t skip = wrap_rest(rest, piece);
      rest.remove_prefix(skip);
      from += skip;
    } while (!rest.empty());
  }

 private:
  // Stores piece, which begins at column from of its line, with the parts of links within it.
  void store(std::string_view piece, const std::vector<ShownLink>& links, size_t from) {
    text_.starts.push_back(static_cast<uint32_t>(text_.bytes.size()));
    text_.bytes.append(piece);
    const int line = static_cast<int>(text_.starts.size());
    const size_t to = from + piece.size();
    for (const ShownLink& link : links) {
      const size_t begin = std::max(link.column, from);
      const size_t end = std::min(link.column + link.width, to);
      if (begin < end)
        text_.topics.links.push_back(
            {line, static_cast<int>(begin - from), static_cast<int>(end - begin), link.topic});
    }
  }

  ShownRules rules_;
  ShownText& text_;
};

// The text's lines as shown: topics begun, links put in their place.
class MarkupReader {
 public:
  MarkupReader(const TopicHeads& heads, ShownRules rules, ShownText& text)
      : heads_(heads), rules_(rules), text_(text), writer_(rules, text) {}

  // The file's line n; false at a fault.
  bool read(std::string_view line, int n) {
    if (topic_line(line)) {
      end_topic();
      topics().push_back(heads_.heads()[next_head_++]);
      topics().back().first_line = stored() + 1;
      return true;
    }
    if (topics().empty()) topics().push_back(Topic{});  // the contents
    shown_.clear();
    links_.clear();
    for (size_t at = 0; at < line.size(); ++at) {
      if (line[at] != '{') {
        put(line[at]);
        continue;
      }
      if (at + 1 < line.size() && line[at + 1] == '{') {
        put(line[at++]);
        continue;
      }
      const size_t close = line.find('}', at);
      if (close == line.npos) return fail(n, "a { with no } on its line");
      if (!link(line.substr(at + 1, close - at - 1), n)) return false;
      at = close;
    }
    writer_.add(shown_, links_, n);
    return true;
  }

  void finish() { end_topic(); }
  const std::optional<MarkupFault>& fault() const { return fault_; }

 private:
  std::vector<Topic>& topics() { return text_.topics.list; }
  int stored() const { return static_cast<int>(text_.starts.size()); }
  bool fail(int line, std::string reason) {
    fault_ = MarkupFault{line, std::move(reason)};
    return false;
  }

  void put(char ch) {
    if (ch == '\t' && rules_.tabs)
      shown_.append(8 - shown_.size() % 8, ' ');
    else
      shown_ += ch;
  }

  // A link's inside, `text:Name` or `Name`; its text shown as it is (`{:Name}` as `Name`).
  bool link(std::string_view inside, int n) {
    const size_t colon = inside.rfind(':');
    const std::string_view name = trimmed(colon == inside.npos ? inside : inside.substr(colon + 1));
    const std::optional<size_t> head = heads_.named(name);
    if (!head) return fail(n, "a link to no topic: " + quoted(name));
    const std::string_view text =
        colon == inside.npos || colon == 0 ? name : inside.substr(0, colon);
    const size_t column = shown_.size();
    for (char ch : text) put(ch);
    // The topic's index: after the contents, where the text has them, the heads in order.
    const bool contents = text_.topics.has_contents();
    links_.push_back({column, shown_.size() - column, static_cast<int>(*head + contents)});
    return true;
  }

  // The topic open ends at the last line stored; its title is its first line that is not blank.
  void end_topic() {
    if (topics().empty()) return;
    Topic& topic = topics().back();
    topic.lines = stored() - topic.first_line + 1;
    for (int line = topic.first_line; line < topic.first_line + topic.lines; ++line) {
      const std::string_view bytes =
          std::string_view(text_.bytes)
              .substr(text_.starts[line - 1],
                      (line < stored() ? text_.starts[line] : text_.bytes.size()) -
                          text_.starts[line - 1]);
      if (bytes.find_first_not_of(' ') != bytes.npos) {
        topic.title_line = line;
        break;
      }
    }
  }

  const TopicHeads& heads_;
  ShownRules rules_;
  ShownText& text_;
  ShownWriter writer_;
  size_t next_head_ = 0;
  std::string shown_;
  std::vector<ShownLink> links_;
  std::optional<MarkupFault> fault_;
};

}  // namespace

bool is_identifier(std::string_view name) {
  return !name.empty() && word_letter(name[0]) &&
         std::all_of(name.begin(), name.end(),
                     [](char ch) { return word_letter(ch) || word_digit(ch); });
}

std::variant<ShownText, MarkupFault> read_markup(const LineTable& written, ShownRules rules) {
  const TopicHeads heads(written);
  // A fault on a .topic line stops the reading there; the links before it are read first.
  const int last = heads.fault() ? heads.fault()->line - 1 : written.lines();
  ShownText text;
  MarkupReader reader(heads, rules, text);
  for (int n = 1; n <= last; ++n) {
    if (!reader.read(written.line(n), n)) return *reader.fault();
  }
  if (heads.fault()) return *heads.fault();
  reader.finish();
  text.starts.push_back(static_cast<uint32_t>(text.bytes.size()));
  return text;
}
