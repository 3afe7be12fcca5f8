#pragma once

// What a JPEG file's markers tell without decoding it: the frame header
// (size, components, coding) and whether the file ends as a complete one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

// How the markers of a JPEG (starting with the start-of-image marker) lie,
// walked from segment to segment and through the coded data of each scan
// without decoding it: a cheap look that finds where the image ends and
// damage that breaks the markers' order.
struct JpegLayout {
  // Just past the end-of-image marker; 0 when none was reached (a file cut
  // short). What follows it, such as the video of a motion photo, is no
  // part of the image.
  size_t imageEnd = 0;
  // The first break found: a segment running past the end, a marker that
  // cannot stand inside coded data, restart markers out of their order or
  // not as many as the restart interval asks. Empty when none.
  std::string damage;
};
[[nodiscard]] JpegLayout jpegLayout(std::string_view bytes);

// The frame of a JPEG that any PDF reader decodes as the program's own
// decoder does, so its data can be placed unchanged: 8-bit Huffman coding
// (baseline, extended or progressive), grey or YCbCr (one component, or
// three not marked as RGB), a size, the end-of-image marker as the file's
// last two bytes and no damage jpegLayout finds (a file cut short or broken
// is decoded instead, so its damage is reported). Damage that leaves every
// marker in order shows only to a decoder, and is not looked for here.
[[nodiscard]] std::optional<JpegFrame> placeableJpegFrame(std::string_view bytes);

}  // namespace lumora::imaging
