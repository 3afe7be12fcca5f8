#pragma once

// What a JPEG file's markers tell without decoding it: the frame header
// (size, components, coding) and whether the file ends as a complete one.

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumora::imaging {

struct JpegFrame {
  int64_t width = 0;
  int64_t height = 0;
  int components = 0;
  int precision = 0;   // bits per sample
  uint8_t marker = 0;  // the start-of-frame marker: 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
  // An Adobe marker's colour transform before the frame (0: none, the
  // samples are RGB or CMYK as they are), -1 without one.
  int adobeTransform = -1;
  // The three components are named 'R', 'G' and 'B': RGB samples.
  bool namedRgb = false;
  [[nodiscard]] bool progressive() const {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
  }
};

// The first frame header of `bytes` (which start with the start-of-image
// marker); std::nullopt when none comes before the image data.
[[nodiscard]] std::optional<JpegFrame> readJpegFrame(std::string_view bytes);

// The frame of a JPEG that any PDF reader decodes as the program's own
// decoder does, so its data can be placed unchanged: 8-bit Huffman coding
// (baseline, extended or progressive), grey or YCbCr (one component, or
// three not marked as RGB), a size,
// and the end-of-image marker as the file's last two bytes (a file cut
// short lacks it and is decoded instead, so its damage is reported).
[[nodiscard]] std::optional<JpegFrame> placeableJpegFrame(std::string_view bytes);

}  // namespace lumora::imaging
