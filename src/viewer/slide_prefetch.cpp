/*
 * Makes slide pictures: slidePicture does it on the spot, and SlidePrefetch does it ahead of time
 * on its own codec in a std::async task. start records the request and launches the task. take
 * hands over the result only when the recorded request matches under sameSlide, then drops the
 * request so each result is taken at most once. A running task is waited for before a new one
 * starts and before the object goes away.
 */
#include "viewer/slide_prefetch.h"

#include "enhance/filtered_pipeline.h"

namespace lumora::viewer {

imaging::Image slidePicture(imaging::ImageCodec& codec, const SlideRequest& request) {
  // Set before every load, because the same codec may last have served a request with the other
  // setting.
  codec.setCameraOrientation(request.cameraOrientation);
  enhance::DisplayImage shown =
      loadScreenImage(codec, request.file, request.wanted, request.monitorGamma, request.global, request.colour);
  if (!shown.ok()) return {};
  return std::move(shown.picture);
}

bool sameSlide(const SlideRequest& a, const SlideRequest& b) {
  // Of the global filter, only its on flag and file take part in the match.
  return a.file == b.file && a.wanted.width == b.wanted.width && a.wanted.height == b.wanted.height &&
         a.monitorGamma == b.monitorGamma && a.global.on == b.global.on && a.global.file == b.global.file &&
         a.colour == b.colour && a.cameraOrientation == b.cameraOrientation;
}

SlidePrefetch::SlidePrefetch(std::unique_ptr<imaging::ImageCodec> codec) : m_codec(std::move(codec)) {}

SlidePrefetch::~SlidePrefetch() {
  if (m_picture.valid()) m_picture.wait();
}

void SlidePrefetch::start(SlideRequest request) {
  if (!m_codec) return;
  if (m_picture.valid()) m_picture.wait();
  m_request = request;
  // The task holds the raw codec pointer; the destructor's wait keeps m_codec alive until the task
  // is done.
  m_picture = std::async(std::launch::async, [codec = m_codec.get(), request = std::move(request)] {
    return slidePicture(*codec, request);
  });
}

std::optional<imaging::Image> SlidePrefetch::take(const SlideRequest& request) {
  if (!m_request || !sameSlide(*m_request, request) || !m_picture.valid()) return std::nullopt;
  m_request.reset();
  // get blocks until the task finishes and leaves the future invalid, so a second take for the
  // same request returns std::nullopt.
  return m_picture.get();
}

}  // namespace lumora::viewer
