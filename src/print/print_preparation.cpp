/*
 * Prepares a filtered picture for the printer by turning it to its placement, cutting it to the
 * placement's proportions and enlarging it to the interpolation threshold; at draw time it can
 * also prescale it. preparePrintImage runs these steps in that order on the pixels.
 * fitWithoutResampling repeats the turn and cut on sizes alone, so a picture that needs no
 * interpolation can be drawn without changing its pixels. reducedPictureServes compares two such
 * fits to decide whether a smaller picture can stand in for the full one.
 */
#include "print/print_preparation.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"
#include "queue/frame_cut.h"
#include "queue/page_preview.h"

namespace lumora::print {

using imaging::Image;

namespace {

using Real = long double;

queue::ImageSize sizeOf(const Image& image) {
  return {image.width(), image.height()};
}

// Returns false when there is no size or the picture is empty, so each caller's "did it" result
// simply reports whether a target size was computed.
bool resampleTo(Image& image, std::optional<queue::ImageSize> size, ResampleFilter filter) {
  if (!size || image.empty()) return false;
  image = resampleBitmap(image, size->width, size->height, filter, kDefaultSupport);
  return true;
}

}  // namespace

bool matchOrientation(Image& image, const queue::Placement& placement, int32_t dpiX, int32_t dpiY) {
  if (image.empty() || dpiX <= 0 || dpiY <= 0) return false;
  // The test uses the picture's current size, so the turn has to come before the crop, which cuts
  // the turned picture.
  if (!queue::turnsAtDrawTime(placement, dpiX, dpiY, sizeOf(image))) return false;
  image = enhance::rotateImage(image, 90.0);
  return true;
}

std::optional<enhance::PixelRect> placementCrop(queue::ImageSize picture, const queue::Placement& placement,
                                                int32_t dpiX, int32_t dpiY, queue::FramePosition drawnPosition) {
  // The same cut as the page preview draws.
  const std::optional<queue::PictureCut> cut =
      queue::cropImageCut(picture.width, picture.height, placement, dpiX, dpiY, drawnPosition);
  if (!cut) return std::nullopt;
  // Turns the cut's origin and size into corners with right and bottom exclusive: x 10 and width
  // 100 give left 10 and right 110.
  return enhance::PixelRect{cut->x, cut->y, cut->x + cut->width, cut->y + cut->height};
}

bool cropToPlacement(Image& image, const queue::Placement& placement, int32_t dpiX, int32_t dpiY,
                     queue::FramePosition drawnPosition) {
  const std::optional<enhance::PixelRect> rect = placementCrop(sizeOf(image), placement, dpiX, dpiY, drawnPosition);
  if (!rect) return false;
  image = enhance::cropImage(image, *rect);
  return true;
}

std::optional<queue::ImageSize> interpolationSize(queue::ImageSize picture, const queue::Placement& placement,
                                                  int32_t dpiX, int32_t dpiY, int32_t threshold) {
  // These are spans (right - left), not the inclusive sizes; int64_t keeps the subtraction from
  // overflowing.
  const int64_t spanX = int64_t{placement.right} - placement.left;
  const int64_t spanY = int64_t{placement.bottom} - placement.top;
  if (threshold <= 0 || spanX <= 0 || spanY <= 0 || dpiX <= 0 || dpiY <= 0 || picture.width <= 0 ||
      picture.height <= 0) {
    return std::nullopt;
  }
  // Example: a width of 1000 over a span of 1500 at 300 dpi covers 5 inches, giving 200 ppi.
  const Real ppiX = picture.width / (static_cast<Real>(spanX) / dpiX);
  const Real ppiY = picture.height / (static_cast<Real>(spanY) / dpiY);
  // With a threshold of 300 the limit is 225, so 200 ppi is enlarged; with a threshold of 250 the
  // limit is 187.5, so the picture is left as it is if ppiY also reaches 187.5.
  const Real lowest = 0.75L * threshold;
  if (lowest <= ppiX && lowest <= ppiY) return std::nullopt;
  // The weaker axis decides, so both axes end up at the threshold or above: 300 / 200 = 1.5 scales
  // the width from 1000 to 1500.
  const Real factor = std::max(threshold / ppiX, threshold / ppiY);
  return queue::ImageSize{roundToInt(picture.width * factor), roundToInt(picture.height * factor)};
}

bool interpolateForPrint(Image& image, const queue::Placement& placement, int32_t dpiX, int32_t dpiY, int32_t threshold,
                         ResampleFilter filter) {
  return resampleTo(image, interpolationSize(sizeOf(image), placement, dpiX, dpiY, threshold), filter);
}

std::optional<queue::ImageSize> prescaleSize(queue::ImageSize picture, const queue::Placement& pictureRect) {
  const int64_t w = int64_t{pictureRect.right} - pictureRect.left + 1;
  const int64_t h = int64_t{pictureRect.bottom} - pictureRect.top + 1;
  if (w <= 0 || h <= 0 || picture.width <= 0 || picture.height <= 0) return std::nullopt;
  // Only the height decides. For a height of 400 and a rectangle height of 1000, 1000 % 400 is
  // 200, so the ratio is 2.5, k is 2 and f is 1.25, giving a height of 500 that the printer
  // doubles exactly.
  if (h % picture.height == 0) return std::nullopt;
  const Real ratio = static_cast<Real>(h) / picture.height;
  // Between 1 and 2 there is no whole factor above 1, so the picture is resampled straight to the
  // rectangle and the printer draws it one to one.
  if (ratio < 2) return queue::ImageSize{saturate(w), saturate(h)};
  const int64_t k = h / picture.height;
  const Real f = (static_cast<Real>(h) / k) / picture.height;
  return queue::ImageSize{roundToInt(picture.width * f), roundToInt(picture.height * f)};
}

bool prescale(Image& image, const queue::Placement& pictureRect, ResampleFilter filter) {
  return resampleTo(image, prescaleSize(sizeOf(image), pictureRect), filter);
}

PreparedSteps preparePrintImage(Image& image, const queue::Placement& placement, int32_t dpiX, int32_t dpiY,
                                const PrintOptions& options) {
  PreparedSteps steps;
  steps.turned = matchOrientation(image, placement, dpiX, dpiY);
  if (options.fitMode == queue::FitMode::CropImage) {
    steps.cropped =
        cropToPlacement(image, placement, dpiX, dpiY, queue::drawnFramePosition(options.framePosition, steps.turned));
  }
  // Measured on the turned and cut size, so the crop's lost pixels count toward enlargement.
  steps.interpolated = interpolateForPrint(image, placement, dpiX, dpiY, options.threshold, options.filter);
  return steps;
}

PictureFit wholePicture(const Image& picture) {
  PictureFit fit;
  fit.whole = fit.prepared = sizeOf(picture);
  fit.part = {0, 0, picture.width(), picture.height()};
  return fit;
}

std::optional<PictureFit> fitWithoutResampling(queue::ImageSize picture, const queue::Placement& placement,
                                               int32_t dpiX, int32_t dpiY, const PrintOptions& options) {
  if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
  PictureFit fit;
  // A resolution that is not positive means no turn, as in matchOrientation.
  fit.turned = dpiX > 0 && dpiY > 0 && queue::turnsAtDrawTime(placement, dpiX, dpiY, picture);
  const queue::ImageSize turned = fit.turned ? queue::ImageSize{picture.height, picture.width} : picture;
  fit.whole = turned;
  fit.part = {0, 0, turned.width, turned.height};
  if (options.fitMode == queue::FitMode::CropImage && dpiX > 0 && dpiY > 0) {
    if (std::optional<enhance::PixelRect> crop = placementCrop(
            turned, placement, dpiX, dpiY, queue::drawnFramePosition(options.framePosition, fit.turned))) {
      // Held to the picture as cropImage holds it; an empty cut keeps all.
      crop->left = std::max(crop->left, 0);
      crop->top = std::max(crop->top, 0);
      crop->right = std::min(crop->right, turned.width);
      crop->bottom = std::min(crop->bottom, turned.height);
      if (crop->width() > 0 && crop->height() > 0) fit.part = *crop;
    }
  }
  fit.prepared = {fit.part.width(), fit.part.height()};
  // Any interpolation size means the pixels would be resampled, so this fit cannot be used.
  if (interpolationSize(fit.prepared, placement, dpiX, dpiY, options.threshold)) return std::nullopt;
  return fit;
}

bool reducedPictureServes(queue::ImageSize full, queue::ImageSize reduced, const queue::Placement& placement,
                          int32_t dpiX, int32_t dpiY, const PrintOptions& options) {
  const std::optional<PictureFit> whole = fitWithoutResampling(full, placement, dpiX, dpiY, options);
  const std::optional<PictureFit> part = fitWithoutResampling(reduced, placement, dpiX, dpiY, options);
  if (!whole || !part || whole->turned != part->turned) return false;
  // Inclusive sizes here: a placement from 0 to 599 is 600 wide, so a prepared width of 640 serves
  // and 580 does not.
  return part->prepared.width >= int64_t{placement.right} - placement.left + 1 &&
         part->prepared.height >= int64_t{placement.bottom} - placement.top + 1;
}

}  // namespace lumora::print
