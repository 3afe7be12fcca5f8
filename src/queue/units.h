#pragma once

// Units of display and entry, the bounds entry syntax and the standard
// print sizes. Inside the model every length is inches or printer pixels;
// millimetres exist only in what the user types or reads.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "queue/layout_options.h"

namespace lumora::queue {

inline constexpr double kMmPerInch = 25.4;
// Smallest bound the template accepts, inches.
inline constexpr double kMinimumBound = 0.2;

// English: "4.00"; Metric: "102mm". Leading blanks removed.
[[nodiscard]] std::string formatLength(double inches, Unit unit);

// One bound box read against its axis: `usable` printer pixels at `dpi`.
//   "150mm", "150m", "150MM"  millimetres, read as a whole number -> inches
//   "2x", "2X"                count of prints: (usable - 5n) / n / dpi, n in 1..9999
//   anything else             a decimal number, inches in English, mm in Metric
// Unreadable text gives 0 (the template raises it to the minimum bound).
[[nodiscard]] double parseBound(std::string_view text, int32_t usable, int32_t dpi, Unit unit);

// Limits a bound as the template does: below 0.2 inch becomes 0.2, beyond
// the usable length becomes that length truncated to hundredths.
[[nodiscard]] double limitBound(double inches, int32_t usable, int32_t dpi);

// Bound box text rewritten from an internal bound: English "%5.2f" (" 4.00"),
// Metric the millimetres "%5.0f" ("  102").
[[nodiscard]] std::string boundBoxText(double inches, Unit unit);

// A box text converted when the unit changes: the text is read as a decimal
// number and rewritten, English to Metric times 25.4 with no decimals,
// Metric to English divided by 25.4 with 2 decimals. The displayed text is
// converted, not the internal value: 4.00 -> 102 -> 4.02.
[[nodiscard]] std::string convertBoxText(std::string_view text, Unit from, Unit to);

// "Initial Bounds (in)" or "Initial Bounds (mm)".
[[nodiscard]] std::string_view boundsGroupTitle(Unit unit);

struct StandardSize {
  std::string_view name;
  double boundX;
  double boundY;
};

inline constexpr std::array<StandardSize, 5> kStandardSizes{{
    {"5 x 3", 5, 3},
    {"5 x 4", 5, 4},
    {"4 x 6", 4, 6},
    {"7 x 5", 7, 5},
    {"10 x 8", 10, 8},
}};

// Text the "Std:" box shows before the user chooses anything.
inline constexpr std::string_view kInitialStandardSizeText = "6 x 4";
inline constexpr std::string_view kCustomSizeText = "Custom";

// The standard size whose pair equals (first, second) exactly, axis order
// kept; "Custom" otherwise.
[[nodiscard]] std::string_view standardSizeText(double first, double second);

// The "Std:" box after the user confirms typed bounds: a standard size is
// recognised in English only.
[[nodiscard]] std::string_view confirmedSizeText(double boundX, double boundY, Unit unit);

}  // namespace lumora::queue
