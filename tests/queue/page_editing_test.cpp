// Editing a page by hand: the steps, the drags, the refit at a place, the
// details shown and the annotation's length.

#include "queue/page_editing.h"

#include <gtest/gtest.h>

#include "common/numeric.h"
#include "queue/units.h"

namespace lumora::queue {
namespace {

PrinterMetrics letter300() {
  PrinterMetrics m;
  m.dpiX = 300;
  m.dpiY = 300;
  m.pageWidth = m.usableWidth = 2400;
  m.pageHeight = m.usableHeight = 3150;
  m.captionWidth = 40;
  m.captionHeight = 50;
  return m;
}

// A 4 x 6 inch print at (100, 200).
const Placement kFourBySix{100, 200, 1299, 1999};

TEST(PageEditing, LargerAndSmallerStepByAQuarterAndComeBack) {
  const PrinterMetrics m = letter300();
  const std::optional<Placement> larger = largerPlacement(kFourBySix, m);
  ASSERT_TRUE(larger);
  EXPECT_EQ(larger->spanX(), 1499);
  EXPECT_EQ(larger->spanY(), 2249);
  EXPECT_EQ(larger->left, 100);
  EXPECT_EQ(larger->top, 200);
  const std::optional<Placement> back = smallerPlacement(*larger, m);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, kFourBySix);
}

TEST(PageEditing, StepsBeyondTheUsableAreaOrBelowAFifthOfAnInchAreRefused) {
  const PrinterMetrics m = letter300();
  // 2000 * 1.25 = 2500 spans more than 2400 usable pixels.
  EXPECT_FALSE(largerPlacement({0, 0, 2000, 100}, m));
  // 2600 * 1.25 = 3250 spans more than 3150 usable pixels down.
  EXPECT_FALSE(largerPlacement({0, 0, 100, 2600}, m));
  EXPECT_TRUE(largerPlacement({0, 0, 1920, 2520}, m));
  // 74 / 1.25 = 59 pixels: below 0.2 inch (60 pixels).
  EXPECT_FALSE(smallerPlacement({0, 0, 74, 1000}, m));
  EXPECT_TRUE(smallerPlacement({0, 0, 75, 75}, m));
}

TEST(PageEditing, DraggingTheLowerRightCornerScalesEvenlyByTheHorizontalDrag) {
  const PreviewRect onScreen{10, 20, 110, 170};
  // Half the width again to the right: 1.5 times as wide and as high.
  const std::optional<Placement> resized = resizedPlacement(kFourBySix, onScreen, 160);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->left, kFourBySix.left);
  EXPECT_EQ(resized->top, kFourBySix.top);
  EXPECT_EQ(resized->spanX(), roundToInt(kFourBySix.spanX() * 1.5L));
  EXPECT_EQ(resized->spanY(), roundToInt(kFourBySix.spanY() * 1.5L));
  // A drag to the left edge or past it leaves nothing to print.
  EXPECT_FALSE(resizedPlacement(kFourBySix, onScreen, 10));
  EXPECT_FALSE(resizedPlacement(kFourBySix, onScreen, 0));
}

TEST(PageEditing, AMovedEntryLandsUnderItsOutlineAndKeepsItsSpans) {
  const PrinterMetrics m = letter300();
  const Size image = editorPageSize(m, 800, 700);
  const Placement moved = movedPlacement(kFourBySix, {200, 300}, image, m);
  EXPECT_EQ(moved.spanX(), kFourBySix.spanX());
  EXPECT_EQ(moved.spanY(), kFourBySix.spanY());
  const PreviewRect drawn = toPreview(moved, image, m);
  EXPECT_EQ(drawn.left, 200);
  EXPECT_EQ(drawn.top, 300);
}

TEST(PageEditing, ThePageImageTakesTheSmallerRoomAndThePageProportions) {
  const PrinterMetrics m = letter300();
  // Height is the limit: 700 - 40.
  EXPECT_EQ(editorPageSize(m, 1000, 700).height, 660);
  // Width is the limit: 500 - 5 on the longer side.
  const Size narrow = editorPageSize(m, 500, 1000);
  EXPECT_EQ(narrow.height, 495);
  EXPECT_EQ(narrow.width, roundToInt(495.0L * 8 / 10.5L));
}

TEST(PageEditing, HitTestsTakeTheLastRectangleAndCornersWithinThreePixels) {
  const std::vector<PreviewRect> rects{{0, 0, 50, 50}, {40, 40, 100, 100}};
  EXPECT_EQ(rectangleAt(rects, {45, 45}), 1);
  EXPECT_EQ(rectangleAt(rects, {50, 0}), 0);  // edges belong to the rectangle
  EXPECT_EQ(rectangleAt(rects, {101, 101}), -1);
  struct Case {
    Point at;
    int index;
    Corner corner;
  };
  for (const Case& c : {Case{{43, 37}, 1, Corner::UpperLeft}, Case{{97, 103}, 1, Corner::LowerRight},
                        Case{{53, 53}, 0, Corner::LowerRight}, Case{{44, 40}, -1, Corner::None}}) {
    const CornerHit hit = cornerAt(rects, c.at);
    EXPECT_EQ(hit.index, c.index) << c.at.x << "," << c.at.y;
    EXPECT_EQ(hit.corner, c.corner) << c.at.x << "," << c.at.y;
  }
}

TEST(PageEditing, ARefitAtItsPlaceTurnsTheImageOrTakesTheBoundsProportions) {
  const PrinterMetrics m = letter300();
  // A landscape 3000 x 2000 image in portrait 4 x 6 bounds turns: 4 inches wide.
  const Placement turned = refitAtPlace(kFourBySix, {3000, 2000}, {4, 6}, FitMode::RotateBounds, m);
  EXPECT_EQ(turned.left, 100);
  EXPECT_EQ(turned.top, 200);
  EXPECT_EQ(turned.width(), 1200);
  EXPECT_EQ(turned.height(), 1800);
  // "Crop Image" gives the bounds' proportions whatever the image's.
  const Placement cropped = refitAtPlace(kFourBySix, {3000, 2000}, {5, 7}, FitMode::CropImage, m);
  EXPECT_EQ(cropped.width(), 1500);
  EXPECT_EQ(cropped.height(), 2100);
}

TEST(PageEditing, DetailsGiveThePrintSizeInTheUnitAndTheLocationInInches) {
  const PrinterMetrics m = letter300();
  const EntryDetails english = entryDetails(kFourBySix, m, Unit::English);
  EXPECT_EQ(english.printWidth, "4.00");
  EXPECT_EQ(english.printHeight, "6.00");
  EXPECT_EQ(english.left, "0.33");
  EXPECT_EQ(english.top, "0.67");
  EXPECT_EQ(english.rightRoom, "3.67");   // (2400 - 1299 - 1) / 300
  EXPECT_EQ(english.bottomRoom, "3.83");  // (3150 - 1999 - 1) / 300
  const EntryDetails metric = entryDetails(kFourBySix, m, Unit::Metric);
  EXPECT_EQ(metric.printWidth, "102");
  EXPECT_EQ(metric.printHeight, "152");
}

TEST(PageEditing, AnAnnotationHoldsTheWidthSpanOverTheWidthOfH) {
  // An image 1199 pixels wide, "H" 40 pixels wide.
  EXPECT_EQ(annotationLimit({0, 0, 1198, 100}, 40), 29);
  EXPECT_EQ(annotationLimit({0, 0, 1198, 100}, 0), 0);
}

TEST(PageEditing, TextsOfTheEditor) {
  QueueEntry entry;
  entry.page = 2;
  EXPECT_EQ(pageBreakItemText(entry), "PUSH to next page");
  entry.page = -2;
  EXPECT_EQ(pageBreakItemText(entry), "REMOVE page break");
  EXPECT_EQ(pageEditorTitle(2, 5), "Full Page Editor (page 2 of 5)");
}

}  // namespace
}  // namespace lumora::queue
