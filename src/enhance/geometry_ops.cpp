#include "enhance/geometry_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/numeric.h"
#include "common/parallel.h"

namespace lumora::enhance {

using imaging::Image;

namespace {

constexpr int32_t kRowsPerRange = 64;

double unitFraction(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}

// One axis of a crop: [first, second] in order, or the whole axis when both
// are equal.
void orderAxis(double a, double b, double& low, double& high) {
  a = unitFraction(a);
  b = unitFraction(b);
  if (a == b) {
    low = 0;
    high = 1;
    return;
  }
  low = std::min(a, b);
  high = std::max(a, b);
}

void pixelSpan(int32_t length, double low, double high, int32_t& first, int32_t& last) {
  first = roundToInt(static_cast<long double>(length) * low);
  last = roundToInt(static_cast<long double>(length) * high);
  if (last <= first) {
    last = std::min(first + 1, length);
    first = last - 1;
  }
}

// x / 65536 rounded to nearest, halves to even.
inline uint8_t roundShift16(uint32_t x) {
  const uint32_t quotient = x >> 16;
  const uint32_t remainder = x & 0xFFFFu;
  return static_cast<uint8_t>(quotient + ((remainder > 0x8000u) | ((remainder == 0x8000u) & quotient)));
}

// Exact quarter turns, copied in square tiles so both images are walked in
// cache-sized pieces. turns: 1 = 90 clockwise, 2 = 180, 3 = 270 clockwise.
Image quarterTurn(const Image& source, int turns) {
  const int32_t w = source.width();
  const int32_t h = source.height();
  const bool swaps = turns != 2;
  Image out(swaps ? h : w, swaps ? w : h);
  const int32_t outW = out.width();
  constexpr int32_t kTile = 64;
  parallelFor((out.height() + kTile - 1) / kTile, 1, [&](int32_t tileBegin, int32_t tileEnd) {
    for (int32_t ty = tileBegin * kTile; ty < std::min(tileEnd * kTile, out.height()); ty += kTile) {
      for (int32_t tx = 0; tx < outW; tx += kTile) {
        for (int32_t y = ty; y < std::min(ty + kTile, out.height()); ++y) {
          uint8_t* target = out.row(y);
          for (int32_t x = tx; x < std::min(tx + kTile, outW); ++x) {
            // Source pixel of output (x, y) for each turn.
            int32_t sx = 0;
            int32_t sy = 0;
            if (turns == 1) {
              sx = y;
              sy = h - 1 - x;
            } else if (turns == 2) {
              sx = w - 1 - x;
              sy = h - 1 - y;
            } else {
              sx = w - 1 - y;
              sy = x;
            }
            std::memcpy(target + 3 * static_cast<size_t>(x), source.row(sy) + 3 * static_cast<size_t>(sx), 3);
          }
        }
      }
    }
  });
  return out;
}

constexpr double kFixedOne = 4294967296.0;  // 32 fraction bits

int64_t toFixed(double value) {
  return static_cast<int64_t>(std::floor(value * kFixedOne + 0.5));
}

// The bounding box of a w x h picture turned by an angle of cosine c and
// sine s.
std::pair<int64_t, int64_t> bilinearCanvas(int32_t w, int32_t h, double c, double s) {
  const long double outWReal = w * std::fabs(c) + h * std::fabs(s);
  const long double outHReal = w * std::fabs(s) + h * std::fabs(c);
  return {std::max<int64_t>(1, roundToInt(outWReal)), std::max<int64_t>(1, roundToInt(outHReal))};
}

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The turn rotateImage makes of `degrees`: in [0, 360); NaN when not finite.
double normalTurn(double degrees) {
  if (!std::isfinite(degrees)) return std::nan("");
  double turn = std::fmod(degrees, 360.0);
  if (turn < 0) turn += 360.0;
  return turn;
}

// The source picture as the row loop reads it: its pixels, row stride and
// last column and row.
struct Source {
  const uint8_t* pixels;
  size_t stride;
  uint32_t lastX;
  uint32_t lastY;
};

// One pixel inside the source: p0 its top left neighbour, wx and wy the
// weights of the right and lower neighbours (0..255, of 256). The four are
// weighted (256 - wx)(256 - wy), wx (256 - wy), (256 - wx) wy and wx wy;
// the sum is divided by 65536, rounded halves to even.
inline void bilinearInside(const uint8_t* p0, size_t stride, uint32_t wx, uint32_t wy, uint8_t* target) {
  const uint8_t* p1 = p0 + stride;
#if defined(__SSE2__)
  // Each row's pair across, as 16-bit lanes b0 b1 g0 g1 r0 r1: four bytes
  // from the left pixel and four ending at the right one (b1 g1 r1 after
  // its first byte is shifted out), interleaved.
  const auto pairs = [](const uint8_t* p) {
    uint32_t left = 0;
    uint32_t right = 0;
    std::memcpy(&left, p, 4);
    std::memcpy(&right, p + 2, 4);
    const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(left)),
                                            _mm_srli_epi32(_mm_cvtsi32_si128(static_cast<int>(right)), 8));
    return _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
  };
  const __m128i across = _mm_set1_epi32(static_cast<int>((wx << 16) | (256 - wx)));
  const __m128i top = _mm_madd_epi16(pairs(p0), across);  // per channel, at most 255 x 256
  const __m128i bottom = _mm_madd_epi16(pairs(p1), across);
  // Down: top x (256 - wy) + bottom x wy = 256 top + wy (bottom - top),
  // the product in single precision, exact below 2^24.
  const __m128i down =
      _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(bottom, top)), _mm_set1_ps(static_cast<float>(wy))));
  const __m128i sum = _mm_add_epi32(_mm_slli_epi32(top, 8), down);
  // Halves to even: 0x7FFF, plus one for an odd quotient, carries.
  const __m128i odd = _mm_and_si128(_mm_srli_epi32(sum, 16), _mm_set1_epi32(1));
  const __m128i rounded = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(sum, _mm_set1_epi32(0x7FFF)), odd), 16);
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), rounded);
  const auto value = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
  std::memcpy(target, &value, 3);
#else
  const uint32_t weights[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
  for (int k = 0; k < 3; ++k) {
    target[k] = roundShift16(p0[k] * weights[0] + p0[k + 3] * weights[1] + p1[k] * weights[2] + p1[k + 3] * weights[3]);
  }
#endif
}

// One row of the turned picture: `count` pixels from source position
// (fx, fy), stepping by (dx, dy), 32 fraction bits. Everything arrives by
// value: a store through a byte pointer may change any memory, so values
// read through references would be loaded again for every pixel.
void rotatedRow(const Source from, int64_t fx, int64_t fy, const int64_t dx, const int64_t dy, uint8_t* target,
                const int64_t count) {
  for (int64_t x = 0; x < count; ++x, fx += dx, fy += dy, target += 3) {
    const int64_t x0 = fx >> 32;
    const int64_t y0 = fy >> 32;
    const uint32_t wx = static_cast<uint32_t>(fx >> 24) & 0xFFu;
    const uint32_t wy = static_cast<uint32_t>(fy >> 24) & 0xFFu;
    if (static_cast<uint64_t>(x0) < from.lastX && static_cast<uint64_t>(y0) < from.lastY) {
      bilinearInside(from.pixels + static_cast<size_t>(y0) * from.stride + 3 * static_cast<size_t>(x0), from.stride, wx,
                     wy, target);
      continue;
    }
    if (x0 < -1 || x0 > from.lastX || y0 < -1 || y0 > from.lastY) continue;  // white already
    // At the picture's edge: neighbours outside the source count as white.
    const uint32_t weights[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    uint32_t sum[3] = {0, 0, 0};
    for (int n = 0; n < 4; ++n) {
      const int64_t nx = x0 + (n & 1);
      const int64_t ny = y0 + (n >> 1);
      const bool inside = nx >= 0 && nx <= from.lastX && ny >= 0 && ny <= from.lastY;
      const uint8_t* p =
          inside ? from.pixels + static_cast<size_t>(ny) * from.stride + 3 * static_cast<size_t>(nx) : nullptr;
      for (int k = 0; k < 3; ++k) sum[k] += (inside ? p[k] : 255u) * weights[n];
    }
    for (int k = 0; k < 3; ++k) target[k] = roundShift16(sum[k]);
  }
}

Image rotateBilinear(const Image& source, double radians) {
  const int32_t w = source.width();
  const int32_t h = source.height();
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // Named copies, not a structured binding: the rows' lambda captures them.
  const auto canvas = bilinearCanvas(w, h, c, s);
  const auto outW = canvas.first;
  const auto outH = canvas.second;
  if (outW * outH > kMaxRotatedPixels) {
    throw std::length_error("rotated image too large (" + std::to_string(outW) + " x " + std::to_string(outH) +
                            " pixels)");
  }
  Image out(static_cast<int32_t>(outW), static_cast<int32_t>(outH));
  const int64_t stepX = toFixed(c);
  const int64_t stepY = toFixed(-s);
  const double u0 = 0.5 - static_cast<double>(outW) / 2;
  const uint32_t lastX = static_cast<uint32_t>(w - 1);
  const uint32_t lastY = static_cast<uint32_t>(h - 1);

  const Source from{source.data(), source.stride(), lastX, lastY};
  parallelFor(static_cast<int32_t>(outH), kRowsPerRange, [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) {
      // Where the first pixel of this row comes from, in source pixel
      // indices (pixel k is centred on k + 0.5): the inverse turn of its
      // centre. Each row starts afresh, so no error carries across rows.
      const double v = y + 0.5 - static_cast<double>(outH) / 2;
      const int64_t fx = toFixed(u0 * c + v * s + w / 2.0 - 0.5);
      const int64_t fy = toFixed(-u0 * s + v * c + h / 2.0 - 0.5);
      rotatedRow(from, fx, fy, stepX, stepY, out.row(y), outW);
    }
  });
  return out;
}

}  // namespace

CropSpan cropSpanOf(const FilterParams& params) {
  CropSpan span;
  orderAxis(params.cropLeft, params.cropRight, span.left, span.right);
  orderAxis(params.cropTop, params.cropBottom, span.top, span.bottom);
  return span;
}

PixelRect cropRectOf(int32_t width, int32_t height, const FilterParams& params) {
  const CropSpan span = cropSpanOf(params);
  PixelRect rect;
  pixelSpan(width, span.left, span.right, rect.left, rect.right);
  pixelSpan(height, span.top, span.bottom, rect.top, rect.bottom);
  return rect;
}

PixelRect croppedBounds(int32_t width, int32_t height, PixelRect rect) {
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, width);
  rect.bottom = std::min(rect.bottom, height);
  if (rect.width() <= 0 || rect.height() <= 0) return {0, 0, width, height};
  return rect;
}

Image cropImage(const Image& image, PixelRect rect) {
  const PixelRect whole{0, 0, image.width(), image.height()};
  rect = croppedBounds(image.width(), image.height(), rect);
  if (rect == whole) return image.clone();
  Image out(rect.width(), rect.height());
  const size_t rowBytes = 3 * static_cast<size_t>(rect.width());
  for (int32_t y = 0; y < out.height(); ++y) {
    std::memcpy(out.row(y), image.row(rect.top + y) + 3 * static_cast<size_t>(rect.left), rowBytes);
  }
  return out;
}

void mirrorRow(uint8_t* row, int32_t width) {
  for (int32_t left = 0, right = width - 1; left < right; ++left, --right) {
    std::swap_ranges(row + 3 * left, row + 3 * left + 3, row + 3 * right);
  }
}

void mirrorImage(Image& image) {
  const int32_t w = image.width();
  parallelFor(image.height(), kRowsPerRange, [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) mirrorRow(image.row(y), w);
  });
}

Image rotateImage(const Image& image, double degrees) {
  const double turn = normalTurn(degrees);
  if (image.empty() || std::isnan(turn) || turn == 0) return image.clone();
  if (turn == 90) return quarterTurn(image, 1);
  if (turn == 180) return quarterTurn(image, 2);
  if (turn == 270) return quarterTurn(image, 3);
  return rotateBilinear(image, turn * kRadiansPerDegree);
}

PixelRect rotatedBounds(int32_t width, int32_t height, double degrees) {
  const double turn = normalTurn(degrees);
  if (width <= 0 || height <= 0 || std::isnan(turn) || turn == 0 || turn == 180) return {0, 0, width, height};
  if (turn == 90 || turn == 270) return {0, 0, height, width};
  const double radians = turn * kRadiansPerDegree;
  const auto [w, h] = bilinearCanvas(width, height, std::cos(radians), std::sin(radians));
  return {0, 0, saturate(w), saturate(h)};
}

}  // namespace lumora::enhance
