/*
 * Builds a 24-bit uncompressed BMP in memory: the 54-byte header with its numbers little-endian,
 * then the Image's rows, padding included, bottom row first.
 */
#include "imaging/bmp_writer.h"

#include <cstdint>

namespace lumora::imaging {

namespace {

void put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void put32(std::string& out, uint32_t value) {
  // Least significant byte first: 2835 (0x0B13) is written 13 0B 00 00.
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
  // The file size counts both headers and all pixel bytes; the pixel data starts right after the
  // headers, at 54.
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

}  // namespace lumora::imaging
