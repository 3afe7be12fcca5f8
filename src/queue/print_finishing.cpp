#include "queue/print_finishing.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "common/numeric.h"

namespace lumora::queue {

namespace {

// Sums of coordinates from files stay defined in 64 bits.
using Px = int64_t;

struct PrintOnPage {
  int position = 0;
  Placement cut;
  bool captionBand = false;
};

Placement grown(const Placement& r, Px left, Px top, Px right, Px bottom) {
  return {saturate(r.left - left), saturate(r.top - top), saturate(Px{r.right} + right),
          saturate(Px{r.bottom} + bottom)};
}

Placement boundingBox(const Placement& a, const Placement& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool spansOverlap(Px aLow, Px aHigh, Px bLow, Px bHigh) {
  return aLow <= bHigh && bLow <= aHigh;
}

// Half the free pixels between two edges; none when they touch or overlap.
Px halfRoom(Px nearEdge, Px farEdge) {
  return std::max<Px>(0, (farEdge - nearEdge - 1) / 2);
}

// The picture's rectangle: the cut grown by the bleed on the sides where
// the picture meets the cut line, each side held to half the room to the
// next print across it and to the printable area.
Placement pictureOf(const std::vector<PrintOnPage>& prints, size_t i, Point bleed, const FinishingFrame& frame) {
  const PrintOnPage& print = prints[i];
  const Placement& c = print.cut;
  if (bleed.x <= 0 && bleed.y <= 0) return c;
  Px left = bleed.x;
  Px top = bleed.y;
  Px right = print.captionBand ? 0 : bleed.x;
  Px bottom = print.captionBand ? 0 : bleed.y;
  for (size_t j = 0; j < prints.size(); ++j) {
    if (j == i) continue;
    const Placement& o = prints[j].cut;
    // A print beside this one, level with it or with its bleed.
    if (spansOverlap(Px{c.top} - bleed.y, Px{c.bottom} + bleed.y, o.top, o.bottom)) {
      if (o.left < c.left) left = std::min(left, halfRoom(o.right, c.left));
      if (o.right > c.right) right = std::min(right, halfRoom(c.right, o.left));
    }
    if (spansOverlap(Px{c.left} - bleed.x, Px{c.right} + bleed.x, o.left, o.right)) {
      if (o.top < c.top) top = std::min(top, halfRoom(o.bottom, c.top));
      if (o.bottom > c.bottom) bottom = std::min(bottom, halfRoom(c.bottom, o.top));
    }
  }
  left = std::clamp<Px>(left, 0, std::max<Px>(c.left, 0));
  top = std::clamp<Px>(top, 0, std::max<Px>(c.top, 0));
  if (frame.pageWidth > 0) right = std::clamp<Px>(right, 0, std::max<Px>(Px{frame.pageWidth} - 1 - c.right, 0));
  if (frame.pageHeight > 0) bottom = std::clamp<Px>(bottom, 0, std::max<Px>(Px{frame.pageHeight} - 1 - c.bottom, 0));
  return grown(c, left, top, right, bottom);
}

struct Interval {
  Px low = 0;
  Px high = 0;
};

// A run of pixels along one line from `start`, `length` long in the
// direction of `step` (+1 or -1): cut short before the first blocked
// interval and held within [low, high]. Its far end, or std::nullopt when
// `start` itself is blocked or fewer than `least` pixels remain.
std::optional<Px> runEnd(Px start, int step, Px length, const std::vector<Interval>& blocked, Interval allowed,
                         Px least) {
  if (length <= 0 || start < allowed.low || start > allowed.high) return std::nullopt;
  Px end = std::clamp<Px>(start + step * (length - 1), allowed.low, allowed.high);
  for (const Interval& b : blocked) {
    if (b.low <= start && start <= b.high) return std::nullopt;
    if (step > 0 && b.low > start) end = std::min(end, b.low - 1);
    if (step < 0 && b.high < start) end = std::max(end, b.high + 1);
  }
  if ((end - start) * step + 1 < least) return std::nullopt;
  return end;
}

constexpr Interval kUnbounded{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};

// The marks at the four corners of print i, two at each.
std::vector<Placement> marksOf(const std::vector<FinishedPrint>& prints, size_t i, Point clearance, Point length,
                               const FinishingFrame& frame) {
  const Placement& c = prints[i].cut;
  const Placement& p = prints[i].picture;
  const Interval across = frame.pageWidth > 0 ? Interval{0, frame.pageWidth - 1} : kUnbounded;
  const Interval down = frame.pageHeight > 0 ? Interval{0, frame.pageHeight - 1} : kUnbounded;
  // What the marks keep a clearance from: every other print, bleed
  // included. A mark pixel stays as far from them as from its own picture,
  // so the marks of two prints that touch run side by side along the cut
  // between them.
  std::vector<Placement> obstacles;
  for (size_t j = 0; j < prints.size(); ++j) {
    if (j == i) continue;
    obstacles.push_back(grown(boundingBox(prints[j].cut, prints[j].picture), clearance.x - 1, clearance.y - 1,
                              clearance.x - 1, clearance.y - 1));
  }
  std::vector<Placement> marks;
  // Along row y from x = start.
  const auto horizontal = [&](Px y, Px start, int step) {
    if (y < down.low || y > down.high) return;
    std::vector<Interval> blocked;
    for (const Placement& o : obstacles) {
      if (o.top <= y && y <= o.bottom) blocked.push_back({o.left, o.right});
    }
    if (const std::optional<Px> end = runEnd(start, step, length.x, blocked, across, clearance.x)) {
      marks.push_back({saturate(std::min(start, *end)), saturate(y), saturate(std::max(start, *end)), saturate(y)});
    }
  };
  // Down column x from y = start.
  const auto vertical = [&](Px x, Px start, int step) {
    if (x < across.low || x > across.high) return;
    std::vector<Interval> blocked;
    for (const Placement& o : obstacles) {
      if (o.left <= x && x <= o.right) blocked.push_back({o.top, o.bottom});
    }
    if (const std::optional<Px> end = runEnd(start, step, length.y, blocked, down, clearance.y)) {
      marks.push_back({saturate(x), saturate(std::min(start, *end)), saturate(x), saturate(std::max(start, *end))});
    }
  };
  const Px beforeLeft = Px{p.left} - clearance.x;
  const Px afterRight = Px{p.right} + clearance.x;
  const Px aboveTop = Px{p.top} - clearance.y;
  const Px belowBottom = Px{p.bottom} + clearance.y;
  horizontal(c.top, beforeLeft, -1);
  vertical(c.left, aboveTop, -1);
  horizontal(c.top, afterRight, +1);
  vertical(c.right, aboveTop, -1);
  horizontal(c.bottom, beforeLeft, -1);
  vertical(c.left, belowBottom, +1);
  horizontal(c.bottom, afterRight, +1);
  vertical(c.right, belowBottom, +1);
  return marks;
}

std::vector<FinishedPrint> finishPage(const std::vector<PrintOnPage>& prints, const FinishingFrame& frame) {
  const Point bleed = frame.cropImage ? finishingPixels(frame.finishing.bleed, frame.dpiX, frame.dpiY) : Point{0, 0};
  std::vector<FinishedPrint> finished(prints.size());
  for (size_t i = 0; i < prints.size(); ++i) {
    finished[i].position = prints[i].position;
    finished[i].cut = prints[i].cut;
    finished[i].picture = pictureOf(prints, i, bleed, frame);
  }
  if (!frame.finishing.cutMarks) return finished;
  Point clearance = finishingPixels(kMarkClearance, frame.dpiX, frame.dpiY);
  clearance = {std::max(clearance.x, 1), std::max(clearance.y, 1)};
  const Point length = finishingPixels(kMarkLength, frame.dpiX, frame.dpiY);
  for (size_t i = 0; i < finished.size(); ++i) finished[i].marks = marksOf(finished, i, clearance, length, frame);
  return finished;
}

PrintOnPage printOf(const QueueEntry& entry, int position, const FinishingFrame& frame) {
  const bool band = frame.captionHeight > 0 && (frame.printInformation || !entry.annotation.empty());
  return {position, entry.placement, band};
}

}  // namespace

FinishingFrame finishingFrame(const LayoutState& state, const PrinterMetrics& metrics) {
  FinishingFrame frame;
  frame.finishing = heldFinishing(state.finishing);
  frame.cropImage = state.fitMode == FitMode::CropImage;
  frame.printInformation = state.printInformation;
  frame.captionHeight = metrics.captionHeight;
  frame.dpiX = metrics.dpiX;
  frame.dpiY = metrics.dpiY;
  frame.pageWidth = metrics.pageWidth;
  frame.pageHeight = metrics.pageHeight;
  return frame;
}

Point finishingPixels(double inches, int32_t dpiX, int32_t dpiY) {
  if (!(inches > 0)) return {0, 0};
  return {std::max(roundToInt(static_cast<long double>(dpiX) * inches), 0),
          std::max(roundToInt(static_cast<long double>(dpiY) * inches), 0)};
}

std::vector<FinishedPrint> pageFinishing(const PrintQueue& queue, int32_t page, const FinishingFrame& frame) {
  std::vector<PrintOnPage> prints;
  for (int position = 1; position <= queue.entryCount(); ++position) {
    const QueueEntry& entry = queue.entry(position);
    if (entry.pageNumber() == page) prints.push_back(printOf(entry, position, frame));
  }
  return finishPage(prints, frame);
}

std::vector<FinishedPrint> queueFinishing(const PrintQueue& queue, const FinishingFrame& frame) {
  std::map<int32_t, std::vector<PrintOnPage>> pages;
  for (int position = 1; position <= queue.entryCount(); ++position) {
    const QueueEntry& entry = queue.entry(position);
    pages[entry.pageNumber()].push_back(printOf(entry, position, frame));
  }
  std::vector<FinishedPrint> all(static_cast<size_t>(queue.entryCount()));
  for (const auto& [page, prints] : pages) {
    for (FinishedPrint& print : finishPage(prints, frame)) {
      all[static_cast<size_t>(print.position - 1)] = std::move(print);
    }
  }
  return all;
}

}  // namespace lumora::queue
