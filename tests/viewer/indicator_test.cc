#include "viewer/indicator.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

namespace {

// The same sum in the machine's 64-bit-significand long double, where it has one.
int extended_reference(int currline, int lines) {
  volatile long double quotient = static_cast<long double>(currline + 22) / lines;
  volatile long double product = quotient * 100;
  int percent = static_cast<int>(product);
  return percent > 100 ? 100 : percent;
}

constexpr bool long_double_is_extended = std::numeric_limits<long double>::digits == 64;

}  // namespace

TEST(Indicator, KnownValues) {
  struct Case {
    int currline, lines, percent;
  } cases[] = {
      {1, 100, 23}, {9, 100, 31}, {31, 100, 52},       {7, 100, 29},  {78, 100, 100},
      {1, 23, 100}, {1, 24, 95},  {2, 24, 100},        {1, 1, 100},   {1, 0, 100},
      {1, 30, 76},  {8, 30, 100}, {32744, 32766, 100}, {1, 32766, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.currline) + " of " + std::to_string(c.lines));
    EXPECT_EQ(indicator(c.currline, c.lines), c.percent);
  }
}

TEST(Indicator, PlainDoubleArithmeticWouldDiffer) {
  auto in_double = [](int currline, int lines) {
    return static_cast<int>(static_cast<double>(currline + 22) / lines * 100);
  };
  EXPECT_EQ(in_double(31, 100), 53);
  EXPECT_EQ(in_double(7, 100), 28);
}

TEST(Indicator, MatchesExtendedPrecisionForEveryPositionOfShortTexts) {
  if (!long_double_is_extended) GTEST_SKIP() << "long double here is not the 64-bit format";
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  for (int lines = 1; lines <= 600; ++lines) {
    int lastpageline = lines > 23 ? lines - 22 : 1;
    for (int currline = 1; currline <= lastpageline; ++currline)
      ASSERT_EQ(indicator(currline, lines), extended_reference(currline, lines))
          << currline << " of " << lines;
  }
}

TEST(Indicator, MatchesExtendedPrecisionAcrossTheWholeRange) {
  if (!long_double_is_extended) GTEST_SKIP() << "long double here is not the 64-bit format";
  for (int lines = 601; lines <= 32766; lines += 7) {
    int lastpageline = lines - 22;
    for (int currline = 1; currline <= lastpageline; currline += 1 + lastpageline / 500)
      ASSERT_EQ(indicator(currline, lines), extended_reference(currline, lines))
          << currline << " of " << lines;
    ASSERT_EQ(indicator(lastpageline, lines), extended_reference(lastpageline, lines));
  }
}
