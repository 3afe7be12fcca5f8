/*
 * Resamples a picture of 3 bytes a pixel by box averaging, and judges whether a picture is large
 * and shaped enough to stand for another. scaledPicture maps every target column and row to a
 * source span. It then sums each target row's source rows per column and channel, and averages
 * each target pixel's columns from those sums. covers compares the sides and their ratios.
 */
#include "imaging/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumora::imaging {

namespace {

// The source span [first, last) each target index covers; never empty.
struct Span {
  int32_t first = 0;
  int32_t last = 1;
};

// Target index i covers floor(i * source / target) to ceil((i + 1) * source / target), at least
// one index wide, and neighbours may share an edge index: 5 into 3 gives [0,2), [1,4), [3,5); 2
// into 4 gives [0,1), [0,1), [1,2), [1,2).
std::vector<Span> spans(int32_t source, int32_t target) {
  std::vector<Span> result(static_cast<size_t>(target));
  for (int32_t i = 0; i < target; ++i) {
    const int64_t first = int64_t{i} * source / target;
    int64_t last = (int64_t{i + 1} * source + target - 1) / target;
    last = std::clamp<int64_t>(last, first + 1, source);
    result[static_cast<size_t>(i)] = {static_cast<int32_t>(first), static_cast<int32_t>(last)};
  }
  return result;
}

}  // namespace

Image scaledPicture(const Image& picture, int32_t width, int32_t height) {
  Image scaled(width, height);
  if (picture.empty() || width <= 0 || height <= 0) return scaled;
  const std::vector<Span> columns = spans(picture.width(), width);
  const std::vector<Span> rows = spans(picture.height(), height);
  // Column sums of one target row's source rows, then the means across.
  std::vector<uint64_t> sums(static_cast<size_t>(picture.width()) * 3);
  for (int32_t y = 0; y < height; ++y) {
    const Span rowSpan = rows[static_cast<size_t>(y)];
    std::fill(sums.begin(), sums.end(), uint64_t{0});
    for (int32_t sy = rowSpan.first; sy < rowSpan.last; ++sy) {
      const uint8_t* source = picture.row(sy);
      for (size_t i = 0; i < sums.size(); ++i) sums[i] += source[i];
    }
    uint8_t* target = scaled.row(y);
    const uint64_t rowCount = static_cast<uint64_t>(rowSpan.last - rowSpan.first);
    for (int32_t x = 0; x < width; ++x) {
      const Span columnSpan = columns[static_cast<size_t>(x)];
      const uint64_t count = rowCount * static_cast<uint64_t>(columnSpan.last - columnSpan.first);
      for (int channel = 0; channel < 3; ++channel) {
        uint64_t total = 0;
        for (int32_t sx = columnSpan.first; sx < columnSpan.last; ++sx)
          total += sums[static_cast<size_t>(sx) * 3 + channel];
        // Rounded half up: a total of 5 over 2 pixels gives 3.
        target[x * 3 + channel] = static_cast<uint8_t>((total + count / 2) / count);
      }
    }
  }
  return scaled;
}

bool covers(int32_t width, int32_t height, int32_t wantedWidth, int32_t wantedHeight) {
  if (width <= 0 || height <= 0 || wantedWidth <= 0 || wantedHeight <= 0) return false;
  if (width < wantedWidth || height < wantedHeight) return false;
  const double ratio = static_cast<double>(width) / height;
  const double wantedRatio = static_cast<double>(wantedWidth) / wantedHeight;
  // The ratios may differ by 2% either way: 1616 x 1080 against a wanted 600 x 400 differs by
  // about 0.25% and passes.
  return std::abs(ratio / wantedRatio - 1.0) <= 0.02;
}

}  // namespace lumora::imaging
