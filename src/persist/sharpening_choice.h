#pragma once

// Print sharpening as the user chooses it and the settings file keeps it:
// off, or the paper printed on and how strongly. The print job turns the
// choice into an unsharp mask for the resolution each picture prints at
// (print/print_sharpening.h).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::persist {

enum class SharpeningPaper { Glossy, Matte };
enum class SharpeningStrength { Low, Standard, High };

inline constexpr std::array kSharpeningPapers{SharpeningPaper::Glossy, SharpeningPaper::Matte};
inline constexpr std::array kSharpeningStrengths{SharpeningStrength::Low, SharpeningStrength::Standard,
                                                 SharpeningStrength::High};

struct SharpeningChoice {
  bool on = false;
  SharpeningPaper paper = SharpeningPaper::Glossy;
  SharpeningStrength strength = SharpeningStrength::Standard;
  friend bool operator==(const SharpeningChoice&, const SharpeningChoice&) = default;
};

// "Glossy", "Matte".
[[nodiscard]] std::string_view paperText(SharpeningPaper paper);
// "Low", "Standard", "High".
[[nodiscard]] std::string_view strengthText(SharpeningStrength strength);

// "Off", or the paper and the strength: "Glossy:Standard".
[[nodiscard]] std::string sharpeningText(const SharpeningChoice& choice);
// The texts of sharpeningText with the case ignored ("glossy:standard",
// "OFF"); std::nullopt for any other text. Off is always the default
// choice switched off.
[[nodiscard]] std::optional<SharpeningChoice> sharpeningFromText(std::string_view text);

}  // namespace lumora::persist
