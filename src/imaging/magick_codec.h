#pragma once

// The part of the codec that needs GraphicsMagick and libtiff, with the
// tree of format libraries they bring. It lives in a module of its own
// (liblumora_magick.so, a private library of the package) that the codec
// opens on the first file that needs it, so work on JPEG files never loads
// or initialises those libraries. Only codec_backend.cpp and the module
// include this header.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/image_codec.h"
#include "imaging/image_type.h"

namespace lumora::imaging {

class MagickCodec {
 public:
  virtual ~MagickCodec() = default;
  // One of the eight types (already told by content), flattened onto
  // white, as 24-bit BGR; a damaged file gives its picture and a warning.
  // A CMYK picture (a separated TIFF) gives its inks in `inks` instead, C,
  // M, Y, K in 4 bytes a pixel with 0 for no ink, and a picture of its size
  // for the caller to convert them into: the colours need its profile.
  [[nodiscard]] virtual ReadResult decode(std::string_view bytes, ImageType type, std::vector<uint8_t>& inks) = 0;
  // The header only: type text, size, depth, colour type, compression.
  [[nodiscard]] virtual CodecResult ping(std::string_view bytes, ImageType type, ImageFileInfo& info) = 0;
  // The picture as the bytes of a TIFF (LZW) or PNG file.
  [[nodiscard]] virtual CodecResult encode(const Image& image, ImageType format, std::string& bytes) = 0;
  // The first TIFF directory's tags; std::nullopt when it is no TIFF.
  [[nodiscard]] virtual std::optional<TiffTags> tiffTags(std::string_view bytes) = 0;
  // The first TIFF directory as file information; false when it is no TIFF.
  [[nodiscard]] virtual bool tiffInfo(std::string_view bytes, ImageFileInfo& info) = 0;
};

// The module's one entry point, looked up by name: the codec, which lives
// as long as the process.
inline constexpr const char* kMagickModuleEntry = "lumoraCreateMagickCodec";
inline constexpr const char* kMagickModuleFile = "liblumora_magick.so";

// Results both sides report.
template <typename Result>
Result unreadable(std::string message) {
  Result result;
  result.failure = FailureKind::Unreadable;
  result.message = std::move(message);
  return result;
}

template <typename Result>
Result libraryFault() {
  Result result;
  result.failure = FailureKind::LibraryFault;
  result.message = std::string(libraryFaultMessage());
  return result;
}

}  // namespace lumora::imaging
