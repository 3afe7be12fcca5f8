#include "viewer/slide_show.h"

#include <gtest/gtest.h>

namespace lumora::viewer {
namespace {

TEST(SlideShow, StartsAtTheFirstSelectedEntryElseTheFirst) {
  EXPECT_EQ(slideShowStart({false, false, true, true}), 2);
  EXPECT_EQ(slideShowStart({false, false}), 0);
  EXPECT_EQ(slideShowStart({}), 0);
}

TEST(SlideShow, CaptionAndStamp) {
  EXPECT_EQ(slideCaption("/photos/IMG_0001.JPG", 640, 480, 2, 7), "IMG_0001.JPG (640 x 480), Image 3 of 7");
  struct Case {
    bool number;
    bool dateTime;
    const char* camera;
    const char* expected;
  };
  for (const Case& c : {Case{true, false, "2004:05:01 10:00:00", "3"},
                        Case{true, true, "2004:05:01 10:00:00", "3  2004:05:01 10:00:00"},
                        Case{false, true, "2004:05:01 10:00:00", "2004:05:01 10:00:00"},
                        Case{true, true, "N/A", "3  2020:01:02 03:04:05"},
                        Case{false, false, "N/A", ""}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(slideStamp(2, c.number, c.dateTime, c.camera, "2020:01:02 03:04:05"), c.expected);
  }
}

TEST(SlideShow, StepsAndAutoAdvance) {
  // A queue of one: neither step, and no auto advance.
  EXPECT_FALSE(slideSteps(0, 1).previous);
  EXPECT_FALSE(slideSteps(0, 1).next);
  EXPECT_FALSE(autoAdvanceRuns(true, 1));
  EXPECT_TRUE(autoAdvanceRuns(true, 2));
  EXPECT_FALSE(autoAdvanceRuns(false, 5));
  EXPECT_TRUE(slideSteps(2, 3).previous);
  EXPECT_FALSE(slideSteps(2, 3).next);
  // "Next slide" wraps from the last to the first.
  EXPECT_EQ(autoAdvanceIndex(1, 3, true, {}), 2);
  EXPECT_EQ(autoAdvanceIndex(2, 3, true, {}), 0);
  EXPECT_EQ(autoAdvanceIndex(0, 3, false, [](int count) { return count - 1; }), 2);
  EXPECT_EQ(autoAdvanceIndex(0, 3, false, [](int) { return 7; }), 0);  // out of range: the first
}

TEST(SlideShow, DisplayTimeIsNeverBelowASecond) {
  EXPECT_EQ(displaySeconds("5"), 5);
  EXPECT_EQ(displaySeconds(" 12 seconds"), 12);
  EXPECT_EQ(displaySeconds("0"), 1);
  EXPECT_EQ(displaySeconds("-3"), 1);
  EXPECT_EQ(displaySeconds("soon"), 1);
}

TEST(SlideShow, PixelUnderThePointer) {
  EXPECT_EQ(pixelUnderPointer(100, 50, 400, 300, 1600, 1200), (PixelPosition{400, 200}));
  EXPECT_EQ(pixelUnderPointer(0, 0, 400, 300, 1600, 1200), (PixelPosition{0, 0}));
  EXPECT_EQ(pixelUnderPointer(400, 10, 400, 300, 1600, 1200), std::nullopt);
  EXPECT_EQ(pixelUnderPointer(-1, 10, 400, 300, 1600, 1200), std::nullopt);
  EXPECT_EQ(pixelUnderPointer(1, 1, 0, 0, 1600, 1200), std::nullopt);
}

}  // namespace
}  // namespace lumora::viewer
