/*
 * Tests the page setup checks on a 300 dpi page of 8 by 10.5 inches. They cover refused margins,
 * clamping of the manual position, the orientation-change and Freehand-add warnings, and the
 * parsing of option texts. Unknown or differently cased option texts fall back to the defaults.
 */
#include "queue/page_setup.h"

#include <gtest/gtest.h>

namespace lumora::queue {
namespace {

PrinterMetrics letterAt300() {
  PrinterMetrics metrics;
  metrics.dpiX = metrics.dpiY = 300;
  metrics.pageWidth = metrics.usableWidth = 2400;    // 8 inches
  metrics.pageHeight = metrics.usableHeight = 3150;  // 10.5 inches
  return metrics;
}

// The cases show the first two values checked against the width and the last two against the
// height. Margins that exactly fill the width (4 + 4 = 8) are accepted, while 10 + 0.6 exceeds
// 10.5 and is refused. The width is checked first, and any negative value is refused.
TEST(CheckMargins, RefusesMarginsThatLeaveNoRoom) {
  struct Case {
    const char* name;
    Margins margins;
    const char* refusal;  // nullptr: accepted
  };
  const char* kWidth = "Left and/or right margin too large.\nNo room for images.";
  const char* kHeight = "Top and/or bottom margin too large.\nNo room for images.";
  const Case cases[] = {
      {"none", {0, 0, 0, 0}, nullptr},
      {"25 mm each side", {25 / 25.4, 25 / 25.4, 0, 0}, nullptr},
      {"the whole width", {4, 4, 0, 0}, nullptr},
      {"past the width", {4, 4.01, 0, 0}, kWidth},
      {"past the height", {0, 0, 10, 0.6}, kHeight},
      {"both: width first", {9, 0, 11, 0}, kWidth},
      {"negative", {-0.5, 0, 0, 0}, kWidth},
      {"negative top", {0, 0, 0, -1}, kHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> refusal = checkMargins(c.margins, letterAt300());
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refusal.has_value());
    } else {
      EXPECT_EQ(refusal.value_or(""), c.refusal);
    }
  }
}

// The usable area is 8 by 10.5 inches, so 8 stays, 11 is lowered to 10.5, and negatives are raised
// to 0.
TEST(ClampManualPosition, HoldsThePositionInsideTheUsableArea) {
  const PrinterMetrics metrics = letterAt300();
  const ManualPosition inside = clampManualPosition({1, 2}, metrics);
  EXPECT_DOUBLE_EQ(inside.x, 1);
  EXPECT_DOUBLE_EQ(inside.y, 2);
  const ManualPosition beyond = clampManualPosition({8, 11}, metrics);
  EXPECT_DOUBLE_EQ(beyond.x, 8);
  EXPECT_DOUBLE_EQ(beyond.y, 10.5);
  const ManualPosition negative = clampManualPosition({-1, -2}, metrics);
  EXPECT_DOUBLE_EQ(negative.x, 0);
  EXPECT_DOUBLE_EQ(negative.y, 0);
}

// Only Freehand warns, only when the second argument is false and the orientation actually
// changes. Applying a choice from Freehand switches the mode to Center. Text that is not an item
// gives Portrait and leaves the mode alone.
TEST(OrientationChange, WarnsAndFallsBackToCenterOnlyInFreehandWithEntries) {
  LayoutState state;
  state.layoutMode = LayoutMode::Freehand;
  state.previousOrientation = Orientation::Portrait;
  EXPECT_TRUE(orientationChangeNeedsWarning(state, false, Orientation::Landscape));
  EXPECT_FALSE(orientationChangeNeedsWarning(state, true, Orientation::Landscape));
  EXPECT_FALSE(orientationChangeNeedsWarning(state, false, Orientation::Portrait));
  EXPECT_EQ(orientationChangeWarning(),
            "WARNING - Changing orientation will remove manual\nplacement and reset positions.  Continue?");

  applyOrientationChoice(state, false, "Landscape");
  EXPECT_EQ(state.orientation, Orientation::Landscape);
  EXPECT_EQ(state.layoutMode, LayoutMode::Center);

  LayoutState other;
  other.layoutMode = LayoutMode::Template;
  other.orientation = Orientation::Landscape;
  applyOrientationChoice(other, false, "Sideways");  // not an item: "Portrait"
  EXPECT_EQ(other.orientation, Orientation::Portrait);
  EXPECT_EQ(other.layoutMode, LayoutMode::Template);
}

// The warning is needed only in Freehand and only for more than one image.
TEST(FreehandAdd, AsksBeforeDroppingSeveralImagesAtOnePoint) {
  EXPECT_TRUE(freehandAddNeedsWarning(LayoutMode::Freehand, 2));
  EXPECT_FALSE(freehandAddNeedsWarning(LayoutMode::Freehand, 1));
  EXPECT_FALSE(freehandAddNeedsWarning(LayoutMode::Center, 5));
  EXPECT_NE(freehandAddWarning().find("\"Freehand\" mode"), std::string_view::npos);
}

// Text matching is case sensitive; the fallbacks are RotateImage, Center and Portrait, and copies
// are held between 1 and 999.
TEST(LayoutOptions, UnknownTextsFallBackToTheDefaults) {
  EXPECT_EQ(fitModeFromText("Crop Image"), FitMode::CropImage);
  EXPECT_EQ(fitModeFromText("crop image"), FitMode::RotateImage);
  EXPECT_EQ(layoutModeFromText("Optimize"), LayoutMode::Optimize);
  EXPECT_EQ(layoutModeFromText(""), LayoutMode::Center);
  EXPECT_EQ(orientationFromText("Landscape"), Orientation::Landscape);
  EXPECT_EQ(orientationFromText("landscape"), Orientation::Portrait);
  EXPECT_EQ(clampCopies(1000), 999);
  EXPECT_EQ(clampCopies(0), 1);
}

}  // namespace
}  // namespace lumora::queue
