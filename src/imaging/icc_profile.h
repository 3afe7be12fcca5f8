#pragma once

// The colour profile a photo carries: the ICC data of a JPEG's APP2
// "ICC_PROFILE" segments (put together in their sequence order), of a
// TIFF's tag 34675, or of a PNG's "iCCP" chunk. Only the file's head is
// read; the pixels are never decoded. Damaged or partial profile data is
// no profile: the photo is then taken as sRGB.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace lumora::imaging {

using IccProfile = std::vector<uint8_t>;

[[nodiscard]] std::optional<IccProfile> readEmbeddedProfile(const std::filesystem::path& file);

// From bytes already read (the file's whole content or at least its head).
[[nodiscard]] std::optional<IccProfile> jpegProfile(const std::vector<uint8_t>& bytes);
[[nodiscard]] std::optional<IccProfile> jpegProfile(std::string_view bytes);
[[nodiscard]] std::optional<IccProfile> tiffProfile(const std::vector<uint8_t>& bytes);
[[nodiscard]] std::optional<IccProfile> tiffProfile(std::string_view bytes);
[[nodiscard]] std::optional<IccProfile> pngProfile(const std::vector<uint8_t>& bytes);

// A JPEG file's bytes with `profile` put in APP2 segments after its SOI
// marker (split in as many segments as it needs).
[[nodiscard]] std::vector<uint8_t> withJpegProfile(const std::vector<uint8_t>& jpeg, const IccProfile& profile);

}  // namespace lumora::imaging
