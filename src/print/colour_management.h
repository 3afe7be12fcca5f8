#pragma once

// Colour-managed printing: pictures converted from the profile they carry
// (sRGB when none) to the printer's ICC profile with a chosen rendering
// intent, and the soft proof that shows on screen how the printer will
// render them. Each printer has its own profile choice, kept in a small
// text file beside the printer setup; without a profile pictures print in
// sRGB, converted from the profile they carry.
//
// Every profile is checked before use (imaging/icc_transform.h): a printer
// or monitor profile that fails is refused, a photo's is taken for sRGB.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/status.h"
#include "imaging/icc_profile.h"
#include "imaging/image.h"

namespace lumora::print {

enum class RenderingIntent { Perceptual, RelativeColorimetric };

struct PrinterColour {
  std::filesystem::path profile;  // empty: no colour management
  RenderingIntent intent = RenderingIntent::Perceptual;
  bool blackPointCompensation = true;
  [[nodiscard]] bool managed() const { return !profile.empty(); }
  friend bool operator==(const PrinterColour&, const PrinterColour&) = default;
};

// "lumora-colour.txt" in the start-up folder: one line per printer,
// name, profile path, "perceptual" or "relative", "bpc" or "no-bpc", tab
// separated. Unreadable lines are skipped.
inline constexpr const char* kPrinterColourFileName = "lumora-colour.txt";
using PrinterColours = std::map<std::string, PrinterColour>;
[[nodiscard]] PrinterColours readPrinterColours(const std::filesystem::path& file);
[[nodiscard]] Status writePrinterColours(const std::filesystem::path& file, const PrinterColours& colours);

// Converts pictures to one printer profile. Transforms are made once per
// source profile and kept.
class ColourConverter {
 public:
  // std::nullopt with `error` set when the printer profile cannot be read
  // or is not an RGB or CMYK output profile.
  static std::optional<ColourConverter> forPrinter(const PrinterColour& colour, std::string* error);
  ColourConverter(ColourConverter&&) noexcept;
  ColourConverter& operator=(ColourConverter&&) noexcept;
  ~ColourConverter();

  // The picture (8-bit BGR) converted in place from `source` (sRGB when
  // none) to the printer's colours, as the printer should receive them
  // (an RGB printer profile: its device RGB). False when the source profile
  // cannot be used; the picture is then converted as sRGB.
  bool toPrinter(imaging::Image& picture, const std::optional<imaging::IccProfile>& source) const;

 private:
  struct State;
  explicit ColourConverter(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

// The picture (8-bit BGR) in the colours a page takes, converted in place:
// to the printer's through `printer` when it has a profile, else from
// `source` to sRGB, the colours of a page without one. False when `source`
// cannot serve; the picture is then taken as sRGB.
bool toPrintColours(imaging::Image& picture, const std::optional<imaging::IccProfile>& source,
                    const ColourConverter* printer);

// What the screen shows: pictures converted from their own profile (sRGB
// when none) to the monitor's (sRGB when none), or in the soft proof as the
// printer will render them. Applied before the monitor gamma.
class DisplayColour {
 public:
  explicit DisplayColour(std::optional<imaging::IccProfile> monitor = std::nullopt);
  DisplayColour(DisplayColour&&) noexcept;
  DisplayColour& operator=(DisplayColour&&) noexcept;
  ~DisplayColour();

  // Whether a picture with `source` needs any conversion for the screen.
  [[nodiscard]] bool converts(const std::optional<imaging::IccProfile>& source) const;
  void toScreen(imaging::Image& picture, const std::optional<imaging::IccProfile>& source) const;
  // The soft proof through `printer`; `markGamut` paints colours the
  // printer cannot reach in grey. False when the printer profile cannot be
  // read (the picture is then shown as toScreen shows it).
  bool proofOnScreen(imaging::Image& picture, const std::optional<imaging::IccProfile>& source,
                     const PrinterColour& printer, bool markGamut) const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace lumora::print
