#include "print/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "support/image_fixtures.h"

namespace lumora::print {
namespace {

using imaging::Image;
using test_support::filledImage;
using test_support::sameImage;

TEST(ResampleFilters, ValuesAtTheKnots) {
  EXPECT_DOUBLE_EQ(filterWeight(ResampleFilter::BicubicSpline, 0), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(filterWeight(ResampleFilter::BicubicSpline, -1), 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(filterWeight(ResampleFilter::BicubicSpline, 1.5), 1.0 / 48.0);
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
  ASSERT_EQ(table.size(), 250);
  std::vector<std::pair<int32_t, double>> first;
  for (const Contribution* c = table.begin(0); c != table.end(0); ++c) first.push_back({c->index, c->weight});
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
    Image ramp(vertical ? 1 : 9, vertical ? 9 : 1);
    for (int32_t i = 0; i < 9; ++i) {
      const auto v = static_cast<uint8_t>(10 * i);
      ramp.setPixel(vertical ? 0 : i, vertical ? i : 0, {v, v, v});
    }
    const Image half = resampleBitmap(ramp, vertical ? 1 : 5, vertical ? 5 : 1, ResampleFilter::BicubicSpline);
    const auto at = [&](int32_t i) { return half.pixel(vertical ? 0 : i, vertical ? i : 0).g; };
    EXPECT_EQ(at(0), 9);
    EXPECT_EQ(at(1), 20);
    EXPECT_EQ(at(2), 40);
    EXPECT_EQ(at(3), 60);
    EXPECT_EQ(at(4), 75);
  }
}

TEST(Resample, BadSizesAreClearErrors) {
  try {
    (void)resampleBitmap(Image(), 10, 10, ResampleFilter::Mitchell);
    FAIL() << "an empty source must be refused";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Source bitmap too small");
  }
  const Image one = filledImage(3, 3, {0, 0, 0});
  EXPECT_THROW((void)resampleBitmap(one, 0, 10, ResampleFilter::Mitchell), std::invalid_argument);
  EXPECT_THROW((void)resampleBitmap(one, 100000, 100000, ResampleFilter::Mitchell), std::invalid_argument);
  EXPECT_THROW((void)resampleBitmap(one, 5, 5, ResampleFilter::Mitchell, 0.0), std::invalid_argument);
}

}  // namespace
}  // namespace lumora::print
