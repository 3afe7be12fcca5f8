#pragma once

// 24-bit BMP files of our own: the Image rows are already the BMP's rows
// (blue, green, red, padded to 4 bytes), stored bottom-up.

#include <string>

#include "imaging/image.h"

namespace lumora::imaging {

[[nodiscard]] std::string encodeBmp(const Image& image);

}  // namespace lumora::imaging
