/*
 * Keeps the blemish list's rows, whose spots in force end at the first empty row, and maps
 * magnifier pointer positions to image pixels. The row operations find that first empty row and
 * work only above it. FilterEditSession::addSpot calls addBlemishSpot and then radiusFromAbove to
 * fill an empty radius.
 */
#include "enhance/blemish_editing.h"

#include <algorithm>
#include <cstdlib>

#include "common/numeric.h"

namespace lumora::enhance {

bool emptyRow(const BlemishSpot& row) {
  return row.x.empty() && row.y.empty();
}

int firstEmptyRow(const std::vector<BlemishSpot>& rows) {
  const auto found = std::find_if(rows.begin(), rows.end(), emptyRow);
  // With no empty row, find_if returns end and the count is rows.size().
  return static_cast<int>(found - rows.begin());
}

std::string radiusFromAbove(const std::vector<BlemishSpot>& rows, int row) {
  // Row 0, a negative row or one past the end has no row above, so the default "3" is used.
  if (row <= 0 || row > static_cast<int>(rows.size())) return "3";
  return rows[static_cast<size_t>(row - 1)].radius;
}

int deleteBlemishRow(std::vector<BlemishSpot>& rows, int cursor) {
  const int end = firstEmptyRow(rows);
  if (cursor < 0 || cursor >= static_cast<int>(rows.size())) return std::max(cursor - 1, 0);
  // The last row is size - 1 when no row is empty. With rows A, B, C, empty and cursor 1, end = 3:
  // C moves to row 1, the empty row to row 2 and row 3 is cleared, giving A, C, empty, empty. A
  // cursor below the first empty row changes nothing.
  const int last = std::min(end, static_cast<int>(rows.size()) - 1);
  for (int row = cursor; row < last; ++row) rows[static_cast<size_t>(row)] = rows[static_cast<size_t>(row + 1)];
  if (cursor <= last) rows[static_cast<size_t>(last)] = {};
  return std::max(cursor - 1, 0);
}

void insertBlemishRow(std::vector<BlemishSpot>& rows, int cursor) {
  if (cursor < 0) return;
  const int end = firstEmptyRow(rows);
  // A cursor below the first empty row is ignored; the cursor may be that row itself.
  if (cursor > end) return;
  // The row that was first empty is taken by the row above it.
  if (end >= static_cast<int>(rows.size())) rows.emplace_back();
  for (int row = end; row > cursor; --row) rows[static_cast<size_t>(row)] = rows[static_cast<size_t>(row - 1)];
  // The cleared row is now the first empty row, so the spots below it stop counting until it is
  // filled: A, B, empty with cursor 0 becomes empty, A, B.
  rows[static_cast<size_t>(cursor)] = {};
}

std::optional<int> locateBlemish(const std::vector<BlemishSpot>& rows, int32_t px, int32_t py) {
  const int end = firstEmptyRow(rows);
  for (int row = 0; row < end; ++row) {
    const BlemishSpot& spot = rows[static_cast<size_t>(row)];
    const int64_t x = readLeadingInt(spot.x);
    const int64_t y = readLeadingInt(spot.y);
    // 64-bit values keep x + r from overflowing. The square is open, so x = 10, r = 3 matches px 8
    // to 12, and radius 0 matches nothing.
    const int64_t r = std::abs(int64_t{readLeadingInt(spot.radius)});
    if (x - r < px && px < x + r && y - r < py && py < y + r) return row;
  }
  return std::nullopt;
}

int addBlemishSpot(std::vector<BlemishSpot>& rows, int32_t x, int32_t y, const std::string& radius) {
  const int row = firstEmptyRow(rows);
  // With no empty row, a new row is appended.
  if (row >= static_cast<int>(rows.size())) rows.emplace_back();
  BlemishSpot& spot = rows[static_cast<size_t>(row)];
  spot.x = std::to_string(x);
  spot.y = std::to_string(y);
  spot.radius = radius;
  return row;
}

int32_t magnifierHalf(MagnifierZoom zoom) {
  switch (zoom) {
    case MagnifierZoom::Five: return 40;
    case MagnifierZoom::Two: return 100;
    case MagnifierZoom::One: return 200;
  }
  // Reached only for a value outside the three enumerators.
  return 100;
}

ImagePoint magnifierCentre(ImagePoint centre, int32_t half, int32_t pictureWidth, int32_t pictureHeight) {
  const auto inside = [half](int32_t c, int32_t size) {
    // A picture no larger than the square centres it. Otherwise the centre stays at least `half`
    // from each edge: width 500, half 100 moves c = 30 to 100 and c = 480 to 400.
    if (size <= 2 * half) return size / 2;
    return std::clamp(c, half, size - half);
  };
  return {inside(centre.x, pictureWidth), inside(centre.y, pictureHeight)};
}

ImagePoint magnifierImagePoint(int32_t mx, int32_t my, int32_t half, ImagePoint centre) {
  const auto map = [half](int32_t m, int32_t c) {
    // long double keeps the product exact before rounding: half 40, mx 200, cx 500 gives 200 x 80
    // / 400 + 460 = 500, and mx 0 gives 460.
    return roundToInt(static_cast<long double>(m) * 2 * half / kMagnifierArea + c - half);
  };
  return {map(mx, centre.x), map(my, centre.y)};
}

int32_t blemishDragRadius(ImagePoint from, ImagePoint to) {
  const int32_t dx = to.x - from.x;
  const int32_t dy = to.y - from.y;
  const int32_t radius = std::max(std::abs(dx), std::abs(dy));
  // Only dx decides the sign: from (10, 10) to (4, 13) gives dx = -6, dy = 3 and radius -6; a
  // purely vertical drag stays positive.
  return dx < 0 ? -radius : radius;
}

}  // namespace lumora::enhance
