#pragma once

// The blemish/pixel corrector: repairs dust spots, blemishes and bad pixels
// with the colours of their surroundings, and takes the red out of red
// eyes, at spots the user marked on the picture.

#include <cstdint>
#include <string_view>
#include <vector>

#include "enhance/filter_params.h"
#include "imaging/image.h"

namespace lumora::enhance {

// A spot in pixels of the picture the corrector runs on. A positive radius
// covers a blemish; a negative one desaturates red-eye inside the circle.
struct BlemishMark {
  int32_t x = 0;
  int32_t y = 0;
  int32_t radius = 0;
  friend bool operator==(const BlemishMark&, const BlemishMark&) = default;
};

enum class BlemishMode {
  Always,       // every spot is repaired
  OnlyWhenBad,  // a blemish spot only when its centre stands out from its ring
};

// "Always" gives Always; any other text OnlyWhenBad.
[[nodiscard]] BlemishMode blemishModeFromText(std::string_view text);

// The spots the filter repairs: its first blemishCount() rows, each text
// read as its leading whole number (0 without one).
[[nodiscard]] std::vector<BlemishMark> blemishMarksOf(const FilterParams& params);

// Most spots remembered for smoothing; a further spot takes the last place.
inline constexpr size_t kMaxFilledSpots = 100000;

// Repairs `marks` in order. Every fill reads the picture as it was before
// the call; results go to a working copy that becomes the picture at the
// end. For each spot, with r = |radius|:
// - Spots with r < 1 or closer than r + 1 pixels to the left or top edge,
//   or r + 2 to the right or bottom edge, are not repaired.
// - The ring: offsets (dx, dy) in -r..r with round(sqrt(dx^2 + dy^2)) = r.
// - The centre is bad when its largest channel exceeds that channel's ring
//   maximum by more than 20, or its smallest channel falls more than 20
//   below that channel's ring minimum. In OnlyWhenBad mode a blemish spot
//   whose centre is not bad is not repaired; red-eye spots always are.
// - Blemish: within the (2r - 1) square, a pixel inside the circle
//   (dx^2 + dy^2 <= r^2) takes the mean of the ring samples whose rounded
//   distance to it is at most 1.5 times the smallest one, when any channel
//   differs from that mean by more than (ring max - ring min) div 8.
// - Red-eye: within the same square and circle, a pixel with R > 1.1 B and
//   R > 1.2 G takes min(G, B) in all three channels.
// - Pixels a spot does not replace keep what earlier spots made of them.
// - After each spot (repaired or not), every blemish spot repaired so far
//   is smoothed once within the circle of the current r: each pixel becomes
//   the mean (sum div 5) of itself and its four neighbours, the whole patch
//   computed before it is written; pixels without all four neighbours in
//   the picture keep their values.
// Any radius works; coordinates anywhere (outside the picture: skipped).
void correctBlemishes(imaging::Image& image, const std::vector<BlemishMark>& marks, BlemishMode mode);

// One spot only, as the live preview while a spot is dragged.
void correctBlemishes(imaging::Image& image, int32_t x, int32_t y, int32_t radius, BlemishMode mode);

}  // namespace lumora::enhance
