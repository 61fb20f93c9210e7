#include "text/candidates.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "text/linetable.h"

namespace {

unsigned place_in(uint8_t places, Reading reading) {
  return places >> (2 * reading) & 3;
}

// Each line of a single form has no place past the first.
constexpr uint8_t past_first = 0b10101010;

}  // namespace

Candidates::Candidates(size_t room) {
  make_room(room);
  // Lines of fewer than 16 bytes are few, and a text of more lines than a table holds is
  // refused; the rest grows as it must.
  const size_t lines = std::min<size_t>(room / 16, static_cast<size_t>(max_lines) + 1);
  at_.reserve(lines);
  used_.reserve(lines);
}

void Candidates::grow(size_t more) {
  room_ = std::max(size_ + more + line_bytes, 2 * room_);
  auto bytes = std::make_unique_for_overwrite<char[]>(room_);
  if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
}

void Candidates::append(std::string_view bytes) {
  if (bytes.empty()) return;
  make_room(bytes.size());
  std::memcpy(bytes_.get() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void Candidates::keep(std::string_view bytes) {
  append(bytes);
}

void Candidates::add(const Forms& forms) {
  // The kept bytes stay where they are when a form is them; else the first form takes their
  // place. Which forms are them is told before anything is added, which may move the bytes.
  const std::string_view kept_bytes = kept();
  bool is_kept[reading_count];
  for (unsigned reading = 0; reading < reading_count; ++reading) {
    const auto& form = forms[reading];
    is_kept[reading] =
        form && form->data() == kept_bytes.data() && form->size() == kept_bytes.size();
  }
  struct Place {
    size_t at, size;
  } places[reading_count];
  unsigned count = 0;
  if (std::find(std::begin(is_kept), std::end(is_kept), true) != std::end(is_kept))
    places[count++] = {open_, kept_bytes.size()};
  else
    size_ = open_;
  uint8_t used = 0;
  for (unsigned reading = 0; reading < reading_count; ++reading) {
    if (!forms[reading]) continue;
    unsigned place = 0;
    if (!is_kept[reading]) {
      const std::string_view form = *forms[reading];
      auto differs = [&](const Place& p) {
        return std::string_view(bytes_.get() + p.at, p.size) != form;
      };
      while (place < count && differs(places[place])) ++place;
      if (place == count) {
        if (count > 0) append("\r");
        places[count++] = {size_, form.size()};
        append(form);
      }
    }
    used |= static_cast<uint8_t>((place + 1) << 2 * reading);
  }
  end_line(used);
}

bool Candidates::take(Reading reading, bool wrap, std::unique_ptr<char[]>& bytes,
                      std::vector<uint32_t>& starts) {
  // The lines at the end that are no line of this reading go.
  size_t count = at_.size();
  while (count > 0 && place_in(used_[count - 1], reading) == 0) --count;
  const size_t end = count < at_.size() ? at_[count] : open_;
  const bool as_kept =
      !wrap && std::all_of(used_.begin(), used_.begin() + static_cast<ptrdiff_t>(count),
                           [&](uint8_t places) {
                             return place_in(places, reading) == 1 && (places & past_first) == 0;
                           });
  if (as_kept) {
    at_.resize(count);
    at_.push_back(static_cast<uint32_t>(end));
    bytes = std::move(bytes_);
    starts = std::move(at_);
    return true;
  }
  // Each form is moved down to where the last one ended, which never passes where it is: so the
  // table takes the place of the forms, with nothing more held.
  std::vector<uint32_t> table_starts;
  table_starts.reserve(count + 1);
  char* const text = bytes_.get();
  size_t to = 0;
  auto put = [&](std::string_view piece) {
    table_starts.push_back(static_cast<uint32_t>(to));
    std::memmove(text + to, piece.data(), piece.size());
    to += piece.size();
  };
  for (size_t n = 0; n < count; ++n) {
    const unsigned place = place_in(used_[n], reading);
    if (place == 0) continue;
    const size_t line_end = n + 1 < at_.size() ? at_[n + 1] : open_;
    std::string_view form(text + at_[n], line_end - at_[n]);
    for (unsigned skip = 1; skip < place; ++skip) form.remove_prefix(form.find('\r') + 1);
    form = form.substr(0, form.find('\r'));
    if (!wrap) {
      put(form);
      continue;
    }
    do {
      if (table_starts.size() == static_cast<size_t>(max_lines)) return false;
      const size_t piece = wrap_point(form);
      put(form.substr(0, piece));
      form.remove_prefix(wrap_rest(form, piece));
    } while (!form.empty());
  }
  table_starts.push_back(static_cast<uint32_t>(to));
  bytes = std::move(bytes_);
  starts = std::move(table_starts);
  return true;
}

size_t wrap_point(std::string_view line) {
  if (line.size() <= wrap_width) return line.size();
  const size_t blank = line.rfind(' ', wrap_width);
  if (blank != line.npos && line.substr(0, blank).find_first_not_of(' ') != line.npos) return blank;
  return wrap_width;
}

size_t wrap_rest(std::string_view line, size_t piece) {
  return piece + (piece < line.size() && line[piece] == ' ');
}
