#pragma once
// Finding the line ends of a block of text, all at once: 64 bytes a step with SSE2 (every
// x86-64), a byte at a time elsewhere.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// The bytes that end a line: always CR and Ctrl-Z, and LF where it ends lines; tabs and bytes
// beyond ASCII are looked for where they make a line read otherwise.
struct Stops {
  bool lf = true;
  bool odd = false;
};

// The line ends of a block of at most scan_size bytes, and where it holds tabs and bytes beyond
// ASCII.
class BlockScan {
 public:
  static constexpr size_t scan_size = 16 * 1024;
  void scan(std::string_view bytes, Stops stops);
  // Where each line end is, in order.
  const uint16_t* ends() const { return ends_.get(); }
  size_t end_count() const { return end_count_; }
  // Where the first tab or byte beyond ASCII at or after from is; the block's size where none
  // is, or where they are not looked for.
  size_t next_odd(size_t from) const;

 private:
  // Taken once, for the most a block can hold, and written only as far as it holds.
  std::unique_ptr<uint16_t[]> ends_ = std::make_unique_for_overwrite<uint16_t[]>(scan_size + 4);
  size_t end_count_ = 0;
  // For each 64 bytes, bit i for a tab or byte beyond ASCII at i.
  std::unique_ptr<uint64_t[]> odd_ = std::make_unique_for_overwrite<uint64_t[]>(scan_size / 64);
  size_t size_ = 0;
};
