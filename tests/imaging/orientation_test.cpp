#include "imaging/orientation.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/image_fixtures.h"

namespace lumora::imaging {

void PrintTo(Orientation orientation, std::ostream* out) {
  *out << "orientation " << int{tagOf(orientation)};
}

namespace {

using test_support::positionalImage;
using test_support::positionalValue;

constexpr Orientation kAll[] = {Orientation::Normal,         Orientation::MirrorHorizontal, Orientation::Rotate180,
                                Orientation::MirrorVertical, Orientation::Transpose,        Orientation::Rotate90,
                                Orientation::Transverse,     Orientation::Rotate270};

bool samePixels(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) {
      if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    }
  }
  return true;
}

TEST(Orientation, TurnsAsTheCameraTagSays) {
  // Where the stored picture's top left corner shows, as the tag defines
  // it: value 6 is "the first row is the right side" (a quarter turn
  // clockwise), value 8 the quarter turn the other way.
  struct Case {
    Orientation orientation;
    int32_t x;  // of the stored top left corner in a 3 x 2 upright (5-8: 2 x 3) picture
    int32_t y;
  };
  const Case cases[] = {{Orientation::Normal, 0, 0},     {Orientation::MirrorHorizontal, 2, 0},
                        {Orientation::Rotate180, 2, 1},  {Orientation::MirrorVertical, 0, 1},
                        {Orientation::Transpose, 0, 0},  {Orientation::Rotate90, 1, 0},
                        {Orientation::Transverse, 1, 2}, {Orientation::Rotate270, 0, 2}};
  const Image stored = positionalImage(3, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.orientation));
    const Image upright = turnUpright(stored, c.orientation);
    EXPECT_EQ(upright.width(), swapsSides(c.orientation) ? 2 : 3);
    EXPECT_EQ(upright.pixel(c.x, c.y), positionalValue(0, 0));
    // Every stored pixel lands where the pixel map says.
    const UprightMap map = uprightMap(c.orientation, 3, 2);
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 3; ++x) {
        const double cx = x + 0.5;
        const double cy = y + 0.5;
        const auto ux = static_cast<int32_t>(map.xx * cx + map.xy * cy + map.x0);
        const auto uy = static_cast<int32_t>(map.yx * cx + map.yy * cy + map.y0);
        EXPECT_EQ(upright.pixel(ux, uy), positionalValue(x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(orientationOfTag(6), Orientation::Rotate90);
  EXPECT_EQ(orientationOfTag(0), std::nullopt);
  EXPECT_EQ(orientationOfTag(9), std::nullopt);
}

TEST(Orientation, ComposedTurnsAreOneTurnAndEveryTurnHasItsInverse) {
  // Tall enough to be split over the cores, wide enough for several tiles.
  const Image picture = positionalImage(150, 130);
  for (const Orientation first : kAll) {
    EXPECT_TRUE(samePixels(turnUpright(turnUpright(picture, first), inverse(first)), picture))
        << ::testing::PrintToString(first);
    EXPECT_EQ(compose(first, inverse(first)), Orientation::Normal);
    for (const Orientation then : kAll) {
      SCOPED_TRACE(::testing::PrintToString(first) + " then " + ::testing::PrintToString(then));
      EXPECT_TRUE(
          samePixels(turnUpright(turnUpright(picture, first), then), turnUpright(picture, compose(first, then))));
    }
  }
  // Turned in place, the same; odd sides have a middle row and column.
  const Image odd = positionalImage(151, 131);
  for (const Orientation orientation : kAll) {
    Image turned = odd.clone();
    turnUprightInPlace(turned, orientation);
    EXPECT_TRUE(samePixels(turned, turnUpright(odd, orientation))) << ::testing::PrintToString(orientation);
  }
  EXPECT_EQ(compose(Orientation::Rotate90, Orientation::Rotate90), Orientation::Rotate180);
  EXPECT_EQ(compose(Orientation::MirrorHorizontal, Orientation::Rotate90), Orientation::Transverse);
}

}  // namespace
}  // namespace lumora::imaging
