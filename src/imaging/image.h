#pragma once

// A decoded picture: 24 bits per pixel, bytes in the order blue, green, red,
// rows top to bottom, each row padded to a multiple of 4 bytes. Owned by
// value and movable; copying is explicit (clone()) because photos are big.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora::imaging {

class Image {
 public:
  Image() = default;
  // A white image; width and height must be at least 1 (0 x 0 is the empty
  // image).
  Image(int32_t width, int32_t height);

  Image(Image&&) noexcept = default;
  Image& operator=(Image&&) noexcept = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  [[nodiscard]] Image clone() const;

  [[nodiscard]] int32_t width() const { return m_width; }
  [[nodiscard]] int32_t height() const { return m_height; }
  [[nodiscard]] bool empty() const { return m_width == 0 || m_height == 0; }
  // Bytes per row: 3 * width rounded up to a multiple of 4.
  [[nodiscard]] size_t stride() const { return m_stride; }
  [[nodiscard]] static size_t strideFor(int32_t width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

  [[nodiscard]] uint8_t* row(int32_t y) { return m_pixels.data() + static_cast<size_t>(y) * m_stride; }
  [[nodiscard]] const uint8_t* row(int32_t y) const { return m_pixels.data() + static_cast<size_t>(y) * m_stride; }
  [[nodiscard]] uint8_t* data() { return m_pixels.data(); }
  [[nodiscard]] const uint8_t* data() const { return m_pixels.data(); }
  [[nodiscard]] size_t byteSize() const { return m_pixels.size(); }

  struct Bgr {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    friend bool operator==(const Bgr&, const Bgr&) = default;
  };
  [[nodiscard]] Bgr pixel(int32_t x, int32_t y) const {
    const uint8_t* p = row(y) + 3 * static_cast<size_t>(x);
    return {p[0], p[1], p[2]};
  }
  void setPixel(int32_t x, int32_t y, Bgr value) {
    uint8_t* p = row(y) + 3 * static_cast<size_t>(x);
    p[0] = value.b;
    p[1] = value.g;
    p[2] = value.r;
  }

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  size_t m_stride = 0;
  std::vector<uint8_t> m_pixels;
};

}  // namespace lumora::imaging
