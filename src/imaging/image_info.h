#pragma once

// What a file's header tells without decoding its pixels.

#include <cstdint>
#include <string>

namespace lumora::imaging {

struct ImageFileInfo {
  // "JPEG", "BMP", "PNG", "GIF", "TIF", "TGA", "PCX", "PCD"; "ERR" when the
  // file is missing or unreadable.
  std::string typeText = "ERR";
  int32_t width = -1;
  int32_t height = -1;
  int32_t bitsPerPixel = -1;
  int64_t fileSize = -1;
  std::string compressionText = "ERR";
  // "RGB", "Gray", "CMYK", "Palette", ... as the codec names it.
  std::string colourType;
  friend bool operator==(const ImageFileInfo&, const ImageFileInfo&) = default;
};

}  // namespace lumora::imaging
