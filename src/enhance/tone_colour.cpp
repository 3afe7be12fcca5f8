#include "enhance/tone_colour.h"

#include <algorithm>
#include <cstring>

#include "common/numeric.h"
#include "common/parallel.h"

namespace lumora::enhance {

using imaging::Image;

namespace {

constexpr int32_t kRowsPerRange = 64;

uint8_t clampToByte(int64_t value) {
  return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
}

// Positive numerator / positive denominator, rounded halves to even.
inline int32_t roundedQuotient(int32_t numerator, int32_t denominator) {
  int32_t quotient = numerator / denominator;
  const int32_t twiceRemainder = 2 * (numerator - quotient * denominator);
  if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient & 1))) ++quotient;
  return quotient;
}

void applyTable(Image& image, const std::array<uint8_t, 256>& table) {
  const size_t rowBytes = 3 * static_cast<size_t>(image.width());
  parallelFor(image.height(), kRowsPerRange, [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) {
      uint8_t* row = image.row(y);
      for (size_t i = 0; i < rowBytes; ++i) row[i] = table[row[i]];
    }
  });
}

// Horizontal 1 2 1 sums of one row, edge pixels repeated outward.
void horizontalSums(const uint8_t* row, int32_t width, uint16_t* sums) {
  if (width == 1) {
    for (int k = 0; k < 3; ++k) sums[k] = static_cast<uint16_t>(row[k] * 4);
    return;
  }
  for (int k = 0; k < 3; ++k) sums[k] = static_cast<uint16_t>(row[k] * 3 + row[3 + k]);
  const size_t last = 3 * static_cast<size_t>(width - 1);
  for (size_t i = 3; i < last; ++i) sums[i] = static_cast<uint16_t>(row[i - 3] + 2 * row[i] + row[i + 3]);
  for (size_t k = 0; k < 3; ++k) sums[last + k] = static_cast<uint16_t>(row[last - 3 + k] + row[last + k] * 3);
}

}  // namespace

void adjustBrightnessContrast(Image& image, int brightness, int contrast) {
  brightness = std::clamp(brightness, -255, 255);
  contrast = std::clamp(contrast, -255, 255);
  if (brightness == 0 && contrast == 0) return;
  const int64_t numerator = int64_t{259} * (contrast + 255);
  const int64_t denominator = int64_t{255} * (259 - contrast);
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    table[v] = clampToByte(128 + divideRoundHalfEven((v - 128) * numerator, denominator) + brightness);
  }
  applyTable(image, table);
}

void sharpenOrSmooth(Image& image, int amount) {
  amount = std::clamp(amount, -9, 9);
  if (amount == 0 || image.empty()) return;
  // Change of a channel for every d = 16 v - blur16 (blur16: the sixteenfold
  // blurred value, 0..4080).
  constexpr int kSpan = 4080;
  std::vector<int16_t> change(2 * kSpan + 1);
  for (int d = -kSpan; d <= kSpan; ++d) {
    const int64_t delta =
        amount > 0 ? divideRoundHalfEven(int64_t{amount} * d, 64) : divideRoundHalfEven(int64_t{-amount} * -d, 144);
    change[d + kSpan] = static_cast<int16_t>(delta);
  }

  const int32_t width = image.width();
  const int32_t height = image.height();
  const size_t rowBytes = 3 * static_cast<size_t>(width);
  // Rows are changed in place in fixed bands of rows. The rows just outside
  // each band are kept as they were before any band starts, so every band
  // sees the original picture whatever the order the bands run in.
  constexpr int32_t kBand = 128;
  const int32_t bands = (height + kBand - 1) / kBand;
  std::vector<uint8_t> borders(2 * static_cast<size_t>(bands) * rowBytes);
  for (int32_t band = 0; band < bands; ++band) {
    const int32_t above = std::max(band * kBand - 1, 0);
    const int32_t below = std::min((band + 1) * kBand, height - 1);
    std::memcpy(borders.data() + 2 * band * rowBytes, image.row(above), rowBytes);
    std::memcpy(borders.data() + (2 * band + 1) * rowBytes, image.row(below), rowBytes);
  }

  parallelFor(bands, 1, [&](int32_t firstBand, int32_t endBand) {
    std::vector<uint16_t> sums(3 * rowBytes);
    std::vector<uint8_t> current(rowBytes);
    for (int32_t band = firstBand; band < endBand; ++band) {
      const int32_t begin = band * kBand;
      const int32_t end = std::min(begin + kBand, height);
      uint16_t* up = sums.data();
      uint16_t* mid = up + rowBytes;
      uint16_t* down = mid + rowBytes;
      horizontalSums(borders.data() + 2 * band * rowBytes, width, up);
      horizontalSums(image.row(begin), width, mid);
      for (int32_t y = begin; y < end; ++y) {
        const uint8_t* next = y + 1 < end ? image.row(y + 1) : borders.data() + (2 * band + 1) * rowBytes;
        horizontalSums(next, width, down);
        uint8_t* row = image.row(y);
        std::memcpy(current.data(), row, rowBytes);
        for (size_t i = 0; i < rowBytes; ++i) {
          const int blur16 = up[i] + 2 * mid[i] + down[i];
          const int v = current[i];
          row[i] = clampToByte(v + change[16 * v - blur16 + kSpan]);
        }
        std::swap(up, mid);
        std::swap(mid, down);
      }
    }
  });
}

std::vector<HueCall> channelCalls(const FilterWorking& working) {
  const std::array<int, 6> values{working.red,    working.green,   working.blue,
                                  working.yellow, working.magenta, working.cyan};
  std::vector<HueCall> calls;
  if (std::all_of(values.begin(), values.end(), [&](int v) { return v == values[0]; })) {
    if (values[0] != 0) calls.push_back({HueSelection::all(), values[0]});
    return calls;
  }
  bool HueSelection::*const members[6] = {&HueSelection::red,    &HueSelection::green,   &HueSelection::blue,
                                          &HueSelection::yellow, &HueSelection::magenta, &HueSelection::cyan};
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] == 0) continue;
    HueCall call;
    call.selection.*members[i] = true;
    call.amount = values[i];
    calls.push_back(call);
  }
  return calls;
}

void adjustHueRange(Image& image, HueSelection selection, int amount) {
  amount = std::clamp(amount, -100, 100);
  if (amount == 0 || selection == HueSelection{}) return;
  // Channel order in memory is blue, green, red. For each brightest channel
  // (index into b, g, r) and middle channel, the pure colours between which
  // the hue lies: the primary of the brightest channel and the secondary of
  // the brightest and middle ones.
  const int primary[3] = {selection.blue, selection.green, selection.red};
  // secondary[max][mid]
  int secondary[3][3] = {};
  secondary[0][1] = secondary[1][0] = selection.cyan;     // blue and green
  secondary[0][2] = secondary[2][0] = selection.magenta;  // blue and red
  secondary[1][2] = secondary[2][1] = selection.yellow;   // green and red

  // Exact division by 100 x chroma through a multiply: for numerators below
  // 2^25 and divisors below 2^15, (n x ceil(2^40 / d)) >> 40 is n div d.
  std::array<uint64_t, 256> reciprocal{};
  for (uint64_t chroma = 1; chroma < 256; ++chroma) {
    reciprocal[chroma] = ((uint64_t{1} << 40) + 100 * chroma - 1) / (100 * chroma);
  }
  const auto divideRounded = [&](uint32_t numerator, int chroma) {
    const uint32_t denominator = 100u * static_cast<uint32_t>(chroma);
    auto quotient = static_cast<uint32_t>((uint64_t{numerator} * reciprocal[static_cast<size_t>(chroma)]) >> 40);
    const uint32_t twiceRemainder = 2 * (numerator - quotient * denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient & 1u))) ++quotient;
    return static_cast<int>(quotient);
  };

  const int32_t width = image.width();
  parallelFor(image.height(), kRowsPerRange, [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) {
      uint8_t* p = image.row(y);
      for (int32_t x = 0; x < width; ++x, p += 3) {
        // The brightest, middle and weakest channel (indices). When two
        // channels tie for brightest the hue sits on their secondary colour,
        // which either order finds.
        int hi = 0;
        if (p[1] >= p[hi]) hi = 1;
        if (p[2] >= p[hi]) hi = 2;
        const int a = hi == 2 ? 0 : hi + 1;
        const int b = hi == 0 ? 2 : hi - 1;
        const int mid = p[a] >= p[b] ? a : b;
        const int lo = a + b - mid;
        const int maxValue = p[hi];
        const int chroma = maxValue - p[lo];
        if (chroma == 0) continue;
        const int towardSecondary = p[mid] - p[lo];
        const int weight = primary[hi] * (chroma - towardSecondary) + secondary[hi][mid] * towardSecondary;
        if (weight == 0) continue;
        // The scale factor as a fraction over 100 x chroma, held where the
        // weakest channel reaches 0; the weakest channel's distance is the
        // chroma itself, so it divides by 100 only.
        const int numerator = std::min(100 * chroma + amount * weight, 100 * maxValue);
        p[lo] = static_cast<uint8_t>(maxValue - roundedQuotient(numerator, 100));
        p[mid] = static_cast<uint8_t>(maxValue -
                                      divideRounded(static_cast<uint32_t>((maxValue - p[mid]) * numerator), chroma));
      }
    }
  });
}

void applyColourChannels(Image& image, const FilterWorking& working) {
  for (const HueCall& call : channelCalls(working)) adjustHueRange(image, call.selection, call.amount);
}

}  // namespace lumora::enhance
