#pragma once

// Preparing a filtered picture for the printer: turned to its placement's
// orientation, cropped to the placement's proportions ("Crop Image"),
// enlarged to the interpolation threshold, and at draw time prescaled so
// the printer's own enlargement becomes a whole factor.
//
// Placements are inclusive rectangles in printer pixels; dpiX and dpiY are
// the printer's resolution. Rounding is to nearest, halves to even.
// Degenerate input (a resolution or a placement side not positive, an
// empty picture) leaves the picture as it is. A resampled size beyond
// kMaxResamplePixels throws std::invalid_argument (resampleBitmap).

#include <cstdint>
#include <optional>

#include "enhance/geometry_ops.h"
#include "imaging/image.h"
#include "print/resample.h"
#include "queue/bound_fitting.h"
#include "queue/layout_options.h"
#include "queue/print_queue.h"

namespace lumora::print {

// Turns the picture 90 degrees clockwise when the placement is portrait and
// the picture landscape, or the reverse (queue::turnsAtDrawTime); returns
// whether it turned.
bool matchOrientation(imaging::Image& image, const queue::Placement& placement, int32_t dpiX, int32_t dpiY);

// The part of a W x H picture with the placement's proportions in inches,
// w = right - left + 1 and h = bottom - top + 1 wide and high: nothing when
// the proportions differ by at most 1 %; else the full height and width
// round((w / dpiX) x H / (h / dpiY)), or the full width and the height
// likewise, where `drawnPosition` puts it (queue::cropImageCut; the
// default is the middle, starting at (W - width) div 2).
[[nodiscard]] std::optional<enhance::PixelRect> placementCrop(queue::ImageSize picture,
                                                              const queue::Placement& placement, int32_t dpiX,
                                                              int32_t dpiY, queue::FramePosition drawnPosition = {});

// Crops the picture to placementCrop; returns whether it did.
bool cropToPlacement(imaging::Image& image, const queue::Placement& placement, int32_t dpiX, int32_t dpiY,
                     queue::FramePosition drawnPosition = {});

// Print interpolation. The picture prints at ppiX = W / ((right - left) /
// dpiX) and ppiY likewise (spans here, not sizes). When either falls below
// 0.75 x threshold, the size round(W x f) x round(H x f) with f the larger
// of threshold / ppiX and threshold / ppiY; otherwise (and always for a
// threshold of 0 or less) nothing.
[[nodiscard]] std::optional<queue::ImageSize> interpolationSize(queue::ImageSize picture,
                                                                const queue::Placement& placement, int32_t dpiX,
                                                                int32_t dpiY, int32_t threshold);

// Resamples the picture to interpolationSize with `filter` and support 2;
// returns whether it did.
bool interpolateForPrint(imaging::Image& image, const queue::Placement& placement, int32_t dpiX, int32_t dpiY,
                         int32_t threshold, ResampleFilter filter);

// Prescaling for a picture rectangle w x h (inclusive, printer pixels):
// with ratio = h / H, nothing when it is whole; w x h when it is below 2;
// otherwise, with k its whole part, round(W x f) x round(H x f) for
// f = (h / k) / H, so the printer enlarges by exactly k vertically.
[[nodiscard]] std::optional<queue::ImageSize> prescaleSize(queue::ImageSize picture,
                                                           const queue::Placement& pictureRect);

// Resamples the picture to prescaleSize with `filter`; returns whether it
// did.
bool prescale(imaging::Image& image, const queue::Placement& pictureRect, ResampleFilter filter);

struct PrintOptions {
  queue::FitMode fitMode = queue::FitMode::RotateImage;
  int32_t threshold = 160;  // dpi; 0 or less: no interpolation
  ResampleFilter filter = ResampleFilter::BicubicSpline;
  // Where the "Crop Image" cut sits: the entry's own, in the axes of the
  // picture before its turn (queue/frame_cut.h).
  queue::FramePosition framePosition;
};

struct PreparedSteps {
  bool turned = false;
  bool cropped = false;
  bool interpolated = false;
};

// The preparation of a W x H picture that leaves its pixels as they are:
// the turn, and the part of the turned picture that prints (all of it, or
// the crop to the placement in "Crop Image").
struct PictureFit {
  bool turned = false;
  queue::ImageSize whole;     // the turned picture's size
  queue::ImageSize prepared;  // the turned and cut picture's size
  enhance::PixelRect part;    // in the turned picture; right and bottom exclusive
};

// The fit that leaves a picture as it is: not turned, all of it.
[[nodiscard]] PictureFit wholePicture(const imaging::Image& picture);

// preparePrintImage's turn and crop for a picture of `picture`'s size,
// without its pixels; std::nullopt when the preparation would resample it
// (interpolation).
[[nodiscard]] std::optional<PictureFit> fitWithoutResampling(queue::ImageSize picture,
                                                             const queue::Placement& placement, int32_t dpiX,
                                                             int32_t dpiY, const PrintOptions& options);

// Whether a picture of `reduced` size can stand for one of `full` size at
// the placement: both turn alike, neither is interpolated, and the turned
// and cut reduced picture still has a pixel for every printer pixel of the
// placement, so the printer only ever reduces it.
[[nodiscard]] bool reducedPictureServes(queue::ImageSize full, queue::ImageSize reduced,
                                        const queue::Placement& placement, int32_t dpiX, int32_t dpiY,
                                        const PrintOptions& options);

// What the print job does to a freshly loaded picture, in order: the
// orientation match, the crop to the placement (in "Crop Image" only) and
// the interpolation.
PreparedSteps preparePrintImage(imaging::Image& image, const queue::Placement& placement, int32_t dpiX, int32_t dpiY,
                                const PrintOptions& options);

}  // namespace lumora::print
