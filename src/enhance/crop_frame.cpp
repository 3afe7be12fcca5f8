/*
 * Converts between the pixel frame dragged on the shown picture and the crop fractions stored in
 * the filter. Corners may come in any order, so each method works with the min and max of each
 * pair.
 */
#include "enhance/crop_frame.h"

#include <algorithm>

#include "common/numeric.h"

namespace lumora::enhance {

bool CropFrame::contains(int32_t x, int32_t y) const {
  // Edges count as inside.
  return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

CropFrame CropFrame::moved(int32_t dx, int32_t dy) const {
  return {x1 + dx, y1 + dy, x2 + dx, y2 + dy};
}

CropFractions cropFractions(const CropFrame& frame, int32_t pictureWidth, int32_t pictureHeight) {
  if (!frame.usable() || pictureWidth <= 0 || pictureHeight <= 0) return {};
  const double w = pictureWidth;
  const double h = pictureHeight;
  return {std::min(frame.x1, frame.x2) / w, std::min(frame.y1, frame.y2) / h, std::max(frame.x1, frame.x2) / w,
          std::max(frame.y1, frame.y2) / h};
}

CropFrame frameOfCrop(const FilterParams& params, int32_t pictureWidth, int32_t pictureHeight) {
  if (!params.cropInForce()) return {};
  // Each corner is a rounded product: cropLeft 0.25 on an 801-pixel width gives 200.
  return {roundToInt(params.cropLeft * pictureWidth), roundToInt(params.cropTop * pictureHeight),
          roundToInt(params.cropRight * pictureWidth), roundToInt(params.cropBottom * pictureHeight)};
}

}  // namespace lumora::enhance
