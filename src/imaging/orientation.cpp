#include "imaging/orientation.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/parallel.h"

namespace lumora::imaging {

namespace {

// Each orientation as the matrix that takes a point of the stored picture,
// measured from its centre (x right, y down), to the upright picture's:
// upright = (a x + b y, c x + d y).
struct Matrix {
  int a, b, c, d;
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

constexpr std::array<Matrix, 8> kMatrices{{
    {1, 0, 0, 1},    // Normal
    {-1, 0, 0, 1},   // MirrorHorizontal
    {-1, 0, 0, -1},  // Rotate180
    {1, 0, 0, -1},   // MirrorVertical
    {0, 1, 1, 0},    // Transpose
    {0, -1, 1, 0},   // Rotate90
    {0, -1, -1, 0},  // Transverse
    {0, 1, -1, 0},   // Rotate270
}};

Matrix matrixOf(Orientation orientation) {
  return kMatrices[static_cast<size_t>(orientation) - 1];
}

Orientation orientationOf(const Matrix& m) {
  const auto found = std::find(kMatrices.begin(), kMatrices.end(), m);
  return static_cast<Orientation>(found - kMatrices.begin() + 1);
}

}  // namespace

std::optional<Orientation> orientationOfTag(uint32_t value) {
  if (value < 1 || value > 8) return std::nullopt;
  return static_cast<Orientation>(value);
}

Orientation compose(Orientation first, Orientation then) {
  const Matrix f = matrixOf(first);
  const Matrix t = matrixOf(then);
  return orientationOf({t.a * f.a + t.b * f.c, t.a * f.b + t.b * f.d, t.c * f.a + t.d * f.c, t.c * f.b + t.d * f.d});
}

Orientation inverse(Orientation orientation) {
  // Every matrix is orthogonal: its inverse is its transpose.
  const Matrix m = matrixOf(orientation);
  return orientationOf({m.a, m.c, m.b, m.d});
}

UnitPoint uprightPoint(Orientation orientation, UnitPoint stored) {
  const Matrix m = matrixOf(orientation);
  const double x = stored.x - 0.5;
  const double y = stored.y - 0.5;
  return {m.a * x + m.b * y + 0.5, m.c * x + m.d * y + 0.5};
}

UprightMap uprightMap(Orientation orientation, double storedWidth, double storedHeight) {
  const bool swapped = swapsSides(orientation);
  const double uprightWidth = swapped ? storedHeight : storedWidth;
  const double uprightHeight = swapped ? storedWidth : storedHeight;
  const Matrix m = matrixOf(orientation);
  // From pixels to the unit square, through the matrix, back to pixels.
  UprightMap map;
  map.xx = m.a * uprightWidth / storedWidth;
  map.xy = m.b * uprightWidth / storedHeight;
  map.yx = m.c * uprightHeight / storedWidth;
  map.yy = m.d * uprightHeight / storedHeight;
  const UnitPoint origin = uprightPoint(orientation, {0, 0});
  map.x0 = origin.x * uprightWidth;
  map.y0 = origin.y * uprightHeight;
  return map;
}

Image turnUpright(const Image& stored, Orientation orientation) {
  if (stored.empty()) return {};
  if (orientation == Orientation::Normal) return stored.clone();
  const int32_t w = stored.width();
  const int32_t h = stored.height();
  const bool swapped = swapsSides(orientation);
  Image upright(swapped ? h : w, swapped ? w : h);
  // The stored pixel of upright pixel (X, Y) is (sx + dxX * X + dxY * Y,
  // sy + dyX * X + dyY * Y): along an upright row the source moves by a
  // fixed step, which the loops below take in bytes.
  const Matrix m = matrixOf(inverse(orientation));
  const int32_t dxX = m.a;
  const int32_t dxY = m.b;
  const int32_t dyX = m.c;
  const int32_t dyY = m.d;
  // The stored corner that lands on the upright picture's top left.
  const int32_t sx = (dxX < 0 || dxY < 0) ? w - 1 : 0;
  const int32_t sy = (dyX < 0 || dyY < 0) ? h - 1 : 0;
  const auto stride = static_cast<ptrdiff_t>(stored.stride());
  const ptrdiff_t stepX = 3 * dxX + stride * dyX;
  const ptrdiff_t stepY = 3 * dxY + stride * dyY;
  const int32_t outWidth = upright.width();
  const uint8_t* origin = stored.row(sy) + 3 * static_cast<ptrdiff_t>(sx);
  // Squares of 64 pixels keep the rows read across a quarter turn in the
  // cache while they are used.
  constexpr int32_t kTile = 64;
  parallelFor(upright.height(), kTile, [&](int32_t begin, int32_t end) {
    for (int32_t top = begin; top < end; top += kTile) {
      const int32_t bottom = std::min(end, top + kTile);
      for (int32_t left = 0; left < outWidth; left += kTile) {
        const int32_t right = std::min(outWidth, left + kTile);
        for (int32_t y = top; y < bottom; ++y) {
          const uint8_t* from = origin + stepY * y + stepX * left;
          uint8_t* to = upright.row(y) + 3 * static_cast<ptrdiff_t>(left);
          for (int32_t x = left; x < right; ++x, from += stepX, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
          }
        }
      }
    }
  });
  return upright;
}

void turnUprightInPlace(Image& picture, Orientation orientation) {
  if (orientation == Orientation::Normal || picture.empty()) return;
  if (swapsSides(orientation)) {
    picture = turnUpright(picture, orientation);
    return;
  }
  // The mirrors and the half turn keep the size: pixels swap places in the
  // picture itself, with no second picture in memory.
  const int32_t w = picture.width();
  const int32_t h = picture.height();
  const bool acrossRows = orientation != Orientation::MirrorVertical;
  const bool acrossColumns = orientation != Orientation::MirrorHorizontal;
  const auto reverseRow = [w](uint8_t* row) {
    for (int32_t left = 0, right = w - 1; left < right; ++left, --right) {
      std::swap_ranges(row + 3 * static_cast<ptrdiff_t>(left), row + 3 * static_cast<ptrdiff_t>(left) + 3,
                       row + 3 * static_cast<ptrdiff_t>(right));
    }
  };
  const size_t rowBytes = 3 * static_cast<size_t>(w);
  // Row y pairs with row h - 1 - y; the middle row of an odd height only
  // turns about itself.
  const int32_t pairs = acrossColumns ? h / 2 : 0;
  parallelFor(acrossColumns ? (h + 1) / 2 : h, 64, [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) {
      uint8_t* top = picture.row(y);
      if (y < pairs) {
        uint8_t* bottom = picture.row(h - 1 - y);
        std::swap_ranges(top, top + rowBytes, bottom);
        if (acrossRows) {
          reverseRow(top);
          reverseRow(bottom);
        }
      } else if (acrossRows) {
        reverseRow(top);
      }
    }
  });
}

}  // namespace lumora::imaging
