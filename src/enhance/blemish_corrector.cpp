#include "enhance/blemish_corrector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "common/numeric.h"

namespace lumora::enhance {

using imaging::Image;

namespace {

constexpr double kPi = 3.14159265358979323846;

// round(sqrt(n)) <= t, for whole n >= 0 and t >= 0: sqrt(n) can never be
// exactly t + 0.5, so this is n < (t + 0.5)^2, that is n <= t^2 + t.
bool roundedRootAtMost(int64_t n, int64_t t) {
  return n <= t * t + t;
}

// round(sqrt(n)) for whole n >= 0.
int64_t roundedRoot(int64_t n) {
  auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  return n > root * root + root ? root + 1 : root;
}

// The ring of one spot: the source pixels at offsets whose rounded distance
// from the centre is r, ordered by angle so that the samples near any
// point of the disc can be found without visiting the whole ring.
class Ring {
 public:
  Ring(const Image& source, int32_t cx, int32_t cy, int32_t r) {
    // Offsets with round(sqrt(n)) = r: r^2 - r < n <= r^2 + r.
    const int64_t low = int64_t{r} * r - r;
    const int64_t high = int64_t{r} * r + r;
    for (int32_t dy = -r; dy <= r; ++dy) {
      for (int32_t dx = -r; dx <= r; ++dx) {
        const int64_t n = int64_t{dx} * dx + int64_t{dy} * dy;
        if (n <= low || n > high) continue;
        const Image::Bgr value = source.pixel(cx + dx, cy + dy);
        m_samples.push_back({dx, dy, value, std::atan2(static_cast<double>(dy), static_cast<double>(dx))});
      }
    }
    std::sort(m_samples.begin(), m_samples.end(), [](const Sample& a, const Sample& b) { return a.angle < b.angle; });
    m_min = m_max = m_samples.front().value;
    double radiusMin = std::numeric_limits<double>::max();
    double radiusMax = 0;
    for (const Sample& s : m_samples) {
      m_min = {std::min(m_min.b, s.value.b), std::min(m_min.g, s.value.g), std::min(m_min.r, s.value.r)};
      m_max = {std::max(m_max.b, s.value.b), std::max(m_max.g, s.value.g), std::max(m_max.r, s.value.r)};
      const double radius = std::hypot(s.dx, s.dy);
      radiusMin = std::min(radiusMin, radius);
      radiusMax = std::max(radiusMax, radius);
    }
    // A little wider than the samples, so rounding can only widen windows.
    m_radiusLow = radiusMin * (1 - 1e-12) - 1e-9;
    m_radiusHigh = radiusMax * (1 + 1e-12) + 1e-9;
    // Angles and running sums over three turns, so a window around any
    // sample of the middle turn is one plain index range.
    const size_t count = m_samples.size();
    m_angles.resize(3 * count);
    m_sums.assign(3 * count + 1, {0, 0, 0});
    for (size_t j = 0; j < 3 * count; ++j) {
      const Sample& s = m_samples[j % count];
      m_angles[j] = s.angle + 2 * kPi * (static_cast<double>(j / count) - 1);
      m_sums[j + 1] = {m_sums[j][0] + s.value.b, m_sums[j][1] + s.value.g, m_sums[j][2] + s.value.r};
    }
  }

  [[nodiscard]] Image::Bgr minimum() const { return m_min; }
  [[nodiscard]] Image::Bgr maximum() const { return m_max; }

  // Per-channel mean (sum div count) of the samples whose rounded distance
  // to offset (px, py) is at most 1.5 times the smallest such distance.
  [[nodiscard]] Image::Bgr meanNear(int32_t px, int32_t py) const {
    const int64_t count = static_cast<int64_t>(m_samples.size());
    const auto distance2 = [&](int64_t j) {
      const Sample& s = m_samples[static_cast<size_t>(j % count)];
      const int64_t ex = px - s.dx;
      const int64_t ey = py - s.dy;
      return ex * ex + ey * ey;
    };
    Window near{0, count};
    if (px != 0 || py != 0) {
      // Any sample is an upper bound on the nearest distance; the one at
      // the same angle is a good one.
      const double phi = std::atan2(static_cast<double>(py), static_cast<double>(px));
      const double rho = std::hypot(px, py);
      const int64_t centre = middleIndex(phi);
      near = window(centre, phi, outerHalfAngle(rho, distance2(centre)));
    }
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (int64_t j = near.first; j < near.end; ++j) nearest = std::min(nearest, distance2(j));
    const int64_t limit = 3 * roundedRoot(nearest) / 2;

    std::array<int64_t, 3> sum{0, 0, 0};
    int64_t taken = 0;
    const auto takeIfNear = [&](int64_t from, int64_t to) {
      for (int64_t j = from; j < to; ++j) {
        if (!roundedRootAtMost(distance2(j), limit)) continue;
        const Image::Bgr& v = m_samples[static_cast<size_t>(j % count)].value;
        sum[0] += v.b;
        sum[1] += v.g;
        sum[2] += v.r;
        ++taken;
      }
    };
    if (px == 0 && py == 0) {
      takeIfNear(count, 2 * count);
    } else {
      // Samples within the inner window are surely near enough and are
      // summed at once; those between the inner and the outer window are
      // tested one by one; beyond the outer window none is near enough.
      const double phi = std::atan2(static_cast<double>(py), static_cast<double>(px));
      const double rho = std::hypot(px, py);
      const int64_t bound = limit * limit + limit;
      const int64_t centre = middleIndex(phi);
      const Window outer = window(centre, phi, outerHalfAngle(rho, bound));
      Window inner = window(centre, phi, std::min(innerHalfAngle(rho, bound), outerHalfAngle(rho, bound)));
      if (outer.end - outer.first >= count) {
        // The outer window is the whole ring: test all but the inner part.
        if (inner.end - inner.first >= count) inner = {count, 2 * count};
        takeIfNear(inner.end, inner.first + count);
      } else {
        takeIfNear(outer.first, inner.first);
        takeIfNear(inner.end, outer.end);
      }
      if (inner.end > inner.first) {
        for (int k = 0; k < 3; ++k) sum[k] += m_sums[inner.end][k] - m_sums[inner.first][k];
        taken += inner.end - inner.first;
      }
    }
    if (taken == 0) return {};
    return {static_cast<uint8_t>(sum[0] / taken), static_cast<uint8_t>(sum[1] / taken),
            static_cast<uint8_t>(sum[2] / taken)};
  }

 private:
  struct Sample {
    int32_t dx;
    int32_t dy;
    Image::Bgr value;
    double angle;
  };
  // Index range [first, end) over the three turns.
  struct Window {
    int64_t first;
    int64_t end;
  };

  // The first sample of the middle turn at an angle >= phi.
  [[nodiscard]] int64_t middleIndex(double phi) const {
    const int64_t count = static_cast<int64_t>(m_samples.size());
    const auto begin = m_angles.begin() + count;
    return (std::lower_bound(begin, begin + count, phi) - m_angles.begin());
  }

  // Samples whose angle lies within halfAngle of phi, as an index range
  // around `centre`; the whole ring (one turn from centre) when that is
  // wider.
  [[nodiscard]] Window window(int64_t centre, double phi, double halfAngle) const {
    const int64_t count = static_cast<int64_t>(m_samples.size());
    if (halfAngle < 0) return {centre, centre};
    if (halfAngle >= kPi) return {centre - count, centre};
    const int64_t first =
        std::lower_bound(m_angles.begin(), m_angles.begin() + centre, phi - halfAngle) - m_angles.begin();
    const int64_t end = std::upper_bound(m_angles.begin() + centre, m_angles.end(), phi + halfAngle) - m_angles.begin();
    if (end - first >= count) return {centre - count, centre};
    return {first, end};
  }

  // For a point at distance rho > 0 from the centre and a sample at radius
  // s, angle difference a: n = rho^2 + s^2 - 2 rho s cos(a), so n <= bound
  // exactly when cos(a) >= g(s) = (rho^2 + s^2 - bound) / (2 rho s).
  [[nodiscard]] static double g(double rho, double s, double bound) {
    return (rho * rho + s * s - bound) / (2 * rho * s);
  }

  // Beyond this angle no sample is within `bound`: acos of the smallest g
  // over the samples' radii (g is convex in s, least at
  // s = sqrt(rho^2 - bound) when that is positive).
  [[nodiscard]] double outerHalfAngle(double rho, int64_t bound) const {
    const double b = static_cast<double>(bound);
    double s = m_radiusLow;
    if (rho * rho > b) s = std::clamp(std::sqrt(rho * rho - b), m_radiusLow, m_radiusHigh);
    const double least = g(rho, s, b) - 1e-9;
    if (least <= -1) return kPi;
    if (least > 1) return -1;
    return std::acos(least) + 1e-9;
  }

  // Within this angle every sample is within `bound`: acos of the largest g,
  // found at one end of the radii.
  [[nodiscard]] double innerHalfAngle(double rho, int64_t bound) const {
    const double b = static_cast<double>(bound);
    const double most = std::max(g(rho, m_radiusLow, b), g(rho, m_radiusHigh, b)) + 1e-9;
    if (most > 1) return -1;
    if (most <= -1) return kPi;
    return std::acos(most) - 1e-9;
  }

  std::vector<Sample> m_samples;
  std::vector<double> m_angles;
  std::vector<std::array<int64_t, 3>> m_sums;
  Image::Bgr m_min;
  Image::Bgr m_max;
  double m_radiusLow = 0;
  double m_radiusHigh = 0;
};

bool standsOut(Image::Bgr centre, Image::Bgr low, Image::Bgr high) {
  const int r = centre.r;
  const int g = centre.g;
  const int b = centre.b;
  return (r >= g && r >= b && r > high.r + 20) || (g >= r && g >= b && g > high.g + 20) ||
         (b >= g && b >= r && b > high.b + 20) || (r <= g && r <= b && r < low.r - 20) ||
         (g <= r && g <= b && g < low.g - 20) || (b <= g && b <= r && b < low.b - 20);
}

// Each pixel of the disc of radius r around (cx, cy) becomes the mean
// (sum div 5) of itself and its four neighbours; the patch is computed
// whole before it is written. Only pixels with all four neighbours in the
// picture change.
void smoothDisc(Image& copy, int32_t cx, int32_t cy, int64_t r) {
  const int64_t x0 = std::max<int64_t>(cx - r, 1);
  const int64_t x1 = std::min<int64_t>(cx + r, copy.width() - 2);
  const int64_t y0 = std::max<int64_t>(cy - r, 1);
  const int64_t y1 = std::min<int64_t>(cy + r, copy.height() - 2);
  if (x0 > x1 || y0 > y1) return;
  const int64_t r2 = r * r;
  const auto inDisc = [&](int64_t x, int64_t y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2; };
  const size_t patchWidth = static_cast<size_t>(x1 - x0 + 1);
  std::vector<Image::Bgr> patch(patchWidth * static_cast<size_t>(y1 - y0 + 1));
  for (int64_t y = y0; y <= y1; ++y) {
    for (int64_t x = x0; x <= x1; ++x) {
      if (!inDisc(x, y)) continue;
      const auto xi = static_cast<int32_t>(x);
      const auto yi = static_cast<int32_t>(y);
      const Image::Bgr c = copy.pixel(xi, yi);
      const Image::Bgr l = copy.pixel(xi - 1, yi);
      const Image::Bgr rt = copy.pixel(xi + 1, yi);
      const Image::Bgr u = copy.pixel(xi, yi - 1);
      const Image::Bgr d = copy.pixel(xi, yi + 1);
      patch[static_cast<size_t>(y - y0) * patchWidth + static_cast<size_t>(x - x0)] = {
          static_cast<uint8_t>((c.b + l.b + rt.b + u.b + d.b) / 5),
          static_cast<uint8_t>((c.g + l.g + rt.g + u.g + d.g) / 5),
          static_cast<uint8_t>((c.r + l.r + rt.r + u.r + d.r) / 5)};
    }
  }
  for (int64_t y = y0; y <= y1; ++y) {
    for (int64_t x = x0; x <= x1; ++x) {
      if (!inDisc(x, y)) continue;
      copy.setPixel(static_cast<int32_t>(x), static_cast<int32_t>(y),
                    patch[static_cast<size_t>(y - y0) * patchWidth + static_cast<size_t>(x - x0)]);
    }
  }
}

// Steps 1 to 5 for one spot: returns whether it was repaired as a blemish
// (and so joins the spots to smooth).
bool repairSpot(const Image& source, Image& copy, const BlemishMark& mark, BlemishMode mode) {
  const int64_t r = mark.radius < 0 ? -int64_t{mark.radius} : int64_t{mark.radius};
  const int64_t x = mark.x;
  const int64_t y = mark.y;
  if (r < 1 || x < r + 1 || x > source.width() - 2 - r || y < r + 1 || y > source.height() - 2 - r) return false;
  const auto radius = static_cast<int32_t>(r);
  const Ring ring(source, mark.x, mark.y, radius);
  const bool redEye = mark.radius < 0;
  if (!redEye && mode != BlemishMode::Always &&
      !standsOut(source.pixel(mark.x, mark.y), ring.minimum(), ring.maximum())) {
    return false;
  }
  const int64_t r2 = r * r;
  const Image::Bgr low = ring.minimum();
  const Image::Bgr high = ring.maximum();
  const int tolerance[3] = {(high.b - low.b) / 8, (high.g - low.g) / 8, (high.r - low.r) / 8};
  for (int32_t dy = -(radius - 1); dy <= radius - 1; ++dy) {
    for (int32_t dx = -(radius - 1); dx <= radius - 1; ++dx) {
      if (int64_t{dx} * dx + int64_t{dy} * dy > r2) continue;
      const int32_t px = mark.x + dx;
      const int32_t py = mark.y + dy;
      const Image::Bgr s = source.pixel(px, py);
      if (redEye) {
        if (10 * s.r > 11 * s.b && 5 * s.r > 6 * s.g) {
          const uint8_t grey = std::min(s.g, s.b);
          copy.setPixel(px, py, {grey, grey, grey});
        }
        continue;
      }
      const Image::Bgr mean = ring.meanNear(dx, dy);
      if (std::abs(mean.b - s.b) > tolerance[0] || std::abs(mean.g - s.g) > tolerance[1] ||
          std::abs(mean.r - s.r) > tolerance[2]) {
        copy.setPixel(px, py, mean);
      }
    }
  }
  return !redEye;
}

}  // namespace

BlemishMode blemishModeFromText(std::string_view text) {
  return text == kBlemishAlways ? BlemishMode::Always : BlemishMode::OnlyWhenBad;
}

std::vector<BlemishMark> blemishMarksOf(const FilterParams& params) {
  std::vector<BlemishMark> marks;
  const size_t count = std::min(static_cast<size_t>(std::max(params.blemishCount(), 0)), params.blemishes.size());
  marks.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const BlemishSpot& spot = params.blemishes[i];
    marks.push_back({readLeadingInt(spot.x), readLeadingInt(spot.y), readLeadingInt(spot.radius)});
  }
  return marks;
}

void correctBlemishes(Image& image, const std::vector<BlemishMark>& marks, BlemishMode mode) {
  if (marks.empty() || image.empty()) return;
  Image copy = image.clone();
  std::vector<BlemishMark> filled;
  for (const BlemishMark& mark : marks) {
    if (repairSpot(image, copy, mark, mode)) {
      if (filled.size() < kMaxFilledSpots) {
        filled.push_back(mark);
      } else {
        filled.back() = mark;
      }
    }
    // Every spot filled so far is smoothed again, with this spot's radius.
    const int64_t r = mark.radius < 0 ? -int64_t{mark.radius} : int64_t{mark.radius};
    for (const BlemishMark& done : filled) smoothDisc(copy, done.x, done.y, r);
  }
  image = std::move(copy);
}

void correctBlemishes(Image& image, int32_t x, int32_t y, int32_t radius, BlemishMode mode) {
  correctBlemishes(image, std::vector<BlemishMark>{{x, y, radius}}, mode);
}

}  // namespace lumora::enhance
