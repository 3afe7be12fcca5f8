#pragma once

// Where the image view control draws its picture in its client area.

#include <cstdint>

namespace lumora::imaging {

struct ViewOptions {
  bool stretch = true;        // the whole picture onto the whole client area
  bool stretchRatio = false;  // fitted, keeping its proportions
  bool center = false;        // centred when smaller than the client area
};

struct ViewPlacement {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  double zoom = 1.0;
  friend bool operator==(const ViewPlacement&, const ViewPlacement&) = default;
};

// The rectangle the picture is drawn into. With neither stretch mode it is
// drawn at 1:1 from the top left (moved by half the free space, truncated,
// with `center`); fitted, its zoom is the smaller of the two ratios.
[[nodiscard]] ViewPlacement placeImage(int32_t imageWidth, int32_t imageHeight, int32_t clientWidth,
                                       int32_t clientHeight, const ViewOptions& options);

}  // namespace lumora::imaging
