#include "enhance/blemish_editing.h"

#include <gtest/gtest.h>

namespace lumora::enhance {
namespace {

using Rows = std::vector<BlemishSpot>;

TEST(BlemishList, RowsMoveUpAndDownToTheFirstEmptyRow) {
  Rows rows = {{"1", "1", "4"}, {"2", "2", "5"}, {"3", "3", "6"}, {}, {"9", "9", "9"}};
  EXPECT_EQ(firstEmptyRow(rows), 3);
  // Deleting row 2 (index 1): row 3 moves up, the rows after the gap stay.
  Rows deleted = rows;
  EXPECT_EQ(deleteBlemishRow(deleted, 1), 0);
  EXPECT_EQ(deleted, (Rows{{"1", "1", "4"}, {"3", "3", "6"}, {}, {}, {"9", "9", "9"}}));
  EXPECT_EQ(deleteBlemishRow(deleted, 0), 0);  // the cursor stays on the first row
  EXPECT_EQ(deleted[0], (BlemishSpot{"3", "3", "6"}));
  // Inserting at row 2: rows 2 and 3 move down into the gap.
  Rows inserted = rows;
  insertBlemishRow(inserted, 1);
  EXPECT_EQ(inserted, (Rows{{"1", "1", "4"}, {}, {"2", "2", "5"}, {"3", "3", "6"}, {"9", "9", "9"}}));
}

TEST(BlemishList, NewSpotsTakeTheFirstEmptyRowAndTheRadiusAbove) {
  Rows rows = {{"10", "10", "7"}};
  EXPECT_EQ(radiusFromAbove(rows, 1), "7");
  EXPECT_EQ(radiusFromAbove({}, 0), "3");
  EXPECT_EQ(addBlemishSpot(rows, 40, 50, "-5"), 1);
  EXPECT_EQ(rows[1], (BlemishSpot{"40", "50", "-5"}));
  // A spot is found by a point strictly inside its square.
  EXPECT_EQ(locateBlemish(rows, 43, 54), 1);
  EXPECT_EQ(locateBlemish(rows, 45, 50), std::nullopt);
  EXPECT_EQ(locateBlemish(rows, 12, 9), 0);
}

TEST(Magnifier, ZoomCentreAndPointerMapping) {
  EXPECT_EQ(magnifierHalf(MagnifierZoom::Five), 40);
  EXPECT_EQ(magnifierHalf(MagnifierZoom::Two), 100);
  EXPECT_EQ(magnifierHalf(MagnifierZoom::One), 200);
  // The square is kept inside the picture.
  EXPECT_EQ(magnifierCentre({10, 990}, 100, 1500, 1000), (ImagePoint{100, 900}));
  EXPECT_EQ(magnifierCentre({10, 50}, 100, 150, 1000), (ImagePoint{75, 100}));
  // The magnifier's corner and middle at 2x around (500, 300).
  EXPECT_EQ(magnifierImagePoint(0, 0, 100, {500, 300}), (ImagePoint{400, 200}));
  EXPECT_EQ(magnifierImagePoint(200, 200, 100, {500, 300}), (ImagePoint{500, 300}));
  EXPECT_EQ(magnifierImagePoint(5, 5, 100, {500, 300}), (ImagePoint{402, 202}));  // x.5 rounds to even
}

TEST(Magnifier, DragRadiusIsNegativeToTheLeft) {
  EXPECT_EQ(blemishDragRadius({100, 100}, {95, 102}), -5);
  EXPECT_EQ(blemishDragRadius({100, 100}, {103, 94}), 6);
  EXPECT_EQ(blemishDragRadius({100, 100}, {100, 100}), 0);
}

}  // namespace
}  // namespace lumora::enhance
