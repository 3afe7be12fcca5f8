/*
 * Tests the numeric helpers: roundToInt and truncDiv turn values into int32_t without trapping,
 * formatReal writes a fixed 23-character exponent form, and readLeadingReal and readLeadingInt
 * parse only the leading number of a text. The last round-trip test ties the writer and the reader
 * together. Out-of-range input saturates to the int32_t limits, and unreadable input becomes zero.
 */
#include "common/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lumora {
namespace {

TEST(RoundToInt, HalvesGoToTheEvenNeighbour) {
  struct Case {
    long double value;
    int32_t expected;
  };
  // Exact halves go to the even neighbour (2.5 to 2, 1199.5 to 1200), while 2.4999 and 2.5001
  // round to the nearest.
  const Case cases[] = {{0.5L, 0},   {1.5L, 2},    {2.5L, 2},    {-0.5L, 0},  {-1.5L, -2},
                        {-2.5L, -2}, {2.4999L, 2}, {2.5001L, 3}, {42.5L, 42}, {1199.5L, 1200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    EXPECT_EQ(roundToInt(c.value), c.expected);
  }
}

TEST(RoundToInt, SaturatesAndMapsNaNToZero) {
  EXPECT_EQ(roundToInt(1e30L), INT32_MAX);
  // Values past the int32_t range clamp to its limits instead of wrapping.
  EXPECT_EQ(roundToInt(-1e30L), INT32_MIN);
  EXPECT_EQ(roundToInt(std::numeric_limits<long double>::infinity()), INT32_MAX);
  EXPECT_EQ(roundToInt(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(TruncDiv, CutsTowardZeroAndNeverTraps) {
  EXPECT_EQ(truncDiv(-1, 3), 0);
  // -7 / 2 gives -3, cut toward zero rather than floored to -4; a zero divisor gives 0, and
  // INT32_MIN / -1 clamps to INT32_MAX.
  EXPECT_EQ(truncDiv(-7, 2), -3);
  EXPECT_EQ(truncDiv(7, -2), -3);
  EXPECT_EQ(truncDiv(5, 0), 0);
  EXPECT_EQ(truncDiv(INT32_MIN, -1), INT32_MAX);
}

TEST(FormatReal, WritesTheTwentyThreeCharacterForm) {
  struct Case {
    double value;
    const char* text;
  };
  // The form is a sign column (a space when not negative), one digit, a point, fourteen digits, E,
  // a signed four-digit exponent: 1+1+1+14+1+1+4 = 23. Both -0.0 and NaN are written as positive
  // zero.
  const Case cases[] = {
      {4.0, " 4.00000000000000E+0000"},    {-0.15, "-1.50000000000000E-0001"},
      {0.0, " 0.00000000000000E+0000"},    {-0.0, " 0.00000000000000E+0000"},
      {1.33, " 1.33000000000000E+0000"},   {12345.678, " 1.23456780000000E+0004"},
      {1e-300, " 1.00000000000000E-0300"}, {std::numeric_limits<double>::quiet_NaN(), " 0.00000000000000E+0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatReal(c.value), c.text);
    EXPECT_EQ(formatReal(c.value).size(), 23u);
  }
}

TEST(ReadLeadingReal, ReadsAnyDecimalNotationAndStopsAtTheFirstBadCharacter) {
  struct Case {
    const char* text;
    double expected;
  };
  // Reading stops at the first character that cannot continue a number: "1,5" gives 1 and "1.5E"
  // gives 1.5. inf, nan and the overflowing 1e999 give 0.
  const Case cases[] = {
      {" 4.00000000000000E+0000", 4.0},
      {"-1.50000000000000E-0001", -0.15},
      {"4", 4.0},
      {"4.", 4.0},
      {".5", 0.5},
      {"  6.25in", 6.25},
      {"+2.5", 2.5},
      {"1,5", 1.0},
      {"1.5E", 1.5},
      {"1e3x", 1000.0},
      {"", 0.0},
      {"abc", 0.0},
      {".", 0.0},
      {"-", 0.0},
      {"inf", 0.0},
      {"nan", 0.0},
      {"1e999", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(readLeadingReal(c.text), c.expected);
  }
}

TEST(ReadLeadingInt, ReadsLeadingDigitsOnly) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // Reading stops at the '.', values out of range clamp, and a leading zero does not change the
  // base: "0300" reads as 300.
  const Case cases[] = {{"152", 152},
                        {"152.4", 152},
                        {"  -12abc", -12},
                        {"+7", 7},
                        {"", 0},
                        {"x12", 0},
                        {"-", 0},
                        {"99999999999", INT32_MAX},
                        {"-99999999999", INT32_MIN},
                        {"0300", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readLeadingInt(c.text), c.expected);
  }
}

TEST(FormatReal, RoundTripsThroughTheReader) {
  for (double value : {4.0, 6.0, 0.2, 1.0 / 3.0, 25.4, -7.125, 1e-7, 123456789.0}) {
    SCOPED_TRACE(value);
    // The tolerance is relative, 1e-14 of the value, matching the fifteen significant digits that
    // are written.
    EXPECT_NEAR(readLeadingReal(formatReal(value)), value, std::abs(value) * 1e-14);
  }
}

TEST(FormatFixed, PadsToWidth) {
  // The third argument is a minimum width, filled with leading spaces, and 101.6 at zero decimals
  // rounds to 102.
  EXPECT_EQ(formatFixed(4.0, 2, 5), " 4.00");
  EXPECT_EQ(formatFixed(101.6, 0, 5), "  102");
  EXPECT_EQ(formatFixed(7.995, 2), "8.00");  // 7.995 is stored as 7.99500000000000010658
}

}  // namespace
}  // namespace lumora
