#include "enhance/tone_colour.h"

#include <algorithm>
#include <cstring>

#include "common/numeric.h"
#include "common/parallel.h"
#include "enhance/geometry_ops.h"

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

// Sharpening of one row: v + round(amount x d / 64), d = 16 v - blur16,
// halves to even, clamped. Kept to 16-bit values so the loop runs on
// eight channel values at a time: with d = 64 high + low (0 <= low < 64),
// amount x d / 64 is amount x high plus (amount x low) / 64.
void sharpenRow(const uint8_t* __restrict current, const uint16_t* __restrict up, const uint16_t* __restrict mid,
                const uint16_t* __restrict down, uint8_t* __restrict row, size_t count, int amount) {
  const auto factor = static_cast<int16_t>(amount);
  for (size_t i = 0; i < count; ++i) {
    const auto v = static_cast<int16_t>(current[i]);
    const auto blur16 = static_cast<int16_t>(up[i] + 2 * mid[i] + down[i]);
    const auto d = static_cast<int16_t>(16 * v - blur16);
    const auto high = static_cast<int16_t>(d >> 6);  // rounds down, negative values too
    const auto lowProduct = static_cast<int16_t>(factor * static_cast<int16_t>(d & 63));
    auto quotient = static_cast<int16_t>(factor * high + (lowProduct >> 6));
    const auto remainder = static_cast<int16_t>(lowProduct & 63);
    quotient = static_cast<int16_t>(quotient + ((remainder > 32) | ((remainder == 32) & quotient)));
    const auto sharpened = static_cast<int16_t>(v + quotient);
    row[i] = static_cast<uint8_t>(sharpened < 0 ? 0 : sharpened > 255 ? 255 : sharpened);
  }
}

}  // namespace

std::array<uint8_t, 256> brightnessContrastTable(int brightness, int contrast) {
  brightness = std::clamp(brightness, -255, 255);
  contrast = std::clamp(contrast, -255, 255);
  const int64_t numerator = int64_t{259} * (contrast + 255);
  const int64_t denominator = int64_t{255} * (259 - contrast);
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    table[v] = clampToByte(128 + divideRoundHalfEven((v - 128) * numerator, denominator) + brightness);
  }
  return table;
}

void adjustBrightnessContrast(Image& image, int brightness, int contrast) {
  brightness = std::clamp(brightness, -255, 255);
  contrast = std::clamp(contrast, -255, 255);
  if (brightness == 0 && contrast == 0) return;
  applyTable(image, brightnessContrastTable(brightness, contrast));
}

void applyChannelTable(Image& image, const std::array<uint8_t, 256>& table) {
  applyTable(image, table);
}

void sharpenOrSmooth(Image& image, int amount) {
  amount = std::clamp(amount, -9, 9);
  if (amount == 0 || image.empty()) return;
  // Smoothing's change of a channel for every d = 16 v - blur16 (blur16:
  // the sixteenfold blurred value, 0..4080).
  constexpr int kSpan = 4080;
  std::vector<int16_t> change;
  if (amount < 0) {
    change.resize(2 * kSpan + 1);
    for (int d = -kSpan; d <= kSpan; ++d) {
      change[d + kSpan] = static_cast<int16_t>(divideRoundHalfEven(int64_t{-amount} * -d, 144));
    }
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
        if (amount > 0) {
          sharpenRow(current.data(), up, mid, down, row, rowBytes, amount);
        } else {
          for (size_t i = 0; i < rowBytes; ++i) {
            const int blur16 = up[i] + 2 * mid[i] + down[i];
            const int v = current[i];
            row[i] = clampToByte(v + change[16 * v - blur16 + kSpan]);
          }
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

namespace {

// One call of the channel operation made ready for a pixel loop. For a
// pixel whose brightest channel is `max`, weakest `max - chroma` and
// middle `max - chroma + t`, the scale numerator is
//   n = 100 chroma + amount x weight,  weight = P (chroma - t) + S t
// with P whether the brightest channel's primary range is selected and S
// whether the secondary of the brightest and middle ones is. Unless n
// exceeds 100 max (raising stops where the weakest channel reaches 0),
// the weakest channel moves to max - round(n / 100) and the middle one to
// max - round((chroma - t) n / (100 chroma)): both depend on chroma and t
// alone, so they are looked up, in one table per kind of weight (P, S).
// One entry, packed so the tables stay in the cache: bits 0-8 the weakest
// channel's distance round(n / 100), 9-17 the middle one's
// round((chroma - t) n / (100 chroma)), 18-26 the least brightest value
// that holds nothing back, ceil(n / 100). Each at most 2 x 255.
using HueEntry = uint32_t;
constexpr uint32_t kHueField = 0x1FF;

// Entries for 0 <= t <= chroma, row by row of chroma.
inline size_t hueIndex(int chroma, int t) {
  return static_cast<size_t>(chroma * (chroma + 1) / 2 + t);
}
constexpr size_t kHueEntries = 256 * 257 / 2;

// round(distance x numerator / (100 x chroma)), halves to even.
int scaledDistance(int distance, int numerator, int chroma) {
  return static_cast<int>(divideRoundHalfEven(int64_t{distance} * numerator, int64_t{100} * chroma));
}

class HueCallTables {
 public:
  HueCallTables(HueSelection selection, int amount) : m_amount(std::clamp(amount, -100, 100)) {
    // Channel order in memory is blue, green, red.
    const bool primary[3] = {selection.blue, selection.green, selection.red};
    bool secondary[3][3] = {};
    secondary[0][1] = secondary[1][0] = selection.cyan;     // blue and green
    secondary[0][2] = secondary[2][0] = selection.magenta;  // blue and red
    secondary[1][2] = secondary[2][1] = selection.yellow;   // green and red
    if (m_amount == 0) return;
    for (int hi = 0; hi < 3; ++hi) {
      for (int mid = 0; mid < 3; ++mid) {
        if (mid == hi) continue;
        const int kind = int{primary[hi]} | (int{secondary[hi][mid]} << 1);
        m_view.kind[hi][mid] = static_cast<uint8_t>(kind);
        if (kind != 0 && m_tables[kind].empty()) build(kind);
      }
    }
    for (int kind = 1; kind < 4; ++kind) m_view.table[kind] = m_tables[kind].data();
  }

  [[nodiscard]] bool changesNothing() const {
    return m_tables[1].empty() && m_tables[2].empty() && m_tables[3].empty();
  }

  // What the pixel loop reads: plain values and pointers it can keep in
  // local copies.
  struct View {
    uint8_t kind[3][3] = {};                 // [brightest][middle]: 0 none, 1 P, 2 S, 3 both
    std::array<const HueEntry*, 4> table{};  // by kind
  };
  [[nodiscard]] const View& view() const { return m_view; }

 private:
  void build(int kind) {
    std::vector<HueEntry>& table = m_tables[kind];
    table.resize(kHueEntries);
    for (int chroma = 1; chroma < 256; ++chroma) {
      for (int t = 0; t <= chroma; ++t) {
        const int weight = (kind & 1) * (chroma - t) + (kind >> 1) * t;
        const int numerator = 100 * chroma + m_amount * weight;
        const auto weakest = static_cast<uint32_t>(roundedQuotient(numerator, 100));
        const auto middle = static_cast<uint32_t>(scaledDistance(chroma - t, numerator, chroma));
        const auto least = static_cast<uint32_t>((numerator + 99) / 100);
        table[hueIndex(chroma, t)] = weakest | middle << 9 | least << 18;
      }
    }
  }

  int m_amount;
  View m_view;
  std::array<std::vector<HueEntry>, 4> m_tables;  // by kind; index 0 unused
};

constexpr size_t kMaxHueCalls = 8;

// The calls on pixels [p, p + 3 count).
void applyHueCalls(uint8_t* p, int32_t count, const std::array<HueCallTables::View, kMaxHueCalls>& views,
                   size_t calls) {
  for (int32_t x = 0; x < count; ++x, p += 3) {
    // The brightest, middle and weakest channel (indices). When two
    // channels tie for brightest the hue sits on their secondary colour,
    // which either order finds. A call keeps the brightest channel and
    // the order of the other two (ties aside, which either order treats
    // alike), so the order found here serves every call.
    int hi = 0;
    if (p[1] >= p[hi]) hi = 1;
    if (p[2] >= p[hi]) hi = 2;
    const int a = hi == 2 ? 0 : hi + 1;
    const int b = hi == 0 ? 2 : hi - 1;
    const int mid = p[a] >= p[b] ? a : b;
    const int lo = a + b - mid;
    const int maxValue = p[hi];
    for (size_t call = 0; call < calls; ++call) {
      const HueCallTables::View& view = views[call];
      const int chroma = maxValue - p[lo];
      if (chroma == 0) break;  // grey stays grey
      const int kind = view.kind[hi][mid];
      if (kind == 0) continue;
      const int t = p[mid] - p[lo];
      const HueEntry e = view.table[kind][hueIndex(chroma, t)];
      if (static_cast<uint32_t>(maxValue) >= e >> 18) {
        p[lo] = static_cast<uint8_t>(maxValue - static_cast<int>(e & kHueField));
        p[mid] = static_cast<uint8_t>(maxValue - static_cast<int>(e >> 9 & kHueField));
      } else {
        // Held where the weakest channel reaches 0.
        p[lo] = 0;
        p[mid] = static_cast<uint8_t>(maxValue - scaledDistance(chroma - t, 100 * maxValue, chroma));
      }
    }
  }
}

}  // namespace

void adjustHueRange(Image& image, HueSelection selection, int amount) {
  adjustHueRanges(image, {HueCall{selection, amount}}, false);
}

void adjustHueRanges(Image& image, const std::vector<HueCall>& calls, bool mirror) {
  if (image.empty()) return;
  // Each call changes every pixel by itself alone, so the calls run one
  // after the other on each pixel in a single pass over the picture (a few
  // at a time: a filter makes six at most).
  for (size_t first = 0; first < calls.size(); first += kMaxHueCalls) {
    std::vector<HueCallTables> tables;
    for (size_t i = first; i < std::min(calls.size(), first + kMaxHueCalls); ++i) {
      HueCallTables made(calls[i].selection, calls[i].amount);
      if (!made.changesNothing()) tables.push_back(std::move(made));
    }
    if (tables.empty()) continue;
    std::array<HueCallTables::View, kMaxHueCalls> views{};
    for (size_t i = 0; i < tables.size(); ++i) views[i] = tables[i].view();
    const size_t count = tables.size();
    const int32_t width = image.width();
    // The last group mirrors too: each row is still in the cache.
    const bool mirrorHere = mirror && first + kMaxHueCalls >= calls.size();
    parallelFor(image.height(), kRowsPerRange, [&image, views, count, width, mirrorHere](int32_t begin, int32_t end) {
      for (int32_t y = begin; y < end; ++y) {
        applyHueCalls(image.row(y), width, views, count);
        if (mirrorHere) mirrorRow(image.row(y), width);
      }
    });
    mirror = mirror && !mirrorHere;
  }
  if (mirror) mirrorImage(image);
}

void applyColourChannels(Image& image, const FilterWorking& working) {
  adjustHueRanges(image, channelCalls(working));
}

}  // namespace lumora::enhance
