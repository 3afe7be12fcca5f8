/*
 * Works out what is printed beside a picture. A caption band makes room for an information line
 * and an annotation, and the picture rectangle shrinks by it. The information line is the most
 * detailed candidate that fits, and a file date is given in the locale's format.
 */
#include "print/decorations.h"

#include <chrono>
#include <ctime>

#include "common/numeric.h"

namespace lumora::print {

CaptionBand captionBand(bool printInformation, bool hasAnnotation, int32_t captionHeight, int32_t imageWidth,
                        int32_t imageHeight) {
  CaptionBand band;
  if (printInformation) band.height += captionHeight;
  if (hasAnnotation) band.height += captionHeight;
  if (band.height > 0 && imageWidth > 0 && imageHeight > 0) {
    band.width = roundToInt(static_cast<long double>(band.height) * imageWidth / imageHeight);
  }
  return band;
}

queue::Placement pictureRect(const queue::Placement& placement, const CaptionBand& band) {
  // The subtraction is done in 64 bits, and saturate brings the result back into int32 range.
  return {placement.left, placement.top, saturate(int64_t{placement.right} - band.width),
          saturate(int64_t{placement.bottom} - band.height)};
}

std::string fileNameOf(const std::string& path) {
  // Only '/' separates folders; a path ending in '/' yields an empty name.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> informationLine(const std::string& path, int32_t imageWidth, int32_t imageHeight,
                                           const std::string& dateText, int32_t maxWidth,
                                           const std::function<int32_t(const std::string&)>& measure) {
  // Candidates run from most to least detailed; the first that measure fits wins, and none fitting
  // gives std::nullopt.
  const std::string candidates[] = {
      path + " (" + std::to_string(imageWidth) + " x " + std::to_string(imageHeight) + ") " + dateText,
      path + " " + dateText,
      path,
      fileNameOf(path),
  };
  for (const std::string& candidate : candidates) {
    if (measure(candidate) <= maxWidth) return candidate;
  }
  return std::nullopt;
}

TextPosition informationPosition(const queue::Placement& placement, const CaptionBand& band) {
  // The text starts 2 rows below the top of the band.
  return {placement.left, saturate(int64_t{placement.bottom} - band.height + 2)};
}

TextPosition annotationPosition(const queue::Placement& placement, int32_t captionHeight) {
  return {placement.left, saturate(int64_t{placement.bottom} - captionHeight)};
}

std::string fileDateText(const std::filesystem::path& file) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(file, error);
  if (error) return {};
  const time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return {};
  // The locale's short date and its time, as the programs set LC_TIME from
  // the environment at start.
  char text[96];
  // strftime returns 0 when the text would not fit the buffer, which gives an empty string.
  const size_t length = std::strftime(text, sizeof text, "%x %X", &local);
  return std::string(text, length);
}

}  // namespace lumora::print
