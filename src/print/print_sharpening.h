#pragma once

// Sharpening for the paper: an unsharp mask applied by the print job to a
// picture already resampled for its placement, never to what the windows
// show or to files. Printing softens a picture (ink spreads into the
// paper, more on matte than on glossy), so the mask is a fixed size on the
// paper: its radius in picture pixels follows the resolution the picture
// prints at, and the paper and the strength chosen give its radius on the
// paper and its amount.
//
//   v' = clamp(v + amount x (v - blur), 0, 255)
//
// with blur a Gaussian blur of standard deviation `radius` pixels, edge
// pixels repeated outward, for each of the three channels. Where the
// radius comes to the size of the filter's own 3 x 3 sharpen (which blurs
// with a standard deviation of about 0.71 pixel), that sharpen does the
// work, its amount in quarters (enhance::sharpenOrSmooth).

#include <cstdint>

#include "imaging/image.h"
#include "persist/sharpening_choice.h"
#include "queue/bound_fitting.h"
#include "queue/print_queue.h"

namespace lumora::print {

// The mask's radius on the paper, inches: a tenth of a millimetre on glossy
// paper, and half as much again on matte, where ink spreads further.
[[nodiscard]] double sharpeningRadiusInches(persist::SharpeningPaper paper);

// Radii up to this many pixels are the 3 x 3 sharpen's; radii are held to
// at most kMaxSharpeningRadius pixels.
inline constexpr double kThreeByThreeRadius = 0.8;
inline constexpr double kMaxSharpeningRadius = 8.0;

struct SharpeningMask {
  double radius = 0;  // the blur's standard deviation, picture pixels
  double amount = 0;
  // The 3 x 3 sharpen does it; `amount` is then its quarters / 4.
  bool threeByThree = false;
  int threeByThreeAmount = 0;  // 1..9, the sharpen's own amount
  friend bool operator==(const SharpeningMask&, const SharpeningMask&) = default;
};

// The mask for a picture printing at `ppi` pixels per inch: radius =
// radius on paper x ppi (held to kMaxSharpeningRadius); amount by paper
// and strength:
//
//            Low   Standard  High
//   Glossy   0.5   0.9       1.4
//   Matte    0.7   1.2       1.8
//
// At ppi of 0 or less there is no mask (radius and amount 0).
[[nodiscard]] SharpeningMask sharpeningMask(double ppi, persist::SharpeningPaper paper,
                                            persist::SharpeningStrength strength);

// The resolution a picture prints at when stretched onto `rect` (inclusive
// printer pixels) of a printer of dpiX x dpiY: the geometric mean of the
// two directions' pixels per inch; 0 when a size is not positive.
[[nodiscard]] double printedResolution(queue::ImageSize picture, const queue::Placement& rect, int32_t dpiX,
                                       int32_t dpiY);

// The unsharp mask with a Gaussian blur of standard deviation `radius`
// (held to kMaxSharpeningRadius), in place. Nothing at a radius or an
// amount of 0 or less, or on an empty picture. The blur's weights are
// fixed point (4096ths), the result rounded to nearest.
void unsharpMask(imaging::Image& image, double radius, double amount);

// The print job's step: the picture, about to be stretched onto `rect`,
// sharpened as `choice` says for the resolution it prints at. Returns
// whether it changed anything (never when the choice is off).
bool sharpenForPrint(imaging::Image& image, const persist::SharpeningChoice& choice, const queue::Placement& rect,
                     int32_t dpiX, int32_t dpiY);

}  // namespace lumora::print
