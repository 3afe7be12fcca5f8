#pragma once

// The slide show's pictures: one function makes the picture of a slide, and
// a prefetch makes the next one on another core while the current one is
// shown. Both give the same pixels for the same request.

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "enhance/filter_file.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"
#include "queue/bound_fitting.h"
#include "viewer/screen_colour.h"

namespace lumora::viewer {

// Everything a slide's picture depends on.
struct SlideRequest {
  std::string file;
  queue::ImageSize wanted;  // the picture area, screen pixels
  double monitorGamma = 1.0;
  enhance::GlobalFilter global;
  ScreenColour colour;
  bool cameraOrientation = true;  // pictures turned upright as their camera was held
};
[[nodiscard]] bool sameSlide(const SlideRequest& a, const SlideRequest& b);

// The filtered picture fitted to the wanted size (JPEG files decoded at the
// reduced scale the size allows); an empty image when the file cannot be
// read.
[[nodiscard]] imaging::Image slidePicture(imaging::ImageCodec& codec, const SlideRequest& request);

class SlidePrefetch {
 public:
  // The prefetch decodes with a codec of its own: decoders are not shared
  // between threads.
  explicit SlidePrefetch(std::unique_ptr<imaging::ImageCodec> codec);
  ~SlidePrefetch();
  SlidePrefetch(const SlidePrefetch&) = delete;
  SlidePrefetch& operator=(const SlidePrefetch&) = delete;

  // Starts making `request`'s picture; an earlier one still running is
  // finished first (the codec serves one at a time).
  void start(SlideRequest request);
  // The prefetched picture when it was made for exactly `request` (waiting
  // for it when it is still being made); std::nullopt otherwise.
  [[nodiscard]] std::optional<imaging::Image> take(const SlideRequest& request);

 private:
  std::unique_ptr<imaging::ImageCodec> m_codec;
  std::optional<SlideRequest> m_request;
  std::future<imaging::Image> m_picture;
};

}  // namespace lumora::viewer
