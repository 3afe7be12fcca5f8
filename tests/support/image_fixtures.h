#pragma once

// Small pictures for pixel tests, built in the test itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "imaging/image.h"

namespace lumora::test_support {

using imaging::Image;

inline Image filledImage(int32_t width, int32_t height, Image::Bgr value) {
  Image image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.setPixel(x, y, value);
  }
  return image;
}

// Red, green, blue and yellow quadrants (top left, top right, bottom left,
// bottom right), so a printed page shows where each corner went.
inline Image quadrantImage(int32_t width, int32_t height) {
  Image image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      const Image::Bgr colour = bottom ? (right ? Image::Bgr{30, 220, 220} : Image::Bgr{220, 30, 30})
                                       : (right ? Image::Bgr{30, 200, 30} : Image::Bgr{30, 30, 220});
      image.setPixel(x, y, colour);
    }
  }
  return image;
}

// Each pixel tells where it came from: blue = x, green = y, red = x + 16 y
// (all modulo 256).
inline Image::Bgr positionalValue(int32_t x, int32_t y) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + 16 * y)};
}

inline Image positionalImage(int32_t width, int32_t height) {
  Image image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.setPixel(x, y, positionalValue(x, y));
  }
  return image;
}

// Uniform noise in each channel, reproducible from `seed`.
inline Image noiseImage(int32_t width, int32_t height, uint32_t seed, int low = 0, int high = 255) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(low, high);
  Image image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      image.setPixel(x, y,
                     {static_cast<uint8_t>(value(random)), static_cast<uint8_t>(value(random)),
                      static_cast<uint8_t>(value(random))});
    }
  }
  return image;
}

inline std::string describe(Image::Bgr p) {
  std::ostringstream out;
  out << "(b " << int{p.b} << ", g " << int{p.g} << ", r " << int{p.r} << ")";
  return out.str();
}

// Same size and pixels; a failure names the first pixel that differs.
inline ::testing::AssertionResult sameImage(const Image& actual, const Image& expected) {
  if (actual.width() != expected.width() || actual.height() != expected.height()) {
    return ::testing::AssertionFailure() << "size " << actual.width() << " x " << actual.height() << ", expected "
                                         << expected.width() << " x " << expected.height();
  }
  for (int32_t y = 0; y < actual.height(); ++y) {
    for (int32_t x = 0; x < actual.width(); ++x) {
      if (!(actual.pixel(x, y) == expected.pixel(x, y))) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe(actual.pixel(x, y))
                                             << ", expected " << describe(expected.pixel(x, y));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace lumora::test_support
