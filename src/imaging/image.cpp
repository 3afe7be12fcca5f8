/*
 * Builds white images of a checked size and makes deep copies of one; 0 x 0 gives the empty image.
 */
#include "imaging/image.h"

#include <stdexcept>

namespace lumora::imaging {

Image::Image(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) {
    // Both sides zero leaves the default empty image; any other side of zero or less throws.
    if (width == 0 && height == 0) return;
    throw std::invalid_argument("image size must be positive (was " + std::to_string(width) + " x " +
                                std::to_string(height) + ")");
  }
  m_width = width;
  m_height = height;
  m_stride = strideFor(width);
  m_pixels.assign(m_stride * static_cast<size_t>(height), 0xFF);
}

Image Image::clone() const {
  Image copy;
  copy.m_width = m_width;
  copy.m_height = m_height;
  copy.m_stride = m_stride;
  // The vector copy duplicates every pixel byte, padding included.
  copy.m_pixels = m_pixels;
  return copy;
}

}  // namespace lumora::imaging
