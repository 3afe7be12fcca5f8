#pragma once

// Screen rules of the viewer that need no window: the full-screen size of a
// picture, corrected for the screen's pixel shape, and the grey of the
// gamma calibration sample.

#include <cstdint>

namespace lumora::viewer {

// Where a picture goes on the screen, in screen pixels.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The full-screen view of a w x h picture on an SW x SH screen whose
// viewable area measures screenAspect (width / height). With
// k = (SW / SH) / screenAspect, the pixel shape correction:
// - a picture with w x k < SW and h < SH shows at round(w x k) x h;
// - otherwise at height SH and width round(w x SH / h x k), or, when that
//   is wider than SW, at width SW and height round(h x SW / w / k);
// centred: left = (SW - width) div 2, top = (SH - height) div 2.
// Rounding halves to even. A screenAspect that is not a positive number
// counts as the screen's own shape (k = 1). A picture or screen side that
// is not positive gives an empty rectangle.
[[nodiscard]] ScreenRect fullScreenRect(int32_t imageWidth, int32_t imageHeight, int32_t screenWidth,
                                        int32_t screenHeight, double screenAspect);

// The grey level (all three channels) of the calibration sample that
// matches a 50 % black-and-white pattern at `monitorGamma`:
// round(255 x 0.5^(1 / gamma)), gamma held as the display holds it
// (below 0.01 counts as 0.01).
[[nodiscard]] int gammaSampleGrey(double monitorGamma);

}  // namespace lumora::viewer
