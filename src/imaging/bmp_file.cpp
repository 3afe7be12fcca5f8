/*
 * Writes and reads a 54-byte header for a 24-bit uncompressed BMP, with its numbers little-endian,
 * and copies the Image's rows whole, padding included.
 */
#include "imaging/bmp_file.h"

#include <cstdint>
#include <cstring>

namespace lumora::imaging {

namespace {

void put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void put32(std::string& out, uint32_t value) {
  // Low byte first: 54 is written as 36 00 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string encodeBmp(const Image& image) {
  constexpr uint32_t kHeaders = 14 + 40;
  const auto pixelBytes = static_cast<uint32_t>(image.byteSize());
  std::string out;
  out.reserve(kHeaders + pixelBytes);
  // File header.
  out += "BM";
  put32(out, kHeaders + pixelBytes);
  put32(out, 0);
  put32(out, kHeaders);
  // Info header: positive height means bottom-up rows.
  put32(out, 40);
  put32(out, static_cast<uint32_t>(image.width()));
  put32(out, static_cast<uint32_t>(image.height()));
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);  // no compression
  put32(out, pixelBytes);
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (int32_t y = image.height() - 1; y >= 0; --y) {
    out.append(reinterpret_cast<const char*>(image.row(y)), image.stride());
  }
  return out;
}

std::optional<Image> decodeBmp(std::string_view bytes) {
  const auto get = [&](size_t at, int size) -> int64_t {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    // Four-byte fields are read as signed, so a negative height (top-down rows) comes out
    // negative; two-byte fields stay unsigned.
    return size == 4 ? static_cast<int32_t>(value) : static_cast<int64_t>(value);
  };
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  // The pixel offset is taken back to unsigned, so a huge value fails the size check below instead
  // of turning negative.
  const int64_t offset = static_cast<uint32_t>(get(10, 4));
  const int64_t width = get(18, 4);
  const int64_t rawHeight = get(22, 4);
  if (get(14, 4) < 40 || get(26, 2) != 1 || get(28, 2) != 24 || get(30, 4) != 0) return std::nullopt;
  const int64_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return std::nullopt;
  const auto stride = static_cast<int64_t>(Image::strideFor(static_cast<int32_t>(width)));
  // Every row, padding included, must lie inside the bytes after the offset, which cannot point
  // into the headers.
  if (offset < 54 || offset + stride * height > static_cast<int64_t>(bytes.size())) return std::nullopt;
  Image image(static_cast<int32_t>(width), static_cast<int32_t>(height));
  for (int64_t row = 0; row < height; ++row) {
    // In a bottom-up file of height 4, the first stored row goes to y 3; in a top-down one, to y
    // 0.
    const int64_t y = rawHeight < 0 ? row : height - 1 - row;
    std::memcpy(image.row(static_cast<int32_t>(y)), bytes.data() + offset + row * stride, static_cast<size_t>(stride));
  }
  return image;
}

}  // namespace lumora::imaging
