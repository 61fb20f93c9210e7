#include "text/linesplitter.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <variant>

#include "text/markup.h"
#include "text/textscan.h"

namespace {

constexpr unsigned all_readings = (1u << reading_count) - 1;
constexpr unsigned linux_readings = bit(linux_437) | bit(linux_converted);

// The bytes a text's first bytes are looked at for a byte-order mark and for the NULs of UTF-16.
constexpr size_t head_size = 512;
// A wrapped line longer than this goes on over more lines than a table holds: each of them
// takes at most wrap_width characters and the blank that ends it.
constexpr size_t wrap_room = static_cast<size_t>(max_lines) * (wrap_width + 1);
// The most the lines of a text of one reading take, for the room taken at the start.
constexpr uint64_t most_stored = static_cast<uint64_t>(max_lines) * (line_bytes + 1);

// The readings that rules leave open.
unsigned allowed(TextRules rules) {
  if (rules.lines == LineRules::dos) return bit(dos_437);
  unsigned readings = rules.lines == LineRules::linux ? linux_readings : all_readings;
  if (rules.encoding == Encoding::cp437) return readings & readings_437;
  if (rules.encoding != Encoding::detect) return readings & ~readings_437;
  return readings;
}

// What the converted readings' bytes are: UTF-8 (as the text, or as its UTF-16 decoded), or
// the single-byte encoding named.
Encoding converted_from(Encoding encoding) {
  return single_byte(encoding) ? encoding : Encoding::utf8;
}

// A count as the reading keeps it; past the limit the text is refused, and the count no longer
// matters.
int as_count(uint64_t count) {
  return static_cast<int>(std::min<uint64_t>(count, INT_MAX));
}

}  // namespace

LineSplitter::LineSplitter(TextRules rules, uint64_t size)
    : rules_(rules),
      whole_(rules.wrap || rules.topics),
      limit_(whole_ ? wrap_room + 1 : line_bytes),
      open_(allowed(rules)),
      candidates_(static_cast<size_t>(std::min(size, most_stored))),
      checks_utf8_(rules.lines != LineRules::dos && rules.encoding == Encoding::detect),
      tabs_(Encoding::cp437, rules.page, !rules.topics, limit_),
      converted_(converted_from(rules.encoding), rules.page, !rules.topics, limit_),
      dos_converted_(converted_) {}

bool LineSplitter::wanted() const {
  // What follows a Ctrl-Z is read only for the note on it.
  return open_ != 0 && !(ended_ && rules_.quiet && !rules_.strict);
}

bool LineSplitter::feed(std::string_view block) {
  if (!wanted()) return false;
  if (!started_) {
    // A file's first block tells at once; a stream's first bytes are held until enough came.
    if (head_.empty() && block.size() >= head_size) {
      start_text(block.substr(0, head_size));
    } else {
      head_.append(block);
      if (head_.size() < head_size) return true;
      start_text(head_);
      const std::string head = std::exchange(head_, {});
      pass(head);
      return wanted();
    }
  }
  pass(block);
  return wanted();
}

void LineSplitter::start_text(std::string_view head) {
  started_ = true;
  if (rules_.lines == LineRules::dos) return;
  const bool marked = utf16_marked(head);
  const std::optional<ByteOrder> by_nuls = marked ? std::nullopt : utf16_by_nuls(head);
  const bool detect = rules_.encoding == Encoding::detect;
  if (rules_.encoding != Encoding::utf16 && !(detect && (marked || by_nuls))) return;
  utf16_.emplace(by_nuls ? *by_nuls : ByteOrder::little);
  if (detect && by_nuls) unmarked_utf16_ = *by_nuls;
  open_ &= ~readings_437;
  checks_utf8_ = false;
}

void LineSplitter::pass(std::string_view block) {
  if (!utf16_) return split(block);
  decoded_.clear();
  utf16_->feed(block, decoded_);
  split(decoded_);
}

void LineSplitter::split(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size() && open_ != 0; at += BlockScan::scan_size)
    split_part(bytes.substr(at, BlockScan::scan_size));
}

// The line ends of the part are found at once; each line between them is kept as it is where
// plain_lines can, else it goes through take and end_piece.
void LineSplitter::split_part(std::string_view bytes) {
  size_t at = 0;
  if (skip_lf_ && !bytes.empty()) {  // the LF of a CR LF that the last block ended inside
    skip_lf_ = false;
    at = bytes.front() == '\n';
  }
  if (ended_) return count_after_end(bytes.substr(at));
  // Tabs and bytes beyond ASCII matter once a reading other than the DOS bytes is open.
  scan_.scan(bytes, {.lf = rules_.lines != LineRules::dos, .odd = (open_ & ~bit(dos_437)) != 0});
  size_t odd = scan_.next_odd(at);
  const uint16_t* ends = scan_.ends();
  for (size_t n = 0; n < scan_.end_count() && open_ != 0;) {
    if (piece_size_ == 0 && !odd_ && !whole_) {
      n = plain_lines(bytes, n, at, odd);
      if (n == scan_.end_count()) break;
    }
    const size_t stop = ends[n++];
    if (stop < at) continue;  // the LF of a CR LF, gone with its CR
    const bool odd_line = odd < stop;
    take(bytes.substr(at, stop - at), odd_line);
    at = stop + 1;
    if (odd_line) odd = scan_.next_odd(at);
    switch (bytes[stop]) {
      case '\r':
        ++crs_;
        if (at == bytes.size())
          skip_lf_ = true;
        else
          at += bytes[at] == '\n';
        end_piece(End::cr);
        break;
      case '\n':
        // Read by the DOS rules, a text whose lone LFs pass the limit has as many CRs.
        if (++lone_lfs_ > static_cast<uint64_t>(max_lines)) drop(dos_readings);
        end_piece(End::lone_lf);
        break;
      default:  // Ctrl-Z
        ctrl_z_dos_line_ = dos_lines_ + 1;
        ctrl_z_linux_line_ = linux_lines_ + 1;
        end_text();
        ended_ = true;
        return count_after_end(bytes.substr(at));
    }
  }
  if (at < bytes.size() && open_ != 0) take(bytes.substr(at), odd < bytes.size());
}

// From the line end ends()[n] on, the lines from at that are ASCII without a tab, that fit, and
// that start and end a line of every reading they are in: at a CR a whole line of every reading
// (unless a lone LF has joined its DOS line), at a lone LF a line of the Linux rules in a DOS
// line that needs no joining or was joined already. Each is the same bytes in all those
// readings and is kept once, and they are counted together. Returns the line end where the
// first line that is none such ends; at is where it begins.
size_t LineSplitter::plain_lines(std::string_view bytes, size_t n, size_t& at, size_t odd) {
  const uint16_t* ends = scan_.ends();
  const unsigned whole = open_, pieces = open_ & linux_readings;
  const bool lf_pieces = joined_ || (open_ & dos_readings) == 0;
  uint64_t whole_lines = 0, piece_lines = 0;
  for (; n < scan_.end_count(); ++n) {
    const size_t stop = ends[n];
    if (stop < at) continue;  // the LF of a CR LF, gone with its CR
    if (odd < stop || stop - at > limit_ || stop + 1 == bytes.size()) break;
    if (bytes[stop] == '\r' && !joined_) {
      candidates_.keep_line(bytes, at, stop - at);
      candidates_.add_kept(whole);
      ++whole_lines;
      at = stop + 1 + (bytes[stop + 1] == '\n');
    } else if (bytes[stop] == '\n' && lf_pieces) {
      candidates_.keep_line(bytes, at, stop - at);
      candidates_.add_kept(pieces);
      if (joined_) join_plain(bytes.substr(at, stop - at));
      ++piece_lines;
      at = stop + 1;
    } else {
      break;
    }
  }
  if (whole_lines + piece_lines == 0) return n;
  at_start_ = false;
  crs_ += whole_lines;
  lone_lfs_ += piece_lines;
  dos_lines_ += whole_lines;
  linux_lines_ += whole_lines + piece_lines;
  if (linux_lines_ > static_cast<uint64_t>(max_lines)) drop(linux_readings);
  if (dos_lines_ > static_cast<uint64_t>(max_lines) || lone_lfs_ > static_cast<uint64_t>(max_lines))
    drop(dos_readings);
  return n;
}

// A plain piece and the lone LF that ends it go on into the joined DOS line.
void LineSplitter::join_plain(std::string_view piece) {
  dos_kept_.append(piece.substr(0, limit_ - std::min(limit_, dos_kept_.size())));
  if (dos_kept_.size() < limit_) dos_kept_ += '\n';
  dos_size_ += piece.size() + 1;
  if (dos_converted_on_) {
    dos_converted_.feed(piece);
    dos_converted_.feed("\n");
  }
}

void LineSplitter::take(std::string_view bytes, bool odd) {
  if (bytes.empty()) return;
  odd_ = odd_ || odd;
  if (odd_) {
    start_writers(bytes);
    if (checks_utf8_) utf8_.feed(bytes);
  } else if (checks_utf8_ && utf8_.mid_character()) {
    utf8_.feed(bytes);  // ASCII that breaks a character a block's end cut
  }
  if (tabs_on_) tabs_.feed(bytes);
  if (converted_on_) converted_.feed(bytes);
  if (dos_converted_on_) dos_converted_.feed(bytes);
  const size_t kept = candidates_.kept().size();
  if (kept < limit_) candidates_.keep(bytes.substr(0, limit_ - kept));
  piece_size_ += bytes.size();
  if (joined_) {
    if (dos_kept_.size() < limit_) dos_kept_.append(bytes.substr(0, limit_ - dos_kept_.size()));
    dos_size_ += bytes.size();
  }
  at_start_ = false;
  if (whole_) check_room();
}

// Each form that differs from the bytes as they are starts from them, once bytes come that it
// reads otherwise: the converted forms at a tab or a byte beyond ASCII, the one of the bytes as
// they are at a tab.
void LineSplitter::start_writers(std::string_view bytes) {
  if (!converted_on_ && (open_ & ~readings_437) != 0) {
    converted_.start(candidates_.kept(), piece_size_, at_start_);
    converted_on_ = true;
  }
  if (!tabs_on_ && open(linux_437) && bytes.find('\t') != bytes.npos) {
    tabs_.start(candidates_.kept(), piece_size_);
    tabs_on_ = true;
  }
  if (joined_ && !dos_converted_on_ && open(dos_converted)) {
    dos_converted_.start(dos_kept_, dos_size_);
    dos_converted_on_ = true;
  }
}

void LineSplitter::end_piece(End end) {
  at_start_ = false;  // an empty line takes nothing, yet the text's start is behind it
  if (checks_utf8_ && utf8_.mid_character()) utf8_.feed("\n");  // a line end finishes none
  if (tabs_on_) tabs_.end();
  if (converted_on_) converted_.end();
  const bool at_end = end == End::text;
  if (end == End::lone_lf) {
    if ((open_ & dos_readings) != 0) join_piece();
    add_piece(false, false);
  } else if (joined_) {
    add_piece(false, at_end);
    add_dos_line();
  } else {
    add_piece(true, at_end);
  }
  piece_size_ = 0;
  odd_ = tabs_on_ = converted_on_ = false;
  if (end == End::lone_lf) return;
  joined_ = dos_converted_on_ = false;
  dos_kept_.clear();
  dos_size_ = 0;
}

// The DOS rules read on past a lone LF: the piece it ends, and the LF, go into the DOS line.
void LineSplitter::join_piece() {
  if (!joined_) {
    dos_kept_.assign(candidates_.kept());
    dos_size_ = piece_size_;
    dos_converted_on_ = converted_on_ && open(dos_converted);
    if (dos_converted_on_) dos_converted_ = converted_;
    joined_ = true;
  }
  if (dos_kept_.size() < limit_) dos_kept_ += '\n';
  ++dos_size_;
  if (dos_converted_on_) dos_converted_.feed("\n");
}

// The piece ends as a line of the Linux rules, and where whole (no lone LF joined it to another
// piece) of the DOS rules too. At the text's end only a piece that holds anything is a line, and
// a converted one only where it holds more than the text's byte-order mark.
void LineSplitter::add_piece(bool whole, bool at_end) {
  if (at_end && piece_size_ == 0) return;
  ++linux_lines_;
  dos_lines_ += whole;
  const unsigned readings = open_ & (whole ? all_readings : linux_readings);
  const Converted as_kept{.cut = piece_size_ > limit_};
  const std::string_view kept = candidates_.kept();
  if (!tabs_on_ && !converted_on_) {
    count(readings, as_kept, kept.size());
    candidates_.add_kept(readings & open_);
  } else {
    Forms forms;
    const bool converted_line = !at_end || !converted_on_ || converted_.began();
    put(forms, readings, linux_437, tabs_on_ ? tabs_.form() : kept,
        tabs_on_ ? tabs_.lost() : as_kept);
    put(forms, readings, dos_437, kept, as_kept);
    for (Reading reading : {linux_converted, dos_converted}) {
      if (converted_line)
        put(forms, readings, reading, converted_on_ ? converted_.form() : kept,
            converted_on_ ? converted_.lost() : as_kept);
    }
    candidates_.add(forms);
  }
  if (linux_lines_ > static_cast<uint64_t>(max_lines)) drop(linux_readings);
  if (dos_lines_ > static_cast<uint64_t>(max_lines)) drop(dos_readings);
}

void LineSplitter::add_dos_line() {
  ++dos_lines_;
  if ((open_ & dos_readings) == 0) return;
  if (dos_converted_on_) dos_converted_.end();
  const Converted as_kept{.cut = dos_size_ > limit_};
  Forms forms;
  put(forms, open_, dos_437, dos_kept_, as_kept);
  put(forms, open_, dos_converted, dos_converted_on_ ? dos_converted_.form() : dos_kept_,
      dos_converted_on_ ? dos_converted_.lost() : as_kept);
  candidates_.add(forms);
  if (dos_lines_ > static_cast<uint64_t>(max_lines)) drop(dos_readings);
}

// The line's form in reading, where readings hold it: counted, and kept while the reading is
// still open after that.
void LineSplitter::put(Forms& forms, unsigned readings, Reading reading, std::string_view form,
                       const Converted& lost) {
  if (!(readings & bit(reading))) return;
  count(bit(reading), lost, form.size());
  if (open(reading)) forms[reading] = form;
}

// What a line of each of readings lost, on the line it is by that reading's rules; to wrap, its
// bytes, which may make more lines than a table holds (or, read as topics, more than it stores).
void LineSplitter::count(unsigned readings, const Converted& lost, size_t size) {
  const bool lost_any = lost.replaced || lost.invalid || lost.dropped || lost.plain || lost.cut;
  if (!lost_any && !whole_) return;
  for (unsigned reading = 0; reading < reading_count; ++reading) {
    if (!(readings & 1u << reading)) continue;
    const int line = as_count((dos_readings & 1u << reading) ? dos_lines_ : linux_lines_);
    Losses& losses = losses_[reading];
    if (lost_any) {
      losses.replaced.add(lost.replaced, line, lost.replaced_chars);
      losses.invalid.add(lost.invalid, line, lost.invalid_bytes);
      losses.dropped.add(lost.dropped, line, lost.dropped_marks);
      losses.plain.add(lost.plain, line, lost.plain_chars);
      losses.cut.add(lost.cut, line);
    }
    if (whole_ && (stored_[reading] += size) > wrap_room) drop(1u << reading);
  }
}

// To wrap: a reading whose form of the line open already wraps to more lines than a table
// holds is dropped.
void LineSplitter::check_room() {
  const size_t kept = candidates_.kept().size();
  const size_t piece_converted = converted_on_ ? converted_.form().size() : kept;
  size_t sizes[reading_count];
  sizes[linux_437] = tabs_on_ ? tabs_.form().size() : kept;
  sizes[linux_converted] = piece_converted;
  sizes[dos_437] = joined_ ? dos_kept_.size() : kept;
  sizes[dos_converted] =
      !joined_ ? piece_converted
               : (dos_converted_on_ ? dos_converted_.form().size() : dos_kept_.size());
  for (unsigned reading = 0; reading < reading_count; ++reading) {
    if (sizes[reading] > wrap_room) drop(1u << reading);
  }
}

void LineSplitter::drop(unsigned readings) {
  open_ &= ~readings;
}

void LineSplitter::end_text() {
  if (piece_size_ > 0 || joined_) end_piece(End::text);
}

// Lines after the Ctrl-Z are counted by either rule, CR LF once.
void LineSplitter::count_after_end(std::string_view bytes) {
  scan_.scan(bytes, {.lf = true});
  size_t at = 0;
  auto text_up_to = [&](size_t end) {
    if (end == at) return;
    text_after_end_ = true;
    after_dos_.byte(true);
    after_linux_.byte(true);
    after_cr_ = false;
  };
  for (size_t n = 0; n < scan_.end_count(); ++n) {
    const size_t stop = scan_.ends()[n];
    text_up_to(stop);
    const char ch = bytes[stop];
    if (ch == '\r') {
      after_dos_.line_end();
      after_linux_.line_end();
    } else if (ch == 26 || !after_cr_) {
      after_dos_.byte(false);
      if (ch == 26)
        after_linux_.byte(false);
      else
        after_linux_.line_end();
    }
    after_cr_ = ch == '\r';
    at = stop + 1;
  }
  text_up_to(bytes.size());
}

Reading LineSplitter::chosen() const {
  const bool linux =
      rules_.lines == LineRules::linux || (rules_.lines == LineRules::own && lone_lfs_ > crs_);
  bool converted = false;
  if (rules_.lines == LineRules::dos)
    converted = false;
  else if (utf16_)
    converted = true;
  else if (rules_.encoding == Encoding::detect)
    converted = utf8_.reads_as_utf8();
  else
    converted = rules_.encoding != Encoding::cp437;
  if (linux) return converted ? linux_converted : linux_437;
  return converted ? dos_converted : dos_437;
}

TextReading LineSplitter::reading_of(Reading reading) const {
  TextReading how;
  const bool linux = (linux_readings & bit(reading)) != 0;
  const bool converted = (readings_437 & bit(reading)) == 0;
  how.lf_line_ends = linux;
  how.page = rules_.page;
  if (rules_.lines == LineRules::own) {
    how.crs = as_count(crs_);
    how.lone_lfs = as_count(lone_lfs_);
  }
  if (utf16_)
    how.encoding = Encoding::utf16;
  else if (rules_.encoding == Encoding::detect || rules_.lines == LineRules::dos)
    how.encoding = converted ? Encoding::utf8 : Encoding::cp437;
  else
    how.encoding = rules_.encoding;
  // A Linux text's bytes beyond ASCII are the code page's only by a guess; a DOS text's are that.
  how.guessed = checks_utf8_ && !converted && linux && utf8_.beyond_ascii();
  // A DOS text's are too where they look like Windows' ANSI code page, as old Windows editors
  // wrote it.
  how.looks_cp1252 = checks_utf8_ && !converted && utf8_.beyond_ascii() && utf8_.looks_cp1252();
  how.guessed = how.guessed || how.looks_cp1252;
  how.unmarked_utf16 = unmarked_utf16_;
  const Losses& losses = losses_[reading];
  how.replaced = losses.replaced;
  how.invalid = losses.invalid;
  how.dropped = losses.dropped;
  how.plain = losses.plain;
  how.cut = losses.cut;
  if (text_after_end_) {
    // What follows is counted by the rules the text is read by; one with no CR is a Linux text,
    // whether or not an LF ended its lines.
    const bool by_lf = linux || (rules_.lines == LineRules::own && crs_ == 0);
    const After& after = by_lf ? after_linux_ : after_dos_;
    how.ctrl_z_line = as_count(by_lf ? ctrl_z_linux_line_ : ctrl_z_dos_line_);
    how.lines_after_end = as_count(after.lines + after.open);
  }
  return how;
}

LoadResult LineSplitter::finish(LineTable& table) {
  if (!started_) {
    start_text(head_);
    const std::string head = std::exchange(head_, {});
    pass(head);
  }
  if (utf16_ && open_ != 0) {
    decoded_.clear();
    utf16_->finish(decoded_);
    split(decoded_);
  }
  if (!ended_ && open_ != 0) end_text();
  const Reading reading = chosen();
  if (!open(reading)) return LoadResult::too_many_lines;
  if (!candidates_.take(reading, rules_.wrap && !rules_.topics, table.bytes_, table.starts_))
    return LoadResult::too_many_lines;
  table.reading_ = reading_of(reading);
  return rules_.topics ? read_topics(table) : LoadResult::loaded;
}

// The lines loaded whole, with their tabs, are the text as written: its markup makes them the
// lines as shown, cut or wrapped as those are.
LoadResult LineSplitter::read_topics(LineTable& table) const {
  auto read = read_markup(table, {.tabs = table.reading_.linux_text(), .wrap = rules_.wrap});
  if (auto* fault = std::get_if<MarkupFault>(&read)) {
    LineTable faulty;
    faulty.fault_ = std::move(*fault);
    table = std::move(faulty);
    return LoadResult::bad_markup;
  }
  ShownText& shown = std::get<ShownText>(read);
  if (shown.starts.size() > static_cast<size_t>(max_lines) + 1) return LoadResult::too_many_lines;
  table.bytes_ = std::make_unique_for_overwrite<char[]>(shown.bytes.size());
  std::copy(shown.bytes.begin(), shown.bytes.end(), table.bytes_.get());
  table.starts_ = std::move(shown.starts);
  table.topics_ = std::move(shown.topics);
  table.reading_.cut = shown.cut;
  return LoadResult::loaded;
}
