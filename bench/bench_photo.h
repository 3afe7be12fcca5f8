#pragma once

// Benchmark JPEGs made in the temporary folder: smooth gradients with fine
// detail, roughly as hard to code as a photograph.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "imaging/codec_backend.h"

namespace lumora::bench {

inline std::filesystem::path benchJpeg(const std::string& name, int32_t width, int32_t height) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  imaging::Image picture(width, height);
  for (int32_t y = 0; y < picture.height(); ++y) {
    uint8_t* row = picture.row(y);
    for (int32_t x = 0; x < picture.width(); ++x) {
      row[3 * x] = static_cast<uint8_t>(x / 16 + ((x * y) & 7));
      row[3 * x + 1] = static_cast<uint8_t>(y / 12 + ((x ^ y) & 15));
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 28);
    }
  }
  imaging::CodecBackend codec;
  if (!codec.writeJpeg(path, picture, 90).ok()) std::abort();
  return path;
}

inline std::filesystem::path twelveMegapixelJpeg(const std::string& name) {
  return benchJpeg(name, 4000, 3000);
}

}  // namespace lumora::bench
