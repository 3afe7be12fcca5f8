#pragma once

// Camera information embedded in image files, as the twelve short texts of
// the "Embedded Image Information" window.
//
// Two sources are understood:
// - An Exif block: a TIFF block introduced by "Exif" (any letter case) that
//   ends within the first 50 bytes of a file longer than 50 bytes, followed
//   by two bytes and the TIFF header. The IFD walk starts at the first IFD
//   and jumps to the Exif IFD as soon as it meets the Exif pointer: the rest
//   of IFD0 and IFD0's link are never read. Later entries overwrite earlier
//   ones.
// - Failing that, the plain-text key=value records ("OLYMPUS", "TYPE=",
//   "TIMEDATE=", ...) that some cameras write into the first 8192 bytes.
//
// Rules every reader of these texts can rely on:
// - A camera field the file does not give stays "N/A". A text entry whose
//   characters lie past the data gives an empty text, and a text ends at its
//   first zero byte.
// - A rational with a zero numerator or denominator gives "N/A" for its
//   field, and so does a shutter speed value whose time is not finite or
//   lies beyond 2^32 - 1 (seconds or fractions of a second).
// - Rounding to integers goes halves to even (lumora::roundToInt); texts with
//   one decimal are rounded to the decimal shown.
// - Dates from the text records are "yyyy:mm:dd hh:nn:ss" in UTC; Exif dates
//   are shown as stored.
//
// The file is hostile: every offset and count is checked against the data,
// an IFD already visited ends the walk, and the walk visits at most a fixed
// number of IFDs and entries. Nothing a file holds can make the reader fail.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/camera_facts.h"
#include "imaging/image_info.h"

namespace lumora::info {

// The text of a field nothing has set.
inline constexpr std::string_view kNotAvailable = "N/A";

struct CameraInfo {
  std::string make{kNotAvailable};         // "Make:"
  std::string model{kNotAvailable};        // "Model:"
  std::string dateTime{kNotAvailable};     // "Date/Time:", "1999:05:25 21:00:09"
  std::string flash{kNotAvailable};        // "Flash:", "On" or "Off"
  std::string fNumber{kNotAvailable};      // "F-Number:", "2.8"
  std::string shutter{kNotAvailable};      // "Shutter:", "1/60 s"
  std::string focalLength{kNotAvailable};  // "Focal Len:", "8.0 mm (1.0x)"
  std::string resolution{kNotAvailable};   // "Resolution:", "1600 x 1200 (ISO 100)"
  std::string imageType{kNotAvailable};    // "Image Type:", "JPEG"
  std::string imageSize{kNotAvailable};    // "Image Size:", "81,901 bytes"
  std::string depth{kNotAvailable};        // "Depth:", "24 bit"
  std::string name{kNotAvailable};         // "Name:", the file name without folder
  friend bool operator==(const CameraInfo&, const CameraInfo&) = default;
};

// Reads the camera information of `file`. The file's own fields
// (resolution, imageType, imageSize, depth) come from `fileInfo` as the
// imaging backend's readFileInfo gives it, even when the file cannot be read;
// an unreadable file leaves every camera field "N/A". Only the first 8192
// bytes are read unless the file holds an Exif block.
[[nodiscard]] CameraInfo readCameraInfo(const std::filesystem::path& file, const imaging::ImageFileInfo& fileInfo);

// The same for files whose camera information a codec library read
// (imaging::ImageCodec::readCameraFacts): an Exif block is read as a JPEG's
// would be; a raw file's facts fill make, model, date, shutter ("1/60 s"),
// F-number, focal length ("50.0 mm") and the ISO after the resolution, the
// flash staying "N/A". Without facts, as readCameraInfo above.
[[nodiscard]] CameraInfo readCameraInfo(const std::filesystem::path& file, const imaging::ImageFileInfo& fileInfo,
                                        const std::optional<imaging::CameraFacts>& facts);

// The same from the whole file's bytes already in memory. `fileName` may
// carry folders ("/" separated); `name` is the part after the last "/".
[[nodiscard]] CameraInfo cameraInfoFromBytes(std::string_view bytes, std::string_view fileName,
                                             const imaging::ImageFileInfo& fileInfo);

// The decimal digits of `value` with a "," before every group of three
// counted from the right: 1234567 gives "1,234,567", -1000 "-1,000".
[[nodiscard]] std::string groupedThousands(int64_t value);

}  // namespace lumora::info
