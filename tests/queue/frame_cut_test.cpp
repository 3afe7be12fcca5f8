// The part of a picture a "Crop Image" print keeps, wherever the user slid
// the picture in its frame, and the copies that follow it.

#include "queue/frame_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace lumora::queue {
namespace {

// At 100 dpi: a 3 x 2 inch (landscape) and a 2 x 3 inch (portrait) frame.
constexpr int32_t kDpi = 100;
const Placement kLandscapeFrame{0, 0, 299, 199};
const Placement kPortraitFrame{50, 40, 249, 339};
// Pictures of 4 : 1 and 1 : 4: cut to 3 : 2 (or 2 : 3) each keeps a band
// of 375 of its 1000 pixels, leaving 625 of room.
constexpr ImageSize kWide{1000, 250};
constexpr ImageSize kTall{250, 1000};

struct CutCase {
  const char* name;
  ImageSize picture;
  Placement frame;
  FramePosition position;
  bool turned;
  PictureCut cut;  // in the picture as drawn (turned)
};

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameCutTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(FrameCutTable, KeepsTheBandWhereThePositionPutsIt) {
  const CutCase& c = GetParam();
  const FrameCut fit = frameCut(c.picture, c.frame, kDpi, kDpi, c.position);
  EXPECT_EQ(fit.turned, c.turned);
  const ImageSize drawn = c.turned ? ImageSize{c.picture.height, c.picture.width} : c.picture;
  EXPECT_EQ(fit.drawn, drawn);
  ASSERT_TRUE(fit.cut);
  EXPECT_EQ(*fit.cut, c.cut);
}

// Not turned, the position's own axis is the cut's. Turned a quarter
// clockwise, the picture's left edge is the drawn top and its top edge the
// drawn right: x = 0 keeps the drawn top, y = 0 the drawn right. The middle
// starts at 625 div 2 = 312, as the central cut always did.
INSTANTIATE_TEST_SUITE_P(
    FrameCut, FrameCutTable,
    ::testing::Values(
        CutCase{"wide picture, wide frame, left edge", kWide, kLandscapeFrame, {0, 0.5}, false, {0, 0, 375, 250}},
        CutCase{"wide picture, wide frame, middle", kWide, kLandscapeFrame, {0.5, 0.5}, false, {312, 0, 375, 250}},
        CutCase{"wide picture, wide frame, right edge", kWide, kLandscapeFrame, {1, 0.5}, false, {625, 0, 375, 250}},
        CutCase{"wide picture, wide frame, a quarter in", kWide, kLandscapeFrame, {0.25, 0}, false, {156, 0, 375, 250}},
        CutCase{
            "wide picture, tall frame, left edge: drawn top", kWide, kPortraitFrame, {0, 0.5}, true, {0, 0, 250, 375}},
        CutCase{"wide picture, tall frame, middle", kWide, kPortraitFrame, {0.5, 0.5}, true, {0, 312, 250, 375}},
        CutCase{"wide picture, tall frame, right edge: drawn bottom",
                kWide,
                kPortraitFrame,
                {1, 0.5},
                true,
                {0, 625, 250, 375}},
        CutCase{"tall picture, tall frame, top edge", kTall, kPortraitFrame, {0.5, 0}, false, {0, 0, 250, 375}},
        CutCase{"tall picture, tall frame, middle", kTall, kPortraitFrame, {0.5, 0.5}, false, {0, 312, 250, 375}},
        CutCase{"tall picture, tall frame, bottom edge", kTall, kPortraitFrame, {0.5, 1}, false, {0, 625, 250, 375}},
        CutCase{"tall picture, wide frame, top edge: drawn right",
                kTall,
                kLandscapeFrame,
                {0.5, 0},
                true,
                {625, 0, 375, 250}},
        CutCase{"tall picture, wide frame, middle", kTall, kLandscapeFrame, {0.5, 0.5}, true, {312, 0, 375, 250}},
        CutCase{"tall picture, wide frame, bottom edge: drawn left",
                kTall,
                kLandscapeFrame,
                {0.5, 1},
                true,
                {0, 0, 375, 250}},
        CutCase{"the axis the cut does not shorten counts for nothing",
                kTall,
                kPortraitFrame,
                {0, 1},
                false,
                {0, 625, 250, 375}}));

TEST(FrameCut, APictureOfTheFramesProportionsIsNotCutWhereverItsPositionSays) {
  // 3000 x 2000 in a 3 x 2 frame, and 2000 x 2990 turned into it (within 1 %).
  for (const FramePosition position : {FramePosition{0, 0}, FramePosition{1, 1}}) {
    EXPECT_FALSE(frameCut({3000, 2000}, kLandscapeFrame, kDpi, kDpi, position).cut);
    EXPECT_FALSE(frameCut({2000, 2990}, kLandscapeFrame, kDpi, kDpi, position).cut);
  }
  EXPECT_FALSE(frameCut({0, 100}, kLandscapeFrame, kDpi, kDpi, {}).cut);
  EXPECT_FALSE(frameCut(kWide, kLandscapeFrame, 0, kDpi, {}).cut);
}

TEST(FrameCut, PositionsAreHeldToThePictureAndToWholeSteps) {
  EXPECT_EQ(heldFramePosition({-0.5, 7}), (FramePosition{0, 1}));
  EXPECT_EQ(heldFramePosition({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}),
            (FramePosition{0.5, 0.5}));
  EXPECT_EQ(heldFramePosition({0.123456, 0.98764}), (FramePosition{0.1235, 0.9876}));
  // Beyond the edges the cut stays on the picture.
  const FrameCut beyond = frameCut(kWide, kLandscapeFrame, kDpi, kDpi, {3, -2});
  ASSERT_TRUE(beyond.cut);
  EXPECT_EQ(beyond.cut->x, 625);
}

TEST(FrameCut, DrawnAndPictureAxesTakeEachOtherBack) {
  const FramePosition position{0.2, 0.7};
  for (const bool turned : {false, true}) {
    const FramePosition back = pictureFramePosition(drawnFramePosition(position, turned), turned);
    EXPECT_DOUBLE_EQ(back.x, position.x) << turned;
    EXPECT_DOUBLE_EQ(back.y, position.y) << turned;
  }
  EXPECT_EQ(drawnFramePosition(position, true).y, 0.2);
}

TEST(FrameCut, TheFrameMovesOverThePictureAgainstThePointer) {
  // Half a frame width (187.5 of 625 pixels of room) to the right: the
  // frame shows 0.3 more of the picture's left.
  const FramePosition right = slidFramePosition({0.5, 0.5}, kWide, kLandscapeFrame, kDpi, kDpi, 0.5, 0.25);
  EXPECT_DOUBLE_EQ(right.x, 0.2);
  EXPECT_DOUBLE_EQ(right.y, 0.5);
  // Turned, the picture's left is the drawn top: dragging down shows more of it.
  const FramePosition down = slidFramePosition({0.5, 0.5}, kWide, kPortraitFrame, kDpi, kDpi, 0.25, 0.5);
  EXPECT_DOUBLE_EQ(down.x, 0.2);
  EXPECT_DOUBLE_EQ(down.y, 0.5);
  // Far past the edge the frame stops at it.
  EXPECT_EQ(slidFramePosition({0.5, 0.5}, kWide, kLandscapeFrame, kDpi, kDpi, -10, 0).x, 1.0);
  // A picture that is not cut does not move.
  EXPECT_EQ(slidFramePosition({0.3, 0.5}, {3000, 2000}, kLandscapeFrame, kDpi, kDpi, 0.5, 0.5),
            (FramePosition{0.3, 0.5}));
}

QueueEntry entryOf(const std::string& file, Placement placement) {
  QueueEntry entry;
  entry.fileName = file;
  entry.placement = placement;
  return entry;
}

TEST(FrameCut, CopiesOfThePhotoAtItsSizeFollowWhenAsked) {
  PrintQueue queue;
  const Placement moved{600, 0, 899, 199};  // the same size elsewhere
  const Placement larger{0, 0, 449, 299};
  for (const QueueEntry& entry :
       {entryOf("/p/a.jpg", kLandscapeFrame), entryOf("/p/b.jpg", kLandscapeFrame), entryOf("/p/a.jpg", moved),
        entryOf("/p/a.jpg", larger), entryOf("/p/a.jpg", kPortraitFrame)}) {
    ASSERT_TRUE(queue.addEntry(0, entry).ok());
  }
  // The 2 x 3 frame is the 3 x 2 print turned (the layout's sideways row).
  EXPECT_EQ(framedCopies(queue, 3), (std::vector<int>{1, 3, 5}));
  EXPECT_TRUE(framedCopies(queue, 6).empty());

  EXPECT_EQ(placePictureInFrame(queue, 3, {0.12341, 0}, true), 3);
  const FramePosition held{0.1234, 0};
  for (const int copy : {1, 3, 5}) EXPECT_EQ(queue.entry(copy).framePosition, held) << copy;
  EXPECT_EQ(queue.entry(2).framePosition, FramePosition{});
  EXPECT_EQ(queue.entry(4).framePosition, FramePosition{});
  // Again at the same place changes nothing; alone, only the entry moves.
  EXPECT_EQ(placePictureInFrame(queue, 1, held, true), 0);
  EXPECT_EQ(placePictureInFrame(queue, 1, {1, 1}, false), 1);
  EXPECT_EQ(queue.entry(3).framePosition, held);
  EXPECT_EQ(placePictureInFrame(queue, 0, {1, 1}, true), 0);
}

}  // namespace
}  // namespace lumora::queue
