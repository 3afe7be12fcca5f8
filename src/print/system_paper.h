#pragma once

// The paper a first start takes where no printer queue tells its own: the
// system's choice in /etc/papersize (its first word, "a4", "letter", ...),
// else the locale's measurement system (A4 where it is metric).

#include <optional>
#include <string>
#include <string_view>

namespace lumora::print {

inline constexpr const char* kSystemPaperFile = "/etc/papersize";

// The paper's name as page sizes are keyed ("A4", "Letter", "Legal", "A5",
// "A3", "Executive", ...), from the papersize file's content (std::nullopt
// when it cannot be read); a file naming no known paper counts as missing.
[[nodiscard]] std::string systemPaperName(const std::optional<std::string>& papersizeContent, bool localeMetric);

// Whether a paper of that name is measured in millimetres (the ISO sizes):
// a first start then shows its sizes in millimetres.
[[nodiscard]] bool isMetricPaper(std::string_view paperName);

}  // namespace lumora::print
