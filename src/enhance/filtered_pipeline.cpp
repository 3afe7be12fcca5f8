/*
 * Reads an image through the codec, finds its filter (its own file, else the global one) and runs
 * the steps filterPlan picks, either at full size or as a display load with reduced decoding and
 * monitor gamma. applyFilter walks the plan, merging an exposure step followed by
 * brightness/contrast into one table, and a run of channel steps, with a mirror right after it,
 * into one call. filteredSize predicts a filtered size without pixels, which lets the reduced load
 * choose a decode scale. Codec failures, and std::length_error or std::bad_alloc thrown while
 * filtering, come back in the result structs instead of propagating.
 */
#include "enhance/filtered_pipeline.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "common/numeric.h"
#include "enhance/blemish_corrector.h"
#include "enhance/geometry_ops.h"
#include "enhance/noise_correction.h"
#include "imaging/image_type.h"

namespace lumora::enhance {

using imaging::FailureKind;
using imaging::Image;

namespace {

queue::ImageSize sizeOf(const Image& image) {
  return {image.width(), image.height()};
}

// Runs the filter, turning a picture too large to hold into a failure.
bool filterGuarded(Image& image, const FilterParams& params, FilterScope scope, std::string& message) {
  try {
    applyFilter(image, params, scope);
    return true;
  } catch (const std::length_error& error) {
    message = std::string("the filtered picture is too large: ") + error.what();
  } catch (const std::bad_alloc&) {
    message = "not enough memory to filter the picture";
  }
  return false;
}

// On a read failure only the failure and message are copied and the image stays empty; a filter
// failure becomes Unreadable and drops the image. fullSize is the result's own size here; the
// reduced load overwrites it afterwards.
FilteredImage filteredFrom(imaging::ReadResult read, const FilterParams* params) {
  FilteredImage result;
  if (!read.ok()) {
    result.failure = read.failure;
    result.message = read.message;
    return result;
  }
  result.image = std::move(read.image);
  result.warning = std::move(read.warning);
  result.sizeBeforeFilter = sizeOf(result.image);
  if (params != nullptr) {
    if (!filterGuarded(result.image, *params, FilterScope::Whole, result.message)) {
      result.failure = FailureKind::Unreadable;
      result.image = Image();
      return result;
    }
    result.filtered = true;
  }
  result.fullSize = sizeOf(result.image);
  return result;
}

// The filter for a picture decoded at 1/scale: the blemish spots, given in
// pixels of the whole picture, moved onto the reduced one.
FilterParams atScale(FilterParams params, int scale) {
  // Integer division truncates; coordinates never drop below 0 and the radius never below 1, e.g.
  // at scale 4, x "1023" becomes "255" and radius "2" becomes "1".
  const auto scaled = [scale](const std::string& text, int least) {
    return std::to_string(std::max(readLeadingInt(text) / scale, least));
  };
  for (BlemishSpot& spot : params.blemishes) {
    spot.x = scaled(spot.x, 0);
    spot.y = scaled(spot.y, 0);
    spot.radius = scaled(spot.radius, 1);
  }
  return params;
}

// The image's own filter, else the global one; std::nullopt with neither,
// and when no filters apply.
std::optional<FilterParams> filterOf(const std::string& imagePath, const GlobalFilter& global) {
  // Returns before any file is read.
  if (global.noFilters) return std::nullopt;
  FilterParams params;
  // Cleared first because fields whose lines are missing from the file keep their prior values;
  // the snapshot is not used.
  clearFilterParams(params);
  AppliedFilter snapshot;
  if (!readFilterFile(filterFileOf(imagePath), params, global, snapshot)) return std::nullopt;
  return params;
}

}  // namespace

std::vector<FilterStep> filterPlan(const FilterParams& params, FilterScope scope) {
  const FilterWorking& w = params.working;
  // CorrectionsOnly drops the blemish, rotation and mirror steps; the crop joins only under Whole.
  const bool whole = scope != FilterScope::CorrectionsOnly;
  std::vector<FilterStep> plan;
  const auto add = [&plan](FilterOp op, int first = 0, int second = 0, HueSelection selection = {}) {
    FilterStep step;
    step.op = op;
    step.first = first;
    step.second = second;
    step.selection = selection;
    plan.push_back(step);
  };
  if (whole && params.blemishCount() > 0) add(FilterOp::Blemishes);
  if (whole && w.rotation != 0) add(FilterOp::Rotate, w.rotation);
  if (scope == FilterScope::Whole && params.cropInForce()) add(FilterOp::Crop);
  if (params.darkCurrentFix) add(FilterOp::DarkCurrent);
  if (params.highIsoNoiseFilter) add(FilterOp::HighIsoNoise);
  if (params.exposureCorrection) add(FilterOp::Exposure);
  if (w.brightness != 0 || w.contrast != 0) add(FilterOp::BrightnessContrast, w.brightness, w.contrast);
  if (w.sharpen != 0) add(FilterOp::Sharpen, w.sharpen);
  // channelCalls may give several calls; each becomes its own Channels step, merged again by
  // applyFilter.
  for (const HueCall& call : channelCalls(w)) add(FilterOp::Channels, call.amount, 0, call.selection);
  if (whole && params.mirror) add(FilterOp::Mirror);
  return plan;
}

void applyFilterStep(Image& image, const FilterStep& step, const FilterParams& params) {
  switch (step.op) {
    case FilterOp::Blemishes:
      correctBlemishes(image, blemishMarksOf(params), blemishModeFromText(params.blemishMode));
      break;
    // Rotate and Crop replace the image with one of another size.
    case FilterOp::Rotate: image = rotateImage(image, step.first); break;
    case FilterOp::Crop: image = cropImage(image, cropRectOf(image.width(), image.height(), params)); break;
    case FilterOp::DarkCurrent: fixDarkCurrent(image); break;
    case FilterOp::HighIsoNoise: filterHighIsoNoise(image); break;
    case FilterOp::Exposure: correctExposure(image); break;
    case FilterOp::BrightnessContrast: adjustBrightnessContrast(image, step.first, step.second); break;
    case FilterOp::Sharpen: sharpenOrSmooth(image, step.first); break;
    case FilterOp::Channels: adjustHueRange(image, step.selection, step.first); break;
    case FilterOp::Mirror: mirrorImage(image); break;
  }
}

void applyFilter(Image& image, const FilterParams& params, FilterScope scope) {
  if (image.empty()) return;
  // Steps that change each pixel by itself share one pass over the
  // picture where they follow one another; the result is the same as
  // step by step.
  const std::vector<FilterStep> plan = filterPlan(params, scope);
  for (size_t i = 0; i < plan.size(); ++i) {
    const FilterStep& step = plan[i];
    // In plan order exposure is directly followed by brightness/contrast exactly when both are in
    // force. When exposureTable gives nothing, the identity is used, so the merged table is just
    // the brightness/contrast table.
    if (step.op == FilterOp::Exposure && i + 1 < plan.size() && plan[i + 1].op == FilterOp::BrightnessContrast) {
      // The exposure's table is found on the picture as it is; the
      // brightness and contrast table then maps what it gives.
      const std::optional<std::array<uint8_t, 256>> exposure = exposureTable(image);
      const std::array<uint8_t, 256> toned = brightnessContrastTable(plan[i + 1].first, plan[i + 1].second);
      std::array<uint8_t, 256> table{};
      for (size_t v = 0; v < table.size(); ++v) table[v] = toned[exposure ? (*exposure)[v] : v];
      applyChannelTable(image, table);
      // Skips the brightness/contrast step just folded in.
      ++i;
      continue;
    }
    if (step.op != FilterOp::Channels) {
      applyFilterStep(image, step, params);
      continue;
    }
    std::vector<HueCall> calls;
    for (; i < plan.size() && plan[i].op == FilterOp::Channels; ++i)
      calls.push_back({plan[i].selection, plan[i].first});
    // The inner loop leaves i on the first non-channel step, which can only be the mirror or the
    // end. A following mirror is handed to adjustHueRanges and skipped by the outer ++i; otherwise
    // --i lets the outer ++i land back on that index.
    const bool mirror = i < plan.size() && plan[i].op == FilterOp::Mirror;
    if (!mirror) --i;
    adjustHueRanges(image, calls, mirror);
  }
}

FilteredImage loadFilteredDib(imaging::ImageCodec& codec, const std::string& imagePath, const GlobalFilter& global) {
  imaging::ReadResult read = codec.readImage(imagePath);
  // A failed read returns before any filter file is looked up.
  if (!read.ok()) return filteredFrom(std::move(read), nullptr);
  const std::optional<FilterParams> params = filterOf(imagePath, global);
  return filteredFrom(std::move(read), params ? &*params : nullptr);
}

queue::ImageSize filteredSize(queue::ImageSize picture, const FilterParams& params) {
  for (const FilterStep& step : filterPlan(params, FilterScope::Whole)) {
    // Only Rotate and Crop change the size; every other step leaves bounds at the full picture. A
    // side at 0 stops the loop.
    if (picture.width <= 0 || picture.height <= 0) break;
    PixelRect bounds{0, 0, picture.width, picture.height};
    if (step.op == FilterOp::Rotate) bounds = rotatedBounds(picture.width, picture.height, step.first);
    if (step.op == FilterOp::Crop) {
      bounds = croppedBounds(picture.width, picture.height, cropRectOf(picture.width, picture.height, params));
    }
    picture = {bounds.width(), bounds.height()};
  }
  return picture;
}

FilteredImage loadFilteredDib(imaging::ImageCodec& codec, const std::string& imagePath, const GlobalFilter& global,
                              const ReducedSizeCheck& serves) {
  // Found before the header is read because the filtered sizes decide the scale.
  const std::optional<FilterParams> params = filterOf(imagePath, global);
  const imaging::ImageFileInfo info = codec.readFileInfo(imagePath);
  if (serves && imaging::readsReduced(info.typeText) && info.width > 0 && info.height > 0) {
    const queue::ImageSize header{info.width, info.height};
    const queue::ImageSize full = params ? filteredSize(header, *params) : header;
    // Beyond 8 only where an embedded thumbnail or preview may give it.
    for (const int scale : {32, 16, 8, 4, 2}) {
      if (scale > imaging::largestReduction(info.typeText)) continue;
      // The decoder rounds reduced sides up.
      const queue::ImageSize decoded{(info.width + scale - 1) / scale, (info.height + scale - 1) / scale};
      if (!serves(full, params ? filteredSize(decoded, *params) : decoded)) continue;
      imaging::ReadResult read = codec.readScaled(imagePath, scale);
      // A failed read or a size other than the predicted one abandons reduction entirely (break,
      // not continue) and falls to the full read below.
      if (!read.ok() || read.image.width() != decoded.width || read.image.height() != decoded.height) break;
      const std::optional<FilterParams> reduced = params ? std::optional(atScale(*params, scale)) : std::nullopt;
      FilteredImage result = filteredFrom(std::move(read), reduced ? &*reduced : nullptr);
      result.decodeScale = scale;
      // sizeBeforeFilter stays the reduced picture's size, while fullSize reports the full-scale
      // prediction.
      result.fullSize = full;
      return result;
    }
  }
  return filteredFrom(codec.readImage(imagePath), params ? &*params : nullptr);
}

bool filterChangesPixels(const std::string& imagePath, const GlobalFilter& global) {
  const std::optional<FilterParams> params = filterOf(imagePath, global);
  // A filter file whose plan is empty (a neutral filter) counts as changing nothing.
  return params && !filterPlan(*params, FilterScope::Whole).empty();
}

FilteredImage loadFilteredDib(imaging::ImageCodec& codec, const std::string& imagePath,
                              const FilterParams& editorParams) {
  return filteredFrom(codec.readImage(imagePath), &editorParams);
}

queue::ImageSize wantedSizeForCrop(queue::ImageSize wanted, const FilterParams& params) {
  if (!params.cropInForce()) return wanted;
  const CropSpan span = cropSpanOf(params);
  // E.g. a crop spanning 0.5 of the width and 0.8 of the height gives e = 0.5, so 800x600 is
  // wanted as 1600x1200.
  const long double e = std::min(span.right - span.left, span.bottom - span.top);
  // Also catches NaN.
  if (!(e > 0)) return wanted;
  return {roundToInt(wanted.width / e), roundToInt(wanted.height / e)};
}

queue::ImageSize limitWantedToImage(queue::ImageSize wanted, queue::ImageSize image) {
  // Both sides are replaced even when only one is too small.
  if (image.width < wanted.width || image.height < wanted.height) return image;
  return wanted;
}

int jpegDecodeScale(queue::ImageSize image, queue::ImageSize wanted, bool fitToView) {
  if (!fitToView || wanted.width <= 0 || wanted.height <= 0) return 1;
  // Integer division: 4000x3000 wanted at 800x600 gives min(5, 5) = 5, so scale 4.
  const int32_t ratio = std::min(image.width / wanted.width, image.height / wanted.height);
  if (ratio >= 8) return 8;
  if (ratio >= 4) return 4;
  if (ratio >= 2) return 2;
  return 1;
}

imaging::ReadResult readForDisplay(imaging::ImageCodec& codec, const std::string& imagePath,
                                   const imaging::ImageFileInfo& info, queue::ImageSize wanted, bool fitToView,
                                   int& decodeScale) {
  decodeScale = 1;
  if (!imaging::readsReduced(info.typeText)) return codec.readImage(imagePath);
  decodeScale = jpegDecodeScale({info.width, info.height}, wanted, fitToView);
  // An embedded thumbnail or preview serves pictures smaller still.
  const int largest = imaging::largestReduction(info.typeText);
  // The scale reaches 8 only with fitToView and positive wanted sides, so the first condition also
  // guards the divisions; each doubling needs both ratios and the type's largest reduction to
  // allow it.
  while (decodeScale >= 8 && decodeScale * 2 <= largest && info.width / wanted.width >= decodeScale * 2 &&
         info.height / wanted.height >= decodeScale * 2) {
    decodeScale *= 2;
  }
  return codec.readScaled(imagePath, decodeScale);
}

double effectiveGamma(double gamma) {
  if (std::isnan(gamma)) return 1.0;
  return gamma < 0.01 ? 0.01 : gamma;
}

std::array<uint8_t, 256> gammaTable(double gamma) {
  gamma = effectiveGamma(gamma);
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    // E.g. at gamma 2.2, v = 128 maps to about 186.4, stored as 186.
    const long double mapped = 255.0L * std::pow(static_cast<long double>(v) / 255.0L, 1.0L / gamma);
    table[static_cast<size_t>(v)] = static_cast<uint8_t>(std::clamp(roundToInt(mapped), 0, 255));
  }
  return table;
}

void applyGamma(Image& image, double gamma) {
  // Only the first 3 x width bytes of each row are mapped.
  if (effectiveGamma(gamma) == 1.0 || image.empty()) return;
  const std::array<uint8_t, 256> table = gammaTable(gamma);
  const size_t rowBytes = 3 * static_cast<size_t>(image.width());
  for (int32_t y = 0; y < image.height(); ++y) {
    uint8_t* row = image.row(y);
    for (size_t i = 0; i < rowBytes; ++i) row[i] = table[row[i]];
  }
}

DisplayImage loadDisplayImage(imaging::ImageCodec& codec, const std::string& imagePath, queue::ImageSize wanted,
                              bool fitToView, double monitorGamma, const GlobalFilter& global) {
  DisplayImage shown;
  clearFilterParams(shown.params);
  const std::optional<FilterParams> filter = filterOf(imagePath, global);
  // Enlarged before limitWantedToImage, so the picture's own size still caps the result.
  if (fitToView && filter) wanted = wantedSizeForCrop(wanted, *filter);

  const imaging::ImageFileInfo info = codec.readFileInfo(imagePath);
  if (info.width <= 0 || info.height <= 0) {
    shown.failure = FailureKind::Unreadable;
    shown.message = imagePath + ": no picture to show";
    return shown;
  }
  wanted = limitWantedToImage(wanted, {info.width, info.height});
  imaging::ReadResult read = readForDisplay(codec, imagePath, info, wanted, fitToView, shown.decodeScale);
  if (!read.ok()) {
    shown.failure = read.failure;
    shown.message = read.message;
    return shown;
  }
  shown.picture = std::move(read.image);
  shown.warning = std::move(read.warning);
  if (fitToView) {
    applyGamma(shown.picture, monitorGamma);
  } else {
    // The reference gets the gamma; the picture to be filtered does not.
    shown.reference = shown.picture.clone();
    applyGamma(*shown.reference, monitorGamma);
  }
  shown.sizeBeforeFilter = sizeOf(shown.picture);
  if (filter) {
    // Set before filtering, so the filter found stays in params even when filtering fails.
    shown.params = *filter;
    // Without fitToView the crop is left out, as the crop is edited on the whole picture.
    if (!filterGuarded(shown.picture, *filter, fitToView ? FilterScope::Whole : FilterScope::WithoutCrop,
                       shown.message)) {
      shown.failure = FailureKind::Unreadable;
      shown.picture = Image();
      shown.reference.reset();
      return shown;
    }
    shown.filtered = true;
  }
  // Differs from sizeBeforeFilter only through rotation and crop.
  shown.sizeAfterFilter = sizeOf(shown.picture);
  return shown;
}

}  // namespace lumora::enhance
