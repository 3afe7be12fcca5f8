#pragma once

// HEIF files (HEIC from phones, AVIF) through libheif: the header, the
// picture, the smallest embedded thumbnail that serves, and the Exif
// block. The codec backend alone includes this header.
//
// Pictures come turned as the file's own transformations say (its rotation
// and mirror boxes are part of the image, not a camera's note), with any
// alpha channel flattened onto white, 8 bits a channel whatever the file
// holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/image_codec.h"
#include "imaging/image_info.h"

namespace lumora::imaging::heif {

// Type text ("HEIF" or "AVIF"), size as shown, depth and colour type.
[[nodiscard]] CodecResult readInfo(std::string_view bytes, ImageFileInfo& info);

// The primary image.
[[nodiscard]] ReadResult decode(std::string_view bytes);

// The smallest picture the file holds that is at least `width` x `height`
// and has the primary image's shape: an embedded thumbnail when one is
// that large, else the primary image.
[[nodiscard]] ReadResult decodeAtLeast(std::string_view bytes, int32_t width, int32_t height);

// The primary image's Exif block from its TIFF header on; std::nullopt
// when it has none or the block is damaged.
[[nodiscard]] std::optional<std::string> exifBlock(std::string_view bytes);

}  // namespace lumora::imaging::heif
