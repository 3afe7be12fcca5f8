/*
 * Tests blemish correction by checking single cases by hand and by comparing correctBlemishes with
 * blemishReference, a slow restatement of the same rule. A positive radius repaints each interior
 * pixel from the nearby part of a ring of radius r, then smooths the circle with a five-point
 * average. A negative radius greys out reddish pixels instead. OnlyWhenBad leaves a positive spot
 * alone unless its centre stands out from the ring by more than 20 in some channel. The last test
 * checks that spot rows from the filter parameters become marks only when the corrector is
 * switched on.
 */
#include "enhance/blemish_corrector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/image_fixtures.h"

namespace lumora::enhance {
namespace {

using imaging::Image;
using test_support::filledImage;
using test_support::noiseImage;
using test_support::sameImage;

// The corrector as it reads in words, with plain loops over the whole ring
// and real-number comparisons.
Image blemishReference(const Image& source, const std::vector<BlemishMark>& marks, BlemishMode mode) {
  const int32_t w = source.width();
  const int32_t h = source.height();
  Image copy = source.clone();
  std::vector<BlemishMark> filled;
  // Rounds the Euclidean length to the nearest integer. Ring membership and nearest-sample
  // distances use this rounded value, while the interior test below uses the raw root.
  const auto roundedDistance = [](int64_t dx, int64_t dy) {
    return std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  };
  for (const BlemishMark& mark : marks) {
    // A negative radius selects the red-eye rule, so the size comes from the absolute value while
    // the sign of mark.radius is read again below.
    const int32_t r = std::abs(mark.radius);
    const int32_t x = mark.x;
    const int32_t y = mark.y;
    // A mark is used only when the ring plus one more pixel fits inside the picture: for a
    // 21-pixel row and r = 3, x must lie in 4..16, since 16 = 21 - 2 - 3.
    if (!(r < 1 || x < r + 1 || x > w - 2 - r || y < r + 1 || y > h - 2 - r)) {
      struct Sample {
        int32_t dx, dy;
        Image::Bgr v;
      };
      std::vector<Sample> ring;
      // lo and hi hold the per-channel range of the ring in r, g, b order, seeded so the first
      // sample sets both.
      int lo[3] = {255, 255, 255};
      int hi[3] = {0, 0, 0};
      for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
          // The ring is every offset whose rounded distance equals r exactly; it is never empty
          // for r >= 1 because (r, 0) always qualifies.
          if (roundedDistance(dx, dy) != r) continue;
          const Image::Bgr v = source.pixel(x + dx, y + dy);
          ring.push_back({dx, dy, v});
          const int c[3] = {v.r, v.g, v.b};
          for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
          }
        }
      }
      const Image::Bgr centre = source.pixel(x, y);
      const int R = centre.r, G = centre.g, B = centre.b;
      // Bad means the centre's strongest channel exceeds the ring's maximum of that channel by
      // more than 20, or its weakest falls below the ring's minimum by more than 20: 10 on a ring
      // of 100 is bad (10 < 80), 110 is not (110 <= 120).
      const bool bad = (R >= G && R >= B && R > hi[0] + 20) || (G >= R && G >= B && G > hi[1] + 20) ||
                       (B >= G && B >= R && B > hi[2] + 20) || (R <= G && R <= B && R < lo[0] - 20) ||
                       (G <= R && G <= B && G < lo[1] - 20) || (B <= G && B <= R && B < lo[2] - 20);
      // Only OnlyWhenBad with a positive radius can skip; red-eye marks always run.
      const bool skip = !bad && mode != BlemishMode::Always && mark.radius > 0;
      if (!skip) {
        // Only positive marks are queued for the smoothing pass below.
        if (mark.radius > 0) filled.push_back(mark);
        // The interior spans offsets up to r - 1 on each axis, further limited to the disc of
        // radius r.
        for (int32_t dy = -(r - 1); dy <= r - 1; ++dy) {
          for (int32_t dx = -(r - 1); dx <= r - 1; ++dx) {
            if (std::sqrt(static_cast<double>(dx * dx + dy * dy)) > r) continue;
            const Image::Bgr s = source.pixel(x + dx, y + dy);
            if (mark.radius < 0) {
              // Reddish means red above 1.1 times blue and 1.2 times green; such a pixel becomes
              // the grey of its smaller other channel, so r 200, g 40, b 40 turns to 40, 40, 40.
              if (s.r > 1.1 * s.b && s.r > 1.2 * s.g) {
                const uint8_t m = std::min(s.g, s.b);
                copy.setPixel(x + dx, y + dy, {m, m, m});
              }
              continue;
            }
            long dmin = std::numeric_limits<long>::max();
            // dmin is the rounded distance to the nearest ring sample.
            for (const Sample& k : ring) dmin = std::min(dmin, roundedDistance(dx - k.dx, dy - k.dy));
            int sum[3] = {0, 0, 0};
            int count = 0;
            for (const Sample& k : ring) {
              // Samples within 1.5 times that distance are averaged; the nearest one always
              // passes, so count below is never zero.
              if (static_cast<double>(roundedDistance(dx - k.dx, dy - k.dy)) > 1.5 * static_cast<double>(dmin))
                continue;
              sum[0] += k.v.r;
              sum[1] += k.v.g;
              sum[2] += k.v.b;
              ++count;
            }
            const int avg[3] = {sum[0] / count, sum[1] / count, sum[2] / count};
            const int src[3] = {s.r, s.g, s.b};
            bool differs = false;
            // A pixel is replaced only if some channel's average differs from it by more than an
            // eighth of the ring's spread in that channel; on a uniform ring the threshold is 0,
            // so any difference counts.
            for (int k = 0; k < 3; ++k) differs = differs || std::abs(avg[k] - src[k]) > (hi[k] - lo[k]) / 8;
            if (differs) {
              // avg is in r, g, b order while Image::Bgr takes blue first, hence the reversed
              // indices.
              copy.setPixel(x + dx, y + dy,
                            {static_cast<uint8_t>(avg[2]), static_cast<uint8_t>(avg[1]), static_cast<uint8_t>(avg[0])});
            }
          }
        }
      }
    }
    // After each mark, every positive mark filled so far gets a five-point average over the disc
    // of the current radius r, read from the corrected copy.
    for (const BlemishMark& done : filled) {
      std::vector<std::pair<std::pair<int32_t, int32_t>, Image::Bgr>> patch;
      for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
          if (std::sqrt(static_cast<double>(dx * dx + dy * dy)) > r) continue;
          const int32_t px = done.x + dx;
          const int32_t py = done.y + dy;
          // Border pixels are left out so that all four neighbours exist.
          if (px < 1 || py < 1 || px > w - 2 || py > h - 2) continue;
          int sum[3] = {0, 0, 0};
          for (auto [nx, ny] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            const Image::Bgr v = copy.pixel(px + nx, py + ny);
            // Here the sums are kept in blue, green, red order, matching Image::Bgr directly.
            sum[0] += v.b;
            sum[1] += v.g;
            sum[2] += v.r;
          }
          patch.push_back(
              {{px, py},
               {static_cast<uint8_t>(sum[0] / 5), static_cast<uint8_t>(sum[1] / 5), static_cast<uint8_t>(sum[2] / 5)}});
        }
      }
      // Results are gathered first and written afterwards, so each average reads neighbours from
      // before this pass rather than ones already smoothed.
      for (const auto& [at, v] : patch) copy.setPixel(at.first, at.second, v);
    }
  }
  return copy;
}

// A grey background and a dark dot far enough below it (10 < 100 - 20) to count as bad.
const Image::Bgr kBackground{100, 100, 100};
const Image::Bgr kDark{10, 10, 10};

TEST(Blemishes, ADarkDotIsCoveredUnlessTooNearTheEdge) {
  struct Case {
    int32_t x;
    bool repaired;
  };
  // Radius 3: x = 3 is closer than r + 1 to the left edge; 16 is the last
  // column at least r + 2 from the right edge of a 21-pixel row.
  for (const Case& c : {Case{3, false}, Case{4, true}, Case{16, true}, Case{17, false}}) {
    SCOPED_TRACE(c.x);
    Image image = filledImage(21, 21, kBackground);
    image.setPixel(c.x, 10, kDark);
    correctBlemishes(image, c.x, 10, 3, BlemishMode::Always);
    // A repaired spot returns to plain background; an unused one keeps the dark dot.
    EXPECT_EQ(image.pixel(c.x, 10), c.repaired ? kBackground : kDark);
    if (c.repaired) {
      // On a uniform background, repair and smoothing leave no trace anywhere.
      EXPECT_TRUE(sameImage(image, filledImage(21, 21, kBackground)));
    }
  }
}

// A dot of 110 on 100 is within 20, so only Always repairs it; a red channel of 180 exceeds 100 +
// 20 and is bad; the radius -4 case greys the reddish centre whatever the mode.
TEST(Blemishes, OnlyWhenBadLeavesAnOrdinaryCentreAlone) {
  struct Case {
    const char* name;
    Image::Bgr centre;
    int32_t radius;
    BlemishMode mode;
    Image::Bgr after;
  };
  const Case cases[] = {
      {"dark dot, always", kDark, 4, BlemishMode::Always, kBackground},
      {"dark dot, only when bad", kDark, 4, BlemishMode::OnlyWhenBad, kBackground},
      {"slightly bright, always", {110, 110, 110}, 4, BlemishMode::Always, kBackground},
      {"slightly bright, only when bad", {110, 110, 110}, 4, BlemishMode::OnlyWhenBad, {110, 110, 110}},
      {"bright red, only when bad", {100, 100, 180}, 4, BlemishMode::OnlyWhenBad, kBackground},
      {"red eye, only when bad", {40, 40, 200}, -4, BlemishMode::OnlyWhenBad, {40, 40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image = filledImage(21, 21, kBackground);
    image.setPixel(10, 10, c.centre);
    correctBlemishes(image, 10, 10, c.radius, c.mode);
    EXPECT_EQ(image.pixel(10, 10), c.after);
  }
}

TEST(Blemishes, RedEyeTurnsRedPixelsGreyAndLeavesOthers) {
  Image image = filledImage(21, 21, {100, 110, 120});  // r 120, g 110, b 100: not red enough
  image.setPixel(10, 10, {40, 40, 200});               // r 200, g 40, b 40
  image.setPixel(11, 10, {30, 60, 71});                // r 71 > 1.1 x 30 but not > 1.2 x 60
  image.setPixel(10, 11, {65, 50, 71});                // r 71 > 1.2 x 50 but not > 1.1 x 65
  image.setPixel(10, 14, {40, 40, 200});               // outside the circle of radius 3
  // Only the centre meets both red ratios inside the radius-3 circle; (10, 14) lies 4 away.
  correctBlemishes(image, 10, 10, -3, BlemishMode::Always);
  EXPECT_EQ(image.pixel(10, 10), (Image::Bgr{40, 40, 40}));
  EXPECT_EQ(image.pixel(9, 10), (Image::Bgr{100, 110, 120}));
  EXPECT_EQ(image.pixel(11, 10), (Image::Bgr{30, 60, 71}));
  EXPECT_EQ(image.pixel(10, 11), (Image::Bgr{65, 50, 71}));
  EXPECT_EQ(image.pixel(10, 14), (Image::Bgr{40, 40, 200}));
}

TEST(Blemishes, ALaterSpotKeepsWhatAnEarlierOneRepaired) {
  // The second spot's square reaches the first dot at its corner, outside
  // its circle and off its ring: that pixel stays repaired.
  Image image = filledImage(40, 40, kBackground);
  image.setPixel(10, 10, kDark);
  image.setPixel(15, 15, kDark);
  // The second spot, radius 6 at (15, 15), reaches (10, 10) only at its square's corner; the whole
  // picture must still end as background.
  correctBlemishes(image, {{10, 10, 2}, {15, 15, 6}}, BlemishMode::Always);
  EXPECT_TRUE(sameImage(image, filledImage(40, 40, kBackground)));
}

TEST(Blemishes, SpotListsMatchTheWrittenRule) {
  // Noisy pictures with spots of many radii, both kinds, overlapping, some
  // too near an edge, in both modes.
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    // A fixed seed per round makes any failure reproducible.
    std::mt19937 random(seed);
    Image image = noiseImage(48, 40, seed, 40, 200);
    std::vector<BlemishMark> marks;
    for (int i = 0; i < 7; ++i) {
      // Radii run from -8 to 22, so zero (ignored), red-eye and ordinary marks all occur;
      // positions span the whole picture, so many marks fall too near an edge.
      const auto radius = static_cast<int32_t>(random() % 31) - 8;
      marks.push_back({static_cast<int32_t>(random() % 48), static_cast<int32_t>(random() % 40), radius});
    }
    for (BlemishMode mode : {BlemishMode::Always, BlemishMode::OnlyWhenBad}) {
      Image corrected = image.clone();
      correctBlemishes(corrected, marks, mode);
      // Both modes start from the same untouched image.
      EXPECT_TRUE(sameImage(corrected, blemishReference(image, marks, mode)));
    }
  }
}

TEST(Blemishes, LargeSpotsMatchTheWrittenRule) {
  // Radii where the ring is searched by angle rather than whole.
  Image image = noiseImage(130, 130, 77, 60, 160);
  // Radius 60 at (64, 64) on a 130-pixel picture just fits: 64 >= 61 and 64 <= 130 - 2 - 60.
  const std::vector<BlemishMark> marks{{64, 64, 60}, {50, 70, -45}, {70, 60, 33}};
  Image corrected = image.clone();
  correctBlemishes(corrected, marks, BlemishMode::Always);
  EXPECT_TRUE(sameImage(corrected, blemishReference(image, marks, BlemishMode::Always)));
}

TEST(Blemishes, RadiiWithRingsBeyondFiveThousandSamplesWork) {
  constexpr int32_t kRadius = 784;
  int64_t ringSamples = 0;
  for (int64_t dy = -kRadius; dy <= kRadius; ++dy) {
    for (int64_t dx = -kRadius; dx <= kRadius; ++dx) {
      // Counts offsets whose rounded distance equals the radius, the same ring rule as the
      // reference.
      ringSamples += std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy))) == kRadius;
    }
  }
  ASSERT_GT(ringSamples, 5000);
  // Size 2r + 5 puts the centre at 786, inside the allowed range 785..787.
  const int32_t size = 2 * kRadius + 5;
  Image image = filledImage(size, size, kBackground);
  // A 7 x 7 dark block at the centre, well inside the ring.
  for (int32_t y = size / 2 - 3; y <= size / 2 + 3; ++y) {
    for (int32_t x = size / 2 - 3; x <= size / 2 + 3; ++x) image.setPixel(x, y, kDark);
  }
  correctBlemishes(image, size / 2, size / 2, kRadius, BlemishMode::Always);
  EXPECT_TRUE(sameImage(image, filledImage(size, size, kBackground)));
}

TEST(Blemishes, SpotsComeFromTheFilter) {
  FilterParams params;
  params.blemishes = {{"10", "20", "3"}, {"5x", "-7", "-2"}, {"", "", ""}, {"1", "1", "1"}};
  parseFilterParams(params);
  // Spot rows are ignored while the blemish corrector is off.
  EXPECT_TRUE(blemishMarksOf(params).empty());
  params.blemishCorrector = true;
  // The numeric rows become marks, with "5x" read as 5; the empty row gives none.
  EXPECT_EQ(blemishMarksOf(params), (std::vector<BlemishMark>{{10, 20, 3}, {5, -7, -2}}));
  EXPECT_EQ(blemishModeFromText("Always"), BlemishMode::Always);
  EXPECT_EQ(blemishModeFromText("Only when bad"), BlemishMode::OnlyWhenBad);
  // Lower-case "always" is not recognised and falls back to OnlyWhenBad.
  EXPECT_EQ(blemishModeFromText("always"), BlemishMode::OnlyWhenBad);
}

}  // namespace
}  // namespace lumora::enhance
