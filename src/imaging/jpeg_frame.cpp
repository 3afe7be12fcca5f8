#include "imaging/jpeg_frame.h"

#include <algorithm>
#include <cstddef>

#include "imaging/image_codec.h"

namespace lumora::imaging {

std::optional<JpegFrame> readJpegFrame(std::string_view bytes) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  size_t at = 2;
  int adobeTransform = -1;
  while (at + 4 <= bytes.size()) {
    // The decoder skips stray bytes up to the next marker; so does this.
    if (byte(at) != 0xFF) {
      ++at;
      continue;
    }
    const unsigned char marker = byte(at + 1);
    if (marker == 0xFF || marker == 0x00) {
      ++at;
      continue;
    }
    const size_t length = (static_cast<size_t>(byte(at + 2)) << 8) | byte(at + 3);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 10 > bytes.size()) return std::nullopt;
      JpegFrame result;
      result.precision = byte(at + 4);
      result.height = (static_cast<int64_t>(byte(at + 5)) << 8) | byte(at + 6);
      result.width = (static_cast<int64_t>(byte(at + 7)) << 8) | byte(at + 8);
      result.components = byte(at + 9);
      result.marker = marker;
      result.adobeTransform = adobeTransform;
      // Three component specifications of three bytes each follow.
      if (result.components == 3 && at + 19 <= bytes.size()) {
        result.namedRgb = byte(at + 10) == 'R' && byte(at + 13) == 'G' && byte(at + 16) == 'B';
      }
      return result;
    }
    if (marker == 0xDA) return std::nullopt;
    // APP14 "Adobe": version (2 bytes), flags (4), then the transform.
    if (marker == 0xEE && length >= 14 && at + 16 <= bytes.size() && bytes.substr(at + 4, 5) == "Adobe") {
      adobeTransform = byte(at + 15);
    }
    at += 2 + std::max<size_t>(length, 2);
  }
  return std::nullopt;
}

std::optional<JpegFrame> placeableJpegFrame(std::string_view bytes) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
  if (byte(bytes.size() - 2) != 0xFF || byte(bytes.size() - 1) != 0xD9) return std::nullopt;
  const std::optional<JpegFrame> frame = readJpegFrame(bytes);
  if (!frame || frame->precision != 8 || frame->width <= 0 || frame->height <= 0) return std::nullopt;
  // What the decoder would refuse is not placed either.
  if (frame->width * frame->height > kMaxImagePixels) return std::nullopt;
  if (frame->marker != 0xC0 && frame->marker != 0xC1 && frame->marker != 0xC2) return std::nullopt;
  if (frame->components != 1 && frame->components != 3) return std::nullopt;
  if (frame->components == 3 && (frame->namedRgb || frame->adobeTransform == 0)) return std::nullopt;
  return frame;
}

}  // namespace lumora::imaging
