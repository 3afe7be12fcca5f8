#pragma once

// The few Exif facts the picture itself depends on, read and changed where
// they lie: the orientation the camera recorded and the pixel size the
// Exif data states. Exif data is a TIFF block: in a JPEG file it follows
// "Exif\0\0" in the first APP1 segment that starts so; a TIFF file is one
// itself (its first directory holds the orientation).
//
// The data is hostile: every offset and count is checked against the
// block, a directory already visited ends a walk, and nothing a file holds
// makes these functions fail other than by answering "none". Changes are
// made in place, byte for byte the same length, so every other byte of the
// file stays as it was.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/orientation.h"

namespace lumora::imaging {

// Where a TIFF block lies in a file's bytes.
struct TiffBlockPlace {
  size_t offset = 0;
  size_t size = 0;
};

// The Exif block of a JPEG (which starts with its start-of-image marker),
// looked for among the segments before the first scan; std::nullopt when
// it has none.
[[nodiscard]] std::optional<TiffBlockPlace> jpegExifBlock(std::string_view jpeg);

// The Exif block of a JPEG, or the whole of a TIFF file.
[[nodiscard]] std::optional<TiffBlockPlace> exifBlockOf(std::string_view fileBytes);

// The orientation the first directory of a TIFF block records (a SHORT
// of 1..8); std::nullopt when it records none or a value out of range.
[[nodiscard]] std::optional<Orientation> tiffOrientation(std::string_view tiff);

// The orientation a JPEG or TIFF file records; Normal when it records none.
[[nodiscard]] Orientation recordedOrientation(std::string_view fileBytes);

// The same from the file, reading only the segments or directory entries
// on the way; Normal for a file that cannot be read or records none.
[[nodiscard]] Orientation recordedOrientationOfFile(const std::filesystem::path& file);

// Sets the orientation the first directory records, in place; false when
// the block records none (nothing is added).
bool setTiffOrientation(std::string& bytes, const TiffBlockPlace& tiff, Orientation orientation);

// Sets the pixel size the Exif directory records (PixelXDimension and
// PixelYDimension) and the first directory's image width and length where
// present, in place. A SHORT entry takes only values up to 65535 and is
// then left alone; returns whether every entry present was set.
bool setTiffPixelSize(std::string& bytes, const TiffBlockPlace& tiff, uint32_t width, uint32_t height);

// Cuts the link from the first directory to the next (the embedded
// thumbnail's, which shows the picture as it was); its bytes stay.
void unlinkTiffThumbnail(std::string& bytes, const TiffBlockPlace& tiff);

// A JPEG's orientation set to Normal where it records one: in its Exif
// block and in its XMP packet (tiff:Orientation). Returns whether anything
// was changed.
bool markJpegUpright(std::string& jpeg);

// The segments of a JPEG that describe the picture rather than encode it,
// for a new file made from its pixels: the Exif segment and the ICC
// profile's (one or more APP2 segments), each whole with its marker.
struct JpegMetadata {
  std::string exif;  // the APP1 segment, empty when none
  std::string icc;   // the APP2 segments in order, empty when none
};
[[nodiscard]] JpegMetadata jpegMetadata(std::string_view jpeg);

// `segments` (whole marker segments) put right after the start-of-image
// marker of `jpeg`, where readers look for them; an APP0 (JFIF) segment
// right there stays first. `jpeg` must start with the start-of-image marker.
[[nodiscard]] std::string withSegments(std::string_view jpeg, std::string_view segments);

// A new JPEG made from the pixels of the JPEG `source`, given the source's
// Exif block and colour profile, so it keeps its camera's facts (the date
// card renaming and slide show stamps read among them): the Exif block
// with its pixel size set to `width` x `height`, its link to the embedded
// thumbnail (which shows the old picture) cut, and its orientation Normal
// when `upright` (the pixels were turned upright as they were read). A
// profile of another space than RGB (one the decoder converted from, or a
// grey one) stays behind. `newJpeg` as it is when the source has neither.
[[nodiscard]] std::string withSourceMetadata(std::string_view newJpeg, std::string_view source, uint32_t width,
                                             uint32_t height, bool upright);

}  // namespace lumora::imaging
