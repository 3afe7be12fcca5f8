/*
 * Keeps the queue's entries in one vector addressed by 1-based positions, and supplies the
 * pixel-rectangle helpers the layout uses: rescaling to a new resolution, shifting onto the usable
 * area and testing overlap. addEntry is the only step here that checks kCapacity. clear also
 * resets the page count that the layout sets. queueLine builds the list text that fileNameOfLine
 * reads back by cutting at the first "<".
 */
#include "queue/print_queue.h"

#include <algorithm>
#include <utility>

#include "common/numeric.h"
#include "queue/units.h"

namespace lumora::queue {

Placement rescalePlacement(const Placement& placement, int32_t beforeDpiX, int32_t beforeDpiY, int32_t nowDpiX,
                           int32_t nowDpiY) {
  const auto scale = [](int32_t value, int32_t now, int32_t before) {
    // Working in long double keeps value * now from overflowing int32 and keeps the fraction until
    // the rounding; for example, left 300 going from 300 to 600 dpi gives 300 * 600 / 300 = 600.
    return roundToInt(static_cast<long double>(value) * std::max(now, 1) / std::max(before, 1));
  };
  return {scale(placement.left, nowDpiX, beforeDpiX), scale(placement.top, nowDpiY, beforeDpiY),
          scale(placement.right, nowDpiX, beforeDpiX), scale(placement.bottom, nowDpiY, beforeDpiY)};
}

Placement shiftedOntoArea(const Placement& placement, int32_t usableWidth, int32_t usableHeight) {
  Placement shifted = placement;
  const auto shift = [](int32_t& low, int32_t& high, int32_t length) {
    // Past the far edge: moved back by the overhang, but never past the
    // near edge; a rectangle longer than the area starts at 0.
    const int64_t over = int64_t{high} - (int64_t{length} - 1);
    // over is how far high lies beyond the last pixel, length - 1. With length 1000 and a span of
    // 900..1099, over is 100 and by is min(100, 900), giving 800..999. With a span of 50..1099, by
    // is 50, giving 0..1049.
    if (over > 0) {
      const int64_t by = std::min(over, std::max<int64_t>(low, 0));
      low = saturate(int64_t{low} - by);
      high = saturate(int64_t{high} - by);
    }
    // A negative near edge moves the whole span forward by its amount, so -20..79 becomes 0..99.
    // saturate keeps high within int32.
    if (low < 0) {
      const int64_t by = -int64_t{low};
      low = 0;
      high = saturate(int64_t{high} + by);
    }
  };
  shift(shifted.left, shifted.right, usableWidth);
  shift(shifted.top, shifted.bottom, usableHeight);
  return shifted;
}

bool overlaps(const Placement& a, const Placement& b) {
  // The comparisons are inclusive, so a.right 99 against b.left 99 overlaps, while b.left 100 does
  // not.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

Status PrintQueue::addEntry(int position, QueueEntry entry) {
  if (full()) return Status::failure(queueFullMessage());
  // Anything outside 1..entryCount appends, so 0, negatives and too-large positions all add at the
  // end. Otherwise the entry lands exactly at `position`.
  if (position <= 0 || position > entryCount()) {
    m_entries.push_back(std::move(entry));
  } else {
    m_entries.insert(m_entries.begin() + (position - 1), std::move(entry));
  }
  return {};
}

void PrintQueue::removeEntry(int position) {
  if (position < 1 || position > entryCount()) return;
  m_entries.erase(m_entries.begin() + (position - 1));
}

void PrintQueue::swapEntries(int i, int j) {
  if (i == j) return;
  // entry() goes through vector::at, so a position out of range throws std::out_of_range rather
  // than swapping.
  std::swap(entry(i), entry(j));
}

void PrintQueue::reorder(const std::vector<int>& positions) {
  std::vector<QueueEntry> reordered;
  reordered.reserve(m_entries.size());
  // Each listed entry is moved out into the new vector, and m_entries is then replaced whole. Only
  // the entries named in `positions` are kept.
  for (int position : positions) reordered.push_back(std::move(entry(position)));
  m_entries = std::move(reordered);
}

void PrintQueue::clear() {
  m_entries.clear();
  m_pageCount = 1;
}

int PrintQueue::selectedCount() const {
  return static_cast<int>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const QueueEntry& e) { return e.selected; }));
}

PrintQueue::Range PrintQueue::pageRange(int32_t page) const {
  Range range;
  // The scan stops at the first entry off the page once a run has begun. For pages 1, 2, 2, 1,
  // page 2 gives 2..3 and page 1 gives 1..1.
  for (int position = 1; position <= entryCount(); ++position) {
    const bool onPage = entry(position).pageNumber() == page;
    if (range.first == 0) {
      if (onPage) range.first = range.last = position;
    } else if (onPage) {
      range.last = position;
    } else {
      break;
    }
  }
  return range;
}

std::string queueFullMessage() {
  return "The print queue is full: it holds at most " + std::to_string(PrintQueue::kCapacity) + " images.";
}

std::string queueLine(std::string_view fileName, const Placement& placement, int32_t dpiX, int32_t dpiY, Unit unit,
                      bool filtered) {
  // The size is pixels over dpi, for example 1500 px at 300 dpi is 5 in. A dpi of 0 or less
  // divides by 1.
  const double width = static_cast<double>(placement.width()) / std::max(dpiX, 1);
  const double height = static_cast<double>(placement.height()) / std::max(dpiY, 1);
  std::string line(fileName);
  line += " <";
  line += formatLength(width, unit);
  line += " x ";
  line += formatLength(height, unit);
  line += filtered ? " - filtered>" : ">";
  return line;
}

std::string fileNameOfLine(std::string_view line) {
  // find returns npos when there is no "<", and substr then keeps the whole line.
  std::string_view name = line.substr(0, line.find('<'));
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = name.find_last_not_of(' ');
  return std::string(name.substr(first, last - first + 1));
}

std::string queueTitle(int entryCount) {
  return "View/Print Queue: " + std::to_string(entryCount) + " images";
}

}  // namespace lumora::queue
