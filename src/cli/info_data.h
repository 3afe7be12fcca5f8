#pragma once

// The numbers behind the camera information texts, for scripts: each sits
// in the JSON beside the text it comes from, and is null where the text is
// "N/A" or does not hold such a value (a date of "0000:00:00 00:00:00").

#include <optional>
#include <string>
#include <string_view>

namespace lumora::cli {

// "1999:05:25 21:00:09" -> "1999-05-25T21:00:09" (ISO 8601, local time as
// the camera kept it). Only a real calendar date and time of day.
[[nodiscard]] std::optional<std::string> isoDateTime(std::string_view text);

// "1/250 s" -> 0.004, "2.0 s" -> 2.
[[nodiscard]] std::optional<double> shutterSeconds(std::string_view text);

// The number a text starts with: "4.0" -> 4, "14.0 mm (3.0x)" -> 14. It must
// be followed by the end of the text or a blank.
[[nodiscard]] std::optional<double> leadingNumber(std::string_view text);

// The ISO speed after the pixel size: "100 x 66 (ISO 200)" -> 200.
[[nodiscard]] std::optional<double> isoSpeed(std::string_view resolution);

}  // namespace lumora::cli
