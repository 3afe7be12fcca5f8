#pragma once

// The HEIF and camera raw readers as the codec sees them: each lives in a
// module of its own (imaging/codec_modules.h), liblumora_heif.so with
// libheif and the video decoders it brings, liblumora_raw.so with libraw,
// opened on the first file of its kind. The readers hold no state: one
// serves every thread. Only codec_new_types.cpp and the two modules
// include this header.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/image_codec.h"
#include "imaging/image_info.h"
#include "imaging/raw_codec.h"

namespace lumora::imaging {

// imaging/heif_codec.h, function for function.
class HeifReader {
 public:
  virtual ~HeifReader() = default;
  [[nodiscard]] virtual CodecResult readInfo(std::string_view bytes, ImageFileInfo& info) = 0;
  [[nodiscard]] virtual ReadResult decode(std::string_view bytes) = 0;
  [[nodiscard]] virtual ReadResult decodeAtLeast(std::string_view bytes, int32_t width, int32_t height) = 0;
  [[nodiscard]] virtual std::optional<std::string> exifBlock(std::string_view bytes) = 0;
};

// imaging/raw_codec.h, the readers the codec uses.
class RawReader {
 public:
  virtual ~RawReader() = default;
  [[nodiscard]] virtual CodecResult readInfo(const std::filesystem::path& file, std::string_view typeText, bool upright,
                                             ImageFileInfo& info) = 0;
  [[nodiscard]] virtual ReadResult develop(std::string_view bytes, bool upright, bool halfSize) = 0;
  [[nodiscard]] virtual std::optional<Image> previewAtLeast(const std::filesystem::path& file, bool upright,
                                                            int32_t width, int32_t height) = 0;
  [[nodiscard]] virtual std::optional<raw::ShotFacts> shotFacts(const std::filesystem::path& file) = 0;
};

inline constexpr const char* kHeifModuleFile = "liblumora_heif.so";
inline constexpr const char* kHeifModuleEntry = "lumoraCreateHeifReader";
inline constexpr const char* kRawModuleFile = "liblumora_raw.so";
inline constexpr const char* kRawModuleEntry = "lumoraCreateRawReader";

}  // namespace lumora::imaging
