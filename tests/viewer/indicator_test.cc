#include "viewer/indicator.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

namespace {

// The same sum in the machine's 64-bit-significand long double, where it has one.
int extended_reference(int currline, int lines, int totrows = 23) {
  volatile long double quotient = static_cast<long double>(currline + totrows - 1) / lines;
  volatile long double product = quotient * 100;
  int percent = static_cast<int>(product);
  return percent > 100 ? 100 : percent;
}

constexpr bool long_double_is_extended = std::numeric_limits<long double>::digits == 64;

}  // namespace

TEST(Indicator, KnownValues) {
  struct Case {
    int currline, lines, totrows, percent;
  } cases[] = {
      {1, 100, 23, 23},   {9, 100, 23, 31},   {31, 100, 23, 52},        {7, 100, 23, 29},
      {78, 100, 23, 100}, {1, 23, 23, 100},   {1, 24, 23, 95},          {2, 24, 23, 100},
      {1, 1, 23, 100},    {1, 0, 23, 100},    {1, 30, 23, 76},          {8, 30, 23, 100},
      {1, 32766, 23, 0},  {1, 100, 3, 3},     {98, 100, 3, 100},        {1, 100, 38, 38},
      {1, 40, 48, 100},   {1, 32766, 998, 3}, {31769, 32766, 998, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.currline) + " of " + std::to_string(c.lines) + ", " +
                 std::to_string(c.totrows) + " rows");
    EXPECT_EQ(indicator(c.currline, c.lines, c.totrows), c.percent);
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
      ASSERT_EQ(indicator(currline, lines, 23), extended_reference(currline, lines))
          << currline << " of " << lines;
  }
}

// The rows of other windows: 80x5 has 3, 80x24 22, 132x50 48, and on up to the largest.
TEST(Indicator, MatchesExtendedPrecisionForOtherPageSizes) {
  if (!long_double_is_extended) GTEST_SKIP() << "long double here is not the 64-bit format";
  for (int totrows : {3, 22, 38, 48, 998}) {
    for (int lines = 1; lines <= 2000; lines += 1 + lines / 50) {
      const int lastpageline = lines > totrows ? lines - totrows + 1 : 1;
      for (int currline = 1; currline <= lastpageline; currline += 1 + lastpageline / 100)
        ASSERT_EQ(indicator(currline, lines, totrows), extended_reference(currline, lines, totrows))
            << currline << " of " << lines << ", " << totrows << " rows";
    }
  }
}

TEST(Indicator, MatchesExtendedPrecisionAcrossTheWholeRange) {
  if (!long_double_is_extended) GTEST_SKIP() << "long double here is not the 64-bit format";
  for (int lines = 601; lines <= 32766; lines += 7) {
    int lastpageline = lines - 22;
    for (int currline = 1; currline <= lastpageline; currline += 1 + lastpageline / 500)
      ASSERT_EQ(indicator(currline, lines, 23), extended_reference(currline, lines))
          << currline << " of " << lines;
    ASSERT_EQ(indicator(lastpageline, lines, 23), extended_reference(lastpageline, lines));
  }
}
