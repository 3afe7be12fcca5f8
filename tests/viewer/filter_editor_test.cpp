/*
 * Checks the filter editor's helpers. One maps filter values to a slider position on a sharpen or
 * a percent scale. Others turn a crop frame into fractions and back, and draw that frame. The
 * editor loads a reduced reference picture and maps a point shown turned or mirrored back to its
 * image pixel. It also scales blemish spots to the picture shown. FakeCodec records the decode
 * scales it was asked for, so the tests can check the reduction path.
 */
#include "viewer/filter_editor.h"

#include <gtest/gtest.h>

#include "../enhance/fake_codec.h"

namespace lumora::viewer {
namespace {

using imaging::Image;

struct SliderCase {
  SliderScale scale;
  int value;
  int position;
};

// GoogleTest uses this to name parameter rows in failure messages instead of printing raw bytes.
void PrintTo(const SliderCase& c, std::ostream* os) {
  *os << (c.scale == SliderScale::Sharpen ? "sharpen " : "percent ") << c.value << " at " << c.position;
}

class SliderMapping : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderMapping, ValueAndPositionMatch) {
  EXPECT_EQ(sliderFromValue(GetParam().scale, GetParam().value), GetParam().position);
  EXPECT_EQ(valueFromSlider(GetParam().scale, GetParam().position), GetParam().value);
}

// Value 0 sits at position 50. Sharpen spans -9 .. 9 and percent spans -100 .. 100 over 0 .. 100,
// so percent 30 lands at 50 + 30 / 2 = 65.
INSTANTIATE_TEST_SUITE_P(
    Ends, SliderMapping,
    ::testing::Values(SliderCase{SliderScale::Sharpen, 0, 50}, SliderCase{SliderScale::Percent, 0, 50},
                      SliderCase{SliderScale::Sharpen, 9, 100}, SliderCase{SliderScale::Percent, 100, 100},
                      SliderCase{SliderScale::Sharpen, -9, 0}, SliderCase{SliderScale::Percent, -100, 0},
                      SliderCase{SliderScale::Percent, 30, 65}));

// 50 + 3 × 50 / 9 = 66.67, which rounds to 67.
TEST(SliderMapping, SharpenThreeSitsAtSixtySeven) {
  EXPECT_EQ(sliderFromValue(SliderScale::Sharpen, 3), 67);
  // Not every position has its own sharpen step: 67 reads back as 3.
  EXPECT_EQ(valueFromSlider(SliderScale::Sharpen, 67), 3);
  // Typed values beyond the range sit at the slider's end.
  EXPECT_EQ(sliderFromValue(SliderScale::Percent, 150), 100);
  EXPECT_EQ(sliderFromValue(SliderScale::Sharpen, -12), 0);
}

// On a 200 x 100 picture, 50 / 200 = 0.25, 10 / 100 = 0.1, 150 / 200 = 0.75 and 50 / 100 = 0.5.
// The reversed drag gives the same, so the corners are put in order first, and contains tests the
// ordered frame.
TEST(CropFrame, FractionsOfEitherDragDirection) {
  const CropFractions expected{0.25, 0.1, 0.75, 0.5};
  EXPECT_EQ(cropFractions({50, 10, 150, 50}, 200, 100), expected);
  EXPECT_EQ(cropFractions({150, 50, 50, 10}, 200, 100), expected);
  // A line is no frame.
  EXPECT_EQ(cropFractions({50, 10, 50, 60}, 200, 100), CropFractions{});
  EXPECT_FALSE((CropFrame{50, 10, 50, 60}.usable()));
  EXPECT_TRUE((CropFrame{150, 50, 50, 10}.contains(60, 20)));
  EXPECT_FALSE((CropFrame{150, 50, 50, 10}.contains(40, 20)));
  enhance::FilterParams params;
  params.cropLeft = 0.25;
  params.cropTop = 0.1;
  params.cropRight = 0.75;
  params.cropBottom = 0.5;
  EXPECT_EQ(frameOfCrop(params, 200, 100), (CropFrame{50, 10, 150, 50}));
}

// Along the frame, odd coordinates draw black and even ones white. Parts outside the picture are
// clipped, and the interior is left alone. (11, 7) is on the bottom edge at an odd x, so it is
// black.
TEST(CropFrame, DrawsAlternatingBlackAndWhiteInsideThePicture) {
  Image picture(12, 10);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 12; ++x) picture.setPixel(x, y, {100, 100, 100});
  }
  drawCropFrame(picture, {2, 3, 20, 7});  // its right side lies outside
  const Image::Bgr black{0, 0, 0};
  const Image::Bgr white{255, 255, 255};
  EXPECT_EQ(picture.pixel(3, 3), black);  // odd x along the top
  EXPECT_EQ(picture.pixel(4, 3), white);
  EXPECT_EQ(picture.pixel(11, 7), black);
  EXPECT_EQ(picture.pixel(2, 5), black);  // odd y along the left
  EXPECT_EQ(picture.pixel(2, 4), white);
  EXPECT_EQ(picture.pixel(5, 5), (Image::Bgr{100, 100, 100}));  // inside stays
}

// The 4000 x 3000 JPEG is decoded at scale 4 and then fitted to 600 x 450, while imageSize keeps
// the full size. A picture that is already small is used unscaled.
TEST(EditorPicture, ALargeJpegIsDecodedReducedAndFittedToTheView) {
  test_support::FakeCodec codec;
  codec.add("/p/big.jpg", Image(4000, 3000), "JPEG");
  const EditorPicture loaded = loadEditorPicture(codec, "/p/big.jpg", {600, 450}, 1.0);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(codec.decodeScales, std::vector<int>{4});
  EXPECT_EQ(loaded.imageSize.width, 4000);
  EXPECT_EQ(loaded.reference.width(), 600);
  EXPECT_EQ(loaded.reference.height(), 450);
  // A small picture is used as it is; a missing one fails.
  codec.add("/p/small.bmp", Image(60, 40));
  EXPECT_EQ(loadEditorPicture(codec, "/p/small.bmp", {600, 450}, 1.0).reference.width(), 60);
  EXPECT_FALSE(loadEditorPicture(codec, "/p/none.jpg", {600, 450}, 1.0).ok());
}

// The factor from reference to image is 10, and each shown point maps to the centre of its 10 x 10
// block. Turned by 90, shown (19, 0) is reference (0, 0), which gives image (5, 5). Mirrored,
// shown (0, 0) is reference (39, 0), which gives (395, 5). parseFilterParams runs after each
// change to the rotation text.
TEST(EditorPicture, APointOfTheTurnedAndMirroredPictureFindsItsImagePixel) {
  enhance::FilterParams params;
  params.texts.rotation = "90";
  enhance::parseFilterParams(params);
  // A 40 x 20 reference of a 400 x 200 image, shown turned: 20 x 40. Its
  // top right pixel was the reference's top left one.
  EXPECT_EQ(imagePixelOfShown(19, 0, params, {20, 40}, {40, 20}, {400, 200}), (PixelPosition{5, 5}));
  EXPECT_EQ(imagePixelOfShown(0, 39, params, {20, 40}, {40, 20}, {400, 200}), (PixelPosition{395, 195}));
  params.texts.rotation = "0";
  params.mirror = true;
  enhance::parseFilterParams(params);
  EXPECT_EQ(imagePixelOfShown(0, 0, params, {40, 20}, {40, 20}, {400, 200}), (PixelPosition{395, 5}));
  params.mirror = false;
  EXPECT_EQ(imagePixelOfShown(10, 10, params, {40, 20}, {40, 20}, {400, 200}), (PixelPosition{105, 105}));
}

// 4000 to 400 is a factor of 10, so (1000, 500, 40) becomes (100, 50, 4). The negative radius -3
// would scale to -0.3; it is kept at -1, so it stays a one-pixel spot with its sign.
TEST(EditorPicture, BlemishSpotsAreScaledToThePictureShown) {
  enhance::FilterParams params;
  params.blemishCorrector = true;
  params.blemishes = {{"1000", "500", "40"}, {"2000", "100", "-3"}};
  enhance::parseFilterParams(params);
  const enhance::FilterParams shown = displayFilterParams(params, {4000, 3000}, {400, 300});
  EXPECT_EQ(shown.blemishes[0], (enhance::BlemishSpot{"100", "50", "4"}));
  // A small red-eye spot stays one pixel, still red-eye.
  EXPECT_EQ(shown.blemishes[1], (enhance::BlemishSpot{"200", "10", "-1"}));
  EXPECT_EQ(shown.spotCount, 2);
}

}  // namespace
}  // namespace lumora::viewer
