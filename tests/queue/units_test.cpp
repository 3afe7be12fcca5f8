/*
 * Covers the unit helpers that read, limit and show bound lengths. Every value is held in inches.
 * The unit only changes how text is read and shown, at 25.4 mm to the inch. Parsing, limiting and
 * formatting are checked separately, each against pixel counts at a given dpi.
 */
#include "queue/units.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lumora::queue {
namespace {

struct BoundCase {
  const char* text;
  Unit unit;
  double inches;
};

void PrintTo(const BoundCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" " << (c.unit == Unit::Metric ? "Metric" : "English");
}

class ParseBoundTest : public ::testing::TestWithParam<BoundCase> {};

// Read against a usable width of 2400 pixels at 300 dpi.
TEST_P(ParseBoundTest, ReadsTheThreeForms) {
  const BoundCase& c = GetParam();
  EXPECT_NEAR(parseBound(c.text, 2400, 300, c.unit), c.inches, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseBoundTest,
    ::testing::Values(BoundCase{"2x", Unit::English, (2400.0 - 10) / 2 / 300},
                      BoundCase{"2X", Unit::Metric, (2400.0 - 10) / 2 / 300}, BoundCase{"0x", Unit::English, 0},
                      BoundCase{"10000x", Unit::English, 0},
                      BoundCase{"9999x", Unit::English, (2400.0 - 5 * 9999) / 9999 / 300},
                      BoundCase{"x", Unit::English, 0}, BoundCase{"152mm", Unit::English, 152 / 25.4},
                      BoundCase{"152MM", Unit::English, 152 / 25.4}, BoundCase{"152m", Unit::Metric, 152 / 25.4},
                      BoundCase{"152.4mm", Unit::English, 152 / 25.4}, BoundCase{"mm", Unit::English, 0},
                      BoundCase{"4.5", Unit::English, 4.5}, BoundCase{"102", Unit::Metric, 102 / 25.4},
                      BoundCase{" 6.00", Unit::English, 6}, BoundCase{"6 in", Unit::English, 6},
                      BoundCase{"", Unit::English, 0}, BoundCase{"abc", Unit::English, 0}));

// A bound is raised to at least 0.2 inches and cut to the usable length, truncated to hundredths.
// 2398 / 300 = 7.9933 becomes 7.99, and a negative bound also becomes 0.2.
TEST(LimitBound, RaisesToTheMinimumAndCutsToTheUsableLength) {
  struct Case {
    double bound;
    int32_t usable;
    double limited;
  };
  const Case cases[] = {
      {0, 2400, 0.2}, {0.1, 2400, 0.2}, {0.2, 2400, 0.2}, {4, 2400, 4}, {9, 2398, 7.99},  // usable 7.99333... inches
      {9, 2400, 8.0}, {-3, 2400, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    EXPECT_DOUBLE_EQ(limitBound(c.bound, c.usable, 300), c.limited);
  }
  // A usable width of 7.995 inches (at 1000 dpi) limits 9 inches to 7.99.
  EXPECT_DOUBLE_EQ(limitBound(9, 7995, 1000), 7.99);
}

// Millimetres are rounded to the nearest whole: 4 * 25.4 = 101.6 shows as 102, and 6 * 25.4 =
// 152.4 as 152.
TEST(FormatLength, ShowsInchesWithTwoDecimalsAndMillimetresWhole) {
  EXPECT_EQ(formatLength(4.0, Unit::English), "4.00");
  EXPECT_EQ(formatLength(4.0, Unit::Metric), "102mm");
  EXPECT_EQ(formatLength(6.0, Unit::Metric), "152mm");
  EXPECT_EQ(formatLength(16.0 / 3, Unit::English), "5.33");
}

// The text is padded on the left to five characters, so a value of 10.00 fills the box exactly.
TEST(BoundBoxText, IsFiveCharactersWide) {
  EXPECT_EQ(boundBoxText(4.0, Unit::English), " 4.00");
  EXPECT_EQ(boundBoxText(10.0, Unit::English), "10.00");
  EXPECT_EQ(boundBoxText(4.0, Unit::Metric), "  102");
}

// Converting works on the shown text. "4.00" becomes 102 mm, and 102 / 25.4 = 4.0157 comes back as
// "4.02", not the original 4. Converting within the same unit returns the text unchanged, blanks
// included.
TEST(ConvertBoxText, ConvertsTheShownTextNotTheValue) {
  const std::string metric = convertBoxText("4.00", Unit::English, Unit::Metric);
  EXPECT_EQ(metric, "102");
  EXPECT_EQ(convertBoxText(metric, Unit::Metric, Unit::English), "4.02");
  EXPECT_EQ(convertBoxText(" 4.00", Unit::English, Unit::English), " 4.00");
  EXPECT_EQ(boundsGroupTitle(Unit::Metric), "Initial Bounds (mm)");
  EXPECT_EQ(boundsGroupTitle(Unit::English), "Initial Bounds (in)");
}

// Only exact English sizes in the listed axis order are named. The initial text "6 x 4" would read
// back as "Custom" through confirmedSizeText.
TEST(StandardSizes, AreRecognisedExactlyAndInEnglishOnly) {
  EXPECT_EQ(confirmedSizeText(4, 6, Unit::English), "4 x 6");
  EXPECT_EQ(confirmedSizeText(10, 8, Unit::English), "10 x 8");
  EXPECT_EQ(confirmedSizeText(6, 4, Unit::English), "Custom");  // axis order counts
  EXPECT_EQ(confirmedSizeText(4, 6, Unit::Metric), "Custom");
  EXPECT_EQ(confirmedSizeText(4.01, 6, Unit::English), "Custom");
  EXPECT_EQ(kInitialStandardSizeText, "6 x 4");
}

}  // namespace
}  // namespace lumora::queue
