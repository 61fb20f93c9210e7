#include "text/bytescan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/blockcheck.h"

namespace {

// Bytes that look like text: lines of varying length, CR LF or LF ended, now and then a lone CR.
std::string texty(size_t size, unsigned seed) {
  std::string text;
  while (text.size() < size) {
    seed = seed * 1103515245u + 12345u;
    const unsigned pick = seed >> 16;
    text += pick % 23 == 0 ? '\r' : pick % 11 == 0 ? '\n' : static_cast<char>('a' + pick % 26);
    if (pick % 5 == 0) text += "\r\n";
  }
  text.resize(size);
  return text;
}

// The starts as the rules define them, one byte at a time.
std::vector<uint64_t> starts_by_hand(char line_end, const std::string& bytes, uint64_t at) {
  std::vector<uint64_t> starts;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != line_end) continue;
    size_t next = i + 1;
    if (line_end == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    starts.push_back(at + next);
  }
  return starts;
}

}  // namespace

TEST(ByteScan, LineStartsAreThoseOfTheRules) {
  for (char line_end : {'\r', '\n'}) {
    for (size_t size : {0, 63, 64, 127, 128, 1000, 16384}) {
      SCOPED_TRACE(std::string(line_end == '\r' ? "CR" : "LF") + " rules, " + std::to_string(size) +
                   " bytes");
      const std::string bytes = texty(size, static_cast<unsigned>(size));
      std::vector<uint64_t> found(bytes.size() + 1);
      const LineStarts got = find_line_starts(line_end, bytes, 1000, 7, found.data(), found.size());
      ASSERT_EQ(got.scanned, size);
      EXPECT_FALSE(got.full);
      // Each start written is where the line before it began: 7, then the starts after ends.
      std::vector<uint64_t> expected = {7};
      for (uint64_t start : starts_by_hand(line_end, bytes, 1000)) expected.push_back(start);
      EXPECT_EQ(got.line_start, expected.back());
      expected.pop_back();
      found.resize(got.found);
      EXPECT_EQ(found, expected);
      EXPECT_EQ(got.ends_in_cr, line_end == '\r' && size > 0 && bytes.back() == '\r');
    }
  }
}

TEST(ByteScan, LineStartsStopAtALineEndWithNoRoomLeft) {
  const std::string bytes(640, '\n');
  std::vector<uint64_t> found(200);
  const LineStarts got = find_line_starts('\n', bytes, 0, 0, found.data(), 200);
  EXPECT_TRUE(got.full);
  EXPECT_EQ(got.scanned, 200u) << "the line end whose start had no room";
  EXPECT_EQ(got.found, 200u);
  EXPECT_EQ(got.line_start, 200u);
}

TEST(ByteScan, AsciiRunEndsAtTheFirst64WithAHighByte) {
  std::string bytes(300, 'a');
  EXPECT_EQ(ascii_run(bytes), 256u) << "whole 64s only";
  bytes[130] = '\xC3';
  EXPECT_EQ(ascii_run(bytes), 128u);
  bytes[0] = '\x80';
  EXPECT_EQ(ascii_run(bytes), 0u);
}

TEST(ByteScan, BlockCheckChangesWithAnyChange) {
  const std::string block = texty(16384 + 37, 3);
  const uint64_t check = block_check(block);
  EXPECT_EQ(block_check(std::string(block)), check) << "the same bytes, the same check";
  for (size_t at = 0; at < block.size(); at += 97) {
    std::string changed = block;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    ASSERT_NE(block_check(changed), check) << "byte " << at << " changed";
  }
  std::string swapped = block;
  std::swap_ranges(swapped.begin(), swapped.begin() + 16, swapped.begin() + 64);
  EXPECT_NE(block_check(swapped), check) << "two 16-byte pieces swapped";
  EXPECT_NE(block_check(block.substr(0, block.size() - 1)), check) << "a byte shorter";
  EXPECT_NE(block_check(std::string(64, '\0')), block_check(std::string(63, '\0')))
      << "zeros are told from the padding";
}
