#pragma once

// 24-bit BMP files of our own (the thumbnail cache, decoded output): the
// Image rows are already the BMP's rows (blue, green, red, padded to 4
// bytes), stored bottom-up.

#include <optional>
#include <string>
#include <string_view>

#include "imaging/image.h"

namespace lumora::imaging {

[[nodiscard]] std::string encodeBmp(const Image& image);

// Reads an uncompressed 24-bit BMP (bottom-up or top-down); std::nullopt for
// anything else or a file whose sizes do not add up.
[[nodiscard]] std::optional<Image> decodeBmp(std::string_view bytes);

}  // namespace lumora::imaging
