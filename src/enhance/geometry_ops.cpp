#include "enhance/geometry_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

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

  parallelFor(static_cast<int32_t>(outH), kRowsPerRange, [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) {
      // Where the first pixel of this row comes from, in source pixel
      // indices (pixel k is centred on k + 0.5): the inverse turn of its
      // centre. Each row starts afresh, so no error carries across rows.
      const double v = y + 0.5 - static_cast<double>(outH) / 2;
      int64_t fx = toFixed(u0 * c + v * s + w / 2.0 - 0.5);
      int64_t fy = toFixed(-u0 * s + v * c + h / 2.0 - 0.5);
      uint8_t* target = out.row(y);
      for (int32_t x = 0; x < outW; ++x, fx += stepX, fy += stepY, target += 3) {
        const int64_t x0 = fx >> 32;
        const int64_t y0 = fy >> 32;
        const uint32_t wx = static_cast<uint32_t>(fx >> 24) & 0xFFu;
        const uint32_t wy = static_cast<uint32_t>(fy >> 24) & 0xFFu;
        const uint32_t weights[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
        if (static_cast<uint64_t>(x0) < lastX && static_cast<uint64_t>(y0) < lastY) {
          const uint8_t* p0 = source.row(static_cast<int32_t>(y0)) + 3 * x0;
          const uint8_t* p1 = p0 + source.stride();
          for (int k = 0; k < 3; ++k) {
            target[k] =
                roundShift16(p0[k] * weights[0] + p0[k + 3] * weights[1] + p1[k] * weights[2] + p1[k + 3] * weights[3]);
          }
          continue;
        }
        if (x0 < -1 || x0 > lastX || y0 < -1 || y0 > lastY) continue;  // white already
        // At the picture's edge: neighbours outside the source count as white.
        uint32_t sum[3] = {0, 0, 0};
        for (int n = 0; n < 4; ++n) {
          const int64_t nx = x0 + (n & 1);
          const int64_t ny = y0 + (n >> 1);
          const bool inside = nx >= 0 && nx <= lastX && ny >= 0 && ny <= lastY;
          const uint8_t* p = inside ? source.row(static_cast<int32_t>(ny)) + 3 * nx : nullptr;
          for (int k = 0; k < 3; ++k) sum[k] += (inside ? p[k] : 255u) * weights[n];
        }
        for (int k = 0; k < 3; ++k) target[k] = roundShift16(sum[k]);
      }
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
