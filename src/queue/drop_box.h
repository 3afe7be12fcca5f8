#pragma once

// The bound drop box: nine print sizes on a 3 x 3 grid of 80-pixel cells.
// Each cell shows its size with a portrait symbol above a landscape one; a
// point in the upper part chooses portrait bounds, in the lower part
// landscape bounds. The sizes are kept in the display unit (millimetres in
// Metric); the bounds they give are inches.

#include <string>

#include "queue/layout_options.h"
#include "queue/print_device.h"

namespace lumora::queue {

inline constexpr int kDropCellSize = 80;
inline constexpr int kDropGridSize = 3 * kDropCellSize;

// A point of the grid: its cell 1..9 and whether it lies in the upper part.
struct DropCell {
  int cell = 0;  // 0: outside the grid
  bool upper = true;
  friend bool operator==(const DropCell&, const DropCell&) = default;
};

// The y offset inside a cell between the two symbols: the text height of
// "(" in the box font, plus 4, plus 33.
[[nodiscard]] constexpr int dropSplitLine(int parenthesisHeight) {
  return parenthesisHeight + 4 + 33;
}

// The cell under (x, y) in grid pixels; offsets up to the split line are the
// upper part. Points outside the grid give cell 0.
[[nodiscard]] DropCell dropCellAt(int x, int y, int splitLine);

enum class DropSymbol { Upper, Lower };

// Which symbol is red for a size `w` across and `h` down (display unit):
// the orientation that fits more prints on the usable area; when the size
// does not fit, the upper one only on a wide page for a wide size.
[[nodiscard]] DropSymbol recommendedSymbol(double w, double h, Unit unit, const PrinterMetrics& metrics);

// The bounds (inches) a cell's size gives when chosen in the upper or lower
// part: upper gives portrait bounds, lower landscape; squares stay.
struct DropBounds {
  double x = 0;
  double y = 0;
  friend bool operator==(const DropBounds&, const DropBounds&) = default;
};
[[nodiscard]] DropBounds dropBounds(double w, double h, bool upper, Unit unit);

// The cell's label: "%5.2f x %5.2f" (" 4.00 x  6.00").
[[nodiscard]] std::string dropSizeLabel(double w, double h);

// The label is red when the bounds (inches) equal the size in either order.
[[nodiscard]] bool isCurrentDropSize(double w, double h, Unit unit, double boundX, double boundY);

// One table size converted when the display unit changes.
[[nodiscard]] double convertDropLength(double value, Unit from, Unit to);

}  // namespace lumora::queue
