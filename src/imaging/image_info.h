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

// Images of at most this many pixels decode fast enough to need neither a
// cached thumbnail nor a deferred place on the page preview.
inline constexpr int64_t kSmallImagePixels = 40000;
[[nodiscard]] inline bool isSmallImage(int64_t pixels) { return pixels <= kSmallImagePixels; }

// Whether a picture of the page preview waits behind a placeholder for the
// second pass: a large image whose type is not JPEG (JPEG decodes reduced).
[[nodiscard]] inline bool decodesSlowly(const ImageFileInfo& info) {
  std::string type = info.typeText;
  for (char& c : type) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  const bool jpeg = type == "JPEG" || type == "JPG";
  return !isSmallImage(int64_t{info.width} * info.height) && !jpeg;
}

}  // namespace lumora::imaging
