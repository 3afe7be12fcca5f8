#pragma once

// The print queue: ordered entries, each one copy of one image with its
// rectangle on a printed page and the number of that page.
//
// Positions are 1-based, as the user sees them in the queue list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "queue/layout_options.h"

namespace lumora::queue {

// Inclusive rectangle in printer pixels: right = left + width - 1.
struct Placement {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  // Spans are one less than the printed size in pixels.
  [[nodiscard]] int32_t spanX() const { return right - left; }
  [[nodiscard]] int32_t spanY() const { return bottom - top; }
  [[nodiscard]] int32_t width() const { return right - left + 1; }
  [[nodiscard]] int32_t height() const { return bottom - top + 1; }
  [[nodiscard]] bool contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  friend bool operator==(const Placement&, const Placement&) = default;
};

// Where a "Crop Image" picture sits in its frame: the part of the picture
// the print keeps, as fractions of the room the cut leaves along each axis
// of the picture as its filter delivers it (before the turn at draw time):
// 0 keeps its left (top) edge, 1 its right (bottom) edge, 0.5 its middle.
// queue/frame_cut.h holds the rules.
struct FramePosition {
  double x = 0.5;
  double y = 0.5;
  friend bool operator==(const FramePosition&, const FramePosition&) = default;
};

// The same place on the paper at another resolution: each coordinate scaled
// by now / before and rounded (a resolution of 0 or less is taken as 1).
[[nodiscard]] Placement rescalePlacement(const Placement& placement, int32_t beforeDpiX, int32_t beforeDpiY,
                                         int32_t nowDpiX, int32_t nowDpiY);

// The rectangle moved, its size kept, so that it lies on a usable area of
// `usableWidth` x `usableHeight` pixels: back from the right or bottom edge
// as far as the left or top edge allows, and onto the area from the left or
// top. A rectangle larger than the area starts at its left or top edge.
[[nodiscard]] Placement shiftedOntoArea(const Placement& placement, int32_t usableWidth, int32_t usableHeight);

// Inclusive rectangles that share an edge pixel overlap.
[[nodiscard]] bool overlaps(const Placement& a, const Placement& b);

struct QueueEntry {
  std::string fileName;
  // The line shown in the queue list (queueLine()); sessions store it.
  std::string line;
  Placement placement;
  // Magnitude: the 1-based page. Negative: the entry starts a new page.
  int32_t page = 1;
  std::string annotation;
  bool selected = false;
  // The part of the picture a "Crop Image" print keeps.
  FramePosition framePosition;

  [[nodiscard]] int32_t pageNumber() const { return page < 0 ? -page : page; }
  [[nodiscard]] bool startsNewPage() const { return page < 0; }
  friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

class PrintQueue {
 public:
  static constexpr int kCapacity = 5000;

  [[nodiscard]] int entryCount() const { return static_cast<int>(m_entries.size()); }
  [[nodiscard]] bool empty() const { return m_entries.empty(); }
  [[nodiscard]] bool full() const { return entryCount() >= kCapacity; }
  [[nodiscard]] const std::vector<QueueEntry>& entries() const { return m_entries; }
  [[nodiscard]] const QueueEntry& entry(int position) const { return m_entries.at(position - 1); }
  [[nodiscard]] QueueEntry& entry(int position) { return m_entries.at(position - 1); }

  // Pages made by the last layout; 1 when the queue is empty.
  [[nodiscard]] int32_t pageCount() const { return m_pageCount; }
  void setPageCount(int32_t count) { m_pageCount = count; }

  // Inserts before `position` (1..entryCount), or appends when `position`
  // is 0 or beyond the end. A full queue refuses and changes nothing.
  [[nodiscard]] Status addEntry(int position, QueueEntry entry);
  // Removes the entry at `position` (1..entryCount); out of range does nothing.
  void removeEntry(int position);
  // Exchanges two entries whole: placement, page, line and annotation.
  void swapEntries(int i, int j);
  // Puts the entries in a new order: `positions` lists every current
  // position once, in the order wanted.
  void reorder(const std::vector<int>& positions);
  // Removes every entry and sets the page count back to 1.
  void clear();

  [[nodiscard]] int selectedCount() const;
  // Positions of the entries whose page magnitude is `page`: the first such
  // entry and those following it while the magnitude stays `page`.
  struct Range {
    int first = 0;  // 0 when the page has no entry
    int last = 0;
  };
  [[nodiscard]] Range pageRange(int32_t page) const;

 private:
  std::vector<QueueEntry> m_entries;
  int32_t m_pageCount = 1;
};

// "The print queue is full: it holds at most 5000 images."
[[nodiscard]] std::string queueFullMessage();

// file + " <" + width + " x " + height + ">" (or " - filtered>"), the sizes
// being the placement's printed size in the display unit.
[[nodiscard]] std::string queueLine(std::string_view fileName, const Placement& placement, int32_t dpiX, int32_t dpiY,
                                    Unit unit, bool filtered);

// All text before the first "<", surrounding blanks removed.
[[nodiscard]] std::string fileNameOfLine(std::string_view line);

// "View/Print Queue: " + count + " images".
[[nodiscard]] std::string queueTitle(int entryCount);

}  // namespace lumora::queue
