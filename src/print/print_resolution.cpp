/*
 * Turns an image's effective size and its placement into image pixels per printed inch along each
 * side, applying the same turn, Crop Image cut and caption band that the print job draws with. The
 * coarser side then decides whether the print counts as soft and how its label reads.
 */
#include "print/print_resolution.h"

#include <cmath>
#include <utility>

#include "print/decorations.h"
#include "queue/page_preview.h"

namespace lumora::print {

namespace {
constexpr int32_t kDefaultSoftLimit = 160;
}

PrintResolution printResolution(queue::ImageSize effective, const queue::Placement& placement, int32_t dpiX,
                                int32_t dpiY, queue::FitMode fitMode, int32_t captionBandHeight) {
  // Any size or dpi of zero or less gives {}, so both sides are 0 ppi, which printsSoft treats as
  // not soft because it requires lowest() > 0.
  if (effective.width <= 0 || effective.height <= 0 || placement.width() <= 0 || placement.height() <= 0 || dpiX <= 0 ||
      dpiY <= 0) {
    return {};
  }
  queue::ImageSize delivered = effective;
  // When the picture is turned at draw time, width and height swap so that each pixel count lines
  // up with the placement side it is printed along.
  if (queue::turnsAtDrawTime(placement, dpiX, dpiY, delivered)) std::swap(delivered.width, delivered.height);
  if (fitMode == queue::FitMode::CropImage) {
    if (const auto cut = queue::cropImageCut(delivered.width, delivered.height, placement, dpiX, dpiY)) {
      delivered = {cut->width, cut->height};
    }
  }
  const queue::Placement picture = pictureRect(
      placement, captionBand(captionBandHeight > 0, false, captionBandHeight, delivered.width, delivered.height));
  // The caption band can take up the whole placement, which leaves no picture to measure.
  if (picture.width() <= 0 || picture.height() <= 0) return {};
  const double inchesX = static_cast<double>(picture.width()) / dpiX;
  const double inchesY = static_cast<double>(picture.height()) / dpiY;
  // For example, 3000 delivered pixels across a picture 1500 printer pixels wide at 300 dpi span 5
  // inches, giving 600 ppi.
  return {delivered.width / inchesX, delivered.height / inchesY};
}

int32_t softPrintLimit(int32_t interpolationThreshold) {
  // A threshold of 0 or below, meaning interpolation is off, falls back to 160.
  return interpolationThreshold > 0 ? interpolationThreshold : kDefaultSoftLimit;
}

bool printsSoft(const PrintResolution& resolution, int32_t interpolationThreshold) {
  return resolution.lowest() > 0 && resolution.lowest() < softPrintLimit(interpolationThreshold);
}

std::string resolutionText(const PrintResolution& resolution) {
  // The value is rounded to nearest, so 211.6 becomes "212 ppi".
  return std::to_string(static_cast<long long>(std::lround(resolution.lowest()))) + " ppi";
}

}  // namespace lumora::print
