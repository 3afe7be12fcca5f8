#pragma once

// Pages rasterised by pdftoppm as binary PPM (P6) files, read back.

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace lumora::test_support {

struct Ppm {
  int width = 0;
  int height = 0;
  std::string pixels;
  [[nodiscard]] std::array<int, 3> at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
  }
};

inline Ppm readPpm(const std::string& bytes) {
  Ppm ppm;
  size_t at = 0;
  const auto token = [&] {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    const size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
  };
  if (token() != "P6") return ppm;
  ppm.width = std::stoi(token());
  ppm.height = std::stoi(token());
  (void)token();  // max value
  ppm.pixels = bytes.substr(at + 1);
  return ppm;
}

// Each channel within 40 levels: a printed colour, allowing for JPEG and
// the rasteriser's smoothing.
inline bool near(const std::array<int, 3>& got, const std::array<int, 3>& want) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(got[i] - want[i]) > 40) return false;
  }
  return true;
}

}  // namespace lumora::test_support
