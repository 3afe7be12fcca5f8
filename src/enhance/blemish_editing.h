#pragma once

// Editing the blemish list as its two windows do: the rows of the list
// ("X-Pos", "Y-Pos", "Rad." texts), and the magnifier's geometry: which
// piece of the picture it shows, which image point lies under the pointer
// and the radius a drag makes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "enhance/filter_params.h"

namespace lumora::enhance {

// Rows the list window offers.
inline constexpr int kBlemishRows = 9999;

// A row is empty when its x and y are both empty.
[[nodiscard]] bool emptyRow(const BlemishSpot& row);
// The first empty row (the spot count): rows.size() when none is empty.
[[nodiscard]] int firstEmptyRow(const std::vector<BlemishSpot>& rows);

// The radius a row without one gets: the row above's, "3" in the first row.
[[nodiscard]] std::string radiusFromAbove(const std::vector<BlemishSpot>& rows, int row);

// "Delete Row": the rows below `cursor` up to the first empty row move up
// by one; returns the new cursor (one row up, not above the first).
int deleteBlemishRow(std::vector<BlemishSpot>& rows, int cursor);
// "Insert Row": the rows from `cursor` to the first empty row move down by
// one and the cursor row is cleared.
void insertBlemishRow(std::vector<BlemishSpot>& rows, int cursor);

// The first row whose spot holds (px, py): x - |r| < px < x + |r| and
// likewise for y.
[[nodiscard]] std::optional<int> locateBlemish(const std::vector<BlemishSpot>& rows, int32_t px, int32_t py);

// Puts a spot into the first empty row; an empty `radius` takes the row
// above's (or "3"). Returns the row.
int addBlemishSpot(std::vector<BlemishSpot>& rows, int32_t x, int32_t y, const std::string& radius);

// The magnifier shows 2h x 2h image pixels on its 400 x 400 area: "5x"
// h = 40, "2x" h = 100, "1x" h = 200.
inline constexpr int32_t kMagnifierArea = 400;
enum class MagnifierZoom { Five, Two, One };
[[nodiscard]] int32_t magnifierHalf(MagnifierZoom zoom);

struct ImagePoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const ImagePoint&, const ImagePoint&) = default;
};

// The centre moved, when needed, so that the 2h square lies inside a
// w x h picture (a picture smaller than the square keeps it at the middle).
[[nodiscard]] ImagePoint magnifierCentre(ImagePoint centre, int32_t half, int32_t pictureWidth, int32_t pictureHeight);
// Magnifier point (mx, my) -> image point round(mx x 2h / 400 + cx - h).
[[nodiscard]] ImagePoint magnifierImagePoint(int32_t mx, int32_t my, int32_t half, ImagePoint centre);

// The radius a drag from `from` to `to` makes: the larger of |dx| and |dy|,
// negative (red-eye) when the pointer is left of the start.
[[nodiscard]] int32_t blemishDragRadius(ImagePoint from, ImagePoint to);

// A press held longer than this is a drag; shorter, a click.
inline constexpr int kBlemishClickMs = 500;

}  // namespace lumora::enhance
