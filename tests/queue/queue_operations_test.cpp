/*
 * Covers the queue operations that add images, place drops, mark, remove and replace entries,
 * refit them after their files change, and map pages into a preview. Each test builds the queue
 * with addImages over a fake image lookup and sometimes lays it out with layoutQueue before
 * calling the operation checked. Printer metrics, layout state and the lookup are passed into
 * every call, while the queue holds only its entries.
 */
#include "queue/queue_operations.h"

#include <gtest/gtest.h>

#include <map>

#include "queue/layout_engine.h"
#include "queue/page_preview.h"

namespace lumora::queue {
namespace {

// 8 x 10.5 inches at 300 dpi, all usable. This matches the preview caption checked below, and its
// 250-row preview is 190 wide.
PrinterMetrics letterAt300() {
  PrinterMetrics metrics;
  metrics.dpiX = metrics.dpiY = 300;
  metrics.pageWidth = metrics.usableWidth = 2400;
  metrics.pageHeight = metrics.usableHeight = 3150;
  return metrics;
}

// Images by name: "a", "b", "c" landscape 1600 x 1200, "tall" portrait,
// "zero" with a zero side, anything else unreadable.
ImageFactsLookup fakeImages() {
  // The map is built once on first call and looked up by exact name. The flag set for "b" is what
  // makes its queue line carry " - filtered".
  return [](const std::string& file) -> std::optional<ImageFacts> {
    static const std::map<std::string, ImageFacts> images{{"a", {{1600, 1200}, false}},
                                                          {"b", {{1600, 1200}, true}},
                                                          {"c", {{1600, 1200}, false}},
                                                          {"tall", {{1200, 1600}, false}},
                                                          {"zero", {{0, 1200}, false}}};
    const auto found = images.find(file);
    if (found == images.end()) return std::nullopt;
    return found->second;
  };
}

std::string names(const PrintQueue& queue) {
  std::string out;
  for (const QueueEntry& entry : queue.entries()) out += entry.fileName + ",";
  return out;
}

// Copies of each file go together, in list order. The unreadable "missing" is reported and
// skipped; it does not end the run.
TEST(AddImages, CopiesInListOrderAndTheStopRules) {
  PrintQueue queue;
  LayoutState state;
  AddRequest request;
  request.files = {"a", "missing", "b", "c"};
  request.copies = 2;
  const AddOutcome outcome = addImages(queue, state, letterAt300(), request, fakeImages());
  EXPECT_EQ(names(queue), "a,a,b,b,c,c,");
  EXPECT_EQ(outcome.added, 6);
  EXPECT_TRUE(outcome.appended);
  EXPECT_EQ(outcome.unreadable, (std::vector<std::string>{"missing"}));
  for (const QueueEntry& entry : queue.entries()) EXPECT_EQ(entry.page, 1);
  // 1600 x 1200 fitted to a 4-inch width gives 4 * 1600 / 1200 = 5.33 inches.
  EXPECT_EQ(queue.entry(3).line, "b <4.00 x 5.33 - filtered>");  // landscape turned into 4 x 6

  request.files = {"tall", "zero", "a"};
  request.copies = 1;
  // "tall" is added. "zero", with a side of 0, stops the run, so "a" after it is never tried.
  const AddOutcome stopped = addImages(queue, state, letterAt300(), request, fakeImages());
  EXPECT_EQ(stopped.added, 1);
  EXPECT_EQ(stopped.stoppedAt, "zero");

  request.copies = 1000;  // held to 999
  request.files = {"a"};
  PrintQueue many;
  // A fresh queue is used so the earlier entries cannot fill it. 1000 copies yield 999.
  EXPECT_EQ(addImages(many, state, letterAt300(), request, fakeImages()).added, 999);
}

// The second batch goes in before entry 2, and the preview callback is asked once per file, in
// order. Skip drops "tall" and carries on. Stop ends the run before "a" is added, so only "c" goes
// in.
TEST(AddImages, InsertsBeforeAPositionAndAsksThePreview) {
  PrintQueue queue;
  LayoutState state;
  AddRequest request;
  request.files = {"a", "b"};
  (void)addImages(queue, state, letterAt300(), request, fakeImages());
  request.files = {"c", "tall", "a"};
  request.position = 2;
  std::vector<std::string> asked;
  const AddOutcome outcome =
      addImages(queue, state, letterAt300(), request, fakeImages(), [&](const std::string& file) {
        asked.push_back(file);
        if (file == "tall") return PreviewAnswer::Skip;
        if (file == "a") return PreviewAnswer::Stop;
        return PreviewAnswer::Add;
      });
  EXPECT_EQ(names(queue), "a,c,b,");
  EXPECT_FALSE(outcome.appended);
  EXPECT_EQ(outcome.stoppedAt, "a");
  EXPECT_EQ(asked, (std::vector<std::string>{"c", "tall", "a"}));
}

TEST(AddImages, FreehandGoesAfterThePageShownAtTheDropPoint) {
  PrintQueue queue;
  LayoutState state;
  state.layoutMode = LayoutMode::Freehand;
  state.marginLeft = 1;  // 300 pixels, added once
  const PrinterMetrics metrics = letterAt300();
  AddRequest request;
  request.files = {"a", "b"};
  (void)addImages(queue, state, metrics, request, fakeImages());
  queue.entry(2).page = 2;
  // Entry 2 is marked as being on page 2, so page 1 holds only entry 1, "a".
  state.freehandInsertAfter = 1;  // page 1 was drawn last
  request.files = {"c"};
  request.freehandDrop = {95, 125};
  request.previewSize = {195, 255};
  request.shownPage = 1;
  (void)addImages(queue, state, metrics, request, fakeImages());
  // "c" lands after "a", the last entry of the page shown at the drop, and not at the end of the
  // queue.
  EXPECT_EQ(names(queue), "a,c,b,");
  // (95 / 190 * 2400, 125 / 250 * 3150) plus the left margin; the 1200 x 1599
  // rectangle then fits.
  EXPECT_EQ(queue.entry(2).placement.left, 1200 + 300);
  // The drop point maps to row 125 / 250 * 3150 = 1575. A 1599-row rectangle starting there would
  // run past the 3150-row page, so it is moved up by 25 rows. Its column needs no such move.
  EXPECT_EQ(queue.entry(2).placement.top, 1575 - 25);
  EXPECT_EQ(queue.entry(2).page, 1);
}

// Compact layout places "a" at (0, 0) and "b" at (1200, 0). A return of 0 means append. A page of
// 0 matches no entry, so it also appends.
TEST(InsertionForDrop, LeftHalfBeforeRightHalfAfterElsewhereAppends) {
  PrintQueue queue;
  LayoutState state;
  state.layoutMode = LayoutMode::Compact;
  AddRequest request;
  request.files = {"a", "b", "c"};
  const PrinterMetrics metrics = letterAt300();
  (void)addImages(queue, state, metrics, request, fakeImages());
  (void)layoutQueue(queue, state, metrics, PageTemplate{});
  const Size preview = previewSize(metrics, 250);  // 190 x 250
  // Entry 2 sits at (1200, 0)-(2399, 1599): preview x 95..190.
  EXPECT_EQ(insertionForDrop(queue, 1, {100, 20}, preview, metrics), 2);
  EXPECT_EQ(insertionForDrop(queue, 1, {180, 20}, preview, metrics), 3);
  // A point at preview y 240 is below every laid-out entry on page 1, so the drop appends.
  EXPECT_EQ(insertionForDrop(queue, 1, {100, 240}, preview, metrics), 0);
  EXPECT_EQ(insertionForDrop(queue, 0, {100, 20}, preview, metrics), 0);
}

TEST(QueueEdits, RemoveToggleMarkAndReplace) {
  PrintQueue queue;
  LayoutState state;
  state.layoutMode = LayoutMode::Compact;
  AddRequest request;
  request.files = {"a", "b", "c"};
  const PrinterMetrics metrics = letterAt300();
  (void)addImages(queue, state, metrics, request, fakeImages());
  (void)layoutQueue(queue, state, metrics, PageTemplate{});
  const Size preview = previewSize(metrics, 250);

  // A point over entry 1 alone marks only it. With the flag set, the point (0, 0) marks all three
  // entries.
  EXPECT_EQ(markEntries(queue, 1, {10, 10}, false, preview, metrics), (std::vector<int>{1}));
  EXPECT_EQ(markEntries(queue, 1, {0, 0}, true, preview, metrics), (std::vector<int>{1, 2, 3}));
  // With every entry marked, the first toggle clears all. The second toggle selects all again.
  toggleSelectAll(queue);
  EXPECT_EQ(queue.selectedCount(), 0);
  toggleSelectAll(queue);
  EXPECT_EQ(queue.selectedCount(), 3);

  // Replacing keeps the corner and re-fits into the entry's own size.
  const Placement before = queue.entry(2).placement;
  ASSERT_TRUE(replaceEntryImage(queue, 2, "tall", state, metrics, fakeImages()));
  EXPECT_EQ(queue.entry(2).fileName, "tall");
  EXPECT_EQ(queue.entry(2).placement.left, before.left);
  EXPECT_EQ(queue.entry(2).placement.top, before.top);
  EXPECT_FALSE(replaceEntryImage(queue, 2, "missing", state, metrics, fakeImages()));

  queue.entry(2).selected = false;
  // Entries 1 and 3 are still selected after entry 2 was cleared, so two entries go and "tall"
  // remains.
  EXPECT_EQ(removeSelected(queue), 2);
  EXPECT_EQ(names(queue), "tall,");
  queue.entry(1).selected = true;
  // The page count is raised to 4 by hand. Emptying the queue must bring it back to 1 and disable
  // the queue commands.
  queue.setPageCount(4);
  EXPECT_EQ(removeSelected(queue), 1);
  EXPECT_EQ(queue.pageCount(), 1);
  EXPECT_FALSE(queueCommandsEnabled(queue));
}

struct RefitCase {
  const char* name;
  FitMode mode;
  Bounds bounds;
  ImageSize image;
};

void PrintTo(const RefitCase& c, std::ostream* os) {
  *os << c.name;
}

class RefitAfterFilters : public ::testing::TestWithParam<RefitCase> {};

// Filters applied again and again to pictures whose proportions stay: every
// rectangle stays exactly as it was added, whatever the rounding.
TEST_P(RefitAfterFilters, KeepsEveryPrintSizeOverTenRounds) {
  // The lookup returns the same size every time, with the filtered flag set. Each refit must
  // therefore report no change. Any rounding drift would build up over the ten rounds and show in
  // the final comparison with the placement made at add time.
  const RefitCase& c = GetParam();
  PrintQueue queue;
  LayoutState state;
  state.fitMode = c.mode;
  state.boundX = c.bounds.x;
  state.boundY = c.bounds.y;
  const PrinterMetrics metrics = letterAt300();
  const ImageFactsLookup image = [&](const std::string&) -> std::optional<ImageFacts> {
    return ImageFacts{c.image, true};
  };
  AddRequest request;
  request.files = {"photo"};
  ASSERT_EQ(addImages(queue, state, metrics, request, image).added, 1);
  const Placement added = queue.entry(1).placement;
  for (int round = 0; round < 10; ++round) {
    EXPECT_FALSE(refitEntryToItsImage(queue, 1, state, metrics, image));
  }
  EXPECT_EQ(queue.entry(1).placement, added);
}

// The cases cover all three fit modes, odd pixel counts and a portrait picture. Descriptive names
// hold spaces and dots, which gtest does not accept in parameter names. The generator therefore
// names them case0 to case5.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RefitAfterFilters,
    ::testing::Values(RefitCase{"4x6 3:2 rotate image", FitMode::RotateImage, {4, 6}, {3000, 2000}},
                      RefitCase{"4x6 4:3 rotate image", FitMode::RotateImage, {4, 6}, {4000, 3000}},
                      RefitCase{"4x6 4:3 rotate bounds", FitMode::RotateBounds, {4, 6}, {4000, 3000}},
                      RefitCase{"5x7 odd sizes", FitMode::RotateBounds, {5, 7}, {3001, 1999}},
                      RefitCase{"3.5x5 crop", FitMode::CropImage, {3.5, 5}, {4000, 3000}},
                      RefitCase{"8x10 portrait", FitMode::RotateImage, {8, 10}, {2448, 3264}}),
    [](const ::testing::TestParamInfo<RefitCase>& param) { return "case" + std::to_string(param.index); });

TEST(RefitAfterFilters, APictureTurnedOrCutIsFittedAgainInPlace) {
  PrintQueue queue;
  LayoutState state;
  state.fitMode = FitMode::RotateBounds;
  state.boundX = 4;
  state.boundY = 6;
  const PrinterMetrics metrics = letterAt300();
  ImageSize size{1800, 1200};
  const ImageFactsLookup image = [&](const std::string&) -> std::optional<ImageFacts> {
    return ImageFacts{size, false};
  };
  AddRequest request;
  request.files = {"photo"};
  ASSERT_EQ(addImages(queue, state, metrics, request, image).added, 1);
  // The entry is moved by hand to an 1800 x 1200 landscape rectangle at (100, 200). This checks
  // that a refit keeps the corner wherever the entry sits.
  queue.entry(1).placement = {100, 200, 100 + 1799, 200 + 1199};  // 6 x 4 where the layout put it

  // Turned on disk (a lossless rotation): the print turns with it.
  size = {1200, 1800};
  // The refit returns true because the placement changed. The top-left corner stays at (100, 200)
  // while width and height swap.
  EXPECT_TRUE(refitEntryToItsImage(queue, 1, state, metrics, image));
  Placement turned = queue.entry(1).placement;
  EXPECT_EQ(turned.left, 100);
  EXPECT_EQ(turned.top, 200);
  EXPECT_EQ(turned.height(), 1800);  // 6 x 4 became 4 x 6
  EXPECT_EQ(turned.width(), 1200);
  // Cut to a square: fitted into its own size.
  size = {1200, 1200};
  EXPECT_TRUE(refitEntryToItsImage(queue, 1, state, metrics, image));
  EXPECT_EQ(queue.entry(1).placement.width(), queue.entry(1).placement.height());
  // A file that can no longer be read keeps its place.
  const Placement kept = queue.entry(1).placement;
  // An unreadable file returns false and leaves the placement untouched, rather than dropping or
  // shrinking the entry.
  EXPECT_FALSE(refitEntryToItsImage(queue, 1, state, metrics, [](const std::string&) { return std::nullopt; }));
  EXPECT_EQ(queue.entry(1).placement, kept);
}

TEST(PagePreview, SizeMappingCellsCaptionAndCut) {
  const PrinterMetrics metrics = letterAt300();
  // The page aspect is kept: 2400 x 3150 scaled to 250 rows gives a width of 2400 * 250 / 3150 =
  // 190.47, held as 190.
  const Size preview = previewSize(metrics, 250);
  EXPECT_EQ(preview.width, 190);
  EXPECT_EQ(preview.height, 250);
  EXPECT_EQ(toPreview({1200, 1575, 2399, 3149}, preview, metrics), (PreviewRect{92, 122, 185, 245}));
  // The caption shows 2400 / 300 = 8.0 by 3150 / 300 = 10.5 inches. In millimetres that is 203.2
  // and 266.7, shown as 203 x 267. The flag switches "Actual" to "Sample".
  EXPECT_EQ(previewCaption(metrics, Unit::English, false), "Actual: 8.0 x 10.5 in.  (300 x 300)");
  EXPECT_EQ(previewCaption(metrics, Unit::Metric, true), "Sample: 203 x 267 mm.  (300 x 300)");

  LayoutState state;
  const PageTemplate grid = *computeGrid(4, 6, metrics, LayoutMode::Center);
  // The 4 x 6 grid gives two sample cells, plus one more when the grid has a sideways row.
  EXPECT_EQ(sampleCells(state, metrics, grid, preview).size(), 2u + (grid.sidewaysRow ? 1u : 0u));
  state.layoutMode = LayoutMode::Manual;
  // A manual left edge of 7 inches would put a 4-inch cell past the 8-inch page. The cell must end
  // at least 5 preview pixels inside the right edge.
  state.manualX = 7;  // pushed back inside the page area
  const std::vector<PreviewRect> manual = sampleCells(state, metrics, grid, preview);
  ASSERT_EQ(manual.size(), 1u);
  EXPECT_LE(manual[0].right, preview.width - 5);

  // A 4 x 6 portrait rectangle over a 3:2 landscape picture turned to 2:3
  // agrees; over a square picture it keeps the central band of the width.
  EXPECT_EQ(cropImageCut(1000, 1500, {0, 0, 1199, 1799}, 300, 300), std::nullopt);
  EXPECT_EQ(cropImageCut(900, 900, {0, 0, 1199, 1799}, 300, 300), (PictureCut{150, 0, 600, 900}));
  EXPECT_EQ(cropImageCut(900, 900, {0, 0, 1799, 1199}, 300, 300), (PictureCut{0, 150, 900, 600}));
}

}  // namespace
}  // namespace lumora::queue
