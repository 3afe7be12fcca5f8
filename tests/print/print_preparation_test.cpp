/*
 * Tests the steps that fit a picture to its print placement. These are the enlargement for
 * pictures that would print too coarsely, the centred crop to the placement's proportions, the
 * prescale to a whole printer factor, and the turn to the placement's orientation. Most tests feed
 * sizes, placements and resolutions to a function that only computes a size or rectangle and
 * compare it with a table. Some then run the pixel-changing counterpart on a fixture image. The
 * fit and reduced-picture tests check that the pixel-free answers agree with what
 * preparePrintImage actually does.
 */
#include "print/print_preparation.h"

#include <gtest/gtest.h>

#include "enhance/geometry_ops.h"
#include "support/image_fixtures.h"

namespace lumora::print {
namespace {

using imaging::Image;
using queue::ImageSize;
using queue::Placement;
using test_support::filledImage;
using test_support::positionalImage;
using test_support::positionalValue;

// A placement at the origin with the given spans (right - left, bottom - top).
Placement spans(int32_t x, int32_t y) {
  // With left and top at zero, right and bottom equal the spans, so spans(3000, 2250) at 300 dpi
  // is 10 x 7.5 inches.
  return {0, 0, x, y};
}

// Enlargement happens only below three quarters of the threshold and scales by threshold over
// resolution. For "just below", 600 px over 4 in is 150 dpi; threshold 201 gives a cut-off of
// 150.75, and 201 / 150 = 1.34 turns 600 x 300 into 804 x 402. With threshold 200 the cut-off is
// exactly 150, so nothing changes.
TEST(PrintInterpolation, EnlargesWhatWouldPrintBelowThreeQuartersOfTheThreshold) {
  struct Case {
    const char* name;
    ImageSize picture;
    Placement placement;
    int32_t dpi;
    int32_t threshold;
    std::optional<ImageSize> size;
  };
  const Case cases[] = {
      // 10 x 7.5 inches at 300 dpi: 64 dpi, below 120, enlarged by 2.5.
      {"640 x 480 on 10 x 7.5 in", {640, 480}, spans(3000, 2250), 300, 160, ImageSize{1600, 1200}},
      {"640 x 480 on 5 x 3.75 in (128 dpi)", {640, 480}, spans(1500, 1125), 300, 160, std::nullopt},
      {"threshold 0", {640, 480}, spans(3000, 2250), 300, 0, std::nullopt},
      {"exactly three quarters (150 of 200)", {600, 300}, spans(400, 200), 100, 200, std::nullopt},
      {"just below", {600, 300}, spans(400, 200), 100, 201, ImageSize{804, 402}},
      // The lower of the two resolutions decides: 50 dpi across.
      {"wide placement", {500, 1000}, spans(1000, 500), 100, 100, ImageSize{1000, 2000}},
      {"no span", {640, 480}, spans(0, 2250), 300, 160, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both resolution arguments get the same dpi here, so only the placement's proportions make
    // the two directions differ.
    const std::optional<ImageSize> size = interpolationSize(c.picture, c.placement, c.dpi, c.dpi, c.threshold);
    // ASSERT ends the case before an empty expected size could be dereferenced below.
    ASSERT_EQ(size.has_value(), c.size.has_value());
    if (size) {
      EXPECT_EQ(size->width, c.size->width);
      EXPECT_EQ(size->height, c.size->height);
    }
  }
  // A flat fill keeps its colour under any resampling filter, so the centre pixel checks the
  // enlargement leaves the colour as it was.
  Image image = filledImage(640, 480, {50, 60, 70});
  EXPECT_TRUE(interpolateForPrint(image, spans(3000, 2250), 300, 300, 160, ResampleFilter::Mitchell));
  EXPECT_EQ(image.width(), 1600);
  EXPECT_EQ(image.height(), 1200);
  EXPECT_EQ(image.pixel(800, 600), (Image::Bgr{50, 60, 70}));
}

// Placements are inclusive, and the expected rectangles end one past the last kept pixel. For
// example, a 3000 x 2000 picture in a 1200 x 1200 placement keeps 2000 x 2000, starting (3000 -
// 2000) / 2 = 500 in. In the odd case, 1001 / 2 truncates to 500 as well.
TEST(PlacementCrop, KeepsTheCentredPartWithThePlacementsProportions) {
  struct Case {
    const char* name;
    ImageSize picture;
    Placement placement;  // inclusive
    int32_t dpiX, dpiY;
    std::optional<enhance::PixelRect> rect;
  };
  const Case cases[] = {
      {"3000 x 2000 in a 4 x 4 in square",
       {3000, 2000},
       {0, 0, 1199, 1199},
       300,
       300,
       enhance::PixelRect{500, 0, 2500, 2000}},
      {"within 1 %", {3000, 2000}, {0, 0, 1499, 1009}, 300, 300, std::nullopt},
      {"placement relatively wider", {2000, 2000}, {0, 0, 599, 299}, 100, 100, enhance::PixelRect{0, 500, 2000, 1500}},
      // Unequal resolutions: 4 x 4 inches at 300 x 150 dpi.
      {"square inches, unequal dpi", {3000, 2000}, {0, 0, 1199, 599}, 300, 150, enhance::PixelRect{500, 0, 2500, 2000}},
      {"odd remainder truncates", {3001, 2000}, {0, 0, 1199, 1199}, 300, 300, enhance::PixelRect{500, 0, 2500, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placementCrop(c.picture, c.placement, c.dpiX, c.dpiY), c.rect);
  }
  // A 30 x 20 picture in a square keeps 20 x 20 from column 5, so its first pixel is the source's
  // (5, 0).
  Image image = positionalImage(30, 20);
  EXPECT_TRUE(cropToPlacement(image, {0, 0, 99, 99}, 100, 100));
  ASSERT_EQ(image.width(), 20);
  EXPECT_EQ(image.pixel(0, 0), positionalValue(5, 0));
}

// In each case the ratio is the rectangle's height over the picture's, and k is the whole part of
// it. For example, 1000 / 400 = 2.5 gives k = 2, height 500 and, keeping 3 : 2, width 750. A whole
// ratio needs no prescale and yields nullopt.
TEST(Prescaling, MakesThePrintersEnlargementAWholeFactor) {
  struct Case {
    const char* name;
    ImageSize picture;
    int32_t pictureHeight;  // the picture rectangle is 800 wide
    std::optional<ImageSize> size;
  };
  const Case cases[] = {
      {"ratio 2.5 gives k = 2", {600, 400}, 1000, ImageSize{750, 500}},
      {"ratio 1.43 gives the rectangle", {980, 700}, 1000, ImageSize{800, 1000}},
      {"ratio 2 is left alone", {750, 500}, 1000, std::nullopt},
      {"ratio 1 is left alone", {800, 1000}, 1000, std::nullopt},
      {"ratio 3.3 gives k = 3", {450, 300}, 990, ImageSize{495, 330}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Inclusive bounds make the rectangle exactly 800 wide and pictureHeight tall.
    const std::optional<ImageSize> size = prescaleSize(c.picture, {10, 20, 10 + 799, 20 + c.pictureHeight - 1});
    ASSERT_EQ(size.has_value(), c.size.has_value());
    if (size) {
      EXPECT_EQ(size->width, c.size->width);
      EXPECT_EQ(size->height, c.size->height);
    }
  }
}

TEST(PrintPreparation, TurnsCropsThenInterpolates) {
  // A landscape picture in a portrait 2 x 3 inch placement at 100 dpi.
  Image image = positionalImage(60, 30);
  // At 100 dpi this is 200 x 300 printer pixels, portrait, while the picture is landscape.
  const Placement portrait{0, 0, 199, 299};
  PrintOptions options;
  options.fitMode = queue::FitMode::CropImage;
  options.threshold = 21;
  const PreparedSteps steps = preparePrintImage(image, portrait, 100, 100, options);
  EXPECT_TRUE(steps.turned);
  // Turned to 30 x 60 (1 : 2), cropped to 2 : 3 = 30 x 45 from row 7.
  EXPECT_TRUE(steps.cropped);
  // 30 over 1.99 inches and 45 over 2.99 print at about 15.08 and 15.05
  // dpi, below 15.75 (0.75 x 21): enlarged by 21 / 15.05.
  EXPECT_TRUE(steps.interpolated);
  // Scaled by about 21 / 15.05 = 1.395, the 30 x 45 crop rounds to 42 x 63.
  EXPECT_EQ(image.width(), 42);
  EXPECT_EQ(image.height(), 63);

  Image square = filledImage(50, 50, {1, 2, 3});
  // A square picture has no orientation to match, so it is not turned.
  EXPECT_FALSE(matchOrientation(square, portrait, 100, 100));
  Image wide = filledImage(60, 30, {1, 2, 3});
  // A square placement likewise gives no reason to turn a wide picture.
  EXPECT_FALSE(matchOrientation(wide, {0, 0, 99, 99}, 100, 100));
  // In RotateImage mode the 2 : 1 picture is not cut to the 3 : 2 placement, and being landscape
  // already, it is not turned either.
  options.fitMode = queue::FitMode::RotateImage;
  Image kept = positionalImage(60, 30);
  const PreparedSteps plain = preparePrintImage(kept, {0, 0, 299, 199}, 100, 100, options);
  EXPECT_FALSE(plain.turned);
  EXPECT_FALSE(plain.cropped);
}

// The fit without pixels describes exactly what preparePrintImage makes of
// the pixels: the same turn, and the same part of the turned picture.
TEST(PictureFit, DescribesThePreparedPictureWithoutItsPixels) {
  struct Case {
    const char* name;
    ImageSize picture;
    Placement placement;
    queue::FitMode mode;
    bool fits;
  };
  const Case cases[] = {
      {"turned into a portrait placement", {600, 300}, {0, 0, 199, 299}, queue::FitMode::RotateImage, true},
      {"turned and cut to 2 : 3", {600, 300}, {0, 0, 199, 299}, queue::FitMode::CropImage, true},
      {"cut, not turned", {900, 300}, {0, 0, 299, 199}, queue::FitMode::CropImage, true},
      {"proportions within 1 %", {300, 200}, {0, 0, 300, 199}, queue::FitMode::CropImage, true},
      {"too few pixels: interpolated", {6, 3}, {0, 0, 199, 299}, queue::FitMode::RotateImage, false},
  };
  PrintOptions options;
  options.threshold = 21;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options.fitMode = c.mode;
    // Without a value there is no fit without resampling; the 6 x 3 picture would need
    // interpolation.
    const std::optional<PictureFit> fit = fitWithoutResampling(c.picture, c.placement, 100, 100, options);
    ASSERT_EQ(fit.has_value(), c.fits);
    if (!fit) continue;
    Image prepared = positionalImage(c.picture.width, c.picture.height);
    const PreparedSteps steps = preparePrintImage(prepared, c.placement, 100, 100, options);
    EXPECT_FALSE(steps.interpolated);
    EXPECT_EQ(fit->turned, steps.turned);
    Image expected = positionalImage(c.picture.width, c.picture.height);
    // Rotating a fresh copy by 90 degrees reproduces the turn, so whole is the turned size and
    // part is a rectangle within it.
    if (fit->turned) expected = enhance::rotateImage(expected, 90.0);
    EXPECT_EQ(fit->whole.width, expected.width());
    expected = enhance::cropImage(expected, fit->part);
    EXPECT_EQ(fit->prepared.width, prepared.width());
    EXPECT_EQ(fit->prepared.height, prepared.height());
    // Pixel equality shows the described part is exactly what preparation kept.
    EXPECT_TRUE(test_support::sameImage(prepared, expected));
  }
}

// A reduced picture stands for the whole one only where it still has a
// pixel for every printer pixel and is prepared alike.
TEST(ReducedPicture, ServesWhileItFillsThePlacementAndIsPreparedAlike) {
  // Each reduced picture stands for a full one at 200 dpi, 1 x 1.5 inches, which is 200 x 300
  // printer pixels.
  struct Case {
    const char* name;
    ImageSize full;
    ImageSize reduced;
    Placement placement;
    queue::FitMode mode;
    int32_t threshold;
    bool serves;
  };
  // A 1 x 1.5 inch portrait placement at 200 dpi: 200 x 300 printer pixels.
  const Placement portrait{0, 0, 199, 299};
  // "one pixel short": 200 x 299 misses the 300 rows. "the whole picture is enlarged": 100 px per
  // inch is below 120, three quarters of 160. "reduced one would be enlarged": 200 px per inch is
  // below 300, three quarters of 400. "turns differently": the square reduced picture does not
  // turn.
  const Case cases[] = {
      {"turned, 300 x 400 covers 200 x 300",
       {1600, 1200},
       {400, 300},
       portrait,
       queue::FitMode::RotateImage,
       160,
       true},
      {"exactly the placement", {800, 1200}, {200, 300}, portrait, queue::FitMode::RotateImage, 160, true},
      {"one pixel short", {800, 1196}, {200, 299}, portrait, queue::FitMode::RotateImage, 160, false},
      // Cut to 2 : 3, the 400 x 300 picture keeps 200 x 300 turned.
      {"cut still covers", {1600, 1200}, {400, 300}, portrait, queue::FitMode::CropImage, 160, true},
      {"cut falls short", {1600, 760}, {400, 190}, portrait, queue::FitMode::CropImage, 160, false},
      {"the whole picture is enlarged", {100, 150}, {50, 75}, portrait, queue::FitMode::RotateImage, 160, false},
      {"the reduced one would be enlarged", {800, 1200}, {200, 300}, portrait, queue::FitMode::RotateImage, 400, false},
      // Rounded up, 1200 x 1193 at 1/8 comes out square and would not turn.
      {"turns differently", {1200, 1193}, {150, 150}, {0, 0, 99, 149}, queue::FitMode::RotateImage, 160, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintOptions options;
    options.fitMode = c.mode;
    options.threshold = c.threshold;
    // Both directions use 200 dpi, matching the printer-pixel counts above.
    EXPECT_EQ(reducedPictureServes(c.full, c.reduced, c.placement, 200, 200, options), c.serves);
  }
}

}  // namespace
}  // namespace lumora::print
