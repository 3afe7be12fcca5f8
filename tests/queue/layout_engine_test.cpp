/*
 * Tests the layout engine on small queues whose entries start at the origin. The helpers build a
 * queue and run computeGrid then layoutQueue on a fixed 300 dpi page of 2400 by 3000 pixels. They
 * then read back the placements, pages and file order. Each test checks one layout mode, or the
 * grid, the template, the page box or the status text, against the returned status string and
 * exact pixel placements. An entry given page -1 starts a new page, and after layout its page
 * comes back negated, such as -2.
 */
#include "queue/layout_engine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "queue/units.h"

namespace lumora::queue {
namespace {

// An 8 by 10 inch page at 300 dpi with no unprintable border, so page and usable sizes match and
// every expected coordinate is a page pixel.
PrinterMetrics page2400x3000() {
  PrinterMetrics metrics;
  metrics.dpiX = metrics.dpiY = 300;
  metrics.pageWidth = metrics.usableWidth = 2400;
  metrics.pageHeight = metrics.usableHeight = 3000;
  return metrics;
}

// Spans are inclusive right and bottom coordinates from 0, so a span of 1199 covers 1200 pixels;
// page 1 is ordinary and -1 asks for a page break before the entry.
struct EntrySpans {
  int32_t spanX;
  int32_t spanY;
  int32_t page = 1;
};

// A queue of entries named 1, 2, 3... with the given spans at the origin.
PrintQueue queueOf(std::initializer_list<EntrySpans> entries) {
  PrintQueue queue;
  int n = 0;
  for (const EntrySpans& spans : entries) {
    QueueEntry entry;
    entry.fileName = std::to_string(++n);
    entry.placement = {0, 0, spans.spanX, spans.spanY};
    // The line holds the print size in inches at 300 dpi; the Compact test expects it rewritten
    // when an entry is turned.
    entry.line = queueLine(entry.fileName, entry.placement, 300, 300, Unit::English, false);
    entry.page = spans.page;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(queue.addEntry(0, entry).ok());
  }
  return queue;
}

std::vector<Placement> placements(const PrintQueue& queue) {
  std::vector<Placement> out;
  for (const QueueEntry& entry : queue.entries()) out.push_back(entry.placement);
  return out;
}

std::vector<int32_t> pages(const PrintQueue& queue) {
  std::vector<int32_t> out;
  for (const QueueEntry& entry : queue.entries()) out.push_back(entry.page);
  return out;
}

std::string order(const PrintQueue& queue) {
  std::string out;
  for (const QueueEntry& entry : queue.entries()) out += entry.fileName;
  return out;
}

// The state is taken by value, so a caller can pass the same margins or manual position to
// repeated layouts. When computeGrid returns no grid, an empty PageTemplate is passed instead.
std::string layout(PrintQueue& queue, LayoutMode mode, LayoutState state = {}) {
  state.layoutMode = mode;
  const PrinterMetrics metrics = page2400x3000();
  const std::optional<PageTemplate> grid = computeGrid(state.boundX, state.boundY, metrics, mode);
  return layoutQueue(queue, state, metrics, grid.value_or(PageTemplate{}));
}

// At 300 dpi, 4 by 6 inches gives 1200 by 1800 pixel cells. Two columns fill the 2400 width
// exactly, and one row leaves 1200 pixels, so Template starts the row at 599.
TEST(ComputeGrid, CellsGapsAndTheSidewaysRow) {
  const PrinterMetrics metrics = page2400x3000();
  const PageTemplate grid = *computeGrid(4, 6, metrics, LayoutMode::Template);
  EXPECT_EQ(grid.cellWidth, 1200);
  EXPECT_EQ(grid.cellHeight, 1800);
  EXPECT_EQ(grid.cols, 2);
  EXPECT_EQ(grid.rows, 1);
  EXPECT_EQ(grid.gapX, 0);
  EXPECT_EQ(grid.gapY, 599);
  EXPECT_FALSE(grid.sidewaysRow);
  EXPECT_EQ(grid.colX, (std::vector<int32_t>{0, 1200, 2400}));
  EXPECT_EQ(grid.rowY, (std::vector<int32_t>{599, 3000}));

  // Outside "Template" the 1200 pixels left below hold a cell on its side.
  const PageTemplate centre = *computeGrid(4, 6, metrics, LayoutMode::Center);
  // The sideways cell is 1800 wide and 1200 high, so (2400 - 1800) / 2 = 300 gives sidewaysX. rows
  // counts it, but placementRows does not.
  EXPECT_TRUE(centre.sidewaysRow);
  EXPECT_EQ(centre.rows, 2);
  EXPECT_EQ(centre.placementRows(), 1);
  EXPECT_EQ(centre.gapY, 0);
  EXPECT_EQ(centre.sidewaysX, 300);
  EXPECT_EQ(centre.rowY, (std::vector<int32_t>{0, 1800, 3000}));

  // Two inch cells are 600 pixels, so four columns fill 2400 exactly and leave no gap.
  const PageTemplate compact = *computeGrid(2, 2, metrics, LayoutMode::Compact);
  EXPECT_EQ(compact.gapX, 0);
  EXPECT_EQ(compact.gapY, 0);
  EXPECT_EQ(compact.cols, 4);
  EXPECT_EQ(compact.colX, (std::vector<int32_t>{0, 600, 1200, 1800, 2400}));
}

// The 2400 by 3150 device turned to landscape gives a page 3150 wide; half-inch side margins take
// 300, leaving 2850. A bound of 0 is raised to 0.2 inch, giving 60 pixel cells, and 20 is lowered
// to the 8 inch usable height (2400 / 300).
TEST(ComputeTemplate, LimitsBoundsAndReadsTheTurnedDevice) {
  FixedPrintDevice device(300, 300, {2400, 3150});
  LayoutState state;
  state.orientation = Orientation::Landscape;
  state.boundX = 0;
  state.boundY = 20;
  state.marginLeft = 0.5;
  state.marginRight = 0.5;
  PrinterMetrics metrics;
  PageTemplate grid;
  ASSERT_TRUE(computeTemplate(state, device, PrinterFont{}, metrics, grid));
  EXPECT_EQ(state.previousOrientation, Orientation::Landscape);
  EXPECT_EQ(metrics.pageWidth, 3150);
  EXPECT_EQ(metrics.usableWidth, 2850);
  EXPECT_EQ(metrics.usableHeight, 2400);
  EXPECT_DOUBLE_EQ(state.boundX, 0.2);
  EXPECT_DOUBLE_EQ(state.boundY, 8.0);
  EXPECT_EQ(grid.cellWidth, 60);
  EXPECT_GT(metrics.captionHeight, 0);
}

TEST(ComputeTemplate, NoWholeCellLeavesTheTemplateAsItWas) {
  FixedPrintDevice device(300, 300, {2400, 3000});
  LayoutState state;
  PrinterMetrics metrics;
  PageTemplate grid;
  ASSERT_TRUE(computeTemplate(state, device, PrinterFont{}, metrics, grid));
  const PageTemplate before = grid;
  // Margins that take the whole width: the usable width is 0.
  state.marginLeft = 4;
  state.marginRight = 4;
  EXPECT_FALSE(computeTemplate(state, device, PrinterFont{}, metrics, grid));
  EXPECT_EQ(metrics.usableWidth, 0);
  EXPECT_EQ(grid.cols, before.cols);
  EXPECT_EQ(grid.colX, before.colX);
  // Margins leaving one pixel: the bound is cut to 0.00 inch, the cell to 0.
  state.marginLeft = 3.995;
  EXPECT_FALSE(computeTemplate(state, device, PrinterFont{}, metrics, grid));
  EXPECT_EQ(metrics.usableWidth, 1);
  EXPECT_EQ(grid.cellWidth, before.cellWidth);
  // The layout still runs, each entry alone on a page in "Template".
  PrintQueue queue = queueOf({{1199, 1799}, {1199, 1799}});
  state.layoutMode = LayoutMode::Template;
  // Without a whole cell, an empty PageTemplate is passed, and the two entries still take one page
  // each.
  EXPECT_EQ(layoutQueue(queue, state, metrics, PageTemplate{}), "2 pages in the queue");
}

// Two 1200 by 1800 entries fill the first row. The third is turned to 1800 by 1200 to fit the 1200
// pixels left below, and its queue line follows the turn.
TEST(Compact, FillsRowsAndTurnsAnEntryIntoTheSpaceBelow) {
  PrintQueue queue = queueOf({{1199, 1799}, {1199, 1799}, {1199, 1799}});
  EXPECT_EQ(layout(queue, LayoutMode::Compact), "1 page in the queue");
  EXPECT_EQ(placements(queue),
            (std::vector<Placement>{{0, 0, 1199, 1799}, {1200, 0, 2399, 1799}, {0, 1800, 1799, 2999}}));
  EXPECT_EQ(pages(queue), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(queue.entry(3).line, "3 <6.00 x 4.00>");
}

TEST(Compact, APageBreakStartsANewPageEvenWhenThereIsRoom) {
  // The third entry's break starts page 2 although page 1 has room. Its page is stored as -2, and
  // it is placed at the origin of the new page.
  PrintQueue queue = queueOf({{599, 599}, {599, 599}, {599, 599, -1}, {599, 599}, {599, 599}});
  EXPECT_EQ(layout(queue, LayoutMode::Compact), "2 pages in the queue");
  EXPECT_EQ(pages(queue), (std::vector<int32_t>{1, 1, -2, 2, 2}));
  EXPECT_EQ(queue.entry(3).placement, (Placement{0, 0, 599, 599}));
}

TEST(Compact, AMarkedFirstEntryLeavesPageOneEmpty) {
  // A break on the first entry leaves page 1 empty, so both entries land on page 2 and the count
  // is 2.
  PrintQueue queue = queueOf({{599, 599, -1}, {599, 599}});
  EXPECT_EQ(layout(queue, LayoutMode::Compact), "2 pages in the queue");
  EXPECT_EQ(pages(queue), (std::vector<int32_t>{-2, 2}));
}

TEST(Compact, AnEntryLargerThanTheUsableAreaGetsAPageOfItsOwn) {
  // The 3000 by 3500 entry is larger than the 2400 by 3000 page. It keeps its size at the origin
  // of page 2, and the entry after it starts page 3.
  PrintQueue queue = queueOf({{599, 599}, {2999, 3499}, {599, 599}});
  layout(queue, LayoutMode::Compact);
  EXPECT_EQ(pages(queue), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(queue.entry(2).placement, (Placement{0, 0, 2999, 3499}));
}

TEST(Center, SpreadsRowsAcrossAndDownThePage) {
  PrintQueue queue = queueOf({{1199, 1799}});
  layout(queue, LayoutMode::Center);
  // (2400 - 1200 - 2) div 2 = 599 across, (3000 - 1799 - 2) div 2 = 599 down.
  EXPECT_EQ(queue.entry(1).placement, (Placement{599, 599, 1798, 2398}));

  // The third entry's break puts it alone on page 2, so it is centred as a single 600 pixel entry:
  // (2400 - 600 - 2) div 2 = 899 and (3000 - 600 - 2) div 2 = 1199.
  PrintQueue two = queueOf({{599, 599}, {599, 599}, {599, 599, -1}});
  layout(two, LayoutMode::Center);
  // Row of two widths 1200: step (2400 - 1200 - 2) div 3 = 399.
  EXPECT_EQ(two.entry(1).placement.left, 399);
  // The step comes before each entry: 399 + 600 + 399 = 1398.
  EXPECT_EQ(two.entry(2).placement.left, 600 + 798);
  // Page 2 is centred on its own.
  EXPECT_EQ(two.entry(3).placement, (Placement{899, 1199, 1498, 1798}));
}

// Running the layout twice with the same margins gives the same placements, so margins do not pile
// up across runs.
TEST(Center, RepeatedLayoutsGiveTheSameResult) {
  PrintQueue queue = queueOf({{1199, 1799}, {1199, 1799}, {1199, 1799}, {599, 899}});
  LayoutState state;
  state.marginLeft = 0.5;
  state.marginTop = 0.25;
  layout(queue, LayoutMode::Center, state);
  const std::vector<Placement> first = placements(queue);
  layout(queue, LayoutMode::Center, state);
  EXPECT_EQ(placements(queue), first);
}

// Seeded random queues of 60 entries, with spans that fit the page and about one page break in
// nine. Centred layout must equal Compact layout followed by centerPage on every page.
TEST(Center, IsTheCompactFlowWithEveryPageCentred) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    PrintQueue compact;
    for (int i = 0; i < 60; ++i) {
      QueueEntry entry;
      entry.fileName = std::to_string(i);
      entry.placement = {0, 0, static_cast<int32_t>(200 + random() % 2000),
                         static_cast<int32_t>(200 + random() % 2500)};
      entry.page = random() % 9 == 0 ? -1 : 1;
      ASSERT_TRUE(compact.addEntry(0, entry).ok());
    }
    PrintQueue centred = compact;
    layout(compact, LayoutMode::Compact);
    layout(centred, LayoutMode::Center);
    for (int32_t page = 1; page <= compact.pageCount(); ++page) centerPage(compact, page, page2400x3000());
    ASSERT_EQ(placements(centred), placements(compact));
  }
}

TEST(Optimize, SortsByHeightTheWayTheExchangeSortDoes) {
  // Equal heights are not exchanged, but the exchange sort is not stable:
  // [1, 1', 2] becomes [2, 1', 1].
  PrintQueue queue = queueOf({{99, 99}, {199, 99}, {99, 199}});
  // Heights are 100, 100 and 200.
  layout(queue, LayoutMode::Optimize);
  EXPECT_EQ(order(queue), "321");
}

TEST(Optimize, BringsAnEntryThatFitsIntoTheGap) {
  PrintQueue queue = queueOf({{1199, 999}, {1599, 1999}, {699, 699}});
  EXPECT_EQ(layout(queue, LayoutMode::Optimize), "1 page in the queue");
  // Sorted 2, 1, 3; the small entry 3 then fills the gap beside entry 2.
  EXPECT_EQ(order(queue), "231");
  // Rows are spread across as in Center. The first row gives (2400 - 2300 - 2) div 3 = 32, so the
  // second entry sits at 32 + 1600 + 32 = 1664. The second row gives (2400 - 1200 - 2) div 2 =
  // 599.
  EXPECT_EQ(placements(queue),
            (std::vector<Placement>{{32, 0, 1631, 1999}, {1664, 0, 2363, 699}, {599, 2000, 1798, 2999}}));
}

// One inch and half an inch give 300 and 150 pixels. Each entry gets its own page, and the break
// entry's page is negated.
TEST(Manual, OneEntryPerPageHeldInsideTheUsableArea) {
  PrintQueue queue = queueOf({{599, 599}, {1199, 1799, -1}, {599, 599}});
  LayoutState state;
  state.manualX = 1;
  state.manualY = 0.5;
  EXPECT_EQ(layout(queue, LayoutMode::Manual, state), "3 pages in the queue");
  EXPECT_EQ(queue.entry(1).placement, (Placement{300, 150, 899, 749}));
  EXPECT_EQ(pages(queue), (std::vector<int32_t>{1, -2, 3}));

  state.manualX = 20;  // beyond the usable width: against the right edge
  layout(queue, LayoutMode::Manual, state);
  // Every right edge is held at 2399, the last usable pixel, so the 1200 pixel entry starts at
  // 1200.
  for (const Placement& p : placements(queue)) EXPECT_EQ(p.right, 2399);
  EXPECT_EQ(queue.entry(2).placement.left, 1200);
}

// Two cells per page, so the third entry opens page 2 in the first cell. Every entry sits at the
// grid's top of 599.
TEST(Template, FillsCellsPageByPageWithBreaks) {
  PrintQueue queue = queueOf({{1199, 1799}, {1199, 1799}, {1199, 1799}});
  EXPECT_EQ(layout(queue, LayoutMode::Template), "2 pages in the queue");
  EXPECT_EQ(placements(queue),
            (std::vector<Placement>{{0, 599, 1199, 2398}, {1200, 599, 2399, 2398}, {0, 599, 1199, 2398}}));
  EXPECT_EQ(pages(queue), (std::vector<int32_t>{1, 1, 2}));

  // The break moves entry 2 to the first cell of page 2, and entry 3 follows it into the second
  // cell.
  PrintQueue marked = queueOf({{1199, 1799}, {1199, 1799, -1}, {1199, 1799}});
  layout(marked, LayoutMode::Template);
  EXPECT_EQ(pages(marked), (std::vector<int32_t>{1, -2, 2}));
  EXPECT_EQ(marked.entry(2).placement.left, 0);
  EXPECT_EQ(marked.entry(3).placement.left, 1200);
}

TEST(Template, AnEntryThatFitsNoCellSitsAloneOnItsOwnPage) {
  // Fitted under larger bounds than the 4 x 6 cells: it fits no cell at all.
  PrintQueue queue = queueOf({{1199, 1799}, {2399, 2399}, {1199, 1799}});
  EXPECT_EQ(layout(queue, LayoutMode::Template), "3 pages in the queue");
  EXPECT_EQ(pages(queue), (std::vector<int32_t>{1, 2, 3}));
  // The entry that fits no cell keeps its size at the first cell's origin, (0, 599).
  EXPECT_EQ(queue.entry(2).placement, (Placement{0, 599, 2399, 2998}));
}

// One inch and half an inch of margin add 300 and 150 to each placement after the Compact flow.
// With the default margins, nothing is shifted.
TEST(Margins, ShiftEveryPlacementOnceAfterLayout) {
  LayoutState state;
  state.marginLeft = 1;
  state.marginTop = 0.5;
  PrintQueue queue = queueOf({{599, 599}, {599, 599}});
  layout(queue, LayoutMode::Compact, state);
  EXPECT_EQ(placements(queue), (std::vector<Placement>{{300, 150, 899, 749}, {900, 150, 1499, 749}}));

  PrintQueue plain = queueOf({{599, 599}});
  layout(plain, LayoutMode::Compact);
  EXPECT_EQ(plain.entry(1).placement, (Placement{0, 0, 599, 599}));
}

// Freehand keeps the user's placements and pages. Three runs with margins must leave entry 1 where
// it was set.
TEST(Freehand, RepeatedLayoutsWithMarginsDoNotMoveImages) {
  LayoutState state;
  state.marginLeft = 1;
  state.marginTop = 0.5;
  PrintQueue queue = queueOf({{599, 599}, {599, 599, 3}});
  queue.entry(1).placement = {700, 800, 1299, 1399};
  for (int run = 0; run < 3; ++run) layout(queue, LayoutMode::Freehand, state);
  EXPECT_EQ(queue.entry(1).placement, (Placement{700, 800, 1299, 1399}));
  EXPECT_EQ(pages(queue), (std::vector<int32_t>{1, 3}));
  // The page count covers every entry's page, and a page added by hand stays.
  EXPECT_EQ(queue.pageCount(), 3);
  queue.setPageCount(4);
  EXPECT_EQ(layout(queue, LayoutMode::Freehand, state), "4 pages in the queue");
}

// An empty queue resets a page count of 5 to 1 and reports empty.
TEST(EmptyQueue, ReportsEmptyWithOnePage) {
  PrintQueue queue;
  queue.setPageCount(5);
  EXPECT_EQ(layout(queue, LayoutMode::Center), "Queue is empty");
  EXPECT_EQ(queue.pageCount(), 1);
}

// An empty queue offers only "Sample". Otherwise the items are "Sample" followed by each page
// number.
TEST(PageBox, ItemsAndThePageShownAfterALayout) {
  EXPECT_EQ(pageBoxItems(true, 3), (std::vector<std::string>{"Sample"}));
  EXPECT_EQ(pageBoxItems(false, 3), (std::vector<std::string>{"Sample", "1", "2", "3"}));
  struct Case {
    PageChoice shown;
    bool empty;
    int32_t pageCount;
    PageChoice expected;
  };
  const Case cases[] = {
      {{true, 0}, false, 3, {false, 3}},  // "Sample" shows the last page
      {{false, 2}, false, 3, {false, 2}},
      {{false, 5}, false, 3, {false, 3}},  // lowered to the page count
      {{false, 2}, true, 1, {true, 0}},    // empty queue: "Sample"
  };
  for (const Case& c : cases) EXPECT_EQ(pageShownAfterLayout(c.shown, c.empty, c.pageCount), c.expected);
}

// Singular "page" for one page; an empty queue reports empty whatever the count.
TEST(StatusText, CountsPages) {
  EXPECT_EQ(statusText(true, 1), "Queue is empty");
  EXPECT_EQ(statusText(false, 1), "1 page in the queue");
  EXPECT_EQ(statusText(false, 3), "3 pages in the queue");
}

}  // namespace
}  // namespace lumora::queue
