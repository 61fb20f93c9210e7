// Fuzzes the key decoder: it never takes more bytes than it is given, takes them all when told
// the input has ended, makes only valid DOS keys, and a stream fed in pieces (the rest of a
// cut-short sequence kept for the next piece, the end told only with the last) gives the same
// keys as the whole stream.
//
// Input: byte 0 holds the UTF-8 switch for the piecewise run (bit 0) and the number of cuts
// (bits 1-3); then two bytes per cut give its place; the rest is the stream.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "fuzz/require.h"

namespace {

bool valid_key(int key) {
  if (key == key_break) return true;
  if (key >= 1 && key <= 255) return true;
  if (is_typed_char(key)) return char_of(key) >= 0x80 && char_of(key) <= 0x10FFFF;
  return is_extended(key) && key <= extended(255) && scan_of(key) != 0;
}

// Decodes bytes whole and checks what holds for any one call.
std::vector<int> decode_checked(std::string_view bytes, bool final, bool utf8, size_t& used) {
  std::vector<int> keys;
  used = decode_keys(bytes, final, utf8, keys);
  require(used <= bytes.size(), "never takes more bytes than given");
  if (final) require(used == bytes.size(), "takes every byte once the input has ended");
  require(std::all_of(keys.begin(), keys.end(), valid_key),
          "every key is the break, 1 to 255, extended, or a typed character beyond ASCII");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const auto control = static_cast<uint8_t>(input[0]);
  const bool piece_utf8 = control & 1;
  const size_t cut_count = (control >> 1) & 7;
  input.remove_prefix(1);
  if (input.size() < 2 * cut_count) return 0;
  std::vector<size_t> cuts;
  for (size_t i = 0; i < cut_count; ++i) {
    const size_t place =
        static_cast<uint8_t>(input[2 * i]) << 8 | static_cast<uint8_t>(input[2 * i + 1]);
    cuts.push_back(place);
  }
  input.remove_prefix(2 * cut_count);
  for (size_t& cut : cuts) cut %= input.size() + 1;
  cuts.push_back(input.size());
  std::sort(cuts.begin(), cuts.end());

  std::vector<int> whole_keys[2];
  for (bool utf8 : {false, true}) {
    size_t used = 0;
    const std::vector<int> ended = decode_checked(input, true, utf8, used);
    const std::vector<int> open = decode_checked(input, false, utf8, used);
    // What is left undecoded is one sequence cut short: on its own it still makes nothing.
    size_t rest_used = 0;
    const std::vector<int> rest = decode_checked(input.substr(used), false, utf8, rest_used);
    require(rest_used == 0 && rest.empty(), "decoding stops only at a sequence cut short");
    require(open.size() <= ended.size() && std::equal(open.begin(), open.end(), ended.begin()),
            "the keys before a cut-short sequence are the first keys of the ended input");
    whole_keys[utf8] = ended;
  }

  // The terminal's way: append each piece to what is pending, decode, keep the rest.
  std::string pending;
  std::vector<int> piece_keys;
  size_t from = 0;
  for (size_t cut : cuts) {
    pending.append(input.substr(from, cut - from));
    from = cut;
    size_t used = 0;
    const std::vector<int> keys = decode_checked(pending, cut == input.size(), piece_utf8, used);
    piece_keys.insert(piece_keys.end(), keys.begin(), keys.end());
    pending.erase(0, used);
  }
  require(pending.empty(), "the last piece leaves nothing pending");
  require(piece_keys == whole_keys[piece_utf8], "a stream in pieces gives the keys of the whole");
  return 0;
}
