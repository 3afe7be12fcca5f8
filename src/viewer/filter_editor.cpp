/*
 * Holds the filter editor's rules that need no window: the slider mapping on two scales, drawing
 * the crop frame into a picture, loading the reduced reference picture, and translating between
 * image pixels and the shown picture. loadEditorPicture gives the reference and the image's own
 * size. displayFilterParams and imagePixelOfShown then take the shown, reference and image sizes,
 * so that blemish spots and clicks made on the small picture match the full image.
 */
#include "viewer/filter_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "common/numeric.h"
#include "enhance/filtered_pipeline.h"
#include "files/thumbnail_cache.h"

namespace lumora::viewer {

namespace {

int halfRange(SliderScale scale) {
  return scale == SliderScale::Sharpen ? 9 : 100;
}

}  // namespace

int sliderFromValue(SliderScale scale, int value) {
  const int range = halfRange(scale);
  // A value of 0 on Sharpen gives 9 x 100 / 18 = 50. A value of 1 gives 1000 / 18 = 55.6, which
  // rounds to 56. On Percent, -100 gives 0.
  return std::clamp(static_cast<int>(divideRoundHalfEven(int64_t{value + range} * 100, 2 * range)), 0, 100);
}

int valueFromSlider(SliderScale scale, int position) {
  // Position 75 on Sharpen gives 25 x 9 / 50 = 4.5, which rounds to even: 4. On Percent it gives
  // 50.
  return static_cast<int>(divideRoundHalfEven(int64_t{position - 50} * halfRange(scale), 50));
}

void drawCropFrame(imaging::Image& picture, const CropFrame& frame) {
  if (picture.empty()) return;
  const auto mark = [&picture](int32_t x, int32_t y, int32_t along) {
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
    const uint8_t level = (along % 2 != 0) ? 0 : 255;
    picture.setPixel(x, y, {level, level, level});
  };
  // Sorting the corners makes a frame dragged in any direction draw the same.
  const int32_t left = std::min(frame.x1, frame.x2);
  const int32_t right = std::max(frame.x1, frame.x2);
  const int32_t top = std::min(frame.y1, frame.y2);
  const int32_t bottom = std::max(frame.y1, frame.y2);
  for (int32_t x = left; x <= right; ++x) {
    mark(x, top, std::abs(x));
    mark(x, bottom, std::abs(x));
  }
  // The corners are drawn by both passes. The vertical pass writes last, so each corner takes the
  // colour its row coordinate gives.
  for (int32_t y = top; y <= bottom; ++y) {
    mark(left, y, std::abs(y));
    mark(right, y, std::abs(y));
  }
}

EditorPicture loadEditorPicture(imaging::ImageCodec& codec, const std::string& imagePath, queue::ImageSize wanted,
                                double monitorGamma) {
  EditorPicture loaded;
  const imaging::ImageFileInfo info = codec.readFileInfo(imagePath);
  if (info.width <= 0 || info.height <= 0) {
    loaded.failure = imaging::FailureKind::Unreadable;
    loaded.message = imagePath + ": no picture to show";
    return loaded;
  }
  loaded.imageSize = {info.width, info.height};
  // Sides of zero or below become 1 before the wanted size is limited against the image's size.
  wanted = enhance::limitWantedToImage({std::max(wanted.width, 1), std::max(wanted.height, 1)}, loaded.imageSize);
  int decodeScale = 1;
  imaging::ReadResult read = enhance::readForDisplay(codec, imagePath, info, wanted, true, decodeScale);
  if (!read.ok()) {
    loaded.failure = read.failure;
    loaded.message = read.message;
    return loaded;
  }
  // Every change refilters this picture, so it is no larger than shown.
  if (read.image.width() > wanted.width || read.image.height() > wanted.height) {
    loaded.reference = files::scaleToThumbnail(read.image, wanted.width, wanted.height);
  } else {
    loaded.reference = std::move(read.image);
  }
  // The monitor gamma is applied once, to the reference. Every refiltered picture starts from
  // these corrected pixels.
  enhance::applyGamma(loaded.reference, monitorGamma);
  return loaded;
}

enhance::FilterParams displayFilterParams(const enhance::FilterParams& params, queue::ImageSize image,
                                          queue::ImageSize shown) {
  enhance::FilterParams scaled = params;
  // The filter is returned unchanged when the sizes match or a width is not positive.
  if (image.width <= 0 || shown.width <= 0 || (image.width == shown.width && image.height == shown.height)) {
    return scaled;
  }
  // Only the widths set the factor. An image 4000 wide shown at 1000 gives 0.25, and a spot at x
  // 1203 moves to round(300.75) = 301.
  const long double factor = static_cast<long double>(shown.width) / image.width;
  const auto scale = [factor](const std::string& text) {
    return std::to_string(roundToInt(readLeadingInt(text) * factor));
  };
  // The loop stops at spotCount or at the vector's end, whichever comes first.
  for (int i = 0; i < params.spotCount && i < static_cast<int>(scaled.blemishes.size()); ++i) {
    enhance::BlemishSpot& spot = scaled.blemishes[static_cast<size_t>(i)];
    const int32_t radius = readLeadingInt(spot.radius);
    spot.x = scale(spot.x);
    spot.y = scale(spot.y);
    // A spot stays a spot at any scale, and keeps its kind.
    int32_t shownRadius = roundToInt(radius * factor);
    // A radius of 1 at factor 0.25 rounds to 0. It is kept at 1 instead, and a negative radius
    // keeps its sign.
    if (shownRadius == 0 && radius != 0) shownRadius = radius > 0 ? 1 : -1;
    spot.radius = std::to_string(shownRadius);
  }
  return scaled;
}

PixelPosition imagePixelOfShown(int32_t x, int32_t y, const enhance::FilterParams& params, queue::ImageSize shown,
                                queue::ImageSize reference, queue::ImageSize image) {
  if (shown.width <= 0 || shown.height <= 0 || reference.width <= 0 || reference.height <= 0 || image.width <= 0 ||
      image.height <= 0) {
    return {};
  }
  // Pixel centres, relative to the shown picture's centre.
  double px = x + 0.5 - shown.width / 2.0;
  const double py = y + 0.5 - shown.height / 2.0;
  if (params.mirror) px = -px;
  // The turn was clockwise by the rotation: turn back.
  const double angle = params.working.rotation * std::numbers::pi / 180.0;
  const double rx = px * std::cos(angle) + py * std::sin(angle) + reference.width / 2.0;
  const double ry = -px * std::sin(angle) + py * std::cos(angle) + reference.height / 2.0;
  const auto toImage = [](double r, int32_t referenceSide, int32_t imageSide) {
    // A hair above: a turn by a quarter leaves sines and cosines a hair off.
    const double v = std::floor(r * imageSide / referenceSide + 1e-6);
    // Clamping keeps points that fall on the turned picture's empty corners inside the image.
    return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(imageSide - 1)));
  };
  return {toImage(rx, reference.width, image.width), toImage(ry, reference.height, image.height)};
}

}  // namespace lumora::viewer
