// Any bytes as an image file's start, read for camera information; every
// field must come out as one of the forms the window shows.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "info/camera_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  imaging::ImageFileInfo fileInfo;
  fileInfo.typeText = "JPEG";
  fileInfo.width = 1600;
  fileInfo.height = 1200;
  fileInfo.bitsPerPixel = 24;
  fileInfo.fileSize = static_cast<int64_t>(size);
  const info::CameraInfo info = info::cameraInfoFromBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                                                          "/cards/fuzz.jpg", fileInfo);
  // "N/A" or a text with its unit.
  const auto hasUnit = [](std::string_view text, std::string_view unit) {
    return text == info::kNotAvailable || text.ends_with(unit);
  };
  if (info.flash != "N/A" && info.flash != "On" && info.flash != "Off") std::abort();
  if (!hasUnit(info.shutter, " s")) std::abort();
  if (!hasUnit(info.focalLength, " mm") && !hasUnit(info.focalLength, "x)")) std::abort();
  if (!info.resolution.starts_with("1600 x 1200") || info.name != "fuzz.jpg" || info.depth != "24 bit") std::abort();
  return 0;
}
