#pragma once

// The filtered image pipeline: an image file read, its filter found and
// applied in one fixed order, all in memory.
//
// The order (each step skipped when its value is 0 or its switch off):
//   1 blemish corrector    2 rotation        3 crop (of the turned size)
//   4 dark current fix     5 high ISO noise  6 exposure correction
//   7 brightness/contrast  8 sharpen/smooth  9 colour channels  10 mirror
//
// Two forms use it: the full-size form (loadFilteredDib: printing, new
// enhanced images) and the display form (loadDisplayImage: slide show,
// full-screen view, previews, thumbnails), which may decode JPEG files at a
// reduced scale and applies the monitor gamma.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "enhance/filter_file.h"
#include "enhance/filter_params.h"
#include "enhance/tone_colour.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"
#include "queue/bound_fitting.h"

namespace lumora::enhance {

// Which of the ten steps a caller wants.
enum class FilterScope {
  Whole,            // all ten
  WithoutCrop,      // all but the crop: the crop is edited on the whole picture
  CorrectionsOnly,  // steps 4 to 9, for the blemish magnifier's piece
};

enum class FilterOp {
  Blemishes,
  Rotate,
  Crop,
  DarkCurrent,
  HighIsoNoise,
  Exposure,
  BrightnessContrast,
  Sharpen,
  Channels,
  Mirror,
};

// One operation with the values it is called with.
struct FilterStep {
  FilterOp op = FilterOp::Mirror;
  int first = 0;           // Rotate: degrees; BrightnessContrast: brightness; Sharpen and Channels: the amount
  int second = 0;          // BrightnessContrast: contrast
  HueSelection selection;  // Channels: the colour ranges
  friend bool operator==(const FilterStep&, const FilterStep&) = default;
};

// The operations a parsed filter makes, in order: one step per operation
// in force; the channels as channelCalls gives them. A neutral filter
// makes none.
[[nodiscard]] std::vector<FilterStep> filterPlan(const FilterParams& params, FilterScope scope);

// One step on `image`; `params` gives the crop and the blemish spots.
void applyFilterStep(imaging::Image& image, const FilterStep& step, const FilterParams& params);

// filterPlan(params, scope), step by step. May throw std::bad_alloc or
// std::length_error when a step's picture cannot be held.
void applyFilter(imaging::Image& image, const FilterParams& params, FilterScope scope);

struct FilteredImage {
  imaging::FailureKind failure = imaging::FailureKind::None;
  std::string message;                // why the file could not be read or filtered
  imaging::Image image;               // the result; empty on failure
  queue::ImageSize sizeBeforeFilter;  // the picture as read
  bool filtered = false;              // a filter was found (or given) and applied
  std::string warning;                // the decoder's warning: the picture is damaged
  int decodeScale = 1;                // a JPEG decoded at 1/decodeScale of its size
  queue::ImageSize fullSize;          // the result's size had the file been decoded whole
  [[nodiscard]] bool ok() const { return failure == imaging::FailureKind::None; }
};

// The size applyFilter(Whole) gives a picture of `picture`'s size.
[[nodiscard]] queue::ImageSize filteredSize(queue::ImageSize picture, const FilterParams& params);

// Accepts a reduced picture: its filtered size beside the full one's.
using ReducedSizeCheck = std::function<bool(queue::ImageSize full, queue::ImageSize reduced)>;

// The DIB form: reads `imagePath` at full size and applies its own filter
// file, or the global filter when it has none and `global` is on; without
// either the picture is returned unfiltered. A picture too large to filter
// fails with a message instead of throwing.
[[nodiscard]] FilteredImage loadFilteredDib(imaging::ImageCodec& codec, const std::string& imagePath,
                                            const GlobalFilter& global);

// The DIB form for a picture wanted at a known size: a file the codec reads
// reduced is read at the smallest scale (1/8, 1/4, 1/2; down to 1/32 for
// types with embedded thumbnails or previews, imaging::largestReduction)
// whose filtered size `serves` accepts, and filtered there with its blemish
// spots moved to that scale; other files, and files no scale serves, as
// loadFilteredDib.
[[nodiscard]] FilteredImage loadFilteredDib(imaging::ImageCodec& codec, const std::string& imagePath,
                                            const GlobalFilter& global, const ReducedSizeCheck& serves);

// Whether loadFilteredDib would change the picture's pixels: its own
// filter file, or the global one, makes at least one step.
[[nodiscard]] bool filterChangesPixels(const std::string& imagePath, const GlobalFilter& global);

// The same with the editor's parsed values instead of any filter file.
[[nodiscard]] FilteredImage loadFilteredDib(imaging::ImageCodec& codec, const std::string& imagePath,
                                            const FilterParams& editorParams);

// The wanted display size enlarged so that the cropped part fills it: both
// sides divided by e, the smaller of the crop's width and height fractions
// (cropSpanOf; an uncropped side counts 1), rounded halves to even and held
// to the int32 range. Unchanged when the crop is not in force.
[[nodiscard]] queue::ImageSize wantedSizeForCrop(queue::ImageSize wanted, const FilterParams& params);

// A picture smaller than the wanted size on either side is wanted at its
// own size.
[[nodiscard]] queue::ImageSize limitWantedToImage(queue::ImageSize wanted, queue::ImageSize image);

// JPEG decoding scale (1, 2, 4 or 8) for the display: the smaller of
// image width div wanted width and image height div wanted height gives 8
// from 8 up, 4 from 4, 2 from 2, else 1. Always 1 when not fitting to the
// view, or when a wanted side is not positive.
[[nodiscard]] int jpegDecodeScale(queue::ImageSize image, queue::ImageSize wanted, bool fitToView);

// The picture of a display load: a file the codec reads reduced (a JPEG,
// HEIF, AVIF or camera raw file by `info`) read at jpegDecodeScale(image,
// wanted, fitToView), or where that is 8, at 16 or 32 while the ratio
// allows and the type's largestReduction reaches (embedded thumbnails and
// previews), any other read whole. `decodeScale` receives the scale used
// (1 for other files).
[[nodiscard]] imaging::ReadResult readForDisplay(imaging::ImageCodec& codec, const std::string& imagePath,
                                                 const imaging::ImageFileInfo& info, queue::ImageSize wanted,
                                                 bool fitToView, int& decodeScale);

// The monitor gamma in force: values below 0.01 (0 among them) count as
// 0.01, NaN as 1.
[[nodiscard]] double effectiveGamma(double gamma);

// Every channel value v becomes round(255 x (v / 255)^(1 / gamma)), halves
// to even; the identity at gamma 1.
[[nodiscard]] std::array<uint8_t, 256> gammaTable(double gamma);

// gammaTable(gamma) on every channel; nothing at exactly 1.
void applyGamma(imaging::Image& image, double gamma);

// What a display control shows after loading an image.
struct DisplayImage {
  imaging::FailureKind failure = imaging::FailureKind::None;
  std::string message;
  imaging::Image picture;  // filtered, as shown
  // Without fitToView: the unfiltered picture with the gamma applied, from
  // which "Original" and "Filtered" start.
  std::optional<imaging::Image> reference;
  queue::ImageSize sizeBeforeFilter;
  queue::ImageSize sizeAfterFilter;
  int decodeScale = 1;  // JPEG files: the scale decoded at
  bool filtered = false;
  FilterParams params;  // the filter found, or cleared
  std::string warning;  // the decoder's warning: the picture is damaged (never cache it)
  [[nodiscard]] bool ok() const { return failure == imaging::FailureKind::None; }
};

// The display form of the pipeline for a picture wanted at `wanted`
// (window pixels). With fitToView the wanted size is enlarged for the
// filter's crop, JPEG files are decoded at a reduced scale, the gamma
// applies to the picture and the crop is applied. Without it the picture
// is read at full size, its unfiltered copy gets the gamma and becomes the
// reference, and the picture itself is filtered without the crop and
// without the gamma. A file whose header shows no pixels fails.
[[nodiscard]] DisplayImage loadDisplayImage(imaging::ImageCodec& codec, const std::string& imagePath,
                                            queue::ImageSize wanted, bool fitToView, double monitorGamma,
                                            const GlobalFilter& global);

}  // namespace lumora::enhance
