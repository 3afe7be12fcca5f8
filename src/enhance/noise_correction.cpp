#include "enhance/noise_correction.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/numeric.h"
#include "common/parallel.h"

namespace lumora::enhance {

using imaging::Image;

namespace {

constexpr int32_t kRowsPerRange = 64;

// `count` pixels of a row split into their blue, green and red bytes.
void splitPixels(const uint8_t* __restrict packed, size_t count, uint8_t* __restrict blue, uint8_t* __restrict green,
                 uint8_t* __restrict red) {
  size_t x = 0;
#if defined(__SSE2__)
  // Sixteen pixels at a time: four rounds of byte interleaving take 48
  // packed bytes to 16 of each channel.
  const auto round = [](__m128i& a, __m128i& b, __m128i& c) {
    const __m128i u = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
    const __m128i v = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
    const __m128i w = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
    a = u;
    b = v;
    c = w;
  };
  for (; x + 16 <= count; x += 16) {
    const uint8_t* p = packed + 3 * x;
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    for (int r = 0; r < 4; ++r) round(a, b, c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + x), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(green + x), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + x), c);
  }
#endif
  for (; x < count; ++x) {
    blue[x] = packed[3 * x];
    green[x] = packed[3 * x + 1];
    red[x] = packed[3 * x + 2];
  }
}

// `count` pixels of a row made from their blue, green and red bytes.
void joinPixels(const uint8_t* __restrict blue, const uint8_t* __restrict green, const uint8_t* __restrict red,
                size_t count, uint8_t* __restrict packed) {
  size_t x = 0;
#if defined(__SSE2__)
  // Sixteen pixels at a time: as 32-bit blue, green, red, 0, then each
  // four squeezed to twelve bytes and stored as eight and four.
  const __m128i zero = _mm_setzero_si128();
  const __m128i lowThree = _mm_set1_epi64x(0x0000000000FFFFFF);
  const __m128i nextThree = _mm_set1_epi64x(0x0000FFFFFF000000);
  const auto store = [&](uint8_t* out, __m128i pixels) {
    // Per 64 bits: b0 g0 r0 0 b1 g1 r1 0 to b0 g0 r0 b1 g1 r1 0 0.
    const __m128i six =
        _mm_or_si128(_mm_and_si128(pixels, lowThree), _mm_and_si128(_mm_srli_epi64(pixels, 8), nextThree));
    const __m128i twelve = _mm_or_si128(_mm_move_epi64(six), _mm_slli_si128(_mm_srli_si128(six, 8), 6));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), twelve);
    const auto last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(twelve, 8)));
    std::memcpy(out + 8, &last, 4);
  };
  for (; x + 16 <= count; x += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + x));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + x));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + x));
    const __m128i bgLow = _mm_unpacklo_epi8(b, g);
    const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i rLow = _mm_unpacklo_epi8(r, zero);
    const __m128i rHigh = _mm_unpackhi_epi8(r, zero);
    uint8_t* out = packed + 3 * x;
    store(out, _mm_unpacklo_epi16(bgLow, rLow));
    store(out + 12, _mm_unpackhi_epi16(bgLow, rLow));
    store(out + 24, _mm_unpacklo_epi16(bgHigh, rHigh));
    store(out + 36, _mm_unpackhi_epi16(bgHigh, rHigh));
  }
#endif
  for (; x < count; ++x) {
    packed[3 * x] = blue[x];
    packed[3 * x + 1] = green[x];
    packed[3 * x + 2] = red[x];
  }
}

// Rows of a picture split into three planes (blue, green, red), so window
// statistics run over plain byte arrays. Holds rows [first, end).
class PlanarRows {
 public:
  PlanarRows(const Image& image, int32_t first, int32_t end)
      : PlanarRows(image.width(), first, end, [&image](int32_t y) { return image.row(y); }) {}
  // The packed rows from `rowOf`.
  PlanarRows(int32_t width, int32_t first, int32_t end, const std::function<const uint8_t*(int32_t)>& rowOf)
      : m_width(width), m_first(first), m_rows(end - first) {
    const size_t plane = static_cast<size_t>(m_width) * static_cast<size_t>(m_rows);
    m_bytes.resize(3 * plane);
    for (int32_t y = first; y < end; ++y) {
      splitPixels(rowOf(y), static_cast<size_t>(m_width), row(0, y), row(1, y), row(2, y));
    }
  }
  // channel 0 blue, 1 green, 2 red
  [[nodiscard]] uint8_t* row(int channel, int32_t y) {
    return m_bytes.data() + (static_cast<size_t>(channel) * m_rows + (y - m_first)) * m_width;
  }

 private:
  int32_t m_width;
  int32_t m_first;
  int32_t m_rows;
  std::vector<uint8_t> m_bytes;
};

template <int N>
void verticalMax(const uint8_t* const* rows, int32_t width, uint8_t* maxima) {
  for (int32_t x = 0; x < width; ++x) {
    uint8_t hi = rows[0][x];
    for (int k = 1; k < N; ++k) hi = std::max(hi, rows[k][x]);
    maxima[x] = hi;
  }
}

// Horizontal windows for x in [N/2, width - 1 - N/2], N columns centred on
// x; other places are left alone. The extremes of every three neighbours
// are found first; a window is then the extreme of three of those (two for
// N = 5), overlapping where N is no multiple of three. Every loop is a
// plain element-wise one.
template <int N, typename Pick>
void horizontalExtreme(const uint8_t* __restrict values, int32_t width, uint8_t* __restrict extremes, Pick pick) {
  static_assert(N == 5 || N == 7 || N == 9);
  if (width < N) return;
  thread_local std::vector<uint8_t> scratch;
  scratch.resize(static_cast<size_t>(width));
  // three[i]: the extreme of values i, i + 1, i + 2.
  uint8_t* __restrict three = scratch.data();
  const size_t threes = static_cast<size_t>(width - 2);
  for (size_t i = 0; i < threes; ++i) three[i] = pick(pick(values[i], values[i + 1]), values[i + 2]);
  // Window i (centred on i + N/2) spans values i .. i + N - 1: threes at
  // i, i + (N - 3) / 2 and i + N - 3.
  const size_t count = static_cast<size_t>(width - (N - 1));
  uint8_t* __restrict out = extremes + N / 2;
  const uint8_t* __restrict first = three;
  const uint8_t* __restrict middle = three + (N - 3) / 2;
  const uint8_t* __restrict last = three + (N - 3);
  for (size_t i = 0; i < count; ++i) out[i] = pick(pick(first[i], middle[i]), last[i]);
}

template <int N>
void horizontalMax(const uint8_t* __restrict values, int32_t width, uint8_t* __restrict maxima) {
  horizontalExtreme<N>(values, width, maxima, [](uint8_t a, uint8_t b) { return std::max(a, b); });
}

template <int N>
void horizontalMin(const uint8_t* __restrict values, int32_t width, uint8_t* __restrict minima) {
  horizontalExtreme<N>(values, width, minima, [](uint8_t a, uint8_t b) { return std::min(a, b); });
}

// Horizontal 9-wide sums for x in [4, width - 5], from the sums of every
// three neighbours.
template <int N>
void horizontalSum(const uint16_t* __restrict values, int32_t width, uint16_t* __restrict sums) {
  static_assert(N == 9);
  if (width < N) return;
  thread_local std::vector<uint16_t> scratch;
  scratch.resize(static_cast<size_t>(width));
  uint16_t* __restrict three = scratch.data();
  const size_t threes = static_cast<size_t>(width - 2);
  for (size_t i = 0; i < threes; ++i) three[i] = static_cast<uint16_t>(values[i] + values[i + 1] + values[i + 2]);
  const size_t count = static_cast<size_t>(width - (N - 1));
  uint16_t* __restrict out = sums + N / 2;
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(three[i] + three[i + 3] + three[i + 6]);
}

// The range over the N x N window, from the column extremes.
template <int N>
void horizontalRange(const uint8_t* maxima, const uint8_t* minima, int32_t width, uint8_t* hiScratch,
                     uint8_t* loScratch, uint8_t* __restrict ranges) {
  horizontalMax<N>(maxima, width, hiScratch);
  horizontalMin<N>(minima, width, loScratch);
  for (int32_t x = N / 2; x < width - N / 2; ++x) ranges[x] = static_cast<uint8_t>(hiScratch[x] - loScratch[x]);
}

// Column extremes over 9 rows of one plane for rows y = 4, 5, ... in
// order: the extremes of every three consecutive rows are found once, and
// the window at y is the extreme of the threes starting at y - 4, y - 1
// and y + 2. The seven threes a window needs are kept, by row mod 7.
class NineRows {
 public:
  using RowOf = std::function<const uint8_t*(int32_t)>;
  NineRows(int32_t width, RowOf rowOf)
      : m_width(static_cast<size_t>(width)), m_rowOf(std::move(rowOf)), m_max(7 * m_width), m_min(7 * m_width) {
    m_of.fill(-1);
  }

  void extremes(int32_t y, uint8_t* __restrict maxima, uint8_t* __restrict minima) {
    const size_t a = slot(y - 4);
    const size_t b = slot(y - 1);
    const size_t c = slot(y + 2);
    const uint8_t* __restrict hiA = m_max.data() + a;
    const uint8_t* __restrict hiB = m_max.data() + b;
    const uint8_t* __restrict hiC = m_max.data() + c;
    const uint8_t* __restrict loA = m_min.data() + a;
    const uint8_t* __restrict loB = m_min.data() + b;
    const uint8_t* __restrict loC = m_min.data() + c;
    const size_t width = m_width;  // a local: byte stores could otherwise change it
    for (size_t x = 0; x < width; ++x) {
      maxima[x] = std::max(std::max(hiA[x], hiB[x]), hiC[x]);
      minima[x] = std::min(std::min(loA[x], loB[x]), loC[x]);
    }
  }

 private:
  // The offset of the threes starting at row r, made when not kept.
  size_t slot(int32_t r) {
    const auto index = static_cast<size_t>(r % 7);
    const size_t offset = index * m_width;
    if (m_of[index] == r) return offset;
    m_of[index] = r;
    const uint8_t* __restrict row0 = m_rowOf(r);
    const uint8_t* __restrict row1 = m_rowOf(r + 1);
    const uint8_t* __restrict row2 = m_rowOf(r + 2);
    uint8_t* __restrict hi = m_max.data() + offset;
    uint8_t* __restrict lo = m_min.data() + offset;
    const size_t width = m_width;
    for (size_t x = 0; x < width; ++x) {
      hi[x] = std::max(std::max(row0[x], row1[x]), row2[x]);
      lo[x] = std::min(std::min(row0[x], row1[x]), row2[x]);
    }
    return offset;
  }

  size_t m_width;
  RowOf m_rowOf;
  std::vector<uint8_t> m_max;
  std::vector<uint8_t> m_min;
  std::array<int32_t, 7> m_of{};
};

// Column sums over 9 rows of one plane: the next row's sums from the last
// ones, one row in and one out; anew when a row is skipped.
class NineRowSums {
 public:
  using RowOf = std::function<const uint8_t*(int32_t)>;
  NineRowSums(int32_t width, RowOf rowOf)
      : m_width(static_cast<size_t>(width)), m_rowOf(std::move(rowOf)), m_sums(m_width) {}

  const uint16_t* sums(int32_t y) {
    uint16_t* __restrict out = m_sums.data();
    const size_t width = m_width;
    if (y == m_last + 1) {
      const uint8_t* __restrict in = m_rowOf(y + 4);
      const uint8_t* __restrict gone = m_rowOf(y - 5);
      for (size_t x = 0; x < width; ++x) out[x] = static_cast<uint16_t>(out[x] + in[x] - gone[x]);
    } else {
      std::fill(m_sums.begin(), m_sums.end(), uint16_t{0});
      for (int32_t r = y - 4; r <= y + 4; ++r) {
        const uint8_t* __restrict row = m_rowOf(r);
        for (size_t x = 0; x < width; ++x) out[x] = static_cast<uint16_t>(out[x] + row[x]);
      }
    }
    m_last = y;
    return out;
  }

 private:
  size_t m_width;
  RowOf m_rowOf;
  std::vector<uint16_t> m_sums;
  int32_t m_last = -2;
};

// Window statistics of one row: per channel the column extremes, then the
// 9-wide ranges, and the 9 x 9 sum of one channel.
struct WindowRow {
  explicit WindowRow(int32_t width)
      : maxima(width),
        minima(width),
        hiScratch(width),
        loScratch(width),
        rangeB(width),
        rangeG(width),
        rangeR(width),
        windowSum(width) {}
  std::vector<uint8_t> maxima;
  std::vector<uint8_t> minima;
  std::vector<uint8_t> hiScratch;
  std::vector<uint8_t> loScratch;
  std::vector<uint8_t> rangeB;
  std::vector<uint8_t> rangeG;
  std::vector<uint8_t> rangeR;
  std::vector<uint16_t> windowSum;

  void range(NineRows& rows, int32_t y, int32_t width, std::vector<uint8_t>& out) {
    rows.extremes(y, maxima.data(), minima.data());
    horizontalRange<9>(maxima.data(), minima.data(), width, hiScratch.data(), loScratch.data(), out.data());
  }
  void sum(NineRowSums& rows, int32_t y, int32_t width) { horizontalSum<9>(rows.sums(y), width, windowSum.data()); }
};

// The high ISO filter on rows [first, end) of `out`, reading `source`.
// `sourceRow` gives the picture's rows as they were before any band
// changed them; the band's own rows are read before they are written.
void highIsoBand(Image& image, int32_t first, int32_t end, const std::function<const uint8_t*(int32_t)>& sourceRow) {
  const int32_t width = image.width();
  const int32_t height = image.height();
  const size_t w = static_cast<size_t>(width);
  // The red pass at row y reads blue-pass rows y - 4 .. y + 4, each of which
  // reads source rows 4 further out.
  const int32_t sourceFirst = std::max(0, first - 8);
  const int32_t sourceEnd = std::min(height, end + 8);
  PlanarRows planes(width, sourceFirst, sourceEnd, sourceRow);
  const int32_t blueFirst = std::max(0, first - 4);
  const int32_t blueEnd = std::min(height, end + 4);
  // The blue pass's blue channel; its green and red are the source's, so
  // their window ranges serve both passes and are kept for this band's rows.
  std::vector<uint8_t> blue(static_cast<size_t>(blueEnd - blueFirst) * w);
  std::vector<uint8_t> keptRangeG(static_cast<size_t>(end - first) * w);
  std::vector<uint8_t> keptRangeR(static_cast<size_t>(end - first) * w);
  const auto blueRow = [&](int32_t y) { return blue.data() + static_cast<size_t>(y - blueFirst) * w; };
  WindowRow window(width);
  NineRows sourceB(width, [&](int32_t r) { return planes.row(0, r); });
  NineRows sourceG(width, [&](int32_t r) { return planes.row(1, r); });
  NineRows sourceR(width, [&](int32_t r) { return planes.row(2, r); });
  NineRowSums sumsB(width, [&](int32_t r) { return planes.row(0, r); });
  const int32_t inner = width - 8;  // columns 4 .. width - 5

  for (int32_t y = blueFirst; y < blueEnd; ++y) {
    uint8_t* target = blueRow(y);
    std::memcpy(target, planes.row(0, y), w);
    if (y < 4 || y > height - 5) continue;
    window.range(sourceB, y, width, window.rangeB);
    window.sum(sumsB, y, width);
    window.range(sourceG, y, width, window.rangeG);
    window.range(sourceR, y, width, window.rangeR);
    if (y >= first && y < end) {
      std::memcpy(keptRangeG.data() + static_cast<size_t>(y - first) * w, window.rangeG.data(), w);
      std::memcpy(keptRangeR.data() + static_cast<size_t>(y - first) * w, window.rangeR.data(), w);
    }
    const uint8_t* rangeB = window.rangeB.data() + 4;
    const uint8_t* rangeG = window.rangeG.data() + 4;
    const uint8_t* rangeR = window.rangeR.data() + 4;
    const uint16_t* sum = window.windowSum.data() + 4;
    uint8_t* blueOut = target + 4;
    for (int32_t i = 0; i < inner; ++i) {
      const auto mean = static_cast<uint8_t>(sum[i] / 81);
      const bool flat = (rangeG[i] < 80) & (rangeR[i] < 100) & (rangeB[i] < 150);
      blueOut[i] = flat ? mean : blueOut[i];
    }
  }

  std::vector<uint8_t> red(w);
  NineRows passB(width, [&](int32_t r) { return static_cast<const uint8_t*>(blueRow(r)); });
  NineRowSums sumsR(width, [&](int32_t r) { return planes.row(2, r); });
  for (int32_t y = first; y < end; ++y) {
    const uint8_t* b = blueRow(y);
    const uint8_t* g = planes.row(1, y);
    std::memcpy(red.data(), planes.row(2, y), w);
    if (y >= 4 && y <= height - 5) {
      window.range(passB, y, width, window.rangeB);
      window.sum(sumsR, y, width);
      const uint8_t* rangeB = window.rangeB.data() + 4;
      const uint8_t* rangeG = keptRangeG.data() + static_cast<size_t>(y - first) * w + 4;
      const uint8_t* rangeR = keptRangeR.data() + static_cast<size_t>(y - first) * w + 4;
      const uint16_t* sum = window.windowSum.data() + 4;
      uint8_t* redOut = red.data() + 4;
      for (int32_t i = 0; i < inner; ++i) {
        const auto mean = static_cast<uint8_t>(sum[i] / 81);
        const bool flat = (rangeG[i] < 80) & (rangeR[i] < 150) & (rangeB[i] < 100);
        redOut[i] = flat ? mean : redOut[i];
      }
    }
    joinPixels(b, g, red.data(), w, image.row(y));
  }
}

// Hot pixels of rows [first, end) (already limited to 3 .. H - 4), in scan
// order.
std::vector<PixelPosition> hotPixelsOfBand(const Image& source, int32_t first, int32_t end) {
  const int32_t width = source.width();
  const size_t w = static_cast<size_t>(width);
  PlanarRows planes(source, first - 3, end + 3);
  // The ring's top and bottom rows: 7-wide maxima of every row the band
  // needs, per channel, each made once.
  const int32_t rowsNeeded = end - first + 6;
  std::vector<uint8_t> across(3 * static_cast<size_t>(rowsNeeded) * w);
  const auto acrossRow = [&](int c, int32_t y) {
    return across.data() + (static_cast<size_t>(c) * rowsNeeded + static_cast<size_t>(y - (first - 3))) * w;
  };
  for (int c = 0; c < 3; ++c) {
    for (int32_t y = first - 3; y < end + 3; ++y) horizontalMax<7>(planes.row(c, y), width, acrossRow(c, y));
  }
  std::vector<uint8_t> sides(w);
  std::array<std::vector<uint8_t>, 3> ringMax{std::vector<uint8_t>(w), std::vector<uint8_t>(w),
                                              std::vector<uint8_t>(w)};
  std::vector<uint8_t> hot(w);
  const int32_t inner = width - 6;  // columns 3 .. width - 4
  std::vector<PixelPosition> found;
  for (int32_t y = first; y < end; ++y) {
    for (int c = 0; c < 3; ++c) {
      // The ring: rows y - 3 and y + 3 over x - 3 .. x + 3, and columns
      // x - 3 and x + 3 over y - 2 .. y + 2.
      const uint8_t* column[5] = {planes.row(c, y - 2), planes.row(c, y - 1), planes.row(c, y), planes.row(c, y + 1),
                                  planes.row(c, y + 2)};
      verticalMax<5>(column, width, sides.data());
      const uint8_t* top = acrossRow(c, y - 3) + 3;
      const uint8_t* bottom = acrossRow(c, y + 3) + 3;
      const uint8_t* left = sides.data();
      const uint8_t* right = sides.data() + 6;
      uint8_t* ring = ringMax[static_cast<size_t>(c)].data() + 3;
      for (int32_t i = 0; i < inner; ++i) {
        ring[i] = std::max(std::max(top[i], bottom[i]), std::max(left[i], right[i]));
      }
    }
    // value > ring + 20, written as a saturating value - 20 > ring so that
    // a channel of 20 or less is never hot.
    const uint8_t* b = planes.row(0, y) + 3;
    const uint8_t* g = planes.row(1, y) + 3;
    const uint8_t* r = planes.row(2, y) + 3;
    const uint8_t* ringB = ringMax[0].data() + 3;
    const uint8_t* ringG = ringMax[1].data() + 3;
    const uint8_t* ringR = ringMax[2].data() + 3;
    for (int32_t i = 0; i < inner; ++i) {
      const auto over = [](uint8_t value, uint8_t ring) {
        return static_cast<uint8_t>(value > 20 ? value - 20 : 0) > ring;
      };
      // Bitwise, not short-circuit, so the loop runs on whole vectors.
      const bool redHot = (r[i] >= g[i]) & (r[i] >= b[i]) & over(r[i], ringR[i]);
      const bool greenHot = (g[i] >= r[i]) & (g[i] >= b[i]) & over(g[i], ringG[i]);
      const bool blueHot = (b[i] >= g[i]) & (b[i] >= r[i]) & over(b[i], ringB[i]);
      hot[static_cast<size_t>(i)] = static_cast<uint8_t>(redHot | greenHot | blueHot);
    }
    for (int32_t i = 0; i < inner; ++i) {
      if (hot[static_cast<size_t>(i)]) found.push_back({i + 3, y});
    }
  }
  return found;
}

}  // namespace

int exposureLevel(const Image& image) {
  if (image.empty()) return 255;
  const int32_t width = image.width();
  std::array<int64_t, 256> histogram{};
  std::mutex merge;
  parallelFor(image.height(), kRowsPerRange, [&](int32_t begin, int32_t end) {
    std::array<int64_t, 256> counts{};
    for (int32_t y = begin; y < end; ++y) {
      const uint8_t* p = image.row(y);
      for (int32_t x = 0; x < width; ++x, p += 3) ++counts[std::max({p[0], p[1], p[2]})];
    }
    const std::lock_guard<std::mutex> lock(merge);
    for (size_t level = 0; level < counts.size(); ++level) histogram[level] += counts[level];
  });
  const int64_t threshold = divideRoundHalfEven(int64_t{width} * image.height() * 5, 100);
  int64_t total = 0;
  for (int level = 255; level >= 0; --level) {
    total += histogram[static_cast<size_t>(level)];
    if (total > threshold) return level;
  }
  return 255;
}

std::optional<std::array<uint8_t, 256>> exposureTable(const Image& image) {
  const int level = exposureLevel(image);
  if (level >= 250 || level < 6) return std::nullopt;
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(std::min(255, c * 255 / level));
  return table;
}

bool correctExposure(Image& image) {
  const std::optional<std::array<uint8_t, 256>> found = exposureTable(image);
  if (!found) return false;
  const std::array<uint8_t, 256>& table = *found;
  const size_t rowBytes = 3 * static_cast<size_t>(image.width());
  parallelFor(image.height(), kRowsPerRange, [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) {
      uint8_t* row = image.row(y);
      for (size_t i = 0; i < rowBytes; ++i) row[i] = table[row[i]];
    }
  });
  return true;
}

void filterHighIsoNoise(Image& image) {
  if (image.width() < 9 || image.height() < 9) return;
  // Bands of rows are filtered in place. A band reads the eight rows on
  // each side of it as well, which its neighbours change: those are kept
  // as they were before any band starts.
  constexpr int32_t kBand = 64;
  constexpr int32_t kMargin = 8;
  const int32_t height = image.height();
  const int32_t bands = (height + kBand - 1) / kBand;
  const size_t rowBytes = 3 * static_cast<size_t>(image.width());
  std::vector<uint8_t> kept(static_cast<size_t>(bands) * 2 * kMargin * rowBytes);
  const auto keptRow = [&](int32_t band, int32_t y) {
    // Rows above the band in slots 0 .. 7, below it in 8 .. 15.
    const int32_t first = band * kBand;
    const int32_t slot = y < first ? y - (first - kMargin) : kMargin + y - std::min(height, first + kBand);
    return kept.data() + (static_cast<size_t>(band) * 2 * kMargin + static_cast<size_t>(slot)) * rowBytes;
  };
  for (int32_t band = 0; band < bands; ++band) {
    const int32_t first = band * kBand;
    const int32_t end = std::min(height, first + kBand);
    for (int32_t y = std::max(0, first - kMargin); y < first; ++y)
      std::memcpy(keptRow(band, y), image.row(y), rowBytes);
    for (int32_t y = end; y < std::min(height, end + kMargin); ++y)
      std::memcpy(keptRow(band, y), image.row(y), rowBytes);
  }
  parallelFor(bands, 1, [&](int32_t firstBand, int32_t endBand) {
    for (int32_t band = firstBand; band < endBand; ++band) {
      const int32_t first = band * kBand;
      const int32_t end = std::min(height, first + kBand);
      highIsoBand(image, first, end, [&, band, first, end](int32_t y) -> const uint8_t* {
        return y >= first && y < end ? image.row(y) : keptRow(band, y);
      });
    }
  });
}

std::vector<PixelPosition> fixDarkCurrent(Image& image) {
  const int32_t width = image.width();
  const int32_t height = image.height();
  if (width < 7 || height < 7) return {};

  // Detection, in bands of rows, each band's list in scan order.
  constexpr int32_t kBand = 64;
  const int32_t first = 3;
  const int32_t end = height - 3;
  const int32_t bands = (end - first + kBand - 1) / kBand;
  std::vector<std::vector<PixelPosition>> found(static_cast<size_t>(bands));
  parallelFor(bands, 1, [&](int32_t firstBand, int32_t endBand) {
    for (int32_t band = firstBand; band < endBand; ++band) {
      const int32_t begin = first + band * kBand;
      found[static_cast<size_t>(band)] = hotPixelsOfBand(image, begin, std::min(end, begin + kBand));
    }
  });
  std::vector<PixelPosition> hotList;
  bool anyHot = false;
  Image copy;
  for (const std::vector<PixelPosition>& bandHot : found) {
    for (const PixelPosition& at : bandHot) {
      if (!anyHot) {
        copy = image.clone();
        anyHot = true;
      }
      if (hotList.size() < kMaxHotPixels) {
        hotList.push_back(at);
      } else {
        hotList.back() = at;
      }
      // Fill the inner 5 x 5 square from the nearest ring point of the
      // source: top, bottom, left, right; a later one only when nearer.
      for (int32_t dy = -2; dy <= 2; ++dy) {
        for (int32_t dx = -2; dx <= 2; ++dx) {
          int32_t sx = at.x + dx;
          int32_t sy = at.y - 3;
          int32_t best = std::abs(dy + 3);
          if (std::abs(dy - 3) < best) {
            best = std::abs(dy - 3);
            sy = at.y + 3;
          }
          if (std::abs(dx + 3) < best) {
            best = std::abs(dx + 3);
            sx = at.x - 3;
            sy = at.y + dy;
          }
          if (std::abs(dx - 3) < best) {
            sx = at.x + 3;
            sy = at.y + dy;
          }
          copy.setPixel(at.x + dx, at.y + dy, image.pixel(sx, sy));
        }
      }
    }
  }
  if (!anyHot) return hotList;

  // Repair: each remembered pixel's 7 x 7 square becomes the 3 x 3 means of
  // the copy as it is at that moment.
  for (const PixelPosition& at : hotList) {
    if (at.x < 4 || at.x > width - 5 || at.y < 4 || at.y > height - 5) continue;
    std::array<Image::Bgr, 49> patch{};
    for (int32_t dy = -3; dy <= 3; ++dy) {
      for (int32_t dx = -3; dx <= 3; ++dx) {
        int sum[3] = {0, 0, 0};
        for (int32_t ny = -1; ny <= 1; ++ny) {
          const uint8_t* p = copy.row(at.y + dy + ny) + 3 * static_cast<size_t>(at.x + dx - 1);
          for (int k = 0; k < 9; ++k) sum[k % 3] += p[k];
        }
        patch[static_cast<size_t>((dy + 3) * 7 + dx + 3)] = {
            static_cast<uint8_t>(sum[0] / 9), static_cast<uint8_t>(sum[1] / 9), static_cast<uint8_t>(sum[2] / 9)};
      }
    }
    for (int32_t dy = -3; dy <= 3; ++dy) {
      for (int32_t dx = -3; dx <= 3; ++dx) {
        copy.setPixel(at.x + dx, at.y + dy, patch[static_cast<size_t>((dy + 3) * 7 + dx + 3)]);
      }
    }
  }
  image = std::move(copy);
  return hotList;
}

}  // namespace lumora::enhance
