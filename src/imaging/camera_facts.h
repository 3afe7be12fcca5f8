#pragma once

// Camera information that only a codec library reaches: the Exif block a
// HEIF file keeps in its metadata items, and the shot facts libraw reads
// from a camera raw file's maker notes.

#include <optional>
#include <string>

namespace lumora::imaging {

struct CameraFacts {
  // A TIFF-structured Exif block (from its "II" or "MM" header on), read by
  // the program's own Exif reader; empty when the facts below hold it all.
  std::string exifBlock;
  std::string make;
  std::string model;
  std::string dateTime;        // "yyyy:mm:dd hh:nn:ss"; empty when unknown
  double exposureSeconds = 0;  // 0: unknown, as every number below
  double fNumber = 0;
  double iso = 0;
  double focalLengthMm = 0;
};

}  // namespace lumora::imaging
