/*
 * Tests the three corrections: stretching exposure, the high-ISO noise filter and the dark-current
 * hot-pixel fix. Exposure cases are worked by hand. The other two corrections are compared pixel
 * for pixel with highIsoReference and darkCurrentReference, slow forms of the rule in words. Each
 * reference works on copies, so every pass reads a fixed input while it writes to a separate
 * picture. The two correction families are then run together on one picture more than 8192 rows
 * tall.
 */
#include "enhance/noise_correction.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/image_fixtures.h"

namespace lumora::enhance {
namespace {

using imaging::Image;
using test_support::filledImage;
using test_support::noiseImage;
using test_support::sameImage;

// ---- Exposure ----

TEST(Exposure, StretchesSoTheBrightestFivePercentReachWhite) {
  // Background pixels are {20, 50, 100} as b, g, r, so their largest channel is red 100. Bright
  // pixels put brightLevel in red alone.
  struct Case {
    const char* name;
    int32_t width, height;
    int brightCount;  // pixels of max channel `brightLevel`, first in scan order
    uint8_t brightLevel;
    int expectedLevel;
    uint8_t hundredBecomes;  // the red channel of 100 in the other pixels
  };
  // Each expectation is floor(100 * 255 / level). For level 200 that is 127.5, giving 127; for 240
  // it is 106.25, giving 106; for 249 it is 102.4, giving 102. At level 250 the 100 is left
  // unchanged.
  const Case cases[] = {
      // 200 pixels: threshold round(10); 11 at 200 pass it.
      {"level 200 scales by 255/200", 20, 10, 11, 200, 200, 127},
      // 10 x 10: threshold round(5) = 5; 6 pixels pass it, 5 do not.
      {"six of a hundred", 10, 10, 6, 240, 240, 106},
      {"five of a hundred", 10, 10, 5, 240, 100, 255},
      {"already bright", 20, 10, 11, 250, 250, 100},
      {"bright at 249", 20, 10, 11, 249, 249, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image = filledImage(c.width, c.height, {20, 50, 100});
    for (int i = 0; i < c.brightCount; ++i) image.setPixel(i % c.width, i / c.width, {0, 0, c.brightLevel});
    EXPECT_EQ(exposureLevel(image), c.expectedLevel);
    correctExposure(image);
    EXPECT_EQ(image.pixel(c.width - 1, c.height - 1).r, c.hundredBecomes);
  }
}

TEST(Exposure, DarkOrEmptyPicturesPassUnchanged) {
  Image dark = filledImage(10, 10, {3, 5, 4});
  // Level 5 is left alone, while level 6 is corrected: 3 * 255 / 6 = 127.5 gives 127, and 4 * 255
  // / 6 = 170.
  EXPECT_EQ(exposureLevel(dark), 5);
  EXPECT_FALSE(correctExposure(dark));
  EXPECT_TRUE(sameImage(dark, filledImage(10, 10, {3, 5, 4})));
  Image six = filledImage(10, 10, {3, 6, 4});
  EXPECT_TRUE(correctExposure(six));
  EXPECT_EQ(six.pixel(0, 0), (Image::Bgr{127, 255, 170}));
  Image empty;
  // An empty image reports level 255 and is not changed.
  EXPECT_EQ(exposureLevel(empty), 255);
  EXPECT_FALSE(correctExposure(empty));
}

// ---- High ISO noise filter ----

// The filter as it reads in words: two passes over 9 x 9 windows, the
// second reading the first's picture, which starts as a copy of the source.
Image highIsoReference(const Image& source) {
  const int32_t w = source.width();
  const int32_t h = source.height();
  // A picture under 9 pixels on either side has no full 9 x 9 window, so nothing is changed.
  if (w < 9 || h < 9) return source.clone();
  struct Stats {
    int sum[3];
    int range[3];
  };
  // Gives per-channel sums and max - min ranges over the 9 x 9 window centred at (cx, cy). Channel
  // index 0 is blue, 1 is green and 2 is red.
  const auto stats = [](const Image& image, int32_t cx, int32_t cy) {
    Stats s{};
    int lo[3] = {255, 255, 255};
    int hi[3] = {0, 0, 0};
    for (int32_t y = cy - 4; y <= cy + 4; ++y) {
      for (int32_t x = cx - 4; x <= cx + 4; ++x) {
        const Image::Bgr p = image.pixel(x, y);
        const int v[3] = {p.b, p.g, p.r};
        for (int c = 0; c < 3; ++c) {
          s.sum[c] += v[c];
          lo[c] = std::min(lo[c], v[c]);
          hi[c] = std::max(hi[c], v[c]);
        }
      }
    }
    for (int c = 0; c < 3; ++c) s.range[c] = hi[c] - lo[c];
    return s;
  };
  Image middle = source.clone();
  // Only pixels at least 4 from each edge have a full window, so the border stays as it was.
  for (int32_t y = 4; y <= h - 5; ++y) {
    for (int32_t x = 4; x <= w - 5; ++x) {
      const Stats s = stats(source, x, y);
      Image::Bgr p = source.pixel(x, y);
      // In the first pass, blue takes the window's floored mean when the ranges are green < 80,
      // red < 100 and blue < 150.
      if (s.range[1] < 80 && s.range[2] < 100 && s.range[0] < 150) p.b = static_cast<uint8_t>(s.sum[0] / 81);
      // Writes go to middle while windows read source, so pixels already smoothed never feed later
      // windows in this pass.
      middle.setPixel(x, y, p);
    }
  }
  Image result = middle.clone();
  for (int32_t y = 4; y <= h - 5; ++y) {
    for (int32_t x = 4; x <= w - 5; ++x) {
      const Stats s = stats(middle, x, y);
      Image::Bgr p = middle.pixel(x, y);
      // In the second pass, red takes its floored mean over the windows of middle. The red and
      // blue limits are swapped here: red < 150 and blue < 100.
      if (s.range[1] < 80 && s.range[2] < 150 && s.range[0] < 100) p.r = static_cast<uint8_t>(s.sum[2] / 81);
      result.setPixel(x, y, p);
    }
  }
  return result;
}

TEST(HighIsoNoise, FlatGreyIsUnchangedAndSmallPicturesPass) {
  // The sizes 8 x 40 and 40 x 8 fall below the 9-pixel minimum, and 9 x 9 has exactly one window.
  // On flat grey every mean equals the pixel's own value.
  for (auto [w, h] : {std::pair{30, 20}, std::pair{8, 40}, std::pair{40, 8}, std::pair{9, 9}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Image image = filledImage(w, h, {120, 121, 122});
    filterHighIsoNoise(image);
    EXPECT_TRUE(sameImage(image, filledImage(w, h, {120, 121, 122})));
  }
  Image small = noiseImage(8, 30, 3);
  const Image before = small.clone();
  filterHighIsoNoise(small);
  EXPECT_TRUE(sameImage(small, before));
}

TEST(HighIsoNoise, SmoothsBlueThenRedWhereTheWindowIsFlatEnough) {
  // Noise of a modest range: most windows pass the thresholds. A sharp
  // green edge (range 80 and more) in the right third is left alone.
  Image image = noiseImage(150, 90, 7, 60, 120);
  for (int32_t y = 0; y < 90; ++y) {
    for (int32_t x = 100; x < 150; ++x) {
      Image::Bgr p = image.pixel(x, y);
      // Green jumps from 10 to 200 at x = 125, giving a range of 190 to every window that crosses
      // it.
      p.g = x < 125 ? 10 : 200;
      image.setPixel(x, y, p);
    }
  }
  const Image expected = highIsoReference(image);
  const Image original = image.clone();
  filterHighIsoNoise(image);
  EXPECT_TRUE(sameImage(image, expected));
  // The edge's windows kept their source values.
  EXPECT_EQ(image.pixel(125, 40), original.pixel(125, 40));
  EXPECT_NE(image.pixel(50, 40), original.pixel(50, 40));
}

TEST(HighIsoNoise, MixedRangesMatchTheWrittenRule) {
  // Noise whose spread grows across the picture, so every threshold is
  // met in some windows and missed in others.
  for (uint32_t seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Image image(90, 140);
    for (int32_t y = 0; y < 140; ++y) {
      for (int32_t x = 0; x < 90; ++x) {
        // The spread runs from 40 at x = 0 to 218 at x = 89, and green gets half of it. The left
        // side therefore passes the thresholds and the right side fails them.
        const uint32_t spread = 40 + 2 * static_cast<uint32_t>(x);
        image.setPixel(
            x, y,
            {static_cast<uint8_t>(20 + random() % spread), static_cast<uint8_t>(20 + random() % (spread / 2)),
             static_cast<uint8_t>(20 + random() % spread)});
      }
    }
    const Image expected = highIsoReference(image);
    filterHighIsoNoise(image);
    EXPECT_TRUE(sameImage(image, expected));
  }
}

// ---- Dark current fix ----

// The fix as it reads in words, on a copy, detection on the source.
Image darkCurrentReference(const Image& source, std::vector<PixelPosition>& hotList) {
  const int32_t w = source.width();
  const int32_t h = source.height();
  Image copy = source.clone();
  if (w < 7 || h < 7) return copy;
  // Only pixels at least 3 from each edge are tested, so that their ring fits inside the picture.
  for (int32_t y = 3; y <= h - 4; ++y) {
    for (int32_t x = 3; x <= w - 4; ++x) {
      int ringMax[3] = {0, 0, 0};
      for (int32_t dy = -3; dy <= 3; ++dy) {
        for (int32_t dx = -3; dx <= 3; ++dx) {
          // The ring is the 24 pixels at exactly distance 3 in x or y.
          if (std::abs(dx) != 3 && std::abs(dy) != 3) continue;
          const Image::Bgr p = source.pixel(x + dx, y + dy);
          ringMax[0] = std::max<int>(ringMax[0], p.b);
          ringMax[1] = std::max<int>(ringMax[1], p.g);
          ringMax[2] = std::max<int>(ringMax[2], p.r);
        }
      }
      const Image::Bgr p = source.pixel(x, y);
      const int r = p.r, g = p.g, b = p.b;
      // A pixel is hot when a channel that is largest (ties allowed) exceeds that channel's ring
      // maximum by more than 20.
      const bool hot = (r >= g && r >= b && r > ringMax[2] + 20) || (g >= r && g >= b && g > ringMax[1] + 20) ||
                       (b >= g && b >= r && b > ringMax[0] + 20);
      if (!hot) continue;
      // Once the list holds kMaxHotPixels entries, each new find overwrites the last slot.
      if (hotList.size() < kMaxHotPixels) {
        hotList.push_back({x, y});
      } else {
        hotList.back() = {x, y};
      }
      for (int32_t dy = -2; dy <= 2; ++dy) {
        for (int32_t dx = -2; dx <= 2; ++dx) {
          struct Candidate {
            int32_t x, y, distance;
          };
          // Each pixel of the 5 x 5 block is filled from the nearest ring pixel straight above,
          // below, left or right. With the strict < below, ties go to the earlier candidate. For
          // dx = dy = -2, top and left are both 1 away, and top wins.
          const Candidate candidates[4] = {{x + dx, y - 3, std::abs(dy + 3)},
                                           {x + dx, y + 3, std::abs(dy - 3)},
                                           {x - 3, y + dy, std::abs(dx + 3)},
                                           {x + 3, y + dy, std::abs(dx - 3)}};
          Candidate best = candidates[0];
          for (const Candidate& c : candidates) {
            if (c.distance < best.distance) best = c;
          }
          // Fills read source, so a block never copies another hot pixel's fill, though
          // overlapping blocks overwrite each other in copy.
          copy.setPixel(x + dx, y + dy, source.pixel(best.x, best.y));
        }
      }
    }
  }
  for (const PixelPosition& at : hotList) {
    // The 7 x 7 repair plus its 3 x 3 box reaches 4 from the centre, so positions nearer the edge
    // stay filled but unrepaired.
    if (at.x < 4 || at.x > w - 5 || at.y < 4 || at.y > h - 5) continue;
    Image::Bgr patch[7][7];
    for (int32_t dy = -3; dy <= 3; ++dy) {
      for (int32_t dx = -3; dx <= 3; ++dx) {
        int sum[3] = {0, 0, 0};
        for (int32_t ny = -1; ny <= 1; ++ny) {
          for (int32_t nx = -1; nx <= 1; ++nx) {
            const Image::Bgr p = copy.pixel(at.x + dx + nx, at.y + dy + ny);
            sum[0] += p.b;
            sum[1] += p.g;
            sum[2] += p.r;
          }
        }
        // Every average in the patch is computed before any is written, so within one repair all
        // averages read the copy as it stood before. Later repairs read the result of earlier
        // ones.
        patch[dy + 3][dx + 3] = {static_cast<uint8_t>(sum[0] / 9), static_cast<uint8_t>(sum[1] / 9),
                                 static_cast<uint8_t>(sum[2] / 9)};
      }
    }
    for (int32_t dy = -3; dy <= 3; ++dy) {
      for (int32_t dx = -3; dx <= 3; ++dx) copy.setPixel(at.x + dx, at.y + dy, patch[dy + 3][dx + 3]);
    }
  }
  return copy;
}

TEST(DarkCurrent, ALoneHotPixelIsPaintedOutAndAFaintOneKept) {
  struct Case {
    const char* name;
    Image::Bgr pixel;
    bool hot;
  };
  // 250 > 30 + 20 and 51 > 50 count as hot. 50 is not above 50, and grey 45 is not above 50, so
  // those two are kept.
  const Case cases[] = {
      {"red 250 on 30", {30, 30, 250}, true},
      {"green 51 on 30", {30, 51, 30}, true},
      {"blue 50 on 30 (not above 30 + 20)", {50, 30, 30}, false},
      {"45 on 30", {45, 45, 45}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image::Bgr background{30, 30, 30};
    Image image = filledImage(21, 17, background);
    image.setPixel(10, 8, c.pixel);
    const std::vector<PixelPosition> hot = fixDarkCurrent(image);
    if (c.hot) {
      EXPECT_EQ(hot, (std::vector<PixelPosition>{{10, 8}}));
      // The fill copies background 30 and the 3 x 3 averages of a flat area stay 30, so the
      // picture returns to flat.
      EXPECT_TRUE(sameImage(image, filledImage(21, 17, background)));
    } else {
      EXPECT_TRUE(hot.empty());
      EXPECT_EQ(image.pixel(10, 8), c.pixel);
    }
  }
}

TEST(DarkCurrent, NearTheBorderFilledButNotRepaired) {
  // At x = 3 the pixel is tested and filled from its ring but lies too near
  // the edge for the 7 x 7 repair.
  Image image = noiseImage(20, 20, 21, 0, 40);
  image.setPixel(3, 10, {255, 40, 40});
  std::vector<PixelPosition> expectedHot;
  const Image expected = darkCurrentReference(image, expectedHot);
  const std::vector<PixelPosition> hot = fixDarkCurrent(image);
  EXPECT_EQ(hot, expectedHot);
  EXPECT_NE(std::find(hot.begin(), hot.end(), PixelPosition{3, 10}), hot.end());
  EXPECT_TRUE(sameImage(image, expected));
}

TEST(DarkCurrent, CrowdedHotPixelsMatchTheWrittenRule) {
  // Hot pixels close together: fills overlap and later repairs read
  // earlier ones.
  for (uint32_t seed : {31u, 32u, 33u}) {
    SCOPED_TRACE(seed);
    Image image = noiseImage(60, 45, seed, 0, 60);
    std::mt19937 random(seed);
    for (int i = 0; i < 40; ++i) {
      const auto x = static_cast<int32_t>(random() % 60);
      const auto y = static_cast<int32_t>(random() % 45);
      image.setPixel(x, y, {static_cast<uint8_t>(random() % 256), 250, static_cast<uint8_t>(random() % 256)});
    }
    std::vector<PixelPosition> expectedHot;
    const Image expected = darkCurrentReference(image, expectedHot);
    const std::vector<PixelPosition> hot = fixDarkCurrent(image);
    EXPECT_EQ(hot, expectedHot);
    EXPECT_TRUE(sameImage(image, expected));
  }
}

TEST(DarkCurrent, TheHotListKeepsAHundredThousandWithTheLastInTheLastPlace) {
  // Hot pixels 4 apart never lie on each other's ring: 323 x 323 of them.
  Image image = filledImage(1300, 1300, {10, 10, 10});
  // Positions 4, 8, ..., 1292 give 323 per axis, 104,329 in all, which is more than the list can
  // hold. At spacing 4, no hot pixel lies on another's ring.
  for (int32_t y = 4; y < 1300 - 4; y += 4) {
    for (int32_t x = 4; x < 1300 - 4; x += 4) image.setPixel(x, y, {10, 10, 200});
  }
  const std::vector<PixelPosition> hot = fixDarkCurrent(image);
  ASSERT_EQ(hot.size(), kMaxHotPixels);
  EXPECT_EQ(hot.back(), (PixelPosition{1292, 1292}));
  // The one before is still the 99,999th in scan order (323 per row).
  EXPECT_EQ(hot[kMaxHotPixels - 2], (PixelPosition{4 + 4 * 191, 4 + 4 * 309}));
}

TEST(PixelOperations, PicturesTallerThan8192RowsWork) {
  Image image = filledImage(12, 8300, {30, 30, 30});
  image.setPixel(6, 8250, {30, 30, 250});
  // Row 8250 lies well inside, so the pixel is both filled and repaired back to 30.
  EXPECT_EQ(fixDarkCurrent(image), (std::vector<PixelPosition>{{6, 8250}}));
  EXPECT_EQ(image.pixel(6, 8250), (Image::Bgr{30, 30, 30}));
  image.setPixel(6, 8200, {30, 30, 120});
  // At (6, 8200) only red varies, with range 90. Blue therefore keeps mean 30 in pass one, and the
  // red limit of 150 is met in pass two.
  filterHighIsoNoise(image);
  // The red pass spreads the 90 excess over the 81 pixels of each window.
  EXPECT_EQ(image.pixel(6, 8200).r, 31);
}

}  // namespace
}  // namespace lumora::enhance
