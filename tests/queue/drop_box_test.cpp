/*
 * Tests the drop box helpers. dropCellAt maps a point to a numbered grid cell and the side of the
 * split line it is on. recommendedSymbol picks the symbol whose orientation fits more prints on
 * the usable area. dropBounds gives portrait or landscape inch bounds, and the label, current-size
 * and unit helpers format, compare and convert sizes, with metric lengths in millimetres at 25.4
 * per inch.
 */
#include "queue/drop_box.h"

#include <gtest/gtest.h>

#include <utility>

namespace lumora::queue {
namespace {

// A portrait page with a usable area of 8 x 10.5 inches at 300 dpi.
PrinterMetrics portraitPage() {
  PrinterMetrics metrics;
  metrics.usableWidth = 2400;
  metrics.usableHeight = 3150;
  return metrics;
}

TEST(DropBoxGrid, CellsAreNumberedRowByRowAndSplitAtTheLine) {
  const int split = dropSplitLine(12);  // 49
  EXPECT_EQ(split, 49);
  // Cells run 1 to 9 row by row over 0..239 on each axis, and 240 or -1 fall outside as cell 0.
  // The flag holds while the offset inside the cell is at most the split, so 80 + 49 is true and
  // 80 + 50 false.
  EXPECT_EQ(dropCellAt(0, 0, split), (DropCell{1, true}));
  EXPECT_EQ(dropCellAt(239, 0, split), (DropCell{3, true}));
  EXPECT_EQ(dropCellAt(80, 80 + 49, split), (DropCell{5, true}));
  EXPECT_EQ(dropCellAt(80, 80 + 50, split), (DropCell{5, false}));
  EXPECT_EQ(dropCellAt(160, 239, split), (DropCell{9, false}));
  EXPECT_EQ(dropCellAt(240, 10, split).cell, 0);
  EXPECT_EQ(dropCellAt(-1, 10, split).cell, 0);
}

struct RecommendCase {
  double w;
  double h;
  Unit unit;
  bool widePage;
  DropSymbol symbol;
};

class RecommendTest : public ::testing::TestWithParam<RecommendCase> {};

TEST_P(RecommendTest, RedSymbolFitsMorePrints) {
  const RecommendCase& c = GetParam();
  PrinterMetrics metrics = portraitPage();
  // Swapping gives a 3150 x 2400 usable area, a landscape page.
  if (c.widePage) std::swap(metrics.usableWidth, metrics.usableHeight);
  EXPECT_EQ(recommendedSymbol(c.w, c.h, c.unit, metrics), c.symbol);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecommendTest,
                         ::testing::Values(
                             // 2 upright against 2 turned: a tie keeps portrait.
                             RecommendCase{4, 6, Unit::English, false, DropSymbol::Upper},
                             // 1 upright against 2 turned.
                             RecommendCase{5, 7, Unit::English, false, DropSymbol::Lower},
                             // The same sizes in millimetres.
                             RecommendCase{101.6, 152.4, Unit::Metric, false, DropSymbol::Upper},
                             RecommendCase{127, 177.8, Unit::Metric, false, DropSymbol::Lower},
                             // Does not fit: lower, except a wide size on a wide area.
                             RecommendCase{9, 12, Unit::English, false, DropSymbol::Lower},
                             RecommendCase{12, 9, Unit::English, false, DropSymbol::Lower},
                             RecommendCase{12, 9, Unit::English, true, DropSymbol::Upper},
                             RecommendCase{9, 12, Unit::English, true, DropSymbol::Lower}));

TEST(DropBoxBounds, UpperGivesPortraitLowerLandscape) {
  EXPECT_EQ(dropBounds(4, 6, true, Unit::English), (DropBounds{4, 6}));
  EXPECT_EQ(dropBounds(4, 6, false, Unit::English), (DropBounds{6, 4}));
  // true (upper) puts the shorter side first as a portrait box, false the longer first; a square
  // stays as it is.
  EXPECT_EQ(dropBounds(3.5, 2, true, Unit::English), (DropBounds{2, 3.5}));
  EXPECT_EQ(dropBounds(3.5, 2, false, Unit::English), (DropBounds{3.5, 2}));
  EXPECT_EQ(dropBounds(5, 5, false, Unit::English), (DropBounds{5, 5}));
  // Millimetre sizes come back in inches, 152.4 mm as 6, so only near equality is checked.
  const DropBounds metric = dropBounds(101.6, 152.4, false, Unit::Metric);
  EXPECT_NEAR(metric.x, 6, 1e-12);
  EXPECT_NEAR(metric.y, 4, 1e-12);
}

TEST(DropBoxLabel, TwoDecimalsInFiveCharacters) {
  // Each number takes at least five characters with two decimals; 101.60 is wider and the field
  // grows.
  EXPECT_EQ(dropSizeLabel(4, 6), " 4.00 x  6.00");
  EXPECT_EQ(dropSizeLabel(101.6, 152.4), "101.60 x 152.40");
}

TEST(DropBoxLabel, CurrentInEitherOrder) {
  EXPECT_TRUE(isCurrentDropSize(4, 6, Unit::English, 4, 6));
  EXPECT_TRUE(isCurrentDropSize(4, 6, Unit::English, 6, 4));
  EXPECT_FALSE(isCurrentDropSize(4, 6, Unit::English, 4, 5));
  // Metric sizes are converted before comparing, and either order of the two sides matches.
  EXPECT_TRUE(isCurrentDropSize(101.6, 152.4, Unit::Metric, 6, 4));
}

TEST(DropBoxUnits, SizesConvertWithTheUnit) {
  EXPECT_DOUBLE_EQ(convertDropLength(4, Unit::English, Unit::Metric), 101.6);
  EXPECT_DOUBLE_EQ(convertDropLength(101.6, Unit::Metric, Unit::English), 4);
  EXPECT_DOUBLE_EQ(convertDropLength(4, Unit::English, Unit::English), 4);
}

}  // namespace
}  // namespace lumora::queue
