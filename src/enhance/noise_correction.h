#pragma once

// The filter's own corrections: exposure, the high ISO noise filter and the
// dark current (hot pixel) fix. Each works in place on a 24-bit image of any
// size, on integers only, divisions truncating. Results do not depend on
// the number of cores used.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/image.h"

namespace lumora::enhance {

// The exposure level L: walking a histogram of max(R, G, B) down from 255,
// the first level at which more than round(W x H x 0.05) pixels have been
// counted; 255 when none is (an empty image).
[[nodiscard]] int exposureLevel(const imaging::Image& image);

// Stretches an under-exposed picture so its bright end reaches white: with
// L = exposureLevel(image), every channel value c becomes
// min(255, c x 255 div L), unless L >= 250 (already bright) or L < 6 (empty
// or uniformly dark). Returns whether the picture was changed.
bool correctExposure(imaging::Image& image);

// The channel table correctExposure applies to `image`; std::nullopt when
// it leaves the picture alone.
[[nodiscard]] std::optional<std::array<uint8_t, 256>> exposureTable(const imaging::Image& image);

// High ISO noise filter, radius 4 (9 x 9 windows, 81 pixels); only pixels
// with 4 <= x <= W - 5 and 4 <= y <= H - 5 change, so pictures with fewer
// than 9 rows or columns pass unchanged.
//   Blue pass, over the source: B becomes the window's mean of B (sum div
//   81) where the window's ranges (max - min) are G < 80, R < 100, B < 150.
//   Red pass, over the blue pass's result: R becomes the window's mean of R
//   where the ranges are G < 80, R < 150, B < 100.
// The blue pass's picture starts as a copy of the source, so windows near
// the edge read the source's own border pixels.
void filterHighIsoNoise(imaging::Image& image);

struct PixelPosition {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const PixelPosition&, const PixelPosition&) = default;
};

// Most positions the dark current fix remembers for repair; a further hot
// pixel takes the last place.
inline constexpr size_t kMaxHotPixels = 100000;

// Dark current fix, ring radius 3. A pixel with 3 <= x <= W - 4 and
// 3 <= y <= H - 4 is hot when its largest channel (ties: R before G before
// B are all tested) exceeds the largest value of that channel on the border
// of the 7 x 7 square around it by more than 20. Detection reads only the
// original picture. In scan order each hot pixel's inner 5 x 5 square is
// filled from the nearest ring points (top, bottom, left, right; a later
// candidate wins only when strictly nearer); then, in list order, the 7 x 7
// square around each remembered hot pixel at least 4 pixels from every
// edge is replaced by the 3 x 3 means (sum div 9) of the picture as it then
// is. Returns the remembered positions. Pictures with fewer than 7 rows or
// columns pass unchanged.
std::vector<PixelPosition> fixDarkCurrent(imaging::Image& image);

}  // namespace lumora::enhance
