#pragma once

// Numeric rules shared by every model and file format of Lumora.
//
// - Rounding a computed value to an integer goes to the nearest integer,
//   halves to the even neighbour, on an extended-precision intermediate.
//   Results saturate at the int32 range and NaN gives 0, so no value read
//   from a file can make a conversion undefined.
// - Integer division truncates toward zero.
// - Reals are written in a fixed 23-character scientific form and read back
//   leniently: leading blanks skipped, any decimal notation, reading stops
//   at the first character that cannot continue the number.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
[[nodiscard]] int32_t roundToInt(long double value);

// Same rule, kept in floating point (for values not bound to int32).
[[nodiscard]] long double roundHalfEven(long double value);

// Integer division truncating toward zero; a zero divisor gives 0 instead of
// trapping, so callers guard their own meaning of "no room".
[[nodiscard]] constexpr int32_t truncDiv(int32_t numerator, int32_t denominator) {
  if (denominator == 0) return 0;
  if (denominator == -1) return numerator == INT32_MIN ? INT32_MAX : -numerator;
  return numerator / denominator;
}

// numerator / denominator rounded to nearest, halves to even, computed
// exactly on integers (30 * 255 / 100 = 76.5 gives 76). A zero denominator
// gives 0.
[[nodiscard]] int64_t divideRoundHalfEven(int64_t numerator, int64_t denominator);

// Truncation of a real toward zero, saturating at the int32 range.
[[nodiscard]] int32_t truncToInt(long double value);

// Saturating int32 arithmetic for coordinates that come from files.
[[nodiscard]] int32_t saturate(int64_t value);

// " 4.00000000000000E+0000", "-1.50000000000000E-0001": a blank or "-",
// one digit, ".", 14 digits, "E", the exponent's sign and 4 digits.
// Non-finite values are written as zero.
[[nodiscard]] std::string formatReal(double value);

// A whole number: leading blanks skipped, an optional sign, then digits up to
// the first character that is not a digit. No digits give 0; a value beyond
// the int32 range saturates.
[[nodiscard]] int32_t readLeadingInt(std::string_view text);

// A real in any decimal notation ("4", "4.", ".5", "-1.5e-3", "1.50000E+0001"):
// leading blanks skipped, reading stops at the first character that cannot
// continue the number. No number gives 0; "inf", "nan" and overflowing
// exponents are not numbers here and give 0.
[[nodiscard]] double readLeadingReal(std::string_view text);

// Fixed-point text with the given decimals, right-aligned in at least
// `width` characters ("%*.*f"); halves to even on the decimal shown.
[[nodiscard]] std::string formatFixed(double value, int decimals, int width = 0);

}  // namespace lumora
