#include "queue/print_finishing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "queue/layout_engine.h"
#include "queue/units.h"

namespace lumora::queue {
namespace {

// A letter page's printable area at 300 dpi.
PrinterMetrics letterAt300() {
  PrinterMetrics metrics;
  metrics.dpiX = metrics.dpiY = 300;
  metrics.pageWidth = metrics.usableWidth = 2400;
  metrics.pageHeight = metrics.usableHeight = 3150;
  metrics.captionHeight = 30;
  return metrics;
}

void addEntry(PrintQueue& queue, Placement placement, int32_t page = 1) {
  QueueEntry entry;
  entry.fileName = "/p/" + std::to_string(queue.entryCount() + 1) + ".jpg";
  entry.placement = placement;
  entry.line = queueLine(entry.fileName, placement, 300, 300, Unit::English, false);
  entry.page = page;
  ASSERT_TRUE(queue.addEntry(0, entry).ok());
}

// Free pixels between two prints along the axis that separates them; below
// 0 when they overlap.
int64_t separation(const Placement& a, const Placement& b) {
  return std::max({int64_t{b.left} - a.right - 1, int64_t{a.left} - b.right - 1, int64_t{b.top} - a.bottom - 1,
                   int64_t{a.top} - b.bottom - 1});
}

bool intersects(const Placement& a, const Placement& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

Placement extentOf(const FinishedPrint& print) {
  return {std::min(print.cut.left, print.picture.left), std::min(print.cut.top, print.picture.top),
          std::max(print.cut.right, print.picture.right), std::max(print.cut.bottom, print.picture.bottom)};
}

// Every layout mode, with a half-inch gutter, cut marks and an eighth of an
// inch of bleed: the gutter keeps the prints apart, and every mark is a
// hairline on its own print's edge line, on the page, over no print (bleed
// included), some of them in the gutters between prints.
TEST(PrintFinishing, CutMarksLieInTheGuttersAndNeverOverAPrintInEveryLayoutMode) {
  for (LayoutMode mode : kLayoutModes) {
    SCOPED_TRACE(std::string(layoutModeText(mode)));
    const PrinterMetrics metrics = letterAt300();
    LayoutState state;
    state.layoutMode = mode;
    state.fitMode = FitMode::CropImage;
    state.boundX = 3;
    state.boundY = 2.5;
    state.finishing = {true, 0.5, 0.125};
    const Point gutter = gutterPixels(state, metrics);
    ASSERT_EQ(gutter, (Point{150, 150}));
    PrintQueue queue;
    for (int i = 0; i < 7; ++i) {
      // Freehand keeps where the user put them: two columns a gutter apart.
      const int32_t x = mode == LayoutMode::Freehand ? (i % 2) * (900 + 150) : 0;
      const int32_t y = mode == LayoutMode::Freehand ? (i / 2) * (600 + 150) : 0;
      addEntry(queue, {x, y, x + 899, y + 599});
    }
    const std::optional<PageTemplate> grid = computeGrid(state.boundX, state.boundY, metrics, mode, gutter);
    ASSERT_TRUE(grid.has_value());
    (void)layoutQueue(queue, state, metrics, *grid);

    const FinishingFrame frame = finishingFrame(state, metrics);
    int gutterMarks = 0;
    for (int32_t page = 1; page <= queue.pageCount(); ++page) {
      SCOPED_TRACE(page);
      const std::vector<FinishedPrint> prints = pageFinishing(queue, page, frame);
      ASSERT_FALSE(prints.empty());
      for (size_t i = 0; i < prints.size(); ++i) {
        const FinishedPrint& print = prints[i];
        for (size_t j = i + 1; j < prints.size(); ++j) EXPECT_GE(separation(print.cut, prints[j].cut), 150);
        EXPECT_FALSE(print.marks.empty()) << "print " << print.position;
        for (const Placement& mark : print.marks) {
          const bool horizontal = mark.top == mark.bottom;
          EXPECT_TRUE(horizontal || mark.left == mark.right);
          if (horizontal) {
            EXPECT_TRUE(mark.top == print.cut.top || mark.top == print.cut.bottom);
          } else {
            EXPECT_TRUE(mark.left == print.cut.left || mark.left == print.cut.right);
          }
          EXPECT_GE(mark.left, 0);
          EXPECT_GE(mark.top, 0);
          EXPECT_LT(mark.right, metrics.pageWidth);
          EXPECT_LT(mark.bottom, metrics.pageHeight);
          for (const FinishedPrint& other : prints) EXPECT_FALSE(intersects(mark, extentOf(other)));
          // Between two prints: both lie beyond it on either side.
          for (const FinishedPrint& a : prints) {
            for (const FinishedPrint& b : prints) {
              if (horizontal ? (a.cut.right < mark.left && mark.right < b.cut.left)
                             : (a.cut.bottom < mark.top && mark.bottom < b.cut.top)) {
                ++gutterMarks;
              }
            }
          }
        }
      }
    }
    // One print a page has no neighbour.
    if (mode != LayoutMode::Manual) {
      EXPECT_GT(gutterMarks, 0);
    }
  }
}

// The picture runs on past its cut line by the bleed: on every side of a
// "Crop Image" print, on the left and top only where a caption band takes
// the right and bottom; never in other fit modes, never into half the room
// of a neighbour, never off the printable area.
TEST(PrintFinishing, BleedExtendsThePictureByTheSetAmount) {
  const PrinterMetrics metrics = letterAt300();
  LayoutState state;
  state.fitMode = FitMode::CropImage;
  state.finishing.bleed = 0.125;  // 37.5 pixels: 38, halves to even
  struct Case {
    const char* name;
    std::vector<Placement> cuts;
    bool captions;
    FitMode fitMode;
    Placement firstPicture;
  };
  const Case cases[] = {
      {"alone", {{300, 300, 899, 1199}}, false, FitMode::CropImage, {262, 262, 937, 1237}},
      {"with captions", {{300, 300, 899, 1199}}, true, FitMode::CropImage, {262, 262, 899, 1199}},
      {"not cropped", {{300, 300, 899, 1199}}, false, FitMode::RotateImage, {300, 300, 899, 1199}},
      // 20 free pixels to the right: 10 each.
      {"a neighbour close by",
       {{300, 300, 899, 1199}, {920, 300, 1519, 1199}},
       false,
       FitMode::CropImage,
       {262, 262, 909, 1237}},
      {"at the page's corner", {{10, 0, 609, 899}}, false, FitMode::CropImage, {0, 0, 647, 937}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintQueue queue;
    for (const Placement& cut : c.cuts) addEntry(queue, cut);
    state.fitMode = c.fitMode;
    state.printInformation = c.captions;
    const std::vector<FinishedPrint> prints = pageFinishing(queue, 1, finishingFrame(state, metrics));
    ASSERT_EQ(prints.size(), c.cuts.size());
    EXPECT_EQ(prints[0].cut, c.cuts[0]);
    EXPECT_EQ(prints[0].picture, c.firstPicture);
    EXPECT_TRUE(prints[0].marks.empty());
  }
}

// Off, as by default: every picture is its placement and there are no
// marks, on every page of a queue.
TEST(PrintFinishing, OffLeavesThePlacementsAsTheyAre) {
  PrintQueue queue;
  addEntry(queue, {0, 0, 599, 899});
  addEntry(queue, {600, 0, 1199, 899});
  addEntry(queue, {0, 0, 599, 899}, 2);
  LayoutState state;
  state.fitMode = FitMode::CropImage;
  const std::vector<FinishedPrint> all = queueFinishing(queue, finishingFrame(state, letterAt300()));
  ASSERT_EQ(all.size(), 3u);
  for (int position = 1; position <= 3; ++position) {
    SCOPED_TRACE(position);
    EXPECT_EQ(all[position - 1].position, position);
    EXPECT_EQ(all[position - 1].picture, queue.entry(position).placement);
    EXPECT_TRUE(all[position - 1].marks.empty());
  }
}

// Two prints side by side with no gutter: no mark runs between them; the
// others lie outside the pair, those along the cut between them side by
// side.
TEST(PrintFinishing, PrintsWithoutAGutterKeepTheirMarksOutside) {
  PrintQueue queue;
  addEntry(queue, {300, 300, 899, 1199});
  addEntry(queue, {900, 300, 1499, 1199});
  LayoutState state;
  state.finishing.cutMarks = true;
  const std::vector<FinishedPrint> prints = pageFinishing(queue, 1, finishingFrame(state, letterAt300()));
  ASSERT_EQ(prints.size(), 2u);
  for (const FinishedPrint& print : prints) {
    EXPECT_EQ(print.marks.size(), 6u) << print.position;  // the two that would run between them are left out
    for (const Placement& mark : print.marks) {
      EXPECT_TRUE(mark.right < 300 || mark.left > 1499 || mark.bottom < 300 || mark.top > 1199);
    }
  }
  // The left print's top left corner: 9 pixels of clearance, a quarter inch long.
  EXPECT_EQ(prints[0].marks[0], (Placement{300 - 9 - 74, 300, 300 - 9, 300}));
}

}  // namespace
}  // namespace lumora::queue
