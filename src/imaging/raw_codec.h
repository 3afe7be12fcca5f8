#pragma once

// Camera raw files (DNG, CR2, CR3, NEF, ARW, ORF, RAF, RW2) through
// libraw. The codec backend alone includes this header.
//
// Two pictures come out of a raw file: the camera's own embedded preview
// (a JPEG the camera made; decoding it costs a fraction of developing),
// for thumbnails, the grid and the slide show; and the raw data developed
// with the camera's white balance into 8-bit sRGB, for the filter editor
// and printing. Both come turned as the camera was held when `upright`.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/image_codec.h"
#include "imaging/image_info.h"

namespace lumora::imaging::raw {

// Each reader comes twice: over the file's bytes in memory, and over the
// file where it lies, of which libraw then reads only the parts it needs
// (a raw file runs to tens of megabytes; its header and preview take a
// few). A file that is not a regular file is refused unread.

// Size of the developed picture, type text (the file's kind: "DNG",
// "NEF", ...), 48-bit RGB.
[[nodiscard]] CodecResult readInfo(std::string_view bytes, std::string_view typeText, bool upright,
                                   ImageFileInfo& info);
[[nodiscard]] CodecResult readInfo(const std::filesystem::path& file, std::string_view typeText, bool upright,
                                   ImageFileInfo& info);

// The raw data developed: camera white balance, sRGB, 8 bits a channel.
// `halfSize` develops at half the size each way, four times faster, for
// callers that reduce it anyway.
[[nodiscard]] ReadResult develop(std::string_view bytes, bool upright, bool halfSize = false);

// The embedded preview, when it is at least `width` x `height` once
// turned and has the developed picture's shape, decoded at the smallest
// JPEG scale that still covers that size; std::nullopt otherwise (no
// preview, too small, or damaged).
[[nodiscard]] std::optional<Image> previewAtLeast(std::string_view bytes, bool upright, int32_t width, int32_t height);
[[nodiscard]] std::optional<Image> previewAtLeast(const std::filesystem::path& file, bool upright, int32_t width,
                                                  int32_t height);

// What the camera recorded, as libraw reads it from the maker's notes.
struct ShotFacts {
  std::string make;
  std::string model;
  std::string dateTime;  // "yyyy:mm:dd hh:nn:ss" local time; empty when unknown
  double exposureSeconds = 0;
  double fNumber = 0;
  double iso = 0;
  double focalLengthMm = 0;
};
[[nodiscard]] std::optional<ShotFacts> shotFacts(std::string_view bytes);
[[nodiscard]] std::optional<ShotFacts> shotFacts(const std::filesystem::path& file);

}  // namespace lumora::imaging::raw
