#pragma once

// Tone, sharpness and colour operations of the filter, on 24-bit images in
// place. Each takes the filter's working values (see parseFilterParams)
// and changes nothing at 0. Values outside their range are clamped to it.
//
// The formulas are our own choice; what callers rely on is that 0 leaves
// the picture alone and that the sign gives the direction.

#include <array>
#include <cstdint>
#include <vector>

#include "enhance/filter_params.h"
#include "imaging/image.h"

namespace lumora::enhance {

// Brightness and contrast, each -255..255. Every channel value v becomes
//   v' = clamp(128 + (v - 128) x F + brightness, 0, 255)
// with the contrast factor F = 259 (contrast + 255) / (255 (259 - contrast)):
// contrast is stretched or squeezed about mid-grey (128), F = 1 at 0, F = 0
// (flat grey) at -255, F ~ 130 (a hard threshold) at 255; brightness is then
// added. Integer arithmetic, rounded halves to even.
void adjustBrightnessContrast(imaging::Image& image, int brightness, int contrast);

// The channel table adjustBrightnessContrast applies (values clamped as
// there); the identity at 0 and 0.
[[nodiscard]] std::array<uint8_t, 256> brightnessContrastTable(int brightness, int contrast);

// Every channel value v of the picture becomes table[v].
void applyChannelTable(imaging::Image& image, const std::array<uint8_t, 256>& table);

// Sharpen (1..9) or smooth (-9..-1) against a 3 x 3 Gaussian blur of the
// picture (weights 1 2 1 / 2 4 2 / 1 2 1, sixteenths; edge pixels repeat
// outward):
//   sharpen s:  v' = v + s/4 x (v - blur)      an unsharp mask, up to 2.25
//   smooth -s:  v' = v + s/9 x (blur - v)      -9 is the full blur
// clamped to 0..255, rounded halves to even.
void sharpenOrSmooth(imaging::Image& image, int amount);

// The six colour ranges of the channel operation.
struct HueSelection {
  bool red = false;
  bool green = false;
  bool blue = false;
  bool yellow = false;
  bool magenta = false;
  bool cyan = false;
  [[nodiscard]] static HueSelection all() { return {true, true, true, true, true, true}; }
  friend bool operator==(const HueSelection&, const HueSelection&) = default;
};

// One call of the channel operation: which ranges, and the amount -100..100.
struct HueCall {
  HueSelection selection;
  int amount = 0;
  friend bool operator==(const HueCall&, const HueCall&) = default;
};

// The calls the six channel values make: none when all are 0; one call
// with every range selected when all six are equal; otherwise one call per
// non-zero channel in the order red, green, blue, yellow, magenta, cyan,
// each selecting its own range with its own value.
[[nodiscard]] std::vector<HueCall> channelCalls(const FilterWorking& working);

// Raises (amount > 0) or lowers (amount < 0) the saturation of the
// selected colour ranges. Each pixel's hue gets a weight per range: 1 at
// the range's pure colour (red 0, yellow 60, green 120, cyan 180, blue 240,
// magenta 300 degrees), falling linearly to 0 at the neighbouring pure
// colours; the weights of all six ranges add up to 1 everywhere. With w the
// summed weight of the selected ranges, the pixel's distance from its
// brightest channel is scaled by 1 + amount/100 x w:
//   c' = max - (max - c) (1 + amount/100 x w)
// so the hue and the brightest channel stay and greys never change; raising
// stops where the weakest channel reaches 0. -100 over all six ranges gives
// grey. Rounded halves to even.
void adjustHueRange(imaging::Image& image, HueSelection selection, int amount);

// adjustHueRange for each call in order, in one pass over the picture;
// with `mirror` the picture is also mirrored left to right in that pass.
void adjustHueRanges(imaging::Image& image, const std::vector<HueCall>& calls, bool mirror = false);

// channelCalls(working), each applied with adjustHueRange in order.
void applyColourChannels(imaging::Image& image, const FilterWorking& working);

}  // namespace lumora::enhance
