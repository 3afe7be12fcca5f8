/*
 * Turns camera information texts into numbers and an ISO 8601 date for scripts, and each public
 * function returns nullopt unless the whole text has the expected shape. The helper wholeNumber
 * parses a complete unsigned fixed-format decimal and is used by shutterSeconds, leadingNumber and
 * isoSpeed. digitsAt reads the fixed-width digit fields that isoDateTime checks. No state is
 * shared between calls.
 */
#include "cli/info_data.h"

#include <charconv>
#include <cmath>

namespace lumora::cli {

namespace {

// A plain decimal number filling `text`: digits, at most one ".", no sign.
std::optional<double> wholeNumber(std::string_view text) {
  // A leading digit is required, so a sign, a blank or a bare ".5" is refused before from_chars
  // sees the text.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // A result counts only if from_chars consumed every character: "12a" or "1.5.0" fails.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Callers must keep at + count within the text; isoDateTime does this by first checking for
// exactly 19 characters.
bool digitsAt(std::string_view text, size_t at, size_t count, int& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::string> isoDateTime(std::string_view text) {
  // "yyyy:mm:dd hh:nn:ss", every field in its place.
  if (text.size() != 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digitsAt(text, 0, 4, year) || !digitsAt(text, 5, 2, month) || !digitsAt(text, 8, 2, day) ||
      !digitsAt(text, 11, 2, hour) || !digitsAt(text, 14, 2, minute) || !digitsAt(text, 17, 2, second)) {
    return std::nullopt;
  }
  // Gregorian rule: 2000 is a leap year (divisible by 400), 1900 is not, so "1900:02:29 …" is
  // refused while "2000:02:29 …" passes.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int monthDays[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A camera that never had its clock set writes zeros: no date at all.
  if (year == 0 || month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  // Only the three separators change; the digits are copied as written.
  std::string iso(text);
  iso[4] = '-';
  iso[7] = '-';
  iso[10] = 'T';
  return iso;
}

std::optional<double> shutterSeconds(std::string_view text) {
  // The unit is required: "1/250" without " s" gives nullopt.
  if (!text.ends_with(" s")) return std::nullopt;
  text.remove_suffix(2);
  // "1/250" -> denominator 250 -> 0.004; "1/0" is refused rather than giving infinity.
  if (text.starts_with("1/")) {
    const std::optional<double> denominator = wholeNumber(text.substr(2));
    if (!denominator || *denominator == 0) return std::nullopt;
    return 1 / *denominator;
  }
  return wholeNumber(text);
}

std::optional<double> leadingNumber(std::string_view text) {
  // With no blank, find returns npos and the whole text is parsed.
  return wholeNumber(text.substr(0, text.find(' ')));
}

std::optional<double> isoSpeed(std::string_view resolution) {
  constexpr std::string_view kOpen = " (ISO ";
  // The last " (ISO " is used, so only the final parenthesis counts: "100 x 66 (ISO 200)" -> at 8,
  // digits "200".
  const size_t at = resolution.rfind(kOpen);
  if (at == std::string_view::npos || !resolution.ends_with(")")) return std::nullopt;
  const std::string_view digits = resolution.substr(at + kOpen.size(), resolution.size() - at - kOpen.size() - 1);
  // A fractional speed such as "200.5" is refused; an empty field fails in wholeNumber.
  return digits.find('.') == std::string_view::npos ? wholeNumber(digits) : std::nullopt;
}

}  // namespace lumora::cli
