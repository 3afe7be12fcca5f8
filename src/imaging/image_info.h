#pragma once

// What a file's header tells without decoding its pixels.

#include <cstdint>
#include <string>
#include <utility>

#include "imaging/orientation.h"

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
  // The orientation the file records (its Exif or TIFF orientation tag),
  // and how the codec turns the stored pixels to give the picture: the
  // recorded one while it turns pictures upright, else Normal. Width and
  // height are the turned picture's.
  Orientation recordedOrientation = Orientation::Normal;
  Orientation orientation = Orientation::Normal;
  friend bool operator==(const ImageFileInfo&, const ImageFileInfo&) = default;
};

// Takes the orientation a file records: width and height become the
// turned picture's when `upright` (the codec turns pictures upright).
inline void takeOrientation(ImageFileInfo& info, Orientation recorded, bool upright) {
  info.recordedOrientation = recorded;
  info.orientation = upright ? recorded : Orientation::Normal;
  if (swapsSides(info.orientation)) std::swap(info.width, info.height);
}

// Images of at most this many pixels decode fast enough to need neither a
// cached thumbnail nor a deferred place on the page preview.
inline constexpr int64_t kSmallImagePixels = 40000;
[[nodiscard]] inline bool isSmallImage(int64_t pixels) {
  return pixels <= kSmallImagePixels;
}

// Whether a picture of the page preview waits behind a placeholder for the
// second pass: a large image whose type is not JPEG (JPEG decodes reduced).
[[nodiscard]] inline bool decodesSlowly(const ImageFileInfo& info) {
  std::string type = info.typeText;
  for (char& c : type) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  const bool jpeg = type == "JPEG" || type == "JPG";
  return !isSmallImage(int64_t{info.width} * info.height) && !jpeg;
}

}  // namespace lumora::imaging
