/*
 * Checks the viewer's display rules, which are pure functions. They fit a picture to the full
 * screen with a correction for the pixel shape, and pick the screen aspect from a saved or
 * measured value. They map gamma to a sample grey and to a slider position, and parse typed gamma
 * and measured aspect. They also move slide-show options into and out of persist::Settings. Most
 * checks are tables whose rows are named through SCOPED_TRACE, so a failure names the row. The
 * last test writes options and reads them back, so storeSlideShowOptions and slideShowOptionsOf
 * must map the same fields the same way.
 */
#include "viewer/display_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "persist/settings_file.h"

namespace lumora::viewer {
namespace {

// The correction is k = screen aspect over the pixel grid's aspect, and it scales the width. A
// 1024 x 768 screen at 4 : 3 gives k = 1, so a 3000 x 2000 picture fits to 1024 wide and 683 high,
// with top offset (768 - 683) / 2 kept as 42. With narrow pixels, 640 scales by 0.9375 to 600, and
// the picture is centred at (1280 - 600) / 2 = 340 and (1024 - 480) / 2 = 272.
TEST(FullScreen, LargestFitCorrectedForThePixelShape) {
  struct Case {
    const char* name;
    int32_t w, h, sw, sh;
    double aspect;
    ScreenRect rect;
  };
  // Pictures that already fit keep their size and are centred; only larger ones shrink.
  const Case cases[] = {
      {"small picture, square pixels", 640, 480, 1024, 768, 4.0 / 3.0, {192, 144, 640, 480}},
      {"wide picture", 3000, 2000, 1024, 768, 4.0 / 3.0, {0, 42, 1024, 683}},
      {"tall picture", 2000, 3000, 1024, 768, 4.0 / 3.0, {256, 0, 512, 768}},
      // A 5 : 4 pixel grid on a 4 : 3 screen: k = 1.25 / 1.3333 = 0.9375.
      {"narrow pixels", 640, 480, 1280, 1024, 4.0 / 3.0, {340, 272, 600, 480}},
      {"narrow pixels, wide picture", 4000, 2000, 1280, 1024, 4.0 / 3.0, {0, 170, 1280, 683}},
      {"exactly the screen height", 640, 768, 1024, 768, 4.0 / 3.0, {192, 0, 640, 768}},
      {"aspect 0 counts as square pixels", 640, 480, 1024, 768, 0, {192, 144, 640, 480}},
      {"no picture", 0, 480, 1024, 768, 1.33, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fullScreenRect(c.w, c.h, c.sw, c.sh, c.aspect), c.rect);
  }
}

TEST(ScreenAspect, TheScreensOwnShapeUnlessOneWasMeasured) {
  struct Case {
    const char* name;
    double saved, widthMm, heightMm;
    double aspect;
  };
  const Case cases[] = {
      {"default on a 5:4 monitor", 1.33, 338, 270, 1.25},
      {"default on a 16:9 monitor", 1.33, 527, 296, 1.78},
      {"measured value wins", 1.60, 338, 270, 1.60},
      {"no physical size", 1.33, 0, 0, 1.33},
      {"nonsense physical size", 1.33, 1600, 10, 1.33},
      {"a broken saved value counts as unmeasured", std::numeric_limits<double>::quiet_NaN(), 338, 270, 1.25},
      {"a saved value of 0 counts as unmeasured", 0, 0, 0, 1.33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(effectiveScreenAspect(c.saved, c.widthMm, c.heightMm), c.aspect);
  }
  // On the 1280 x 1024 screen of the report, a circle stays a circle.
  const ScreenRect circle = fullScreenRect(700, 700, 1280, 1024, effectiveScreenAspect(1.33, 338, 270));
  // The measured 1.25 equals 1280 / 1024, so k = 1 and 700 x 700 stays square.
  EXPECT_EQ(circle.width, circle.height);
}

// Each expectation equals 255 × 0.5^(1/gamma), rounded. For example 2.2 gives 186.08 and 2.5 gives
// 193.3.
TEST(GammaSample, GreyMatchingTheHalfToneAtEachGamma) {
  EXPECT_EQ(gammaSampleGrey(2.2), 186);
  EXPECT_EQ(gammaSampleGrey(1.0), 128);  // 127.5, halves to even
  EXPECT_EQ(gammaSampleGrey(2.5), 193);
  EXPECT_EQ(gammaSampleGrey(0), 0);  // held at 0.01
}

// The slider rule is gamma = position × 0.025, so 40 gives 1.00 and 88 gives 2.20. The result is
// clamped to 0.01 .. 2.50. The reverse map divides, rounds and clamps to the slider range, and NaN
// falls to 0.
TEST(GammaCalibration, SliderAndGammaFollowEachOther) {
  struct Case {
    int position;
    double gamma;
  };
  // 0 never gives a gamma of 0; the ends hold positions beyond them.
  const Case fromSlider[] = {{40, 1.00}, {100, 2.50}, {0, 0.01}, {1, 0.025}, {88, 2.20}, {-3, 0.01}, {250, 2.50}};
  for (const Case& c : fromSlider) {
    SCOPED_TRACE(c.position);
    EXPECT_DOUBLE_EQ(gammaFromSlider(c.position), c.gamma);
  }
  const Case toSlider[] = {{40, 1.00},
                           {100, 2.50},
                           {88, 2.2},
                           {0, 0.01},
                           {100, 7.5},
                           {0, -1.0},
                           {0, std::numeric_limits<double>::quiet_NaN()}};
  for (const Case& c : toSlider) {
    SCOPED_TRACE(c.gamma);
    EXPECT_EQ(sliderFromGamma(c.gamma), c.position);
  }
  // The slider's own positions come back unchanged through the gamma.
  for (int position = 1; position <= kGammaSliderMax; ++position) {
    EXPECT_EQ(sliderFromGamma(gammaFromSlider(position)), position) << position;
  }
}

// The text must be wholly a finite number once the spaces around it are trimmed. "2,2", "2.2x" and
// the overflowing "1e999" are rejected, while values below 0.01 are raised to 0.01.
TEST(GammaCalibration, TypedGammaIsANumberAndNeverZero) {
  EXPECT_EQ(gammaFromText("2.2"), 2.2);
  EXPECT_EQ(gammaFromText(" 1.8 "), 1.8);
  EXPECT_EQ(gammaFromText("0"), 0.01);
  EXPECT_EQ(gammaFromText("-2"), 0.01);
  EXPECT_EQ(gammaFromText("0.001"), 0.01);
  for (const char* text : {"", " ", "abc", "2,2", "2.2x", "inf", "nan", "-", ".", "1e999"}) {
    EXPECT_EQ(gammaFromText(text), std::nullopt) << '"' << text << '"';
  }
  EXPECT_EQ(twoDecimals(2.2), "2.20");
  EXPECT_EQ(twoDecimals(0.01), "0.01");
}

// The ratio is kept at two decimals, so 35.4 / 19.9 = 1.7789 gives 1.78. Inputs that are
// non-positive, non-finite, overflow to infinity or round to 0.00 give nothing.
TEST(AspectCalibration, RatioOfTheMeasurementsAtTwoDecimalsOrNothing) {
  struct Case {
    const char* name;
    double horizontal, vertical;
    std::optional<double> aspect;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"4 by 3", 4.0, 3.0, 1.33},
      {"16 by 9 in cm", 35.4, 19.9, 1.78},
      {"square", 30, 30, 1.00},
      {"vertical 0 would divide by zero", 4.0, 0.0, std::nullopt},
      {"negative vertical", 4.0, -3.0, std::nullopt},
      {"horizontal 0", 0.0, 3.0, std::nullopt},
      {"negative horizontal", -4.0, 3.0, std::nullopt},
      {"ratio showing as 0.00", 0.004, 1.0, std::nullopt},
      {"not a number", nan, 3.0, std::nullopt},
      {"vertical not a number", 4.0, nan, std::nullopt},
      {"infinite", inf, 3.0, std::nullopt},
      {"ratio overflows", 1e300, 1e-300, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(aspectFromMeasurements(c.horizontal, c.vertical), c.aspect);
  }
  // The kept value is exactly what the "Aspect" box shows.
  EXPECT_EQ(twoDecimals(*aspectFromMeasurements(4.0, 3.0)), "1.33");
}

// Seconds come from the leading number, so " 30", "+7" and "12 s" all read. Values below 1 become
// 1, text without a number gives the default 5, and anything too large is held at
// kMaxDisplaySeconds.
TEST(SlideShowOptionsInSettings, SecondsReadLenientlyAndOptionsRoundTrip) {
  struct Case {
    const char* text;
    int32_t seconds;
  };
  const Case cases[] = {{"5", 5},
                        {"12", 12},
                        {" 30", 30},
                        {"12 s", 12},
                        {"+7", 7},
                        {"0", 1},
                        {"-4", 1},
                        {"", 5},
                        {"abc", 5},
                        {"-", 5},
                        {"86401", kMaxDisplaySeconds},
                        {"99999999999", kMaxDisplaySeconds}};
  for (const Case& c : cases) {
    EXPECT_EQ(displaySecondsFromText(c.text), c.seconds) << '"' << c.text << '"';
  }

  persist::Settings settings;
  EXPECT_EQ(slideShowOptionsOf(settings), SlideShowOptions{});  // the defaults agree
  const SlideShowOptions changed{.fullScreen = true,
                                 .stampSlideNumber = false,
                                 .stampDateTime = true,
                                 .autoAdvance = true,
                                 .randomOrder = true,
                                 .displaySeconds = 12,
                                 .showBeforeShow = false};
  storeSlideShowOptions(changed, settings);
  EXPECT_TRUE(settings.slideShowFullScreen);
  // Auto advance and random order are stored inverted, as userAdvance and nextSlideOrder, so true
  // options show as false settings.
  EXPECT_FALSE(settings.userAdvance);
  EXPECT_FALSE(settings.nextSlideOrder);
  EXPECT_EQ(settings.displayForText, "12");
  EXPECT_FALSE(settings.showSlideShowOptions);
  EXPECT_EQ(slideShowOptionsOf(settings), changed);

  // Stored text goes through the same lenient reading, so "0" comes back as 1 second.
  settings.displayForText = "0";
  EXPECT_EQ(slideShowOptionsOf(settings).displaySeconds, 1);
}

}  // namespace
}  // namespace lumora::viewer
