/*
 * Carries out the main window's queue commands on the model. These are adding images with copies,
 * finding the insertion point of a drop, refitting or replacing an entry's image in place,
 * removing, and selecting. Every operation takes the queue with the layout state and printer
 * metrics, and reads image facts only through the ImageFactsLookup callback. An add advances its
 * insertion point once for each entry so copies keep their order. It stops at the first unfittable
 * image or at a full queue, and reports the stop in AddOutcome.
 */
#include "queue/queue_operations.h"

#include <cstdlib>

#include "common/numeric.h"
#include "queue/layout_engine.h"
#include "queue/page_preview.h"

namespace lumora::queue {

AddOutcome addImages(PrintQueue& queue, LayoutState& state, const PrinterMetrics& metrics, const AddRequest& request,
                     const ImageFactsLookup& lookup, const PreviewAsk& preview) {
  AddOutcome outcome;
  const bool freehand = state.layoutMode == LayoutMode::Freehand;
  int position = request.position;
  // Freehand adds go right after the last entry of the page shown.
  if (freehand && position == 0) {
    if (state.freehandInsertAfter <= queue.entryCount()) {
      position = state.freehandInsertAfter + 1;
    } else {
      state.freehandInsertAfter = queue.entryCount();
    }
  }
  // appended is true only while position is still 0. A position past the end also appends, but is
  // not reported as appended.
  outcome.appended = position == 0;
  const bool append = position == 0 || position > queue.entryCount();
  int insertAt = position;

  Point origin;
  if (freehand) {
    // The drop point in usable-area pixels; the margins are added after the
    // fit, once, because Freehand placements are final.
    origin = freehandDropToPrinter(request.freehandDrop, request.previewSize, metrics);
  }
  const Point margins = freehand ? marginOffset(state, metrics) : Point{};
  const int copies = clampCopies(request.copies);

  for (const std::string& file : request.files) {
    const std::optional<ImageFacts> facts = lookup(file);
    if (!facts) {
      // An unreadable header only skips that file. A file that cannot be fitted, below, ends the
      // whole add.
      outcome.unreadable.push_back(file);
      continue;
    }
    if (!canBeFitted(facts->effective)) {
      outcome.stoppedAt = file;
      break;
    }
    if (preview) {
      const PreviewAnswer answer = preview(file);
      if (answer == PreviewAnswer::Stop) {
        outcome.stoppedAt = file;
        break;
      }
      if (answer == PreviewAnswer::Skip) continue;
    }
    for (int copy = 0; copy < copies; ++copy) {
      QueueEntry entry;
      entry.fileName = file;
      entry.placement = fitWhenAdding(facts->effective, {state.boundX, state.boundY}, state.fitMode, metrics, origin);
      if (freehand) {
        Placement& p = entry.placement;
        p = {saturate(int64_t{p.left} + margins.x), saturate(int64_t{p.top} + margins.y),
             saturate(int64_t{p.right} + margins.x), saturate(int64_t{p.bottom} + margins.y)};
      }
      // Entries added outside Freehand start on page 1; the window's later layout step sets their
      // pages.
      entry.page = freehand ? std::max(request.shownPage, 1) : 1;
      entry.line = queueLine(file, entry.placement, metrics.dpiX, metrics.dpiY, state.unit, facts->filtered);
      // A full queue refuses here. The outcome returns at once with the entries added so far left
      // in the queue.
      const Status added = queue.addEntry(append ? 0 : insertAt, std::move(entry));
      if (!added.ok()) {
        outcome.stoppedAt = file;
        outcome.refusal = added.message();
        return outcome;
      }
      // Insertion moves forward so copies stay in order. Two copies inserted at 3 end up at 3 and
      // 4.
      if (!append) ++insertAt;
      ++outcome.added;
    }
  }
  // A page count of 0 is lifted to 1 once the queue holds entries.
  if (!queue.empty() && queue.pageCount() == 0) queue.setPageCount(1);
  return outcome;
}

int insertionForDrop(const PrintQueue& queue, int32_t page, Point drop, Size previewSize,
                     const PrinterMetrics& metrics) {
  if (page <= 0) return 0;
  const PrintQueue::Range range = queue.pageRange(page);
  if (range.first == 0) return 0;
  int position = 0;
  for (int i = range.first; i <= range.last; ++i) {
    const PreviewRect r = toPreview(queue.entry(i).placement, previewSize, metrics);
    if (drop.x >= r.left && drop.x <= r.right && drop.y >= r.top && drop.y <= r.bottom) {
      // Later rectangles overwrite earlier hits, so the last one holding the point decides. With
      // left 100 and right 200 the midpoint is 150: x 150 inserts before entry i, and x 151
      // inserts after it.
      position = drop.x <= (r.left + r.right) / 2 ? i : i + 1;
    }
  }
  return position;
}

namespace {

// An inclusive rectangle's width and height in inches: the bounds it holds.
// (The spans alone would lose a pixel at every refit.)
Bounds ownBounds(const Placement& placement, const PrinterMetrics& metrics) {
  // The widths go through int64 so that a span of INT32_MAX cannot overflow. For example, 1200 px
  // at 300 dpi gives 4 in.
  return {static_cast<double>(int64_t{placement.spanX()} + 1) / metrics.dpiX,
          static_cast<double>(int64_t{placement.spanY()} + 1) / metrics.dpiY};
}

}  // namespace

bool refitEntryToItsImage(PrintQueue& queue, int position, const LayoutState& state, const PrinterMetrics& metrics,
                          const ImageFactsLookup& lookup) {
  if (position < 1 || position > queue.entryCount()) return false;
  const QueueEntry& entry = queue.entry(position);
  const std::optional<ImageFacts> facts = lookup(entry.fileName);
  if (!facts || !canBeFitted(facts->effective)) return false;
  const Placement old = entry.placement;
  const ImageSize fitted = fittedPixels(facts->effective, ownBounds(old, metrics), state.fitMode, metrics, 100);
  // A difference of up to one pixel on each side counts as the same proportions, so rounding alone
  // never moves the rectangle.
  const bool sameProportions = std::abs(int64_t{fitted.width} - (int64_t{old.spanX()} + 1)) <= 1 &&
                               std::abs(int64_t{fitted.height} - (int64_t{old.spanY()} + 1)) <= 1;
  if (sameProportions) return false;
  // The adding rule's exact pixel count, so the refitted print takes its
  // bounds' full size on the side that fills them.
  QueueEntry& refitted = queue.entry(position);
  // max(…, 1) keeps at least one pixel. The top-left corner stays where it was.
  refitted.placement = {old.left, old.top, saturate(int64_t{old.left} + std::max(fitted.width, 1) - 1),
                        saturate(int64_t{old.top} + std::max(fitted.height, 1) - 1)};
  refitted.line =
      queueLine(refitted.fileName, refitted.placement, metrics.dpiX, metrics.dpiY, state.unit, facts->filtered);
  return true;
}

bool replaceEntryImage(PrintQueue& queue, int position, const std::string& file, const LayoutState& state,
                       const PrinterMetrics& metrics, const ImageFactsLookup& lookup) {
  if (position < 1 || position > queue.entryCount()) return false;
  const std::optional<ImageFacts> facts = lookup(file);
  if (!facts || !canBeFitted(facts->effective)) return false;
  QueueEntry& entry = queue.entry(position);
  const Placement old = entry.placement;
  const Bounds bounds = ownBounds(old, metrics);
  const Placement fitted = fitWhenRefitting(facts->effective, bounds, state.fitMode, metrics);
  entry.fileName = file;
  // The place chosen in the frame was the old picture's.
  entry.framePosition = {};
  // The fitted rectangle's right and bottom act as spans added to the old top-left corner.
  entry.placement = {old.left, old.top, saturate(int64_t{old.left} + fitted.right),
                     saturate(int64_t{old.top} + fitted.bottom)};
  entry.line = queueLine(file, entry.placement, metrics.dpiX, metrics.dpiY, state.unit, facts->filtered);
  return true;
}

int removeSelected(PrintQueue& queue) {
  int removed = 0;
  // Walking from the end keeps the positions still to be visited valid as entries are erased.
  for (int position = queue.entryCount(); position >= 1; --position) {
    if (queue.entry(position).selected) {
      queue.removeEntry(position);
      ++removed;
    }
  }
  if (queue.empty()) queue.setPageCount(1);
  return removed;
}

void toggleSelectAll(PrintQueue& queue) {
  if (queue.empty()) return;
  // The first entry decides: if it is unselected, every entry becomes selected; otherwise every
  // entry is cleared.
  const bool select = !queue.entry(1).selected;
  for (int position = 1; position <= queue.entryCount(); ++position) queue.entry(position).selected = select;
}

std::vector<int> markEntries(PrintQueue& queue, int32_t page, Point click, bool wholePage, Size previewSize,
                             const PrinterMetrics& metrics) {
  // Selections on every page are cleared first, so afterwards only the marked entries are
  // selected.
  for (int position = 1; position <= queue.entryCount(); ++position) queue.entry(position).selected = false;
  std::vector<int> marked;
  const PrintQueue::Range range = queue.pageRange(page);
  if (range.first == 0) return marked;
  for (int i = range.first; i <= range.last; ++i) {
    const PreviewRect r = toPreview(queue.entry(i).placement, previewSize, metrics);
    const bool hit = click.x >= r.left && click.x <= r.right && click.y >= r.top && click.y <= r.bottom;
    if (wholePage || hit) {
      queue.entry(i).selected = true;
      marked.push_back(i);
    }
  }
  return marked;
}

}  // namespace lumora::queue
