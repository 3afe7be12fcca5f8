#include "viewer/display_rules.h"

#include <cmath>

#include "common/numeric.h"
#include "enhance/filtered_pipeline.h"

namespace lumora::viewer {

ScreenRect fullScreenRect(int32_t imageWidth, int32_t imageHeight, int32_t screenWidth, int32_t screenHeight,
                          double screenAspect) {
  if (imageWidth <= 0 || imageHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return {};
  using Real = long double;
  const Real w = imageWidth;
  const Real h = imageHeight;
  const Real sw = screenWidth;
  const Real sh = screenHeight;
  const Real k = std::isfinite(screenAspect) && screenAspect > 0 ? (sw / sh) / screenAspect : 1.0L;
  ScreenRect rect;
  if (w * k < sw && h < sh) {
    rect.width = roundToInt(w * k);
    rect.height = imageHeight;
  } else {
    rect.height = screenHeight;
    rect.width = roundToInt(w * sh / h * k);
    if (rect.width > screenWidth) {
      rect.width = screenWidth;
      rect.height = roundToInt(h * sw / w / k);
    }
  }
  rect.left = truncDiv(screenWidth - rect.width, 2);
  rect.top = truncDiv(screenHeight - rect.height, 2);
  return rect;
}

int gammaSampleGrey(double monitorGamma) {
  const long double gamma = enhance::effectiveGamma(monitorGamma);
  return roundToInt(255.0L * std::pow(0.5L, 1.0L / gamma));
}

}  // namespace lumora::viewer
