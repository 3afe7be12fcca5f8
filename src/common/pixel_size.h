#pragma once

// A width and a height in whole pixels or printer dots: a picture's, a
// thumbnail's, a grid cell's, a printer page's. One type, so a size goes
// from one part to the next without being copied field by field.

#include <cstdint>

namespace lumora {

struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

}  // namespace lumora
