/*
 * Rounding, saturating conversion and the text form of reals. Each long double conversion turns
 * NaN into 0 and checks the rounded or truncated value against the int32 limits before casting, so
 * the cast only sees values in range.
 */
#include "common/numeric.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace lumora {

long double roundHalfEven(long double value) {
  // nearbyint follows the current rounding mode, which is to-nearest-even
  // unless someone changed it; rintl would too, but may raise inexact traps.
  return std::nearbyintl(value);
}

int32_t roundToInt(long double value) {
  if (std::isnan(value)) return 0;
  const long double rounded = roundHalfEven(value);
  if (rounded >= static_cast<long double>(INT32_MAX)) return INT32_MAX;
  if (rounded <= static_cast<long double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

int64_t divideRoundHalfEven(int64_t numerator, int64_t denominator) {
  if (denominator == 0) return 0;
  // Moving the sign to the numerator lets the tests below compare against a positive divisor.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  int64_t quotient = numerator / denominator;
  const int64_t twiceRemainder = 2 * (numerator % denominator);
  // Example: 7650 / 100 gives 76 remainder 50; twice that equals the divisor and 76 is even, so 76
  // stays, while 7750 / 100 becomes 78.
  if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0)) ++quotient;
  // A negative numerator leaves a negative remainder: -7750 / 100 gives -77, twice the remainder
  // is -100, and odd -77 becomes -78.
  if (-twiceRemainder > denominator || (-twiceRemainder == denominator && quotient % 2 != 0)) --quotient;
  return quotient;
}

int32_t truncToInt(long double value) {
  if (std::isnan(value)) return 0;
  const long double cut = std::truncl(value);
  if (cut >= static_cast<long double>(INT32_MAX)) return INT32_MAX;
  if (cut <= static_cast<long double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(cut);
}

int32_t saturate(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string formatReal(double value) {
  if (!std::isfinite(value)) value = 0.0;
  // %.14E gives "4.00000000000000E+00"; the exponent is then widened to 4.
  char mantissa[64];
  std::snprintf(mantissa, sizeof mantissa, "%.14E", std::fabs(value));
  std::string_view text(mantissa);
  const auto ePos = text.find('E');
  const int exponent = std::atoi(mantissa + ePos + 1);
  char out[32];
  // The sign is printed apart from the magnitude, so a blank takes its place for positive values
  // and for negative zero. Example: -0.15 gives "-1.50000000000000E-0001".
  std::snprintf(out, sizeof out, "%c%.*sE%c%04d", std::signbit(value) && value != 0.0 ? '-' : ' ',
                static_cast<int>(ePos), mantissa, exponent < 0 ? '-' : '+', std::abs(exponent));
  return out;
}

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

size_t skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return i;
}

}  // namespace

int32_t readLeadingInt(std::string_view text) {
  size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t magnitude = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // The cap at INT32_MAX + 1 keeps the int64 from overflowing on long digit runs and still lets
    // "-2147483648" reach INT32_MIN, while "2147483648" saturates to INT32_MAX.
    if (magnitude > int64_t{INT32_MAX} + 1) magnitude = int64_t{INT32_MAX} + 1;
  }
  return saturate(negative ? -magnitude : magnitude);
}

double readLeadingReal(std::string_view text) {
  size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // from_chars accepts "inf" and "nan"; only digits or a point may start here.
  const bool startsNumber =
      i < text.size() && (isDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && isDigit(text[i + 1])));
  // The sign is already consumed, so "--5", "+." or "-inf" give 0 here.
  if (!startsNumber) return 0.0;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  (void)end;
  // Out-of-range values come back as an error and give 0; characters after the number are ignored.
  if (error != std::errc{}) return 0.0;
  return negative ? -value : value;
}

std::string formatFixed(double value, int decimals, int width) {
  if (!std::isfinite(value)) value = 0.0;
  char out[512];
  std::snprintf(out, sizeof out, "%*.*f", width, decimals, value);
  return out;
}

}  // namespace lumora
