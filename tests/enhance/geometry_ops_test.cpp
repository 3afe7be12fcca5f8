/*
 * Tests the geometry operations: turning a picture by quarter turns or by any angle, cutting out a
 * rectangle, and mirroring left to right. Quarter turns are checked pixel for pixel and by inverse
 * pairs. Turns by any angle are checked against turnedByRule, a slow per-pixel form of the same
 * fixed-point bilinear rule. Crop is tested twice: cropRectOf turns FilterParams fractions into a
 * PixelRect, and cropImage copies that rectangle out. Pictures come from the shared fixtures,
 * where positionalValue(x, y) marks each source pixel so its new place can be traced.
 */
#include "enhance/geometry_ops.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/image_fixtures.h"

namespace lumora::enhance {
namespace {

using imaging::Image;
using test_support::filledImage;
using test_support::positionalImage;
using test_support::positionalValue;
using test_support::sameImage;

TEST(Rotate, QuarterTurnsAreExactAndClockwise) {
  const Image source = positionalImage(4, 3);
  const Image right = rotateImage(source, 90);
  ASSERT_EQ(right.width(), 3);
  ASSERT_EQ(right.height(), 4);
  // Clockwise: the top-left corner goes to the top-right, the bottom-left
  // to the top-left.
  EXPECT_EQ(right.pixel(2, 0), positionalValue(0, 0));
  EXPECT_EQ(right.pixel(0, 0), positionalValue(0, 2));
  EXPECT_EQ(right.pixel(0, 3), positionalValue(3, 2));
  for (int32_t y = 0; y < 4; ++y) {
    // For a clockwise quarter turn of a 4 x 3 source, the target (x, y) reads the source at (y, 2
    // - x), because the source height 3 becomes the target width.
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(right.pixel(x, y), positionalValue(y, 2 - x));
  }
  // Angles are reduced modulo 360, so -270 and 450 both act as a 90-degree turn, and 360 leaves
  // the picture as it was.
  EXPECT_TRUE(sameImage(rotateImage(right, -90), source));
  EXPECT_TRUE(sameImage(rotateImage(source, -270), right));
  EXPECT_TRUE(sameImage(rotateImage(source, 450), right));
  EXPECT_TRUE(sameImage(rotateImage(rotateImage(source, 180), 180), source));
  EXPECT_TRUE(sameImage(rotateImage(source, 360), source));
  const Image half = rotateImage(source, 180);
  EXPECT_EQ(half.pixel(0, 0), positionalValue(3, 2));
}

TEST(Rotate, AnyAngleFillsTheBoundingBoxWithWhiteAroundThePicture) {
  const Image grey = filledImage(200, 100, {90, 90, 90});
  const Image turned = rotateImage(grey, 3);
  // round(200 cos 3 + 100 sin 3) x round(200 sin 3 + 100 cos 3)
  EXPECT_EQ(turned.width(), 205);
  EXPECT_EQ(turned.height(), 110);
  const Image::Bgr white{255, 255, 255};
  EXPECT_EQ(turned.pixel(0, 0), white);
  EXPECT_EQ(turned.pixel(204, 109), white);
  EXPECT_EQ(turned.pixel(204, 0), white);
  // Inside, a flat picture stays exactly flat.
  for (int32_t y = 20; y < 90; ++y) {
    for (int32_t x = 20; x < 185; ++x) ASSERT_EQ(turned.pixel(x, y), (Image::Bgr{90, 90, 90})) << x << ", " << y;
  }
  // The box uses |cos| and |sin|, so a turn of -3 degrees gives the same 205 x 110 size.
  const Image back = rotateImage(grey, -3);
  EXPECT_EQ(back.width(), 205);
}

// A turn by any angle as the rule reads, one pixel and one channel at a
// time: each target pixel's centre turned back onto the source in 32-bit
// fixed point (stepped along the row from the row's first pixel), the four
// neighbours weighted by the top eight fraction bits (256 - wx)(256 - wy),
// wx (256 - wy), (256 - wx) wy and wx wy, neighbours outside the picture
// white, the sum divided by 65536 rounded halves to even; a target pixel
// with no neighbour inside stays white.
Image turnedByRule(const Image& source, double degrees) {
  // The inner fmod keeps the sign of the angle, so the + 360 and a second fmod are needed: -7
  // becomes -7 + 360 = 353.
  const double turn = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);  // clockwise, 0 .. 360
  const double radians = turn * 3.14159265358979323846 / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  const int32_t w = source.width();
  const int32_t h = source.height();
  // The absolute values keep the box size positive in every quadrant.
  const auto outW = static_cast<int32_t>(std::nearbyint(w * std::fabs(c) + h * std::fabs(s)));
  const auto outH = static_cast<int32_t>(std::nearbyint(w * std::fabs(s) + h * std::fabs(c)));
  // Converts to 32.32 fixed point, rounding to the nearest step.
  const auto fixed = [](double v) { return static_cast<int64_t>(std::floor(v * 4294967296.0 + 0.5)); };
  // Keeps at least one pixel on each side when a size rounds to zero.
  Image out = filledImage(std::max(outW, 1), std::max(outH, 1), {255, 255, 255});
  // Horizontal offset of the first pixel centre from the centre of the output.
  const double u0 = 0.5 - static_cast<double>(out.width()) / 2;
  for (int32_t y = 0; y < out.height(); ++y) {
    const double v = y + 0.5 - static_cast<double>(out.height()) / 2;
    // Inverse turn of the pixel centre (u, v) into the source. Adding w / 2 - 0.5 moves from
    // centred coordinates to pixel-index coordinates.
    int64_t fx = fixed(u0 * c + v * s + w / 2.0 - 0.5);
    int64_t fy = fixed(-u0 * s + v * c + h / 2.0 - 0.5);
    // The source position moves by fixed(c), fixed(-s) for each pixel. Rounding in those steps
    // therefore builds up along the row rather than being computed afresh.
    for (int32_t x = 0; x < out.width(); ++x, fx += fixed(c), fy += fixed(-s)) {
      // An arithmetic shift floors, so a position of -0.25 gives x0 = -1 with a right neighbour at
      // 0.
      const int64_t x0 = fx >> 32;
      const int64_t y0 = fy >> 32;
      const int64_t wx = (fx >> 24) & 0xFF;
      const int64_t wy = (fy >> 24) & 0xFF;
      // For any wx, wy the four weights add up to 256 * 256 = 65536.
      const int64_t weights[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
      bool any = false;
      int64_t sum[3] = {0, 0, 0};
      for (int n = 0; n < 4; ++n) {
        // Bit 0 of n picks the right neighbour and bit 1 picks the lower one.
        const int64_t nx = x0 + (n & 1);
        const int64_t ny = y0 + (n >> 1);
        const bool inside = nx >= 0 && nx < w && ny >= 0 && ny < h;
        any = any || inside;
        for (int k = 0; k < 3; ++k) {
          sum[k] += (inside ? source.row(static_cast<int32_t>(ny))[3 * nx + k] : 255) * weights[n];
        }
      }
      if (!any) continue;
      uint8_t* target = out.row(y) + 3 * x;
      for (int k = 0; k < 3; ++k) {
        int64_t quotient = sum[k] >> 16;
        const int64_t remainder = sum[k] & 0xFFFF;
        // Rounds halves to even. A remainder of exactly 0x8000 lifts a quotient of 3 to 4 but
        // leaves 2 at 2.
        if (remainder > 0x8000 || (remainder == 0x8000 && (quotient & 1))) ++quotient;
        target[k] = static_cast<uint8_t>(quotient);
      }
    }
  }
  return out;
}

TEST(Rotate, AnyAngleTurnsEveryPixelAsTheRuleReads) {
  // The 2 x 3 and 150 x 1 pictures test tiny and one-row inputs. The angles cover negative values,
  // a diagonal, a fractional angle and turns past 180.
  const Image pictures[] = {test_support::noiseImage(97, 61, 21), test_support::noiseImage(2, 3, 22),
                            test_support::noiseImage(150, 1, 23)};
  for (const Image& source : pictures) {
    for (double degrees : {3.0, -7.0, 45.0, 135.5, 200.0, 359.0}) {
      SCOPED_TRACE(testing::Message() << source.width() << " x " << source.height() << " by " << degrees);
      ASSERT_TRUE(sameImage(rotateImage(source, degrees), turnedByRule(source, degrees)));
    }
  }
}

TEST(Rotate, PositiveAnglesTurnClockwise) {
  // A dark mark right of the centre moves down for +20 degrees and up for
  // -20.
  Image image = filledImage(101, 101, {255, 255, 255});
  // The mark sits about 38 pixels right of the centre (50, 50). A 20-degree turn moves it about 38
  // sin 20, roughly 13 rows.
  for (int32_t y = 48; y <= 52; ++y) {
    for (int32_t x = 86; x <= 90; ++x) image.setPixel(x, y, {0, 0, 0});
  }
  // Finds the row, measured from the centre, that holds the lowest green value in the right half.
  // Because the comparison is strict, the first row found wins a tie.
  const auto darkestRow = [](const Image& turned) {
    int32_t bestY = -1;
    int best = 256;
    for (int32_t y = 0; y < turned.height(); ++y) {
      for (int32_t x = turned.width() / 2; x < turned.width(); ++x) {
        if (turned.pixel(x, y).g < best) {
          best = turned.pixel(x, y).g;
          bestY = y;
        }
      }
    }
    return bestY - turned.height() / 2;
  };
  EXPECT_GT(darkestRow(rotateImage(image, 20)), 5);
  EXPECT_LT(darkestRow(rotateImage(image, -20)), -5);
}

TEST(Crop, RectangleFromTheFractions) {
  struct Case {
    const char* name;
    double left, top, right, bottom;
    PixelRect rect;
  };
  // Fractions are of a 100 x 80 picture. For "halves to even", 12.5 becomes 12 and 62.5 becomes
  // 62. Equal fractions on an axis mean no cut on that axis. A cut that would be zero wide is
  // widened to one pixel, and at the right edge it grows to the left.
  const Case cases[] = {
      {"centre half", 0.25, 0.25, 0.75, 0.75, {25, 20, 75, 60}},
      {"halves to even", 0.125, 0, 0.625, 1, {12, 0, 62, 80}},
      {"drawn right to left", 0.75, 0.75, 0.25, 0.25, {25, 20, 75, 60}},
      {"one axis only", 0, 0.5, 0, 1, {0, 40, 100, 80}},
      {"beyond the picture", -0.5, 0.5, 1.5, 2, {0, 40, 100, 80}},
      {"a sliver keeps one pixel", 0.5, 0, 0.501, 1, {50, 0, 51, 80}},
      {"a sliver at the edge", 0.999, 0, 1, 1, {99, 0, 100, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterParams params;
    params.cropLeft = c.left;
    params.cropTop = c.top;
    params.cropRight = c.right;
    params.cropBottom = c.bottom;
    EXPECT_EQ(cropRectOf(100, 80, params), c.rect);
  }
}

TEST(Crop, TakesThePixelsOfTheRectangle) {
  const Image source = positionalImage(10, 8);
  // The rectangle is {left, top, right, bottom} with right and bottom excluded, so {2, 3, 7, 5}
  // gives 5 x 2.
  const Image part = cropImage(source, {2, 3, 7, 5});
  ASSERT_EQ(part.width(), 5);
  ASSERT_EQ(part.height(), 2);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(part.pixel(x, y), positionalValue(x + 2, y + 3));
  }
  // Limited to the picture; nothing inside gives the whole picture.
  EXPECT_EQ(cropImage(source, {8, 6, 20, 20}).width(), 2);
  EXPECT_TRUE(sameImage(cropImage(source, {20, 20, 30, 30}), source));
}

TEST(Mirror, SwapsLeftAndRight) {
  // Width 1 and an odd width 5 each have a middle column that stays in place; width 4 has none.
  for (int32_t width : {1, 4, 5}) {
    SCOPED_TRACE(width);
    const Image source = positionalImage(width, 3);
    Image mirrored = source.clone();
    mirrorImage(mirrored);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < width; ++x) EXPECT_EQ(mirrored.pixel(x, y), positionalValue(width - 1 - x, y));
    }
    mirrorImage(mirrored);
    EXPECT_TRUE(sameImage(mirrored, source));
  }
}

}  // namespace
}  // namespace lumora::enhance
