/*
 * Computes printer-pixel sizes and placements for images fitted to print bounds given in inches.
 * effectiveSize turns and crops the header size by the filter. applyFitMode adjusts the image's or
 * the bounds' proportions for the fit mode, heightFills decides which side fills, and
 * fittedPixels, fitWhenAdding and fitWhenRefitting turn that result into pixels at the printer's
 * separate horizontal and vertical dpi. refitEntries applies the refit to queue entries and
 * rebuilds their lines. The arithmetic runs in long double and is rounded at the end of each side.
 */
#include "queue/bound_fitting.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/numeric.h"
#include "queue/units.h"

namespace lumora::queue {

namespace {

using Real = long double;

// The image's proportions after the fit mode: "Crop Image" takes the
// bounds' own proportions at `cropScale`, the rotating modes exchange the
// image's sides or the bounds when the orientations disagree.
struct FitInput {
  int64_t w;
  int64_t h;
  Real bx;
  Real by;
};

FitInput applyFitMode(ImageSize effective, Bounds bounds, FitMode mode, Real cropScale) {
  FitInput in{effective.width, effective.height, bounds.x, bounds.y};
  // They disagree only when one is strictly landscape and the other strictly portrait: 4x6 bounds
  // and a 3000x2000 image disagree, but square bounds or a square image never do.
  const bool disagree = (in.bx > in.by && in.w < in.h) || (in.bx < in.by && in.w > in.h);
  switch (mode) {
    case FitMode::CropImage:
      // cropScale counts fractions of an inch: 4x6 bounds at 10 give a 40x60 image and at 100 a
      // 400x600 one; only the ratio matters afterwards.
      in.w = roundToInt(in.bx * cropScale);
      in.h = roundToInt(in.by * cropScale);
      break;
    case FitMode::RotateBounds:
      if (disagree) std::swap(in.bx, in.by);
      break;
    case FitMode::RotateImage:
      if (disagree) std::swap(in.w, in.h);
      break;
  }
  // A zero side after "Crop Image" (bounds below 0.05 inch) still yields a
  // defined proportion.
  if (in.w < 1) in.w = 1;
  if (in.h < 1) in.h = 1;
  return in;
}

// The image is relatively taller than the bounds, or equal: its height fills.
bool heightFills(const FitInput& in) {
  // Compares width-to-height ratios, and equal ratios take this branch: a 2000x3000 image (0.667)
  // in 4x6 bounds (0.667) fills by height.
  return static_cast<Real>(in.w) / in.h <= in.bx / in.by;
}

}  // namespace

ImageSize effectiveSize(ImageSize header, const std::optional<FilterGeometry>& filter) {
  ImageSize size = header;
  if (!filter) return size;
  // Only exactly plus or minus 90 degrees exchanges the sides; 180 degrees or any other angle
  // keeps them.
  if (std::fabs(filter->rotationDegrees) == 90.0) std::swap(size.width, size.height);
  const CropFractions& crop = filter->crop;
  if (!crop.empty()) {
    const Real w1 = size.width - 1;
    const Real h1 = size.height - 1;
    // Crop fractions apply to w - 1: a 1001-wide image cropped from 0.1 to 0.6 gives round(600) -
    // round(100) = 500 pixels.
    size.width = saturate(int64_t{roundToInt(w1 * crop.right)} - roundToInt(w1 * crop.left));
    size.height = saturate(int64_t{roundToInt(h1 * crop.bottom)} - roundToInt(h1 * crop.top));
  }
  return size;
}

ImageSize fittedPixels(ImageSize effective, Bounds bounds, FitMode mode, const PrinterMetrics& metrics, int cropScale) {
  const FitInput in = applyFitMode(effective, bounds, mode, cropScale);
  const Real dpiX = metrics.dpiX;
  const Real dpiY = metrics.dpiY;
  if (heightFills(in)) {
    const int64_t fullHeight = roundToInt(dpiY * in.by);
    // The height takes round(dpiY * by) pixels and the width follows the image ratio, rescaled by
    // dpiX / dpiY; at 300 dpi, a 6 inch bound and a 2000x3000 image give a height of 1800 and a
    // width of 1800 * 2000 / 3000 = 1200.
    return {roundToInt(static_cast<Real>(fullHeight * in.w) / in.h * dpiX / dpiY), saturate(fullHeight)};
  }
  const int64_t fullWidth = roundToInt(dpiX * in.bx);
  return {saturate(fullWidth), roundToInt(static_cast<Real>(fullWidth * in.h) / in.w * dpiY / dpiX)};
}

Placement fitWhenAdding(ImageSize effective, Bounds bounds, FitMode mode, const PrinterMetrics& metrics, Point origin) {
  // Adding counts Crop Image proportions in tenths of an inch, while refitting counts them in
  // hundredths.
  const ImageSize size = fittedPixels(effective, bounds, mode, metrics, 10);
  // Corners are inclusive: a width of 1200 pixels gives right = 1199.
  int32_t right = saturate(int64_t{size.width} - 1);
  int32_t bottom = saturate(int64_t{size.height} - 1);
  // Bounds cut to nothing by the margins still give a one-pixel rectangle.
  right = std::max(right, 0);
  bottom = std::max(bottom, 0);
  Placement placement{origin.x, origin.y, saturate(int64_t{origin.x} + right), saturate(int64_t{origin.y} + bottom)};
  // Keep the rectangle inside the usable area, even if its left or top then
  // passes the origin.
  if (placement.right > metrics.usableWidth - 1) {
    // A 1300-wide rectangle on a 1200-wide usable area ends at 1199 and starts at 1199 - 1299 =
    // -100.
    placement.left = saturate(int64_t{metrics.usableWidth} - 1 - right);
    placement.right = metrics.usableWidth - 1;
  }
  if (placement.bottom > metrics.usableHeight - 1) {
    placement.top = saturate(int64_t{metrics.usableHeight} - 1 - bottom);
    placement.bottom = metrics.usableHeight - 1;
  }
  return placement;
}

Placement fitWhenRefitting(ImageSize effective, Bounds bounds, FitMode mode, const PrinterMetrics& metrics) {
  const FitInput in = applyFitMode(effective, bounds, mode, 100);
  const Real dpiX = metrics.dpiX;
  const Real dpiY = metrics.dpiY;
  Placement placement;
  if (heightFills(in)) {
    // The far edge is rounded from dpi * bound - 1, and the other side subtracts 1 again after
    // scaling: at 300 dpi with 6 inches and a 2000x3000 image, bottom is 1799 and right is
    // round(1799 * 2000 / 3000 - 1) = 1198.
    placement.bottom = roundToInt(dpiY * in.by - 1);
    placement.right = roundToInt(static_cast<Real>(placement.bottom) * in.w / in.h * dpiX / dpiY - 1);
  } else {
    placement.right = roundToInt(dpiX * in.bx - 1);
    placement.bottom = roundToInt(static_cast<Real>(placement.right) * in.h / in.w * dpiY / dpiX - 1);
  }
  // Clamped to 0, so very small bounds still give a one-pixel rectangle.
  placement.right = std::max(placement.right, 0);
  placement.bottom = std::max(placement.bottom, 0);
  return placement;
}

Bounds limitedBounds(Bounds bounds, const PrinterMetrics& metrics) {
  return {limitBound(bounds.x, metrics.usableWidth, metrics.dpiX),
          limitBound(bounds.y, metrics.usableHeight, metrics.dpiY)};
}

Point freehandDropToPrinter(Point drop, Size preview, const PrinterMetrics& metrics) {
  const auto axis = [](int dropAt, int32_t previewLength, int32_t usable) {
    const int32_t area = previewLength - 5;
    // A preview of 5 pixels or fewer maps every drop to 0. A drop at x = 100 on a 405-pixel
    // preview with 2400 usable pixels gives round(100 / 400 * 2400) = 600.
    if (area <= 0) return 0;
    return roundToInt(static_cast<Real>(dropAt) / area * usable);
  };
  return {axis(drop.x, preview.width, metrics.usableWidth), axis(drop.y, preview.height, metrics.usableHeight)};
}

int refitEntries(PrintQueue& queue, const LayoutState& state, const PrinterMetrics& metrics,
                 const ImageFactsLookup& lookup) {
  // When nothing is selected, every entry is selected first and stays selected after the refit.
  if (queue.selectedCount() == 0) {
    for (int position = 1; position <= queue.entryCount(); ++position) queue.entry(position).selected = true;
  }
  // The bounds are limited once, before the loop, and the same result is used for every entry.
  const Bounds bounds = limitedBounds({state.boundX, state.boundY}, metrics);
  int refitted = 0;
  for (int position = 1; position <= queue.entryCount(); ++position) {
    QueueEntry& entry = queue.entry(position);
    if (!entry.selected) continue;
    const std::optional<ImageFacts> facts = lookup(entry.fileName);
    // Unreadable or unfittable images are skipped; they stay selected and keep their old placement
    // and line.
    if (!facts || !canBeFitted(facts->effective)) continue;
    entry.placement = fitWhenRefitting(facts->effective, bounds, state.fitMode, metrics);
    entry.line = queueLine(entry.fileName, entry.placement, metrics.dpiX, metrics.dpiY, state.unit, facts->filtered);
    ++refitted;
  }
  return refitted;
}

std::string applyBoundsQuestion(int selectedCount) {
  if (selectedCount <= 0) {
    return "There are no images selected in the queue.\nApply the selected bounds to ALL images in the queue?";
  }
  // The singular is used only for exactly one: 1 gives "1 image" and 3 gives "3 images".
  return "Apply the selected bounds to " + std::to_string(selectedCount) + (selectedCount == 1 ? " image" : " images") +
         " in the queue?";
}

bool turnsAtDrawTime(const Placement& placement, int32_t dpiX, int32_t dpiY, ImageSize delivered) {
  // Compare spanY / dpiY with spanX / dpiX without dividing.
  const int64_t tall = int64_t{placement.spanY()} * dpiX;
  const int64_t wide = int64_t{placement.spanX()} * dpiY;
  const bool portrait = tall > wide;
  const bool landscape = wide > tall;
  return (portrait && delivered.width > delivered.height) || (landscape && delivered.height > delivered.width);
}

}  // namespace lumora::queue
