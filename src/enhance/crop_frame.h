#pragma once

// The crop frame dragged on the picture the filter editor shows, and the
// crop (fractions of the turned image) it stands for.

#include <cstdint>

#include "enhance/filter_params.h"

namespace lumora::enhance {

// The frame dragged on the picture, in pixels of the picture shown.
struct CropFrame {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  // Two different x and two different y corners: the frame may crop.
  [[nodiscard]] bool usable() const { return x1 != x2 && y1 != y2; }
  [[nodiscard]] bool contains(int32_t x, int32_t y) const;
  // The frame moved by (dx, dy).
  [[nodiscard]] CropFrame moved(int32_t dx, int32_t dy) const;
  friend bool operator==(const CropFrame&, const CropFrame&) = default;
};

struct CropFractions {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const CropFractions&, const CropFractions&) = default;
};

// left = min(x1, x2) / width, right = max(x1, x2) / width, top and bottom
// likewise with heights; all 0 without a usable frame or picture.
[[nodiscard]] CropFractions cropFractions(const CropFrame& frame, int32_t pictureWidth, int32_t pictureHeight);

// The frame a stored crop shows as on a picture of that size (the inverse
// of cropFractions, rounded); an unusable frame when no crop is in force.
[[nodiscard]] CropFrame frameOfCrop(const FilterParams& params, int32_t pictureWidth, int32_t pictureHeight);

}  // namespace lumora::enhance
