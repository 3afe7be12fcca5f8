#pragma once

// Screen rules of the viewer that need no window: the full-screen size of a
// picture, corrected for the screen's pixel shape, the monitor gamma and
// screen aspect calibrations, and the slide show options as the settings
// file keeps them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/window_placement.h"

namespace lumora::persist {
struct Settings;
}

namespace lumora::viewer {

// Where a picture goes on the screen, in screen pixels.
using lumora::ScreenRect;

// The full-screen view of a w x h picture on an SW x SH screen whose
// viewable area measures screenAspect (width / height). With
// k = (SW / SH) / screenAspect, the pixel shape correction:
// - a picture with w x k < SW and h < SH shows at round(w x k) x h;
// - otherwise at height SH and width round(w x SH / h x k), or, when that
//   is wider than SW, at width SW and height round(h x SW / w / k);
// centred: left = (SW - width) div 2, top = (SH - height) div 2.
// Rounding halves to even. A screenAspect that is not a positive number
// counts as the screen's own shape (k = 1). A picture or screen side that
// is not positive gives an empty rectangle.
[[nodiscard]] ScreenRect fullScreenRect(int32_t imageWidth, int32_t imageHeight, int32_t screenWidth,
                                        int32_t screenHeight, double screenAspect);

// The grey level (all three channels) of the calibration sample that
// matches a 50 % black-and-white pattern at `monitorGamma`:
// round(255 x 0.5^(1 / gamma)), gamma held as the display holds it
// (below 0.01 counts as 0.01).
[[nodiscard]] int gammaSampleGrey(double monitorGamma);

// A number typed into a box: the whole text, blanks around it allowed, in
// plain decimal or exponent notation ("2.2", " 4 ", "-1", "1e1").
// std::nullopt for an empty text, trailing characters ("4,5", "3cm"),
// "inf", "nan" or a value beyond the range of double.
[[nodiscard]] std::optional<double> numberFromText(std::string_view text);

// The monitor gamma calibration's slider runs 0..100.
inline constexpr int kGammaSliderMax = 100;

// The gamma of a slider position: position / 40 (40 gives 1.00, 100 gives
// 2.50); position 0 gives 0.01, because a gamma of 0 is never used.
// Positions outside 0..100 count as the nearest end.
[[nodiscard]] double gammaFromSlider(int position);

// The slider position of a gamma: round(gamma / 2.5 x 100), halves to even,
// held to 0..100 (a gamma above 2.5 sits at the right end; NaN at 0).
[[nodiscard]] int sliderFromGamma(double monitorGamma);

// The gamma typed into the calibration's box: std::nullopt when the text is
// not a number (the gamma in force stays); a number below 0.01, 0 and
// negative ones among them, gives 0.01.
[[nodiscard]] std::optional<double> gammaFromText(std::string_view text);

// A gamma or aspect ratio as its box shows it: two decimals ("2.20").
[[nodiscard]] std::string twoDecimals(double value);

// The screen aspect ratio from the measured width and height of the
// viewable area (any unit, the same for both): horizontal / vertical, kept
// at the two decimals that the "Aspect" box shows (4 by 3 gives 1.33).
// std::nullopt unless both measurements are finite and positive and the
// ratio is a finite number that does not show as 0.00: a vertical of 0
// would divide by zero, and a ratio of 0 or below would make the full-screen
// view's pixel shape correction meaningless.
[[nodiscard]] std::optional<double> aspectFromMeasurements(double horizontal, double vertical);

// The screen aspect kept in the settings when none was measured.
inline constexpr double kDefaultScreenAspect = 1.33;

// The screen aspect pictures are shown for. A value measured in the
// calibration window (the saved one when it is not the default 1.33) wins;
// else the screen's own shape from the physical size it reports in
// millimetres, at two decimals as the "Aspect" box shows it (a 338 x 270 mm
// monitor gives 1.25); else 1.33. A physical size that is not positive, or
// whose sides differ more than fourfold (a monitor reporting nonsense), is
// not used. The settings file keeps the saved value, so a screen changed
// later is measured anew.
[[nodiscard]] double effectiveScreenAspect(double savedAspect, double physicalWidthMm, double physicalHeightMm);

// How the slide show runs (the "Slide Show Options" window).
inline constexpr int32_t kDefaultDisplaySeconds = 5;
inline constexpr int32_t kMaxDisplaySeconds = 86400;

struct SlideShowOptions {
  bool fullScreen = false;                          // "Full Screen", else "Windowed"
  bool stampSlideNumber = true;                     // "Slide number"
  bool stampDateTime = false;                       // "Date/Time"
  bool autoAdvance = false;                         // "Auto advance", else "User advance"
  bool randomOrder = false;                         // "Random", else "Next slide"
  int32_t displaySeconds = kDefaultDisplaySeconds;  // "Display for" N "seconds", 1..86400
  bool showBeforeShow = true;                       // "Show these options before slide show"
  friend bool operator==(const SlideShowOptions&, const SlideShowOptions&) = default;
};

// The "Display for" box text as seconds, read leniently like the settings
// file's integers (leading blanks, optional sign, the digits up to the
// first other character: "12 s" gives 12). A text without digits (empty,
// "abc") gives the default 5 seconds; 0 or a negative number gives 1 second,
// so an automatic show always lets each picture be seen; more than a day
// gives a day (86400).
[[nodiscard]] int32_t displaySecondsFromText(std::string_view text);

// The options kept in the settings (lines 74 to 80), the seconds read by
// displaySecondsFromText; and back, the seconds written as plain decimal.
[[nodiscard]] SlideShowOptions slideShowOptionsOf(const persist::Settings& settings);
void storeSlideShowOptions(const SlideShowOptions& options, persist::Settings& settings);

}  // namespace lumora::viewer
