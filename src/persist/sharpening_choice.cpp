/*
 * Turns a print sharpening choice into its settings-file text and back: sharpeningText joins
 * paperText and strengthText with a colon, and sharpeningFromText finds a choice by comparing the
 * upper-cased input with the upper-cased text of each switched-on paper and strength pair.
 */
#include "persist/sharpening_choice.h"

#include "common/line_file.h"

namespace lumora::persist {

std::string_view paperText(SharpeningPaper paper) {
  return paper == SharpeningPaper::Matte ? "Matte" : "Glossy";
}

std::string_view strengthText(SharpeningStrength strength) {
  switch (strength) {
    case SharpeningStrength::Low: return "Low";
    case SharpeningStrength::Standard: return "Standard";
    case SharpeningStrength::High: return "High";
  }
  // Reached only for a value outside the three named strengths.
  return "Standard";
}

std::string sharpeningText(const SharpeningChoice& choice) {
  if (!choice.on) return "Off";
  return std::string(paperText(choice.paper)) + ":" + std::string(strengthText(choice.strength));
}

std::optional<SharpeningChoice> sharpeningFromText(std::string_view text) {
  const std::string wanted = toUpperAscii(text);
  // Off gives the default choice, so its paper and strength read as Glossy and Standard.
  if (wanted == "OFF") return SharpeningChoice{};
  for (SharpeningPaper paper : kSharpeningPapers) {
    for (SharpeningStrength strength : kSharpeningStrengths) {
      const SharpeningChoice choice{true, paper, strength};
      if (toUpperAscii(sharpeningText(choice)) == wanted) return choice;
    }
  }
  return std::nullopt;
}

}  // namespace lumora::persist
