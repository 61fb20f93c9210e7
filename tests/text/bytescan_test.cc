#include "text/bytescan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/blockcheck.h"
#include "text/endcount.h"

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

// The line ends as the rules define them, one byte at a time.
struct ByHand {
  std::vector<uint64_t> starts;  // where the line after each end begins
  uint64_t crs = 0, lone_lfs = 0;
  size_t long_lines = 0;  // of more than 9 bytes
};

ByHand by_hand(LineEnds ends, const std::string& bytes, uint64_t at, uint64_t first_start) {
  ByHand got;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const bool lone_lf = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
    if (ends == LineEnds::any) {
      got.crs += bytes[i] == '\r';
      got.lone_lfs += lone_lf;
    }
    if (bytes[i] != '\r' && !(lone_lf && ends == LineEnds::any)) continue;
    size_t next = i + 1;
    if (bytes[i] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    const uint64_t line_start = got.starts.empty() ? first_start : got.starts.back();
    got.long_lines += at + i - line_start > 9;
    got.starts.push_back(at + next);
  }
  return got;
}

const char* name_of(LineEnds ends) {
  return ends == LineEnds::cr ? "CR" : "any";
}

TEST(ByteScan, LineStartsAreThoseOfTheRules) {
  for (LineEnds ends : {LineEnds::cr, LineEnds::any}) {
    for (size_t size : {0, 63, 64, 65, 127, 128, 1000, 16384}) {
      SCOPED_TRACE(std::string(name_of(ends)) + " rules, " + std::to_string(size) + " bytes");
      const std::string bytes = texty(size, static_cast<unsigned>(size));
      std::vector<uint64_t> found(bytes.size() + 1);
      const LineStarts got =
          find_line_starts(ends, bytes, 1000, 7, false, {found.data(), found.size(), 9});
      ASSERT_EQ(got.scanned, size);
      EXPECT_FALSE(got.full);
      // Each start written is where the line before it began: 7, then the starts after ends.
      const ByHand hand = by_hand(ends, bytes, 1000, 7);
      std::vector<uint64_t> expected = {7};
      for (uint64_t start : hand.starts) expected.push_back(start);
      EXPECT_EQ(got.line_start, expected.back());
      expected.pop_back();
      found.resize(got.found);
      EXPECT_EQ(found, expected);
      EXPECT_EQ(got.ends_in_cr, size > 0 && bytes.back() == '\r');
      EXPECT_EQ(got.long_lines, hand.long_lines);
    }
  }
}

// What count_line_ends must find in bytes, by hand, in each of its forms; its check is the block
// check of the text.
void expect_counted(const std::string& bytes, bool after_cr, bool with_vaes) {
  SCOPED_TRACE(with_vaes ? "VAES where there" : "without VAES");
  const LineEndCount got = count_line_ends(bytes, after_cr, with_vaes);
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  ByHand hand = by_hand(LineEnds::any, text, 0, 0);
  if (after_cr && !text.empty() && text[0] == '\n') --hand.lone_lfs;
  EXPECT_EQ(got.size, text.size());
  EXPECT_EQ(got.ctrl_z, text.size() < bytes.size());
  EXPECT_EQ(got.crs, hand.crs);
  EXPECT_EQ(got.lone_lfs, hand.lone_lfs);
  EXPECT_EQ(got.past_last_cr, text.find_last_of('\r') + 1);
  EXPECT_EQ(got.past_last_lf, text.find_last_of('\n') + 1);
  EXPECT_EQ(got.beyond_ascii, text.find_first_of("\x80\xC3") != text.npos);
  EXPECT_EQ(got.check, block_check(text)) << "the check that reading the block back makes";
}

void expect_counted(const std::string& bytes, bool after_cr) {
  for (bool with_vaes : {true, false}) expect_counted(bytes, after_cr, with_vaes);
}

}  // namespace

// Sizes about the vectors' widths, the 128-byte steps and past the steps a count is summed
// after; a CR before the bytes, a Ctrl-Z among them, and a byte beyond ASCII placed where they
// test an edge (the last partial step, for most sizes).
TEST(ByteScan, LineEndCountsAreThoseOfTheRules) {
  for (size_t size : {0, 1, 2, 31, 32, 33, 64, 127, 128, 129, 8064, 8065, 8161, 8193, 16384}) {
    for (bool after_cr : {false, true}) {
      for (size_t ctrl_z : {size_t{0}, size / 2, size - 1, size}) {  // size: none
        if (ctrl_z > size) continue;                                 // size - 1 of no bytes
        SCOPED_TRACE(std::to_string(size) + " bytes, after a CR " + std::to_string(after_cr) +
                     ", Ctrl-Z at " + std::to_string(ctrl_z));
        std::string bytes = texty(size, static_cast<unsigned>(size + ctrl_z));
        if (size > 0 && ctrl_z < size) bytes[ctrl_z] = 26;
        if (size > 2) bytes[size - 2] = '\xC3';
        expect_counted(bytes, after_cr);
      }
    }
  }
}

std::string repeated(std::string_view piece, size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += piece;
  return bytes;
}

// size letters, with piece at at.
std::string plain_with(size_t size, size_t at, std::string_view piece) {
  std::string bytes(size, 'a');
  bytes.replace(at, piece.size(), piece);
  return bytes;
}

// Blocks whose every byte counts, so that a byte of a sum kept past 255 would wrap; and line
// ends where one vector or step meets the next.
TEST(ByteScan, LineEndCountsAtTheEdgesOfVectorsAndSums) {
  const std::pair<const char*, std::string> cases[] = {
      {"all CRs", std::string(16384, '\r')},
      {"all LFs", std::string(16384, '\n')},
      {"all CR LFs", repeated("\r\n", 16384)},
      {"a CR last in a vector, its LF first in the next", plain_with(16384, 31, "\r\n")},
      {"a CR last in a step, its LF first in the next", plain_with(16384, 127, "\r\n")},
      {"a CR last of all", plain_with(16384, 16383, "\r")},
      {"a high byte last in a step", plain_with(16384, 127, "\x80")},
      {"a high byte last of all, after a partial step", plain_with(200, 199, "\x80")},
      {"a Ctrl-Z last of all, after a partial step", plain_with(200, 199, "\x1a")},
      {"bytes next to Ctrl-Z and to ASCII's end, neither", plain_with(16384, 300, "\x19\x1b\x7f")},
      {"an LF first, the only line end", plain_with(200, 0, "\n")},
  };
  for (const auto& [label, bytes] : cases) {
    for (bool after_cr : {false, true}) {
      SCOPED_TRACE(std::string(label) + ", after a CR " + std::to_string(after_cr));
      expect_counted(bytes, after_cr);
    }
  }
}

TEST(ByteScan, LineStartsStopAtALineEndWithNoRoomAndGoOnFromIt) {
  for (LineEnds ends : {LineEnds::cr, LineEnds::any}) {
    SCOPED_TRACE(name_of(ends));
    // CR LF and lone LFs side by side, so that a stop falls between a CR and its LF too.
    std::string bytes;
    for (int n = 0; n < 200; ++n) bytes += n % 3 ? "ab\r\n" : "\n";
    const ByHand hand = by_hand(ends, bytes, 0, 0);
    std::vector<uint64_t> found;
    LineStarts got;
    uint64_t line_start = 0;
    size_t long_lines = 0;
    for (size_t at = 0, rounds = 0; at < bytes.size(); ++rounds) {
      ASSERT_LT(rounds, 100u);
      uint64_t starts[7];
      const bool after_cr = at > 0 && bytes[at - 1] == '\r';
      got = find_line_starts(ends, std::string_view(bytes).substr(at), at, line_start, after_cr,
                             {starts, 7, 9});
      found.insert(found.end(), starts, starts + got.found);
      long_lines += got.long_lines;
      line_start = got.line_start;
      if (got.full) {
        EXPECT_EQ(got.found, 7u) << "stops only with no room";
      }
      at += got.scanned;
    }
    std::vector<uint64_t> expected = {0};
    expected.insert(expected.end(), hand.starts.begin(), hand.starts.end());
    EXPECT_EQ(line_start, expected.back());
    expected.pop_back();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(long_lines, hand.long_lines);
  }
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
  // A change that a check keyed by known numbers lets through: the top bit of one 8-byte word,
  // which a multiply carries out unchanged, made good again in the next word.
  std::string carried = block;
  carried[7] = static_cast<char>(carried[7] ^ 0x80);
  carried[8 + 3] = static_cast<char>(carried[8 + 3] ^ 0x10);
  for (auto [label, check_of] : {std::pair{"as this processor checks", &block_check},
                                 {"without AES instructions", &portable_block_check}}) {
    SCOPED_TRACE(label);
    const uint64_t check = check_of(block);
    EXPECT_EQ(check_of(std::string(block)), check) << "the same bytes, the same check";
    for (size_t at = 0; at < block.size(); at += 97) {
      std::string changed = block;
      changed[at] = static_cast<char>(changed[at] ^ 1);
      ASSERT_NE(check_of(changed), check) << "byte " << at << " changed";
    }
    std::string swapped = block;
    std::swap_ranges(swapped.begin(), swapped.begin() + 16, swapped.begin() + 64);
    EXPECT_NE(check_of(swapped), check) << "two 16-byte pieces swapped";
    EXPECT_NE(check_of(block.substr(0, block.size() - 1)), check) << "a byte shorter";
    EXPECT_NE(check_of(carried), check) << "a carried bit made good";
    EXPECT_NE(check_of(std::string(64, '\0')), check_of(std::string(63, '\0')))
        << "zeros are told from the padding";
  }
}

// Runs itself again through /proc/self/exe and a POSIX shell, so not on Windows.
#ifndef _WIN32
// Run on its own by the test below, which reads what it prints.
TEST(ByteScan, DISABLED_PrintsTheChecksOfItsRun) {
  const std::string block = texty(1000, 5);
  std::printf("checks %016llx %016llx\n", static_cast<unsigned long long>(block_check(block)),
              static_cast<unsigned long long>(portable_block_check(block)));
}

TEST(ByteScan, BlockCheckIsKeyedAnewForEachRun) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  auto checks_of_a_run = [&] {
    FILE* run = popen(("'" + self +
                       "' --gtest_filter=ByteScan.DISABLED_PrintsTheChecksOfItsRun "
                       "--gtest_also_run_disabled_tests")
                          .c_str(),
                      "r");
    std::string out;
    char line[256];
    while (run && std::fgets(line, sizeof line, run))
      if (std::string_view(line).starts_with("checks ")) out = line;
    if (run) pclose(run);
    return out;
  };
  const std::string first = checks_of_a_run(), second = checks_of_a_run();
  ASSERT_EQ(first.size(), 41u) << first;
  ASSERT_EQ(second.size(), 41u) << second;
  EXPECT_NE(first.substr(7, 16), second.substr(7, 16));
  EXPECT_NE(first.substr(24, 16), second.substr(24, 16));
}
#endif
