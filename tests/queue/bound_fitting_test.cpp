/*
 * Tests placing images on the printer page. fitWhenAdding and fitWhenRefitting turn an image size,
 * inch bounds and a FitMode into an inclusive pixel Placement through PrinterMetrics.
 * effectiveSize first applies a filter's turn and crop, turnsAtDrawTime compares orientations in
 * inches, and refitEntries re-fits queue entries through an image-facts lookup. Most tests share a
 * 300 dpi page whose usable area is 8 x 10 inches; the prompt text and the Freehand drop mapping
 * are covered too.
 */
#include "queue/bound_fitting.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace lumora::queue {
namespace {

// Page and usable sizes are set equal, so there is no margin between them.
PrinterMetrics metricsAt(int32_t dpiX, int32_t dpiY, int32_t usableW, int32_t usableH) {
  PrinterMetrics metrics;
  metrics.dpiX = dpiX;
  metrics.dpiY = dpiY;
  metrics.pageWidth = metrics.usableWidth = usableW;
  metrics.pageHeight = metrics.usableHeight = usableH;
  return metrics;
}

struct FitCase {
  const char* name;
  ImageSize image;
  Bounds bounds;
  FitMode mode;
  bool refit;
  Placement expected;
};

// Names a parameterised case in gtest's failure output.
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, GivesTheLargestRectangleOfTheImagesProportions) {
  const FitCase& c = GetParam();
  const PrinterMetrics metrics = metricsAt(300, 300, 2400, 3000);
  const Placement placement = c.refit ? fitWhenRefitting(c.image, c.bounds, c.mode, metrics)
                                      : fitWhenAdding(c.image, c.bounds, c.mode, metrics);
  // Corners are inclusive: {0, 0, 1199, 1599} is 1200 x 1600 pixels. A 4 x 6 inch box at 300 dpi
  // is 1200 x 1800, so a turned 4 : 3 image fills its width at 1600 tall, and a 5 x 5 box (1500
  // square) takes a 1600 x 1200 image at 1500 x 1125.
  EXPECT_EQ(placement, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FitTest,
    ::testing::Values(
        // Portrait bounds, landscape image: the image turns, its width fills.
        FitCase{"RotateImage", {1600, 1200}, {4, 6}, FitMode::RotateImage, false, {0, 0, 1199, 1599}},
        // The bounds turn instead and the height fills.
        FitCase{"RotateBounds", {1600, 1200}, {4, 6}, FitMode::RotateBounds, false, {0, 0, 1599, 1199}},
        FitCase{"CropImage", {1600, 1200}, {4, 6}, FitMode::CropImage, false, {0, 0, 1199, 1799}},
        // Tenths when adding: 42/60 is taller than 4.25/6, the height fills.
        FitCase{"CropImageAddUsesTenths", {1600, 1200}, {4.25, 6}, FitMode::CropImage, false, {0, 0, 1259, 1799}},
        // Hundredths when re-fitting: the bounds' own proportions.
        FitCase{"CropImageRefitUsesHundredths", {1600, 1200}, {4.25, 6}, FitMode::CropImage, true, {0, 0, 1273, 1799}},
        FitCase{"SquareBoundsNeverTurn", {1600, 1200}, {5, 5}, FitMode::RotateImage, false, {0, 0, 1499, 1124}},
        FitCase{"SquareImageNeverTurns", {1000, 1000}, {4, 6}, FitMode::RotateBounds, false, {0, 0, 1199, 1199}},
        FitCase{"AgreeingOrientationsStay", {1200, 1600}, {4, 6}, FitMode::RotateImage, false, {0, 0, 1199, 1599}},
        FitCase{"RefitHeightFills", {1200, 1800}, {4, 6}, FitMode::RotateImage, true, {0, 0, 1198, 1799}},
        FitCase{"RefitWidthFills", {1600, 1200}, {4, 6}, FitMode::RotateImage, true, {0, 0, 1199, 1598}}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

// The 1200 x 1800 rectangle dropped at 2000, 2500 would end past 2399, 2999, so it is moved back
// to end on those edges and starts at 2399 - 1199 = 1200 and 2999 - 1799 = 1200.
TEST(FitWhenAdding, ShiftsARectangleThatPassesTheUsableAreaBack) {
  const PrinterMetrics metrics = metricsAt(300, 300, 2400, 3000);
  // A Freehand drop near the bottom right corner.
  EXPECT_EQ(fitWhenAdding({1200, 1800}, {4, 6}, FitMode::RotateImage, metrics, {2000, 2500}),
            (Placement{1200, 1200, 2399, 2999}));
  // Wider than the usable area: it ends at the right edge and starts left of 0.
  EXPECT_EQ(fitWhenAdding({3000, 1000}, {10, 8}, FitMode::RotateBounds, metrics), (Placement{-600, 0, 2399, 999}));
}

// A usable width of 2 pixels, with zero bounds on one or both axes in every FitMode; a span of 0
// is the one-pixel result, and a negative span would be inverted.
TEST(Fit, BoundsCutToNothingGiveAOnePixelRectangleNeverAnInvertedOne) {
  const PrinterMetrics metrics = metricsAt(300, 300, 2, 3000);
  for (FitMode mode : kFitModes) {
    for (Bounds bounds : {Bounds{0, 6}, Bounds{4, 0}, Bounds{0, 0}}) {
      const Placement added = fitWhenAdding({1600, 1200}, bounds, mode, metrics);
      const Placement refitted = fitWhenRefitting({1600, 1200}, bounds, mode, metrics);
      EXPECT_GE(added.spanX(), 0);
      EXPECT_GE(added.spanY(), 0);
      EXPECT_GE(refitted.spanX(), 0);
      EXPECT_GE(refitted.spanY(), 0);
    }
  }
}

TEST(FitWhenAdding, RespectsUnequalResolutions) {
  // 300 x 600 dpi: a 4 x 6 inch print is 1200 x 3600 pixels.
  const PrinterMetrics metrics = metricsAt(300, 600, 2400, 6000);
  // The image and the box share 2 : 3 inch proportions, so it fills the box entirely even though
  // the doubled vertical resolution makes the pixel shapes differ.
  EXPECT_EQ(fitWhenAdding({1200, 1800}, {4, 6}, FitMode::RotateImage, metrics), (Placement{0, 0, 1199, 3599}));
}

TEST(EffectiveSize, TurnsForQuarterTurnsAndCutsByTheCrop) {
  struct Case {
    const char* name;
    std::optional<FilterGeometry> filter;
    ImageSize expected;
  };
  // A crop whose edges coincide on both axes counts as no crop and keeps the full size, while
  // equal x edges alone give a width of 0.
  const Case cases[] = {
      {"no filter", std::nullopt, {1600, 1200}},
      {"+90", FilterGeometry{90, {}}, {1200, 1600}},
      {"-90", FilterGeometry{-90, {}}, {1200, 1600}},
      {"180", FilterGeometry{180, {}}, {1600, 1200}},
      {"45", FilterGeometry{45, {}}, {1600, 1200}},
      // round(1599 * 0.75) - round(1599 * 0.25) = 1199 - 400; round(1199 * 1) - 0.
      {"crop", FilterGeometry{0, {0.25, 0, 0.75, 1}}, {799, 1199}},
      // The crop applies to the turned size.
      {"turned crop", FilterGeometry{90, {0, 0, 0.5, 0.5}}, {600, 800}},
      {"empty crop", FilterGeometry{0, {0.3, 0.2, 0.3, 0.2}}, {1600, 1200}},
      {"zero width", FilterGeometry{0, {0.5, 0, 0.5, 1}}, {0, 1199}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageSize size = effectiveSize({1600, 1200}, c.filter);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
  }
  // A zero-width effective size is refused by canBeFitted.
  EXPECT_FALSE(canBeFitted(effectiveSize({1600, 1200}, FilterGeometry{0, {0.5, 0, 0.5, 1}})));
}

TEST(TurnsAtDrawTime, TurnsExactlyWhenOrientationsDisagree) {
  const Placement portrait{0, 0, 1199, 1799};
  const Placement landscape{0, 0, 1799, 1199};
  const Placement square{0, 0, 999, 999};
  EXPECT_TRUE(turnsAtDrawTime(portrait, 300, 300, {1600, 1200}));
  EXPECT_FALSE(turnsAtDrawTime(portrait, 300, 300, {1200, 1600}));
  EXPECT_TRUE(turnsAtDrawTime(landscape, 300, 300, {1200, 1600}));
  EXPECT_FALSE(turnsAtDrawTime(landscape, 300, 300, {1600, 1200}));
  // A square placement or a square image never turns.
  EXPECT_FALSE(turnsAtDrawTime(square, 300, 300, {1600, 1200}));
  EXPECT_FALSE(turnsAtDrawTime(portrait, 300, 300, {1000, 1000}));
  // Orientation is judged in inches: 1199 x 1799 pixels at 300 x 600 dpi is landscape.
  EXPECT_TRUE(turnsAtDrawTime(portrait, 300, 600, {1200, 1600}));
}

TEST(RefitEntries, RefitsTheSelectionOrEverythingAndSkipsUnreadableImages) {
  const PrinterMetrics metrics = metricsAt(300, 300, 2400, 3000);
  PrintQueue queue;
  // Entries are numbered from 1 in the order added, so a, b and gone are entries 1, 2 and 3.
  for (const char* name : {"/p/a.jpg", "/p/b.jpg", "/p/gone.jpg"}) {
    QueueEntry entry;
    entry.fileName = name;
    entry.line = name;
    entry.placement = {0, 0, 99, 99};
    ASSERT_TRUE(queue.addEntry(0, entry).ok());
  }
  const std::map<std::string, ImageFacts> files{{"/p/a.jpg", {{1600, 1200}, false}},
                                                {"/p/b.jpg", {{1200, 1600}, true}}};
  // gone.jpg is absent from the map, so the lookup returns nullopt and refitEntries must skip that
  // entry.
  const ImageFactsLookup lookup = [&](const std::string& name) -> std::optional<ImageFacts> {
    const auto found = files.find(name);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
  LayoutState state;
  state.boundX = 9;  // limited to the usable 8 inches
  state.boundY = 6;

  queue.entry(2).selected = true;
  // Only the selected entry 2 is re-fitted and counted, and entry 1 keeps its placement.
  EXPECT_EQ(refitEntries(queue, state, metrics, lookup), 1);
  EXPECT_EQ(queue.entry(1).placement, (Placement{0, 0, 99, 99}));
  // Bounds 8 x 6 after limiting; the portrait image turns and fills the height.
  EXPECT_EQ(queue.entry(2).placement, (Placement{0, 0, 2398, 1799}));
  // The line becomes the file name, the bounds with two decimals, and " - filtered" because
  // b.jpg's facts carry true.
  EXPECT_EQ(queue.entry(2).line, "/p/b.jpg <8.00 x 6.00 - filtered>");

  for (int i = 1; i <= 3; ++i) queue.entry(i).selected = false;
  // With nothing selected every entry is attempted, the unreadable one is not counted, and all
  // three end up selected.
  EXPECT_EQ(refitEntries(queue, state, metrics, lookup), 2);
  EXPECT_EQ(queue.selectedCount(), 3);
  EXPECT_EQ(queue.entry(1).line, "/p/a.jpg <8.00 x 6.00>");
  EXPECT_EQ(queue.entry(3).placement, (Placement{0, 0, 99, 99}));
}

TEST(ApplyBoundsQuestion, CountsTheSelection) {
  // The count picks singular or plural, and 0 switches to the question about all images.
  EXPECT_EQ(applyBoundsQuestion(1), "Apply the selected bounds to 1 image in the queue?");
  EXPECT_EQ(applyBoundsQuestion(4), "Apply the selected bounds to 4 images in the queue?");
  EXPECT_EQ(applyBoundsQuestion(0),
            "There are no images selected in the queue.\nApply the selected bounds to ALL images in the queue?");
}

TEST(FreehandDrop, ScalesThePreviewPointToTheUsableArea) {
  const PrinterMetrics metrics = metricsAt(300, 300, 2400, 3000);
  // 95, 125 of a 195 x 255 preview maps to 1200, 1500, the centre of the 2400 x 3000 usable area.
  const Point point = freehandDropToPrinter({95, 125}, {195, 255}, metrics);
  EXPECT_EQ(point.x, 1200);
  EXPECT_EQ(point.y, 1500);
  EXPECT_EQ(freehandDropToPrinter({3, 3}, {5, 5}, metrics).x, 0);  // no page area: no division by zero
}

}  // namespace
}  // namespace lumora::queue
