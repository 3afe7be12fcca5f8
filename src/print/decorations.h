#pragma once

// What surrounds a printed picture: the caption band under it (information
// line and annotation line) and the hairline border.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "queue/print_queue.h"

namespace lumora::print {

// The band the captions take off the placement: bandH is one caption
// height per line in use; bandW keeps the picture's proportions,
// round(bandH * width / height).
struct CaptionBand {
  int32_t height = 0;
  int32_t width = 0;
  friend bool operator==(const CaptionBand&, const CaptionBand&) = default;
};
[[nodiscard]] CaptionBand captionBand(bool printInformation, bool hasAnnotation, int32_t captionHeight,
                                      int32_t imageWidth, int32_t imageHeight);

// The picture rectangle: the placement less the band on the right and at
// the bottom.
[[nodiscard]] queue::Placement pictureRect(const queue::Placement& placement, const CaptionBand& band);

// The file name after the last "/".
[[nodiscard]] std::string fileNameOf(const std::string& path);

// The file's last-write time in local time as this system shows a date
// and time (the locale's date, a blank, its time); empty when the file
// cannot be read.
[[nodiscard]] std::string fileDateText(const std::filesystem::path& file);

// The information line: the first of path + " (" + w + " x " + h + ") " +
// date, path + " " + date, path, and the file name alone whose printed width
// fits the placement's width (right - left); std::nullopt when none fits.
[[nodiscard]] std::optional<std::string> informationLine(const std::string& path, int32_t imageWidth,
                                                         int32_t imageHeight, const std::string& dateText,
                                                         int32_t maxWidth,
                                                         const std::function<int32_t(const std::string&)>& measure);

struct TextPosition {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};
// The information line starts 2 pixels below the band's top; the annotation
// is the band's last line.
[[nodiscard]] TextPosition informationPosition(const queue::Placement& placement, const CaptionBand& band);
[[nodiscard]] TextPosition annotationPosition(const queue::Placement& placement, int32_t captionHeight);

}  // namespace lumora::print
