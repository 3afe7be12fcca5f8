/*
 * Tests the separable image resampler. filterWeight gives the kernel's value at a distance.
 * ContributionTable turns each target column or row into a run of source indices and weights,
 * mirroring taps that fall off the edges. resampleBitmap applies those weights. The tests check
 * kernel knots, that taps stay in range and sum to 1, that constant and ramp pictures come out as
 * expected, and that resampleBitmap equals directResample byte for byte, even with its row cache
 * kept below the tap count; bad sizes must throw std::invalid_argument.
 */
#include "print/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/image_fixtures.h"

namespace lumora::print {
namespace {

using imaging::Image;
using test_support::filledImage;
using test_support::sameImage;

// The spline is 2/3 at 0 and 1/6 at distance 1, and a negative distance is accepted. Mitchell dips
// below zero between 1 and 2, as the value at 1.5 shows, so its sums can leave the 0..255 byte
// range.
TEST(ResampleFilters, ValuesAtTheKnots) {
  EXPECT_DOUBLE_EQ(filterWeight(ResampleFilter::BicubicSpline, 0), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(filterWeight(ResampleFilter::BicubicSpline, -1), 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(filterWeight(ResampleFilter::BicubicSpline, 1.5), 1.0 / 48.0);
  // Exactly zero at distance 2: the spline's support ends there, which is why the next test sees
  // taps at distance 2 dropped.
  EXPECT_EQ(filterWeight(ResampleFilter::BicubicSpline, 2), 0.0);
  EXPECT_NEAR(filterWeight(ResampleFilter::Mitchell, 0), 8.0 / 9.0, 1e-12);
  EXPECT_NEAR(filterWeight(ResampleFilter::Mitchell, 1), 1.0 / 18.0, 1e-12);
  EXPECT_NEAR(filterWeight(ResampleFilter::Mitchell, 1.5), -0.0347222, 1e-7);
  EXPECT_EQ(filterWeight(ResampleFilter::Mitchell, -2.5), 0.0);
}

TEST(ResampleContributions, FirstColumnMirrorsItsLeftNeighbours) {
  // 100 -> 250: scale 249 / 99, column 0 centred on source column 0; -1
  // mirrors to 1; weights of exactly 0 (at distance 2) are dropped.
  const ContributionTable table(100, 250, ResampleFilter::BicubicSpline, 2.0);
  // One tap run per target column, so size() equals the target width.
  ASSERT_EQ(table.size(), 250);
  std::vector<std::pair<int32_t, double>> first;
  // begin(i) and end(i) bound a contiguous run of taps for target i, walked in source-offset
  // order.
  for (const Contribution* c = table.begin(0); c != table.end(0); ++c) first.push_back({c->index, c->weight});
  // Offsets -1, 0 and +1 remain, so the mirrored left tap comes first and index 1 appears twice as
  // two separate entries rather than one merged weight.
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].first, 1);
  EXPECT_DOUBLE_EQ(first[0].second, 1.0 / 6.0);
  EXPECT_EQ(first[1].first, 0);
  EXPECT_DOUBLE_EQ(first[1].second, 2.0 / 3.0);
  EXPECT_EQ(first[2].first, 1);
  // The last column is centred on the last source column.
  const Contribution* heaviest =
      std::max_element(table.begin(249), table.end(249),
                       [](const Contribution& a, const Contribution& b) { return a.weight < b.weight; });
  EXPECT_EQ(heaviest->index, 99);
}

// With 1 or 2 source pixels, offsets reach 2 either side, and a mirrored index can still be out of
// range (for one pixel, -1 mirrors to 1). Holding it at the edge must keep every index in [0,
// source) while the weights of each target still sum to 1.
TEST(ResampleContributions, IndicesStillOutsideAfterOneMirrorAreHeldAtTheEdge) {
  for (int32_t source : {1, 2}) {
    for (int32_t target : {1, 3, 7}) {
      for (ResampleFilter filter : {ResampleFilter::BicubicSpline, ResampleFilter::Mitchell}) {
        const ContributionTable table(source, target, filter, 2.0);
        for (int32_t i = 0; i < target; ++i) {
          double sum = 0;
          for (const Contribution* c = table.begin(i); c != table.end(i); ++c) {
            EXPECT_GE(c->index, 0);
            EXPECT_LT(c->index, source);
            sum += c->weight;
          }
          EXPECT_NEAR(sum, 1.0, 1e-12) << source << " -> " << target << " at " << i;
        }
      }
    }
  }
}

// A flat colour survives only if each target's weights sum to 1 and rounding does not drift, for
// enlargements and reductions alike and for Mitchell's negative lobes too.
TEST(Resample, AConstantPictureStaysConstant) {
  struct Case {
    int32_t sw, sh, tw, th;
  };
  // Enlargements, reductions by whole factors, 1- and 2-pixel sources and
  // a 1-pixel target.
  const Case cases[] = {{640, 480, 1600, 1200}, {7, 5, 16, 9}, {9, 9, 5, 5}, {17, 9, 9, 5},
                        {1, 1, 7, 5},           {2, 2, 5, 3},  {2, 1, 1, 1}, {10, 10, 1, 10}};
  for (const Case& c : cases) {
    for (ResampleFilter filter : {ResampleFilter::BicubicSpline, ResampleFilter::Mitchell}) {
      SCOPED_TRACE(testing::Message() << c.sw << " x " << c.sh << " -> " << c.tw << " x " << c.th << " filter "
                                      << static_cast<int>(filter));
      const Image result = resampleBitmap(filledImage(c.sw, c.sh, {17, 128, 250}), c.tw, c.th, filter);
      EXPECT_TRUE(sameImage(result, filledImage(c.tw, c.th, {17, 128, 250})));
    }
  }
}

TEST(Resample, ARampStaysStraightInsideAndMirrorsAtTheEdge) {
  // 9 -> 5 halves the ramp 0, 10, .., 80: in the middle it stays on the
  // line. At column 0 the left neighbours mirror about the first pixel:
  // 20 x (1 B(0.5) + 2 B(1) + 3 B(1.5)) / 2 = 8.75 -> 9; at the last column
  // the right ones mirror about the pixel's outer edge, 80 - 5.42 -> 75.
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    // A 9 x 1 or a 1 x 9 ramp, so the same expectations check the horizontal and the vertical
    // pass.
    Image ramp(vertical ? 1 : 9, vertical ? 9 : 1);
    for (int32_t i = 0; i < 9; ++i) {
      const auto v = static_cast<uint8_t>(10 * i);
      ramp.setPixel(vertical ? 0 : i, vertical ? i : 0, {v, v, v});
    }
    const Image half = resampleBitmap(ramp, vertical ? 1 : 5, vertical ? 5 : 1, ResampleFilter::BicubicSpline);
    // All three channels are equal, so reading green alone is enough.
    const auto at = [&](int32_t i) { return half.pixel(vertical ? 0 : i, vertical ? i : 0).g; };
    EXPECT_EQ(at(0), 9);
    // Target i is centred on source 2i (scale 8 / 4 = 2), so inside the ramp each value is 20 i.
    EXPECT_EQ(at(1), 20);
    EXPECT_EQ(at(2), 40);
    EXPECT_EQ(at(3), 60);
    EXPECT_EQ(at(4), 75);
  }
}

// The formula computed plainly: each source row filtered across and held
// to bytes, then each target row the sum of its taps' rows, in tap order,
// in single precision, held to bytes with halves to even.
uint8_t held(float sum) {
  // Clamping before the cast keeps out-of-range sums from wrapping: -3.2 gives 0 and 260.7 gives
  // 255. nearbyint in the default rounding mode sends 126.5 to 126.
  return static_cast<uint8_t>(std::clamp(std::nearbyint(sum), 0.0f, 255.0f));
}

// Reference resampler in two passes: every source row is filtered across to the target width and
// stored as bytes, then each target row is summed down from those stored rows.
Image directResample(const Image& source, int32_t width, int32_t height, ResampleFilter filter) {
  const ContributionTable columns(source.width(), width, filter, 2.0);
  const ContributionTable rows(source.height(), height, filter, 2.0);
  // The horizontal pass keeps byte-rounded results for all source rows, so its intermediate
  // rounding matches what resampleBitmap is expected to produce.
  std::vector<std::vector<uint8_t>> across(static_cast<size_t>(source.height()),
                                           std::vector<uint8_t>(3 * static_cast<size_t>(width)));
  for (int32_t j = 0; j < source.height(); ++j) {
    for (int32_t x = 0; x < width; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        float sum = 0.0f;
        for (const Contribution* c = columns.begin(x); c != columns.end(x); ++c) {
          // Pixels are interleaved three bytes each, so channel ch of pixel index sits at 3 *
          // index + ch.
          sum += static_cast<float>(c->weight) * static_cast<float>(source.row(j)[3 * c->index + ch]);
        }
        across[static_cast<size_t>(j)][3 * static_cast<size_t>(x) + ch] = held(sum);
      }
    }
  }
  Image target(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (size_t k = 0; k < 3 * static_cast<size_t>(width); ++k) {
      float sum = 0.0f;
      bool first = true;
      for (const Contribution* c = rows.begin(y); c != rows.end(y); ++c) {
        const float term = static_cast<float>(c->weight) * static_cast<float>(across[static_cast<size_t>(c->index)][k]);
        // Each sum starts from the first tap's term and adds the rest in tap order, because float
        // addition is not associative and the comparison is byte-exact.
        sum = first ? term : sum + term;
        first = false;
      }
      target.row(y)[k] = held(sum);
    }
  }
  return target;
}

struct SizeCase {
  int32_t sourceWidth, sourceHeight, targetWidth, targetHeight;
};

TEST(Resample, EveryRowIsTheFormulasForReductionsEnlargementsAndThinSides) {
  const SizeCase cases[] = {{37, 29, 18, 14}, {61, 47, 20, 15}, {90, 70, 10, 8}, {81, 90, 9, 10},  // 2x to 9x down
                            {7, 5, 23, 17},   {3, 4, 11, 13},   {1, 9, 5, 3},    {9, 1, 2, 1},
                            {1, 1, 4, 3},     {5, 5, 1, 1},     {64, 3, 7, 40}};
  for (const ResampleFilter filter : {ResampleFilter::Mitchell, ResampleFilter::BicubicSpline}) {
    for (const SizeCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) + " -> " +
                   std::to_string(c.targetWidth) + "x" + std::to_string(c.targetHeight));
      Image source(c.sourceWidth, c.sourceHeight);
      for (int32_t y = 0; y < c.sourceHeight; ++y) {
        for (int32_t x = 0; x < c.sourceWidth; ++x) {
          // Red is a gradient, green a product and blue a checkerboard of 250 and 5, giving every
          // channel different structure and large jumps between neighbours.
          source.setPixel(x, y,
                          {static_cast<uint8_t>((x * 37 + y * 11) % 256), static_cast<uint8_t>((x * y * 7) % 256),
                           static_cast<uint8_t>(x % 2 == y % 2 ? 250 : 5)});
        }
      }
      const Image expected = directResample(source, c.targetWidth, c.targetHeight, filter);
      // The usual row cache, and caches forced below the tap count.
      for (const size_t rowsKept : {std::numeric_limits<size_t>::max(), size_t{3}, size_t{1}}) {
        SCOPED_TRACE("rows kept " + std::to_string(rowsKept));
        // The fifth and sixth arguments are given explicitly; with 3 or 1 rows kept, the result
        // must not depend on how many filtered rows the cache holds.
        const Image resampled = resampleBitmap(source, c.targetWidth, c.targetHeight, filter, 2.0, rowsKept);
        for (int32_t y = 0; y < c.targetHeight; ++y) {
          // Each row is compared as 3 * width raw bytes with no tolerance.
          ASSERT_TRUE(std::equal(resampled.row(y), resampled.row(y) + 3 * c.targetWidth, expected.row(y)))
              << "row " << y;
        }
      }
    }
  }
}

TEST(Resample, BadSizesAreClearErrors) {
  try {
    (void)resampleBitmap(Image(), 10, 10, ResampleFilter::Mitchell);
    FAIL() << "an empty source must be refused";
  } catch (const std::invalid_argument& error) {
    // The empty-source message is checked word for word.
    EXPECT_STREQ(error.what(), "Source bitmap too small");
  }
  const Image one = filledImage(3, 3, {0, 0, 0});
  EXPECT_THROW((void)resampleBitmap(one, 0, 10, ResampleFilter::Mitchell), std::invalid_argument);
  // A zero width, a 100000 x 100000 target and a fifth argument of 0.0 must all throw
  // std::invalid_argument.
  EXPECT_THROW((void)resampleBitmap(one, 100000, 100000, ResampleFilter::Mitchell), std::invalid_argument);
  EXPECT_THROW((void)resampleBitmap(one, 5, 5, ResampleFilter::Mitchell, 0.0), std::invalid_argument);
}

}  // namespace
}  // namespace lumora::print
