#pragma once

// Geometry of the filter: rotation by any angle, crop and the left-right
// mirror, on 24-bit images in memory.
//
// Rectangles are exclusive: a rectangle of the whole W x H image is
// left 0, top 0, right W, bottom H.

#include <cstdint>

#include "enhance/filter_params.h"
#include "imaging/image.h"

namespace lumora::enhance {

struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  [[nodiscard]] int32_t width() const { return right - left; }
  [[nodiscard]] int32_t height() const { return bottom - top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A filter's crop fractions made safe to use: each clamped to 0..1 (NaN
// counts as 0) and a reversed pair (a frame drawn right to left) put in
// order. An axis whose two fractions are equal is not cropped and spans
// 0..1, so a crop set on one axis only keeps the other whole.
struct CropSpan {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;
};
[[nodiscard]] CropSpan cropSpanOf(const FilterParams& params);

// The crop rectangle of a W x H image (W, H >= 1): left = round(W x left),
// right = round(W x right), top and bottom likewise with H, halves to even,
// from cropSpanOf. A side that rounds to nothing keeps one pixel.
[[nodiscard]] PixelRect cropRectOf(int32_t width, int32_t height, const FilterParams& params);

// The part of `image` inside `rect`, which is first limited to the image.
// A rectangle with nothing inside the image gives a copy of the whole image.
[[nodiscard]] imaging::Image cropImage(const imaging::Image& image, PixelRect rect);

// Left-right mirror in place.
void mirrorImage(imaging::Image& image);

// The `width` pixels of one row in reverse order, in place.
void mirrorRow(uint8_t* row, int32_t width);

// Largest picture rotateImage makes, in pixels; a larger result throws
// std::length_error before anything is allocated.
inline constexpr int64_t kMaxRotatedPixels = 400'000'000;

// The image turned by `degrees`, positive clockwise. Multiples of 90 turn
// exactly (a quarter turn exchanges width and height). Any other angle
// resamples bilinearly onto the bounding box of the turned picture,
// round(W|cos| + H|sin|) x round(W|sin| + H|cos|), centred on the picture's
// centre; area the source does not cover is white and the picture's edge is
// blended with that white. A non-finite angle, or an empty image, gives a
// copy.
[[nodiscard]] imaging::Image rotateImage(const imaging::Image& image, double degrees);

// The size rotateImage gives a width x height picture, without its pixels.
[[nodiscard]] PixelRect rotatedBounds(int32_t width, int32_t height, double degrees);

// The rectangle cropImage takes of a width x height picture.
[[nodiscard]] PixelRect croppedBounds(int32_t width, int32_t height, PixelRect rect);

}  // namespace lumora::enhance
