/*
 * Computes the viewer's screen rules that need no window: the full-screen rectangle corrected for
 * pixel shape, the gamma calibration's slider, box text and grey sample, the screen aspect to use,
 * and the slide show options as settings fields. Typed boxes go through numberFromText, which
 * accepts only a whole, complete number. The display seconds instead use the lenient
 * leading-integer reading of the settings file.
 */
#include "viewer/display_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/numeric.h"
#include "enhance/filtered_pipeline.h"
#include "persist/settings_file.h"

namespace lumora::viewer {

ScreenRect fullScreenRect(int32_t imageWidth, int32_t imageHeight, int32_t screenWidth, int32_t screenHeight,
                          double screenAspect) {
  if (imageWidth <= 0 || imageHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return {};
  using Real = long double;
  const Real w = imageWidth;
  const Real h = imageHeight;
  const Real sw = screenWidth;
  const Real sh = screenHeight;
  // k below 1 narrows pictures. A 1280 x 1024 screen (1.25) measured at 1.33 gives k of about
  // 0.94, so widths shrink by about 6 %.
  const Real k = std::isfinite(screenAspect) && screenAspect > 0 ? (sw / sh) / screenAspect : 1.0L;
  ScreenRect rect;
  // A picture that fits after correction keeps its own height. For example, 800 x 600 on 1280 x
  // 1024 with k = 1 shows at 800 x 600, left 240, top 212.
  if (w * k < sw && h < sh) {
    rect.width = roundToInt(w * k);
    rect.height = imageHeight;
  } else {
    rect.height = screenHeight;
    // Otherwise the height fills the screen. 2000 x 1000 on 1280 x 1024 with k = 1 gives width
    // 2048, which is too wide, so the width becomes 1280 and the height round(1000 x 1280 / 2000)
    // = 640.
    rect.width = roundToInt(w * sh / h * k);
    if (rect.width > screenWidth) {
      rect.width = screenWidth;
      rect.height = roundToInt(h * sw / w / k);
    }
  }
  rect.left = truncDiv(screenWidth - rect.width, 2);
  rect.top = truncDiv(screenHeight - rect.height, 2);
  return rect;
}

int gammaSampleGrey(double monitorGamma) {
  const long double gamma = enhance::effectiveGamma(monitorGamma);
  // At gamma 2.2: 0.5^(1 / 2.2) is about 0.7297, and times 255 that rounds to 186.
  return roundToInt(255.0L * std::pow(0.5L, 1.0L / gamma));
}

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<double> numberFromText(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  // The sign is removed here because std::from_chars rejects a leading '+'. The minus is put back
  // after parsing.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would take "inf" and "nan": a number starts with a digit or a
  // point before a digit.
  const bool startsNumber =
      !text.empty() && (isDigit(text[0]) || (text[0] == '.' && text.size() > 1 && isDigit(text[1])));
  if (!startsNumber) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The parse must consume the whole text, so "4,5" fails. A value too large for double gives an
  // error code and is rejected as well.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

double gammaFromSlider(int position) {
  position = std::clamp(position, 0, kGammaSliderMax);
  if (position == 0) return 0.01;
  return position / 40.0;
}

int sliderFromGamma(double monitorGamma) {
  // A gamma of 2.2 gives 2.2 / 2.5 x 100 = 88.
  return std::clamp(roundToInt(static_cast<long double>(monitorGamma) / 2.5L * 100.0L), 0, kGammaSliderMax);
}

std::optional<double> gammaFromText(std::string_view text) {
  const std::optional<double> typed = numberFromText(text);
  if (!typed) return std::nullopt;
  return enhance::effectiveGamma(*typed);
}

std::string twoDecimals(double value) {
  return formatFixed(value, 2);
}

std::optional<double> aspectFromMeasurements(double horizontal, double vertical) {
  if (!std::isfinite(horizontal) || !std::isfinite(vertical) || horizontal <= 0 || vertical <= 0) return std::nullopt;
  const double ratio = horizontal / vertical;
  if (!std::isfinite(ratio)) return std::nullopt;
  // The value kept is the one the "Aspect" box shows.
  const double shown = readLeadingReal(twoDecimals(ratio));
  if (shown <= 0) return std::nullopt;
  return shown;
}

double effectiveScreenAspect(double savedAspect, double physicalWidthMm, double physicalHeightMm) {
  // The two-decimal box holds the default as exactly 1.33.
  const bool measured = std::isfinite(savedAspect) && std::abs(savedAspect - kDefaultScreenAspect) >= 0.005;
  if (measured && savedAspect > 0) return savedAspect;
  const std::optional<double> physical = aspectFromMeasurements(physicalWidthMm, physicalHeightMm);
  // A monitor of 338 x 270 mm gives 1.2518..., kept as 1.25. The 0.25 to 4.0 window drops sizes
  // whose sides differ more than fourfold.
  if (physical && *physical >= 0.25 && *physical <= 4.0) return *physical;
  return kDefaultScreenAspect;
}

int32_t displaySecondsFromText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // The sign is skipped only to check that a digit follows it. readLeadingInt is then given the
  // whole text, sign included.
  if (i == text.size() || !isDigit(text[i])) return kDefaultDisplaySeconds;
  return std::clamp(readLeadingInt(text), 1, kMaxDisplaySeconds);
}

SlideShowOptions slideShowOptionsOf(const persist::Settings& settings) {
  SlideShowOptions options;
  options.fullScreen = settings.slideShowFullScreen;
  options.stampSlideNumber = settings.stampSlideNumber;
  options.stampDateTime = settings.stampDateTime;
  options.autoAdvance = !settings.userAdvance;
  // Both settings fields hold the opposite sense of the option, so each is negated here and again
  // in storeSlideShowOptions.
  options.randomOrder = !settings.nextSlideOrder;
  options.displaySeconds = displaySecondsFromText(settings.displayForText);
  options.showBeforeShow = settings.showSlideShowOptions;
  return options;
}

void storeSlideShowOptions(const SlideShowOptions& options, persist::Settings& settings) {
  settings.slideShowFullScreen = options.fullScreen;
  settings.stampSlideNumber = options.stampSlideNumber;
  settings.stampDateTime = options.stampDateTime;
  settings.userAdvance = !options.autoAdvance;
  settings.nextSlideOrder = !options.randomOrder;
  // The seconds are clamped before writing, so a stored text always reads back to the same value.
  settings.displayForText = std::to_string(std::clamp(options.displaySeconds, 1, kMaxDisplaySeconds));
  settings.showSlideShowOptions = options.showBeforeShow;
}

}  // namespace lumora::viewer
