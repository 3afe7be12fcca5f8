/*
 * Converts bound lengths between the inches the model keeps and the text the user types or reads,
 * in English or Metric units, and matches bound pairs against the standard print sizes. parseBound
 * gives raw inches, which limitBound can then hold within the template's range.
 */
#include "queue/units.h"

#include <cmath>

#include "common/numeric.h"

namespace lumora::queue {

namespace {

std::string trimLeft(std::string text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

bool endsWithEither(std::string_view text, char lower, char upper) {
  return !text.empty() && (text.back() == lower || text.back() == upper);
}

}  // namespace

std::string formatLength(double inches, Unit unit) {
  // Millimetres show with no decimals: 4 inches is 101.6 mm, shown as "102mm".
  if (unit == Unit::Metric) return trimLeft(formatFixed(inches * kMmPerInch, 0)) + "mm";
  return trimLeft(formatFixed(inches, 2));
}

double parseBound(std::string_view text, int32_t usable, int32_t dpi, Unit unit) {
  // A trailing "m" marks millimetres, and a second one is dropped too, so "150mm" and "150m" both
  // read 150, which gives about 5.91 inches.
  if (endsWithEither(text, 'm', 'M')) {
    text.remove_suffix(1);
    if (endsWithEither(text, 'm', 'M')) text.remove_suffix(1);
    return readLeadingInt(text) / kMmPerInch;
  }
  if (endsWithEither(text, 'x', 'X')) {
    text.remove_suffix(1);
    const int32_t count = readLeadingInt(text);
    if (count < 1 || count > 9999 || dpi < 1) return 0.0;
    // Five pixels per print are set aside, and each of n prints gets an equal share of the rest:
    // 2400 pixels at 300 dpi with "2x" gives (2400 - 10) / 2 / 300, about 3.98 inches.
    return (static_cast<double>(usable) - 5.0 * count) / count / dpi;
  }
  const double value = readLeadingReal(text);
  return unit == Unit::Metric ? value / kMmPerInch : value;
}

double limitBound(double inches, int32_t usable, int32_t dpi) {
  if (!(inches >= kMinimumBound)) inches = kMinimumBound;  // NaN too
  if (dpi >= 1) {
    const long double usableInches = static_cast<long double>(usable) / dpi;
    // Truncating instead of rounding keeps the limit inside the usable length: 1000 pixels at 300
    // dpi is 3.333... inches and gives 3.33.
    if (usableInches < inches) return static_cast<double>(std::truncl(usableInches * 100) / 100);
  }
  return inches;
}

std::string boundBoxText(double inches, Unit unit) {
  if (unit == Unit::Metric) return formatFixed(inches * kMmPerInch, 0, 5);
  return formatFixed(inches, 2, 5);
}

std::string convertBoxText(std::string_view text, Unit from, Unit to) {
  if (from == to) return std::string(text);
  const double value = readLeadingReal(text);
  if (to == Unit::Metric) return formatFixed(value * kMmPerInch, 0);
  return formatFixed(value / kMmPerInch, 2);
}

std::string_view boundsGroupTitle(Unit unit) {
  return unit == Unit::Metric ? "Initial Bounds (mm)" : "Initial Bounds (in)";
}

std::string_view standardSizeText(double first, double second) {
  for (const StandardSize& size : kStandardSizes) {
    if (size.boundX == first && size.boundY == second) return size.name;
  }
  return kCustomSizeText;
}

std::string_view confirmedSizeText(double boundX, double boundY, Unit unit) {
  // In Metric every pair reports "Custom", even one equal to a standard size.
  return unit == Unit::English ? standardSizeText(boundX, boundY) : kCustomSizeText;
}

}  // namespace lumora::queue
