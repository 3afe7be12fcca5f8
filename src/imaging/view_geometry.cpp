/*
 * Computes the rectangle the image view draws into from the picture's size, the client size and
 * the options.
 */
#include "imaging/view_geometry.h"

#include <algorithm>

#include "common/numeric.h"

namespace lumora::imaging {

ViewPlacement placeImage(int32_t imageWidth, int32_t imageHeight, int32_t clientWidth, int32_t clientHeight,
                         const ViewOptions& options) {
  if (imageWidth <= 0 || imageHeight <= 0) return {};
  // Stretch overrides the other options and keeps a zoom of 1.0.
  if (options.stretch) return {0, 0, clientWidth, clientHeight, 1.0};
  ViewPlacement placement{0, 0, imageWidth, imageHeight, 1.0};
  if (options.stretchRatio) {
    placement.zoom =
        std::min(static_cast<double>(clientWidth) / imageWidth, static_cast<double>(clientHeight) / imageHeight);
    placement.width = roundToInt(imageWidth * placement.zoom);
    placement.height = roundToInt(imageHeight * placement.zoom);
  }
  if (options.center) {
    // Free space is clamped at 0, so a larger picture stays at the top left; 800 x 600 fitted into
    // 400 x 400 gives zoom 0.5, 400 x 300, at y = 50.
    placement.x = std::max(truncDiv(clientWidth - placement.width, 2), 0);
    placement.y = std::max(truncDiv(clientHeight - placement.height, 2), 0);
  }
  return placement;
}

}  // namespace lumora::imaging
