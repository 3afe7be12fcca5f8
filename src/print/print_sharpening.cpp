#include "print/print_sharpening.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/numeric.h"
#include "common/parallel.h"
#include "enhance/tone_colour.h"
#include "queue/units.h"

namespace lumora::print {

using imaging::Image;

namespace {

using queue::kMmPerInch;
// The 1 2 1 blur of the 3 x 3 sharpen: a variance of 1/2 in each direction.
const double kThreeByThreeSigma = std::sqrt(0.5);
// The blur's weights add up to 2^12; the horizontal pass keeps 8 of those
// bits (16-bit values), the vertical pass all 12 (values scaled by 2^20).
constexpr int kWeightBits = 12;
constexpr uint32_t kWeightTotal = 1u << kWeightBits;
// Amounts are fixed point in 256ths, and held to at most 4 so the product
// of an amount and a difference stays within 32 bits.
constexpr double kMaxAmount = 4.0;
constexpr int32_t kRowsPerBand = 128;

double amountFor(persist::SharpeningPaper paper, persist::SharpeningStrength strength) {
  const bool matte = paper == persist::SharpeningPaper::Matte;
  switch (strength) {
    case persist::SharpeningStrength::Low: return matte ? 0.7 : 0.5;
    case persist::SharpeningStrength::Standard: return matte ? 1.2 : 0.9;
    case persist::SharpeningStrength::High: return matte ? 1.8 : 1.4;
  }
  return 0;
}

// Integer weights of a Gaussian of standard deviation `sigma` over
// -reach..reach, adding up to kWeightTotal exactly (the centre takes what
// rounding leaves).
std::vector<uint32_t> gaussianWeights(double sigma, int reach) {
  std::vector<double> raw(static_cast<size_t>(2 * reach + 1));
  double total = 0;
  for (int k = -reach; k <= reach; ++k) {
    raw[static_cast<size_t>(k + reach)] = std::exp(-(k * k) / (2 * sigma * sigma));
    total += raw[static_cast<size_t>(k + reach)];
  }
  std::vector<uint32_t> weights(raw.size());
  int64_t sum = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    weights[i] = static_cast<uint32_t>(std::lround(raw[i] / total * kWeightTotal));
    sum += weights[i];
  }
  weights[static_cast<size_t>(reach)] += static_cast<uint32_t>(int64_t{kWeightTotal} - sum);
  return weights;
}

// One row blurred across: 256 x the blurred value of each channel value,
// edge pixels repeated outward. `padded` holds width + 2 reach pixels,
// `sums` 3 width values.
void blurAcross(const uint8_t* __restrict row, int32_t width, int reach, const std::vector<uint32_t>& weights,
                uint8_t* __restrict padded, uint32_t* __restrict sums, uint16_t* __restrict out) {
  const size_t count = 3 * static_cast<size_t>(width);
  for (int p = 0; p < reach; ++p) {
    std::memcpy(padded + 3 * static_cast<size_t>(p), row, 3);
    std::memcpy(padded + 3 * static_cast<size_t>(reach + width + p), row + count - 3, 3);
  }
  std::memcpy(padded + 3 * static_cast<size_t>(reach), row, count);
  std::fill(sums, sums + count, 0u);
  for (size_t k = 0; k < weights.size(); ++k) {
    const uint32_t weight = weights[k];
    const uint8_t* __restrict source = padded + 3 * k;
    for (size_t i = 0; i < count; ++i) sums[i] += weight * source[i];
  }
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>((sums[i] + 8) >> 4);
}

// v + amount x (v - blur) for one row, from 2^20 x the blurred values.
void sharpenRow(const uint8_t* __restrict original, const uint32_t* __restrict blurred, size_t count, int32_t amount256,
                uint8_t* __restrict out) {
  for (size_t i = 0; i < count; ++i) {
    const int32_t v = original[i];
    // 2^12 x (v - blur): within +-2^20, times an amount of at most 2^10.
    const int32_t difference = ((v << 20) - static_cast<int32_t>(blurred[i])) >> 8;
    const int32_t change = (difference * amount256 + (1 << 19)) >> 20;
    const int32_t sharpened = v + change;
    out[i] = static_cast<uint8_t>(sharpened < 0 ? 0 : sharpened > 255 ? 255 : sharpened);
  }
}

}  // namespace

double sharpeningRadiusInches(persist::SharpeningPaper paper) {
  return (paper == persist::SharpeningPaper::Matte ? 0.15 : 0.1) / kMmPerInch;
}

SharpeningMask sharpeningMask(double ppi, persist::SharpeningPaper paper, persist::SharpeningStrength strength) {
  SharpeningMask mask;
  if (!(ppi > 0)) return mask;
  const double radius = std::min(sharpeningRadiusInches(paper) * ppi, kMaxSharpeningRadius);
  const double amount = amountFor(paper, strength);
  if (radius <= kThreeByThreeRadius) {
    mask.threeByThree = true;
    mask.threeByThreeAmount = std::clamp(roundToInt(4 * static_cast<long double>(amount)), 1, 9);
    mask.radius = kThreeByThreeSigma;
    mask.amount = mask.threeByThreeAmount / 4.0;
    return mask;
  }
  mask.radius = radius;
  mask.amount = amount;
  return mask;
}

double printedResolution(queue::ImageSize picture, const queue::Placement& rect, int32_t dpiX, int32_t dpiY) {
  const int64_t w = int64_t{rect.right} - rect.left + 1;
  const int64_t h = int64_t{rect.bottom} - rect.top + 1;
  if (picture.width <= 0 || picture.height <= 0 || w <= 0 || h <= 0 || dpiX <= 0 || dpiY <= 0) return 0;
  const double ppiX = static_cast<double>(picture.width) * dpiX / static_cast<double>(w);
  const double ppiY = static_cast<double>(picture.height) * dpiY / static_cast<double>(h);
  return std::sqrt(ppiX * ppiY);
}

void unsharpMask(Image& image, double radius, double amount) {
  if (image.empty() || !(radius > 0) || !(amount > 0)) return;
  radius = std::min(radius, kMaxSharpeningRadius);
  const int32_t amount256 = static_cast<int32_t>(std::lround(std::min(amount, kMaxAmount) * 256));
  if (amount256 == 0) return;
  // Three standard deviations hold all but a few thousandths of the blur.
  const int reach = std::max(1, static_cast<int>(std::ceil(3 * radius)));
  const std::vector<uint32_t> weights = gaussianWeights(radius, reach);
  const int32_t width = image.width();
  const int32_t height = image.height();
  const size_t count = 3 * static_cast<size_t>(width);
  // Every band reads the picture as it was; each writes only its own rows.
  const Image original = image.clone();
  const int32_t bands = (height + kRowsPerBand - 1) / kRowsPerBand;
  parallelFor(bands, 1, [&](int32_t firstBand, int32_t endBand) {
    std::vector<uint8_t> padded(3 * (static_cast<size_t>(width) + 2 * static_cast<size_t>(reach)));
    std::vector<uint32_t> sums(count);
    std::vector<uint16_t> across(static_cast<size_t>(kRowsPerBand + 2 * reach) * count);
    for (int32_t band = firstBand; band < endBand; ++band) {
      const int32_t begin = band * kRowsPerBand;
      const int32_t end = std::min(begin + kRowsPerBand, height);
      // The band's rows blurred across, with `reach` rows above and below
      // (edge rows repeated outward).
      for (int32_t r = 0; r < end - begin + 2 * reach; ++r) {
        const int32_t y = std::clamp(begin - reach + r, 0, height - 1);
        blurAcross(original.row(y), width, reach, weights, padded.data(), sums.data(),
                   across.data() + static_cast<size_t>(r) * count);
      }
      for (int32_t y = begin; y < end; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (size_t k = 0; k < weights.size(); ++k) {
          const uint32_t weight = weights[k];
          const uint16_t* __restrict row = across.data() + (static_cast<size_t>(y - begin) + k) * count;
          uint32_t* __restrict sum = sums.data();
          for (size_t i = 0; i < count; ++i) sum[i] += weight * row[i];
        }
        sharpenRow(original.row(y), sums.data(), count, amount256, image.row(y));
      }
    }
  });
}

bool sharpenForPrint(Image& image, const persist::SharpeningChoice& choice, const queue::Placement& rect, int32_t dpiX,
                     int32_t dpiY) {
  if (!choice.on || image.empty()) return false;
  const double ppi = printedResolution({image.width(), image.height()}, rect, dpiX, dpiY);
  const SharpeningMask mask = sharpeningMask(ppi, choice.paper, choice.strength);
  if (mask.threeByThree) {
    enhance::sharpenOrSmooth(image, mask.threeByThreeAmount);
    return true;
  }
  if (!(mask.radius > 0) || !(mask.amount > 0)) return false;
  unsharpMask(image, mask.radius, mask.amount);
  return true;
}

}  // namespace lumora::print
