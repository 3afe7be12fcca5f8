#include "print/resample.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/parallel.h"

namespace lumora::print {

using imaging::Image;

namespace {

// Sums are kept in single precision, four lanes at a time.
typedef float Float4 __attribute__((vector_size(16)));

// 1.5 x 2^23: adding it leaves a float no fraction bits, so the addition
// itself rounds in the default (nearest, ties to even) mode; sums stay far
// below 2^22.
constexpr float kRounder = 12582912.0f;

// A sum rounded halves to even and held to 0..255 (rounding first changes
// nothing: 0 and 255 are whole). Without branches, so whole rows convert
// as vectors.
inline uint8_t toByte(float sum) {
  const auto rounded = static_cast<int32_t>((sum + kRounder) - kRounder);
  return static_cast<uint8_t>(std::clamp(rounded, 0, 255));
}

// Weights in the precision the sums use, laid out for one pass.
struct PassWeights {
  std::vector<size_t> starts;
  std::vector<int32_t> indices;
  std::vector<float> weights;
  explicit PassWeights(const ContributionTable& table) {
    starts.push_back(0);
    for (int32_t i = 0; i < table.size(); ++i) {
      for (const Contribution* c = table.begin(i); c != table.end(i); ++c) {
        indices.push_back(c->index);
        weights.push_back(static_cast<float>(c->weight));
      }
      starts.push_back(indices.size());
    }
  }
};

// The horizontal pass, one source row at a time: the row filtered across
// to the target width and rounded to bytes as the intermediate picture
// holds it, then handed on as floats. Rows are made when first asked for
// and kept while neighbouring target rows still need them, so no whole
// intermediate picture is ever held.
class HorizontalRows {
 public:
  HorizontalRows(const Image& source, const PassWeights& across, int32_t targetWidth, size_t capacity)
      : m_source(source),
        m_across(across),
        m_targetWidth(targetWidth),
        m_values(3 * static_cast<size_t>(targetWidth)),
        m_slots(capacity, -1),
        m_users(capacity, 0),
        m_data(capacity * m_values),
        m_pixels(static_cast<size_t>(source.width())),
        m_bytes(m_values) {}

  // The filtered row `index`, kept until a row of another `user` needs its
  // slot: rows handed to one user stay valid while that user collects
  // more. nullptr when every slot is held by this user.
  const float* row(int32_t index, uint64_t user) {
    for (size_t slot = 0; slot < m_slots.size(); ++slot) {
      if (m_slots[slot] == index) {
        m_users[slot] = user;
        return m_data.data() + slot * m_values;
      }
    }
    size_t slot = m_next;
    size_t tried = 0;
    while (m_slots[slot] >= 0 && m_users[slot] == user) {
      if (++tried == m_slots.size()) return nullptr;
      slot = (slot + 1) % m_slots.size();
    }
    m_next = (slot + 1) % m_slots.size();
    m_slots[slot] = index;
    m_users[slot] = user;
    filterAcross(index);
    float* __restrict out = m_data.data() + slot * m_values;
    const uint8_t* __restrict in = m_bytes.data();
    const size_t count = m_values;
    for (size_t k = 0; k < count; ++k) out[k] = in[k];
    return out;
  }

 private:
  // Each source pixel becomes four lanes (blue, green, red, unused), so one
  // vector step adds a contribution to all three channels.
  void filterAcross(int32_t index) {
    const uint8_t* in = m_source.row(index);
    for (size_t x = 0; x < m_pixels.size(); ++x, in += 3) {
      m_pixels[x] = Float4{static_cast<float>(in[0]), static_cast<float>(in[1]), static_cast<float>(in[2]), 0.0f};
    }
    uint8_t* out = m_bytes.data();
    for (int32_t i = 0; i < m_targetWidth; ++i, out += 3) {
      Float4 sum{0.0f, 0.0f, 0.0f, 0.0f};
      const size_t first = m_across.starts[static_cast<size_t>(i)];
      const size_t last = m_across.starts[static_cast<size_t>(i) + 1];
      for (size_t c = first; c < last; ++c) {
        sum += m_across.weights[c] * m_pixels[static_cast<size_t>(m_across.indices[c])];
      }
      out[0] = toByte(sum[0]);
      out[1] = toByte(sum[1]);
      out[2] = toByte(sum[2]);
    }
  }

  const Image& m_source;
  const PassWeights& m_across;
  int32_t m_targetWidth;
  size_t m_values;
  std::vector<int32_t> m_slots;
  std::vector<uint64_t> m_users;
  std::vector<float> m_data;
  std::vector<Float4> m_pixels;
  std::vector<uint8_t> m_bytes;
  size_t m_next = 0;
};

int32_t intoSource(int64_t j, int32_t length) {
  if (j < 0) j = -j;
  if (j >= length) j = 2 * int64_t{length} - j - 1;
  if (j < 0) return 0;
  if (j >= length) return length - 1;
  return static_cast<int32_t>(j);
}

// The same sum for a row whose taps cannot all be kept at once: each
// tap's row is added as soon as it is made, so no row of the cache is
// needed after another one is made.
class RowSum {
 public:
  explicit RowSum(size_t count) : m_sums(count) {}

  void add(const float* __restrict row, float weight, bool first) {
    float* __restrict sums = m_sums.data();
    const size_t count = m_sums.size();
    if (first) {
      for (size_t k = 0; k < count; ++k) sums[k] = weight * row[k];
    } else {
      for (size_t k = 0; k < count; ++k) sums[k] += weight * row[k];
    }
  }

  void store(uint8_t* __restrict out) const {
    const float* __restrict sums = m_sums.data();
    const size_t count = m_sums.size();
    for (size_t k = 0; k < count; ++k) out[k] = toByte(sums[k]);
  }

 private:
  std::vector<float> m_sums;
};

// One target row: out[k] = the sum over the taps, in their order, of
// weight x row[k], held and rounded. Common tap counts have a loop of
// their own that keeps each sum in a register.
template <size_t N>
void sumFixedTaps(const float* const* rows, const float* weights, size_t count, uint8_t* __restrict out) {
  for (size_t k = 0; k < count; ++k) {
    float sum = weights[0] * rows[0][k];
    for (size_t t = 1; t < N; ++t) sum += weights[t] * rows[t][k];
    out[k] = toByte(sum);
  }
}

void sumRows(const std::vector<const float*>& rows, const std::vector<float>& weights, float* __restrict sums,
             size_t count, uint8_t* __restrict out) {
  switch (rows.size()) {
    case 1: return sumFixedTaps<1>(rows.data(), weights.data(), count, out);
    case 2: return sumFixedTaps<2>(rows.data(), weights.data(), count, out);
    case 3: return sumFixedTaps<3>(rows.data(), weights.data(), count, out);
    case 4: return sumFixedTaps<4>(rows.data(), weights.data(), count, out);
    case 5: return sumFixedTaps<5>(rows.data(), weights.data(), count, out);
    case 6: return sumFixedTaps<6>(rows.data(), weights.data(), count, out);
    default: break;
  }
  std::fill(sums, sums + count, 0.0f);
  for (size_t t = 0; t < rows.size(); ++t) {
    const float* __restrict in = rows[t];
    const float weight = weights[t];
    for (size_t k = 0; k < count; ++k) sums[k] += weight * in[k];
  }
  for (size_t k = 0; k < count; ++k) out[k] = toByte(sums[k]);
}

void checkTarget(int64_t width, int64_t height, const char* what) {
  if (width * height > kMaxResamplePixels) {
    throw std::invalid_argument(std::string(what) + " too large (" + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels)");
  }
}

}  // namespace

double filterWeight(ResampleFilter filter, double t) {
  const double x = std::fabs(t);
  if (filter == ResampleFilter::BicubicSpline) {
    if (x < 1) return 0.5 * x * x * x - x * x + 2.0 / 3.0;
    if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
    return 0;
  }
  if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3.0) / 6;
  if (x < 2) return (-(7.0 / 3.0) * x * x * x + 12 * x * x - 20 * x + 32.0 / 3.0) / 6;
  return 0;
}

ContributionTable::ContributionTable(int32_t sourceLength, int32_t targetLength, ResampleFilter filter,
                                     double support) {
  if (sourceLength < 1) throw std::invalid_argument("Source bitmap too small");
  if (targetLength < 1) throw std::invalid_argument("Target bitmap too small");
  if (!(support > 0 && support <= 64)) {
    throw std::invalid_argument("filter support must be above 0 and at most 64 (was " + std::to_string(support) + ")");
  }
  // A 1-pixel target has no (target - 1) to scale by; it is scaled as a
  // 1-pixel source is.
  const double scale = sourceLength == 1 || targetLength == 1
                           ? static_cast<double>(targetLength) / sourceLength
                           : static_cast<double>(targetLength - 1) / (sourceLength - 1);
  const bool enlarging = scale >= 1;
  const double width = enlarging ? support : support / scale;
  const double fscale = 1 / scale;
  m_starts.reserve(static_cast<size_t>(targetLength) + 1);
  m_starts.push_back(0);
  for (int32_t i = 0; i < targetLength; ++i) {
    const double centre = i / scale;
    const auto first = static_cast<int64_t>(std::floor(centre - width));
    const auto last = static_cast<int64_t>(std::ceil(centre + width));
    for (int64_t j = first; j <= last; ++j) {
      const double distance = centre - static_cast<double>(j);
      const double weight =
          enlarging ? filterWeight(filter, distance) : filterWeight(filter, distance / fscale) / fscale;
      if (weight == 0) continue;
      m_items.push_back({intoSource(j, sourceLength), weight});
    }
    m_starts.push_back(m_items.size());
  }
}

Image resampleBitmap(const Image& source, int32_t targetWidth, int32_t targetHeight, ResampleFilter filter,
                     double support) {
  return resampleBitmap(source, targetWidth, targetHeight, filter, support, std::numeric_limits<size_t>::max());
}

Image resampleBitmap(const Image& source, int32_t targetWidth, int32_t targetHeight, ResampleFilter filter,
                     double support, size_t rowsKept) {
  if (source.width() < 1 || source.height() < 1) throw std::invalid_argument("Source bitmap too small");
  if (targetWidth < 1 || targetHeight < 1) {
    throw std::invalid_argument("Target bitmap too small (" + std::to_string(targetWidth) + " x " +
                                std::to_string(targetHeight) + " pixels)");
  }
  checkTarget(targetWidth, targetHeight, "Target bitmap");
  const ContributionTable columns(source.width(), targetWidth, filter, support);
  const ContributionTable rows(source.height(), targetHeight, filter, support);

  // Vertical pass over the horizontal pass's rows: every target row from
  // them, all columns at once, contributions in order.
  const PassWeights across(columns);
  const PassWeights down(rows);
  // Room for the rows one target row needs, within 64 MB per thread; a
  // strong reduction beyond that makes some rows twice instead.
  size_t mostTaps = 1;
  for (int32_t y = 0; y < targetHeight; ++y) {
    mostTaps = std::max(mostTaps, down.starts[static_cast<size_t>(y) + 1] - down.starts[static_cast<size_t>(y)]);
  }
  const size_t rowsInMemory = std::max<size_t>(2, (size_t{64} << 20) / (12 * static_cast<size_t>(targetWidth)));
  const size_t kept = std::max<size_t>(1, std::min({mostTaps + 1, rowsInMemory, rowsKept}));
  Image target(targetWidth, targetHeight);
  const size_t rowValues = 3 * static_cast<size_t>(targetWidth);
  parallelFor(targetHeight, 16, [&](int32_t begin, int32_t end) {
    const size_t count = rowValues;
    HorizontalRows horizontal(source, across, targetWidth, kept);
    std::vector<float> sums(count);
    std::vector<const float*> tapRows;
    std::vector<float> tapWeights;
    RowSum streamed(count);
    // Users 1, 2, ... are the target rows; a streamed tap is a user of its own.
    uint64_t user = 0;
    for (int32_t y = begin; y < end; ++y) {
      const size_t first = down.starts[static_cast<size_t>(y)];
      const size_t last = down.starts[static_cast<size_t>(y) + 1];
      tapRows.clear();
      tapWeights.clear();
      ++user;
      bool allKept = true;
      for (size_t c = first; c < last && allKept; ++c) {
        const float* row = horizontal.row(down.indices[c], user);
        allKept = row != nullptr;
        tapRows.push_back(row);
        tapWeights.push_back(down.weights[c]);
      }
      if (allKept) {
        sumRows(tapRows, tapWeights, sums.data(), count, target.row(y));
        continue;
      }
      // More taps than rows kept: each tap's row is added as it is made.
      for (size_t c = first; c < last; ++c)
        streamed.add(horizontal.row(down.indices[c], ++user), down.weights[c], c == first);
      streamed.store(target.row(y));
    }
  });
  return target;
}

}  // namespace lumora::print
