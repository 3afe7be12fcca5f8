/*
 * Checks the slide-show rules. These pick the starting entry, build the caption and stamp text,
 * decide when stepping and auto advance apply, and map the pointer to an image pixel. A last test
 * shows that SlidePrefetch, working on its own codec, gives exactly the pixels slidePicture gives
 * directly, and only for an identical request.
 */
#include "viewer/slide_show.h"

#include <gtest/gtest.h>

#include "enhance/fake_codec.h"
#include "viewer/slide_prefetch.h"

namespace lumora::viewer {
namespace {

// The start is the index of the first selected entry, and 0 when none is selected or the list is
// empty.
TEST(SlideShow, StartsAtTheFirstSelectedEntryElseTheFirst) {
  EXPECT_EQ(slideShowStart({false, false, true, true}), 2);
  EXPECT_EQ(slideShowStart({false, false}), 0);
  EXPECT_EQ(slideShowStart({}), 0);
}

// The caption uses the file name only and shows index 2 as "Image 3". The stamp joins number and
// date with two spaces, and a camera time of "N/A" is replaced by the fallback time.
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
                        Case{true, true, "N/A", "3  2020:01:02 03:04:05"}, Case{false, false, "N/A", ""}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(slideStamp(2, c.number, c.dateTime, c.camera, "2020:01:02 03:04:05"), c.expected);
  }
}

// Manual steps stop at the ends, while auto advance wraps. In random mode a picked index outside
// the queue falls back to 0.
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

// The 400 x 300 view shows 1600 x 1200, a factor of 4, so (100, 50) gives (400, 200). x = 400
// equals the view width and is outside, and a zero-sized view gives nothing.
TEST(SlideShow, PixelUnderThePointer) {
  EXPECT_EQ(pixelUnderPointer(100, 50, 400, 300, 1600, 1200), (PixelPosition{400, 200}));
  EXPECT_EQ(pixelUnderPointer(0, 0, 400, 300, 1600, 1200), (PixelPosition{0, 0}));
  EXPECT_EQ(pixelUnderPointer(400, 10, 400, 300, 1600, 1200), std::nullopt);
  EXPECT_EQ(pixelUnderPointer(-1, 10, 400, 300, 1600, 1200), std::nullopt);
  EXPECT_EQ(pixelUnderPointer(1, 1, 0, 0, 1600, 1200), std::nullopt);
}

// A picture whose pixels encode their own place, in two codecs as the
// window and its prefetch have them.
void addPhoto(test_support::FakeCodec& codec) {
  // Each channel is built from x and y, and stays below 256 for 64 x 48, so a pixel in the wrong
  // place shows up as a mismatch.
  imaging::Image photo(64, 48);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      photo.setPixel(x, y, {static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(x + y)});
    }
  }
  codec.add("/photos/a.jpg", std::move(photo), "JPEG");
}

// The prefetch owns a second codec holding identical content, so matching pixels show that both
// paths do the same work. take consumes the result. A request differing in size or gamma gets
// nothing, and a missing file gives an empty image directly.
TEST(SlidePrefetch, GivesThePixelsOfTheDirectPathForTheSameRequestOnly) {
  test_support::FakeCodec direct;
  addPhoto(direct);
  auto owned = std::make_unique<test_support::FakeCodec>();
  addPhoto(*owned);
  SlidePrefetch prefetch(std::move(owned));
  const SlideRequest request{"/photos/a.jpg", {32, 24}, 1.8, {}, {}};
  prefetch.start(request);
  const std::optional<imaging::Image> made = prefetch.take(request);
  ASSERT_TRUE(made.has_value());
  const imaging::Image expected = slidePicture(direct, request);
  ASSERT_EQ(made->width(), expected.width());
  ASSERT_EQ(made->height(), expected.height());
  for (int32_t y = 0; y < expected.height(); ++y) {
    for (int32_t x = 0; x < expected.width(); ++x) ASSERT_EQ(made->pixel(x, y), expected.pixel(x, y)) << x << "," << y;
  }
  // Taken once; another size, gamma or file is not it.
  EXPECT_FALSE(prefetch.take(request).has_value());
  prefetch.start(request);
  EXPECT_FALSE(prefetch.take({"/photos/a.jpg", {64, 48}, 1.8, {}, {}}).has_value());
  prefetch.start(request);
  EXPECT_FALSE(prefetch.take({"/photos/a.jpg", {32, 24}, 1.0, {}, {}}).has_value());
  EXPECT_TRUE(slidePicture(direct, {"/photos/missing.jpg", {32, 24}, 1.0, {}, {}}).empty());
}

}  // namespace
}  // namespace lumora::viewer
