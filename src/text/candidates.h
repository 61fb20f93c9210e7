#pragma once
// The lines of a text in each way it may yet be read, kept as they end, until the text's counts
// choose one way; a line's forms that are the same bytes are kept once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/linetable.h"

// The ways a text may be read: by the DOS rules or the Linux rules, and its bytes as code page
// 437 (by the Linux rules, tabs widened) or converted (from UTF-8 or the encoding named, tabs
// widened). The DOS rules' lines are the Linux rules' pieces joined by their lone LFs.
enum Reading : unsigned { dos_437, linux_437, dos_converted, linux_converted, reading_count };

constexpr unsigned bit(Reading reading) {
  return 1u << reading;
}
constexpr unsigned dos_readings = bit(dos_437) | bit(dos_converted);
constexpr unsigned readings_437 = bit(dos_437) | bit(linux_437);

// A line's form in each reading; none where it is no line of that reading.
using Forms = std::array<std::optional<std::string_view>, reading_count>;

// No stored line holds a CR (it ends a line, and converting never makes one), so the forms of
// a line are kept back to back with a CR between them; a line with one form is its bytes alone,
// so a text whose every line reads alike is its table as it stands.
class Candidates {
 public:
  // room: what the lines will take, where that is known.
  explicit Candidates(size_t room);
  // Keeps bytes of the line open, for the forms that are its bytes as they come.
  void keep(std::string_view bytes);
  // Keeps bytes[at, at + size), at most line_bytes: the whole of a line.
  void keep_line(std::string_view bytes, size_t at, size_t size) {
    make_room(line_bytes);
    // A copy of line_bytes, the same whatever the line's size, where the bytes have as many:
    // no call and no branch on the size.
    if (bytes.size() - at >= line_bytes)
      std::memcpy(bytes_.get() + size_, bytes.data() + at, line_bytes);
    else
      std::memcpy(bytes_.get() + size_, bytes.data() + at, size);
    size_ += size;
  }
  std::string_view kept() const { return {bytes_.get() + open_, size_ - open_}; }
  // The open line ends as its kept bytes in each of readings (bits).
  void add_kept(unsigned readings) { end_line(kept_in[readings]); }
  // The open line ends with these forms; a form that is kept() stays where it is kept.
  void add(const Forms& forms);
  // A reading's lines as a table's bytes and starts (see LineTable), wrapped where wrap says;
  // false when that makes more lines than a table holds. Nothing is kept after.
  bool take(Reading reading, bool wrap, std::unique_ptr<char[]>& bytes,
            std::vector<uint32_t>& starts);

 private:
  // Each reading's bit spread to the low bit of its two: the kept bytes are its first form.
  static constexpr auto kept_in = [] {
    std::array<uint8_t, 1u << reading_count> places{};
    for (unsigned set = 0; set < places.size(); ++set) {
      for (unsigned reading = 0; reading < reading_count; ++reading)
        places[set] = static_cast<uint8_t>(places[set] | (set >> reading & 1) << 2 * reading);
    }
    return places;
  }();

  void end_line(uint8_t places) {
    if (places == 0) {
      size_ = open_;
      return;
    }
    at_.push_back(static_cast<uint32_t>(open_));
    used_.push_back(places);
    open_ = size_;
  }
  // Makes room for more bytes, and for a line of line_bytes past them.
  void make_room(size_t more) {
    if (size_ + more + line_bytes > room_) grow(more);
  }
  void grow(size_t more);
  void append(std::string_view bytes);

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t room_ = 0;
  size_t open_ = 0;            // where the open line's bytes begin
  std::vector<uint32_t> at_;   // where each line's forms begin
  std::vector<uint8_t> used_;  // each line's places: two bits a reading, 0 none, else form + 1
};

// How many characters of a line go on the stored line it starts when it is wrapped: all when
// they fit, else those before its last blank that leaves at most wrap_width before it and comes
// after a character that is no blank, else wrap_width. It looks at no more than wrap_width + 1.
size_t wrap_point(std::string_view line);
// Where the rest of a wrapped line begins once its first piece (wrap_point) is stored: past the
// blank the break is at, which goes.
size_t wrap_rest(std::string_view line, size_t piece);
