#include "queue/queue_operations.h"

#include <gtest/gtest.h>

#include <map>

#include "queue/layout_engine.h"
#include "queue/page_preview.h"

namespace lumora::queue {
namespace {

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
  EXPECT_EQ(queue.entry(3).line, "b <4.00 x 5.33 - filtered>");  // landscape turned into 4 x 6

  request.files = {"tall", "zero", "a"};
  request.copies = 1;
  const AddOutcome stopped = addImages(queue, state, letterAt300(), request, fakeImages());
  EXPECT_EQ(stopped.added, 1);
  EXPECT_EQ(stopped.stoppedAt, "zero");

  request.copies = 1000;  // held to 999
  request.files = {"a"};
  PrintQueue many;
  EXPECT_EQ(addImages(many, state, letterAt300(), request, fakeImages()).added, 999);
}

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
  state.freehandInsertAfter = 1;  // page 1 was drawn last
  request.files = {"c"};
  request.freehandDrop = {95, 125};
  request.previewSize = {195, 255};
  request.shownPage = 1;
  (void)addImages(queue, state, metrics, request, fakeImages());
  EXPECT_EQ(names(queue), "a,c,b,");
  // (95 / 190 * 2400, 125 / 250 * 3150) plus the left margin; the 1200 x 1599
  // rectangle then fits.
  EXPECT_EQ(queue.entry(2).placement.left, 1200 + 300);
  EXPECT_EQ(queue.entry(2).placement.top, 1575 - 25);
  EXPECT_EQ(queue.entry(2).page, 1);
}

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

  EXPECT_EQ(markEntries(queue, 1, {10, 10}, false, preview, metrics), (std::vector<int>{1}));
  EXPECT_EQ(markEntries(queue, 1, {0, 0}, true, preview, metrics), (std::vector<int>{1, 2, 3}));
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
  EXPECT_EQ(removeSelected(queue), 2);
  EXPECT_EQ(names(queue), "tall,");
  queue.entry(1).selected = true;
  queue.setPageCount(4);
  EXPECT_EQ(removeSelected(queue), 1);
  EXPECT_EQ(queue.pageCount(), 1);
  EXPECT_FALSE(queueCommandsEnabled(queue));
}

TEST(PagePreview, SizeMappingCellsCaptionAndCut) {
  const PrinterMetrics metrics = letterAt300();
  const Size preview = previewSize(metrics, 250);
  EXPECT_EQ(preview.width, 190);
  EXPECT_EQ(preview.height, 250);
  EXPECT_EQ(toPreview({1200, 1575, 2399, 3149}, preview, metrics), (PreviewRect{92, 122, 185, 245}));
  EXPECT_EQ(previewCaption(metrics, Unit::English, false), "Actual: 8.0 x 10.5 in.  (300 x 300)");
  EXPECT_EQ(previewCaption(metrics, Unit::Metric, true), "Sample: 203 x 267 mm.  (300 x 300)");

  LayoutState state;
  const PageTemplate grid = *computeGrid(4, 6, metrics, LayoutMode::Center);
  EXPECT_EQ(sampleCells(state, metrics, grid, preview).size(), 2u + (grid.sidewaysRow ? 1u : 0u));
  state.layoutMode = LayoutMode::Manual;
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
