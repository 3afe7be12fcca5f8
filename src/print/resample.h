#pragma once

// resampleBitmap: a separable two-pass filtered resampler for 24-bit
// images, horizontal pass first (into target-width x source-height rows of
// bytes), then vertical. Sums of weight x channel in single-precision
// floating point (the weights are worked out in double precision); a sum above 255 gives 255, below 0 gives 0,
// otherwise it is rounded halves to even. Weights are used as the filter gives them, without renormalising. The
// horizontal rows are made as the vertical pass needs them, so no whole intermediate picture is held.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace lumora::print {

// The two filters, for x = |t|, both 0 from x = 2 on:
//   BicubicSpline (cubic B-spline): 0.5x^3 - x^2 + 2/3; (2 - x)^3 / 6
//   Mitchell (B = C = 1/3): (7x^3 - 12x^2 + 16/3) / 6;
//                           (-(7/3)x^3 + 12x^2 - 20x + 32/3) / 6
enum class ResampleFilter { BicubicSpline, Mitchell };

inline constexpr double kDefaultSupport = 2.0;

// Largest target picture, in pixels; beyond it resampleBitmap throws
// std::invalid_argument before allocating.
inline constexpr int64_t kMaxResamplePixels = 400'000'000;

[[nodiscard]] double filterWeight(ResampleFilter filter, double t);

struct Contribution {
  int32_t index = 0;  // source pixel, always inside the source
  double weight = 0;
};

// For each target pixel along one axis, the source pixels it takes and
// their weights. scale = (target - 1) / (source - 1), or target / source
// when either length is 1. centre = i / scale.
//   Enlarging (scale >= 1): j from floor(centre - s) to ceil(centre + s),
//     weight filter(centre - j).
//   Reducing: j from floor(centre - s / scale) to ceil(centre + s / scale),
//     weight filter((centre - j) x scale) x scale.
// Weights of exactly 0 are dropped. An index outside the source is
// mirrored once (-j; 2 x length - j - 1) and then, if still outside (a
// source shorter than the support), held to the nearest edge.
// Lengths must be at least 1 and `support` positive and at most 64;
// otherwise std::invalid_argument.
class ContributionTable {
 public:
  ContributionTable(int32_t sourceLength, int32_t targetLength, ResampleFilter filter, double support);
  [[nodiscard]] int32_t size() const { return static_cast<int32_t>(m_starts.size()) - 1; }
  [[nodiscard]] const Contribution* begin(int32_t target) const { return m_items.data() + m_starts[target]; }
  [[nodiscard]] const Contribution* end(int32_t target) const { return m_items.data() + m_starts[target + 1]; }

 private:
  std::vector<size_t> m_starts;
  std::vector<Contribution> m_items;
};

// `source` resampled to targetWidth x targetHeight. A source without pixels
// throws std::invalid_argument("Source bitmap too small"); a target side
// below 1, or a target too large, throws std::invalid_argument as well.
// Uses the machine's cores; the result does not depend on their number.
[[nodiscard]] imaging::Image resampleBitmap(const imaging::Image& source, int32_t targetWidth, int32_t targetHeight,
                                            ResampleFilter filter, double support = kDefaultSupport);
// The same with at most `rowsKept` filtered source rows in memory per
// thread (at least 1; the 64 MB rule when larger). The result never depends
// on it; tests force the smallest caches with it.
[[nodiscard]] imaging::Image resampleBitmap(const imaging::Image& source, int32_t targetWidth, int32_t targetHeight,
                                            ResampleFilter filter, double support, size_t rowsKept);

}  // namespace lumora::print
