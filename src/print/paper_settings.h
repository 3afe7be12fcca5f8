#pragma once

// What is kept per printer and paper, in "lumora-paper.txt" in the settings
// folder (beside the printer setup): the overspray of borderless prints and
// the calibration of each orientation. One record a line, tab separated:
//
//   overspray    PRINTER  PAPER  MILLIMETRES
//   calibration  PRINTER  PAPER  portrait|landscape  OFFSET_X  OFFSET_Y  SCALE_X  SCALE_Y
//
// PAPER is the queue's name for the size ("4x6.Fullbleed"), offsets are
// inches. A line that cannot be read, or holds a value out of range, is
// named among the problems and the others still count; the file is
// written whole in one step (a temporary file renamed over it).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/status.h"
#include "print/paper_adjustment.h"
#include "queue/layout_options.h"

namespace lumora::print {

inline constexpr const char* kPaperSettingsFileName = "lumora-paper.txt";
inline constexpr double kDefaultOversprayMm = 1.5;
inline constexpr double kMostOversprayMm = 5.0;

struct PaperSettingsRead;

class PaperSettings {
 public:
  // The overspray kept for the paper; 1.5 mm when none is.
  [[nodiscard]] double oversprayMm(const std::string& printer, const std::string& paper) const;
  // Kept clamped to 0..5 mm.
  void setOversprayMm(const std::string& printer, const std::string& paper, double millimetres);

  [[nodiscard]] std::optional<PaperCalibration> calibration(const std::string& printer, const std::string& paper,
                                                            queue::Orientation orientation) const;
  void setCalibration(const std::string& printer, const std::string& paper, queue::Orientation orientation,
                      const PaperCalibration& calibration);
  // False when there was none.
  bool forgetCalibration(const std::string& printer, const std::string& paper, queue::Orientation orientation);

  // The file's text, records in order of printer and paper.
  [[nodiscard]] std::string text() const;

 private:
  friend PaperSettingsRead parsePaperSettings(std::string_view text);
  using Paper = std::tuple<std::string, std::string>;
  using PaperTurned = std::tuple<std::string, std::string, queue::Orientation>;
  std::map<Paper, double> m_overspray;
  std::map<PaperTurned, PaperCalibration> m_calibration;
};

struct PaperSettingsRead {
  PaperSettings settings;
  std::vector<std::string> problems;  // "line 3: scale 1.8 is out of range"
};

[[nodiscard]] PaperSettingsRead parsePaperSettings(std::string_view text);
// A missing file reads as no settings, without a problem.
[[nodiscard]] PaperSettingsRead readPaperSettings(const std::filesystem::path& file);
[[nodiscard]] Status writePaperSettings(const std::filesystem::path& file, const PaperSettings& settings);

// Whether a calibration read from a file or typed can be used: scales
// within 5 % of 1, offsets within an inch.
[[nodiscard]] bool plausibleCalibration(const PaperCalibration& calibration);

}  // namespace lumora::print
