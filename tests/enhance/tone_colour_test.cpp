#include "enhance/tone_colour.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/numeric.h"
#include "support/image_fixtures.h"

namespace lumora::enhance {
namespace {

using imaging::Image;
using test_support::filledImage;
using test_support::noiseImage;
using test_support::sameImage;

TEST(ToneColour, ZeroChangesNothing) {
  const Image original = noiseImage(37, 23, 1);
  const std::pair<const char*, std::function<void(Image&)>> operations[] = {
      {"brightness and contrast 0", [](Image& i) { adjustBrightnessContrast(i, 0, 0); }},
      {"sharpen 0", [](Image& i) { sharpenOrSmooth(i, 0); }},
      {"all ranges, amount 0", [](Image& i) { adjustHueRange(i, HueSelection::all(), 0); }},
      {"no range selected", [](Image& i) { adjustHueRange(i, {}, 80); }},
      {"all channels 0", [](Image& i) { applyColourChannels(i, FilterWorking{}); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    Image image = original.clone();
    operation(image);
    EXPECT_TRUE(sameImage(image, original));
  }
}

TEST(ToneColour, BrightnessAndContrastGoTheWayOfTheirSign) {
  struct Case {
    int brightness;
    int contrast;
    uint8_t dark;    // what 100 becomes
    uint8_t bright;  // what 160 becomes
  };
  const Case cases[] = {
      {0, 0, 100, 160},   {50, 0, 150, 210},   {-50, 0, 50, 110},
      {255, 0, 255, 255}, {0, -255, 128, 128},  // no contrast left: flat mid-grey
      {0, 255, 0, 255},                         // full contrast: a threshold about mid-grey
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "brightness " << c.brightness << ", contrast " << c.contrast);
    Image image = filledImage(2, 1, {100, 100, 100});
    image.setPixel(1, 0, {160, 160, 160});
    adjustBrightnessContrast(image, c.brightness, c.contrast);
    EXPECT_EQ(image.pixel(0, 0), (Image::Bgr{c.dark, c.dark, c.dark}));
    EXPECT_EQ(image.pixel(1, 0), (Image::Bgr{c.bright, c.bright, c.bright}));
  }
  // Moderate contrast widens the spread about mid-grey, lowering narrows it.
  for (int contrast : {60, -60}) {
    Image image = filledImage(2, 1, {100, 100, 100});
    image.setPixel(1, 0, {160, 160, 160});
    adjustBrightnessContrast(image, 0, contrast);
    const int spread = image.pixel(1, 0).g - image.pixel(0, 0).g;
    if (contrast > 0) {
      EXPECT_GT(spread, 60);
    } else {
      EXPECT_LT(spread, 60);
    }
  }
}

TEST(ToneColour, SharpenRaisesAnEdgeAndSmoothLowersIt) {
  // A vertical edge 80 | 160; a flat picture stays flat for every amount.
  const auto edge = [] {
    Image image = filledImage(8, 4, {80, 80, 80});
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 4; x < 8; ++x) image.setPixel(x, y, {160, 160, 160});
    }
    return image;
  };
  for (int amount = -9; amount <= 9; ++amount) {
    SCOPED_TRACE(amount);
    Image image = edge();
    sharpenOrSmooth(image, amount);
    const int step = image.pixel(4, 1).g - image.pixel(3, 1).g;
    if (amount > 0) {
      EXPECT_GT(step, 80);
    } else if (amount < 0) {
      EXPECT_LT(step, 80);
    } else {
      EXPECT_EQ(step, 80);
    }
    // Away from the edge nothing changes.
    EXPECT_EQ(image.pixel(0, 2), (Image::Bgr{80, 80, 80}));
    EXPECT_EQ(image.pixel(7, 2), (Image::Bgr{160, 160, 160}));
    Image flat = filledImage(5, 5, {37, 90, 211});
    sharpenOrSmooth(flat, amount);
    EXPECT_TRUE(sameImage(flat, filledImage(5, 5, {37, 90, 211})));
  }
  // -9 is the whole 1 2 1 blur: a lone 160 spreads to 40 in the middle,
  // 20 beside it and 10 diagonally.
  Image dot = filledImage(5, 5, {0, 0, 0});
  dot.setPixel(2, 2, {160, 160, 160});
  sharpenOrSmooth(dot, -9);
  EXPECT_EQ(dot.pixel(2, 2).r, 40);
  EXPECT_EQ(dot.pixel(1, 2).r, 20);
  EXPECT_EQ(dot.pixel(3, 3).r, 10);
  EXPECT_EQ(dot.pixel(0, 0).r, 0);
}

// Sharpen or smooth as its contract states it, pixel by pixel: the 3 x 3
// blur (1 2 1 / 2 4 2 / 1 2 1, edge pixels repeated), then v + s/4 (v -
// blur) or v + s/9 (blur - v), rounded halves to even and clamped.
Image sharpenByContract(const Image& image, int amount) {
  Image out = image.clone();
  const auto at = [&](int32_t x, int32_t y, int k) {
    x = std::clamp(x, 0, image.width() - 1);
    y = std::clamp(y, 0, image.height() - 1);
    return int64_t{image.row(y)[3 * x + k]};
  };
  const int64_t weights[3] = {1, 2, 1};
  for (int32_t y = 0; y < image.height(); ++y) {
    for (int32_t x = 0; x < image.width(); ++x) {
      for (int k = 0; k < 3; ++k) {
        int64_t blur16 = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) blur16 += weights[dx + 1] * weights[dy + 1] * at(x + dx, y + dy, k);
        }
        const int64_t v = at(x, y, k);
        const int64_t change = amount > 0 ? divideRoundHalfEven(amount * (16 * v - blur16), 64)
                                          : divideRoundHalfEven(-amount * (blur16 - 16 * v), 144);
        out.row(y)[3 * x + k] = static_cast<uint8_t>(std::clamp<int64_t>(v + change, 0, 255));
      }
    }
  }
  return out;
}

TEST(ToneColour, SharpenAndSmoothAsTheContractSays) {
  // Taller than a band of rows the operation splits the picture into, and
  // a single column.
  const Image pictures[] = {noiseImage(37, 300, 3), noiseImage(1, 9, 4), noiseImage(5, 1, 6)};
  for (const Image& original : pictures) {
    for (int amount = -9; amount <= 9; ++amount) {
      SCOPED_TRACE(testing::Message() << original.width() << " x " << original.height() << ", amount " << amount);
      Image image = original.clone();
      sharpenOrSmooth(image, amount);
      ASSERT_TRUE(sameImage(image, sharpenByContract(original, amount)));
    }
  }
}

HueSelection only(bool HueSelection::*range) {
  HueSelection selection;
  selection.*range = true;
  return selection;
}

TEST(ChannelDispatch, OneCallForSixEqualChannelsElseOnePerChannelInOrder) {
  struct Case {
    std::array<int, 6> values;  // red, green, blue, yellow, magenta, cyan
    std::vector<HueCall> calls;
  };
  const HueSelection red = only(&HueSelection::red);
  const HueSelection green = only(&HueSelection::green);
  const HueSelection yellow = only(&HueSelection::yellow);
  const HueSelection magenta = only(&HueSelection::magenta);
  const HueSelection cyan = only(&HueSelection::cyan);
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, {}},
      {{20, 20, 20, 20, 20, 20}, {{HueSelection::all(), 20}}},
      {{-100, -100, -100, -100, -100, -100}, {{HueSelection::all(), -100}}},
      {{20, 0, 0, 0, 0, -10}, {{red, 20}, {cyan, -10}}},
      {{5, 5, 0, 5, 5, 5}, {{red, 5}, {green, 5}, {yellow, 5}, {magenta, 5}, {cyan, 5}}},
      {{0, 7, 0, 0, -3, 0}, {{green, 7}, {magenta, -3}}},
  };
  for (const Case& c : cases) {
    FilterWorking w;
    w.red = c.values[0];
    w.green = c.values[1];
    w.blue = c.values[2];
    w.yellow = c.values[3];
    w.magenta = c.values[4];
    w.cyan = c.values[5];
    SCOPED_TRACE(testing::Message() << "red " << w.red << " green " << w.green << " blue " << w.blue << " yellow "
                                    << w.yellow << " magenta " << w.magenta << " cyan " << w.cyan);
    EXPECT_EQ(channelCalls(w), c.calls);
  }
}

TEST(HueRange, RaisesOrLowersOnlyTheSelectedColours) {
  HueSelection red;
  red.red = true;
  const Image::Bgr redPixel{40, 40, 200};  // r 200, g 40, b 40
  const Image::Bgr bluePixel{200, 40, 40};
  const Image::Bgr grey{90, 90, 90};
  const Image::Bgr orange{40, 120, 200};  // half way from red to yellow
  struct Case {
    int amount;
    Image::Bgr redAfter;
    Image::Bgr orangeAfter;
  };
  const Case cases[] = {
      // +50: orange (red weight 1/2) moves a quarter further from its
      // brightest channel; pure red would move half, but stops at 0.
      {50, {0, 0, 200}, {0, 100, 200}},
      {-50, {120, 120, 200}, {80, 140, 200}},
      {-100, {200, 200, 200}, {120, 160, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    Image image(4, 1);
    image.setPixel(0, 0, redPixel);
    image.setPixel(1, 0, bluePixel);
    image.setPixel(2, 0, grey);
    image.setPixel(3, 0, orange);
    adjustHueRange(image, red, c.amount);
    EXPECT_EQ(image.pixel(0, 0), c.redAfter);
    EXPECT_EQ(image.pixel(1, 0), bluePixel);
    EXPECT_EQ(image.pixel(2, 0), grey);
    EXPECT_EQ(image.pixel(3, 0), c.orangeAfter);
  }
  // -100 over every range leaves only grey: each pixel at its brightest
  // channel.
  Image image = test_support::noiseImage(9, 7, 5);
  const Image original = image.clone();
  adjustHueRange(image, HueSelection::all(), -100);
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      const Image::Bgr p = original.pixel(x, y);
      const uint8_t top = std::max({p.b, p.g, p.r});
      EXPECT_EQ(image.pixel(x, y), (Image::Bgr{top, top, top}));
    }
  }
}

// The channel operation as its contract states it, computed directly for
// one pixel: the selected ranges' summed weight w at the pixel's hue, each
// channel's distance from the brightest one scaled by 1 + amount/100 x w,
// held where the weakest channel reaches 0, rounded halves to even. Ties
// for the brightest channel take the first one, which must not matter.
Image::Bgr hueByContract(Image::Bgr pixel, HueSelection selection, int amount) {
  const int v[3] = {pixel.b, pixel.g, pixel.r};  // blue, green, red
  const bool primary[3] = {selection.blue, selection.green, selection.red};
  const auto secondary = [&](int a, int b) {
    if (a + b == 1) return selection.cyan;     // blue and green
    if (a + b == 2) return selection.magenta;  // blue and red
    return selection.yellow;                   // green and red
  };
  int hi = 0;
  for (int k = 1; k < 3; ++k) {
    if (v[k] > v[hi]) hi = k;
  }
  const int a = (hi + 1) % 3;
  const int b = (hi + 2) % 3;
  const int mid = v[a] >= v[b] ? a : b;
  const int lo = a + b - mid;
  const int64_t chroma = v[hi] - v[lo];
  if (chroma == 0) return pixel;
  // Hue position between the brightest channel's primary (0) and the
  // secondary of the brightest and middle ones (chroma).
  const int64_t toward = v[mid] - v[lo];
  const int64_t weight = (primary[hi] ? chroma - toward : 0) + (secondary(hi, mid) ? toward : 0);
  int64_t numerator = 100 * chroma + int64_t{std::clamp(amount, -100, 100)} * weight;  // over 100 x chroma
  numerator = std::min<int64_t>(numerator, 100 * v[hi]);
  const auto scaled = [&](int value) {
    const int64_t distance = int64_t{v[hi] - value} * numerator;
    const int64_t denominator = 100 * chroma;
    int64_t quotient = distance / denominator;
    const int64_t twice = 2 * (distance - quotient * denominator);
    if (twice > denominator || (twice == denominator && (quotient & 1))) ++quotient;
    return static_cast<uint8_t>(v[hi] - quotient);
  };
  int out[3] = {v[0], v[1], v[2]};
  out[mid] = scaled(v[mid]);
  out[lo] = scaled(v[lo]);
  return {static_cast<uint8_t>(out[0]), static_cast<uint8_t>(out[1]), static_cast<uint8_t>(out[2])};
}

// Colours across the whole cube (every fifth level of each channel, ties
// among them) and a noisy photo-like patch.
Image manyColours() {
  std::vector<Image::Bgr> colours;
  for (int b = 0; b < 256; b += 5) {
    for (int g = 0; g < 256; g += 5) {
      for (int r = 0; r < 256; r += 5) {
        colours.push_back({static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)});
      }
    }
  }
  const Image noise = noiseImage(97, 61, 11);
  for (int32_t y = 0; y < noise.height(); ++y) {
    for (int32_t x = 0; x < noise.width(); ++x) colours.push_back(noise.pixel(x, y));
  }
  const int32_t width = 509;
  Image image(width, static_cast<int32_t>((colours.size() + width - 1) / width));
  for (size_t i = 0; i < colours.size(); ++i) {
    image.setPixel(static_cast<int32_t>(i % width), static_cast<int32_t>(i / width), colours[i]);
  }
  return image;
}

TEST(HueRange, EveryColourMovesAsTheContractSays) {
  const Image original = manyColours();
  std::vector<HueCall> calls;
  bool HueSelection::*const ranges[6] = {&HueSelection::red,    &HueSelection::green,   &HueSelection::blue,
                                         &HueSelection::yellow, &HueSelection::magenta, &HueSelection::cyan};
  for (bool HueSelection::*range : ranges) {
    for (int amount : {-100, -55, -1, 1, 20, 63, 100}) calls.push_back({only(range), amount});
  }
  for (int amount : {-100, -37, 37, 100}) calls.push_back({HueSelection::all(), amount});
  HueSelection warm;
  warm.red = warm.yellow = warm.magenta = true;
  calls.push_back({warm, 80});
  for (const HueCall& call : calls) {
    SCOPED_TRACE(testing::Message() << "amount " << call.amount << " red " << call.selection.red << " green "
                                    << call.selection.green << " blue " << call.selection.blue << " yellow "
                                    << call.selection.yellow << " magenta " << call.selection.magenta << " cyan "
                                    << call.selection.cyan);
    Image image = original.clone();
    adjustHueRange(image, call.selection, call.amount);
    Image expected = original.clone();
    for (int32_t y = 0; y < expected.height(); ++y) {
      for (int32_t x = 0; x < expected.width(); ++x) {
        expected.setPixel(x, y, hueByContract(original.pixel(x, y), call.selection, call.amount));
      }
    }
    ASSERT_TRUE(sameImage(image, expected));
  }
}

// The six channels of a filter in one pass give what their calls give one
// after the other.
TEST(HueRange, AllChannelsAtOnceAsOneCallAfterTheOther) {
  const Image original = manyColours();
  FilterWorking w;
  w.red = 20;
  w.blue = -10;
  w.yellow = 15;
  w.cyan = 100;
  w.magenta = -70;
  Image together = original.clone();
  applyColourChannels(together, w);
  Image oneByOne = original.clone();
  for (const HueCall& call : channelCalls(w)) adjustHueRange(oneByOne, call.selection, call.amount);
  EXPECT_FALSE(sameImage(together, original));
  EXPECT_TRUE(sameImage(together, oneByOne));
}

}  // namespace
}  // namespace lumora::enhance
