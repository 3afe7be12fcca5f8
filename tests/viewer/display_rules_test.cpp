#include "viewer/display_rules.h"

#include <gtest/gtest.h>

namespace lumora::viewer {
namespace {

TEST(FullScreen, LargestFitCorrectedForThePixelShape) {
  struct Case {
    const char* name;
    int32_t w, h, sw, sh;
    double aspect;
    ScreenRect rect;
  };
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

TEST(GammaSample, GreyMatchingTheHalfToneAtEachGamma) {
  EXPECT_EQ(gammaSampleGrey(2.2), 186);
  EXPECT_EQ(gammaSampleGrey(1.0), 128);  // 127.5, halves to even
  EXPECT_EQ(gammaSampleGrey(2.5), 193);
  EXPECT_EQ(gammaSampleGrey(0), 0);  // held at 0.01
}

}  // namespace
}  // namespace lumora::viewer
