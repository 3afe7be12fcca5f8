/*
 * Checks placeImage for a picture inside a view under the stretch, fit and centre flags, each case
 * giving the expected origin, size and scale.
 */
#include "imaging/view_geometry.h"

#include <gtest/gtest.h>

namespace lumora::imaging {
namespace {

TEST(PlaceImage, StretchFitAndCentre) {
  EXPECT_EQ(placeImage(800, 600, 300, 200, {true, false, false}), (ViewPlacement{0, 0, 300, 200, 1.0}));
  EXPECT_EQ(placeImage(800, 600, 400, 400, {false, true, false}), (ViewPlacement{0, 0, 400, 300, 0.5}));
  // 800 x 600 fits 400 x 400 at 0.5, the smaller ratio, as 400 x 300; centring adds (400 − 300) /
  // 2 = 50 down.
  EXPECT_EQ(placeImage(800, 600, 400, 400, {false, true, true}), (ViewPlacement{0, 50, 400, 300, 0.5}));
  EXPECT_EQ(placeImage(100, 50, 300, 300, {false, false, true}), (ViewPlacement{100, 125, 100, 50, 1.0}));
  EXPECT_EQ(placeImage(100, 50, 300, 300, {false, false, false}), (ViewPlacement{0, 0, 100, 50, 1.0}));
  EXPECT_EQ(placeImage(0, 50, 300, 300, {false, true, true}), ViewPlacement{});
}

}  // namespace
}  // namespace lumora::imaging
