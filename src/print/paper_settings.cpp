/*
 * Keeps the overspray for each printer and paper, and the calibration for each printer, paper and
 * orientation, in two ordered maps, and turns them into tab-separated records and back. text()
 * writes every overspray record before any calibration record, each map in key order.
 * parsePaperSettings splits the text into lines and checks each record's shape and ranges. A bad
 * line becomes a numbered problem while the other lines still count, and when a key repeats the
 * later line wins. readPaperSettings and writePaperSettings read or write the whole file in one
 * step.
 */
#include "print/paper_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/line_file.h"

namespace lumora::print {

namespace {

// Scales pass from 0.95 to 1.05, and offsets from -1 to 1 inch.
constexpr double kMostScaleError = 0.05;
constexpr double kMostOffsetInches = 1.0;

// Splits at every tab and keeps empty fields. "a\t\tb" gives three fields, a line with no tab
// gives one, and a trailing tab gives an empty last field, so the result is never empty and
// parts[0] can always be read.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> split;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    split.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return split;
    start = tab + 1;
  }
}

// from_chars must use up the whole text, so "1.5mm", " 1.5", "+1" and an empty field are refused.
// "inf" and "nan" parse but fail the finiteness test.
std::optional<double> number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Ten significant digits: 1.5 is written "1.5", and longer fractions are rounded to ten digits, so
// a value read back can differ beyond that.
std::string written(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

const char* orientationWord(queue::Orientation orientation) {
  return orientation == queue::Orientation::Landscape ? "landscape" : "portrait";
}

// Names a record can hold: no tab or line break inside, not empty.
bool writable(const std::string& name) {
  return !name.empty() && name.find_first_of("\t\r\n") == std::string::npos;
}

}  // namespace

bool plausibleCalibration(const PaperCalibration& calibration) {
  // A NaN fails both tests through std::isfinite, and each bound is inclusive.
  const auto scaleOk = [](double scale) { return std::isfinite(scale) && std::abs(scale - 1) <= kMostScaleError; };
  const auto offsetOk = [](double offset) { return std::isfinite(offset) && std::abs(offset) <= kMostOffsetInches; };
  return scaleOk(calibration.scaleX) && scaleOk(calibration.scaleY) && offsetOk(calibration.offsetXInches) &&
         offsetOk(calibration.offsetYInches);
}

double PaperSettings::oversprayMm(const std::string& printer, const std::string& paper) const {
  const auto kept = m_overspray.find({printer, paper});
  // A paper with no record gets the 1.5 mm default; nothing is stored for it.
  return kept == m_overspray.end() ? kDefaultOversprayMm : kept->second;
}

void PaperSettings::setOversprayMm(const std::string& printer, const std::string& paper, double millimetres) {
  // A NaN or infinite value is stored as 0. Example: 7 becomes 5 and -1 becomes 0.
  m_overspray[{printer, paper}] = std::isfinite(millimetres) ? std::clamp(millimetres, 0.0, kMostOversprayMm) : 0.0;
}

std::optional<PaperCalibration> PaperSettings::calibration(const std::string& printer, const std::string& paper,
                                                           queue::Orientation orientation) const {
  const auto kept = m_calibration.find({printer, paper, orientation});
  if (kept == m_calibration.end()) return std::nullopt;
  return kept->second;
}

void PaperSettings::setCalibration(const std::string& printer, const std::string& paper, queue::Orientation orientation,
                                   const PaperCalibration& calibration) {
  // The value is stored as given; plausibleCalibration is applied only when a file is parsed.
  m_calibration[{printer, paper, orientation}] = calibration;
}

bool PaperSettings::forgetCalibration(const std::string& printer, const std::string& paper,
                                      queue::Orientation orientation) {
  // erase returns how many entries went, 0 or 1 for a map.
  return m_calibration.erase({printer, paper, orientation}) > 0;
}

std::string PaperSettings::text() const {
  std::string text;
  for (const auto& [paper, millimetres] : m_overspray) {
    const auto& [printer, size] = paper;
    // A name that is empty or holds a tab or line break would split into other fields on reading,
    // so its record is left out of the text.
    if (!writable(printer) || !writable(size)) continue;
    text += "overspray\t" + printer + '\t' + size + '\t' + written(millimetres) + '\n';
  }
  for (const auto& [paper, calibration] : m_calibration) {
    const auto& [printer, size, orientation] = paper;
    if (!writable(printer) || !writable(size)) continue;
    text += "calibration\t" + printer + '\t' + size + '\t' + orientationWord(orientation) + '\t' +
            written(calibration.offsetXInches) + '\t' + written(calibration.offsetYInches) + '\t' +
            written(calibration.scaleX) + '\t' + written(calibration.scaleY) + '\n';
  }
  return text;
}

PaperSettingsRead parsePaperSettings(std::string_view text) {
  PaperSettingsRead read;
  size_t lineNumber = 0;
  size_t start = 0;
  // A last line with no newline is still read. A final newline adds no empty line, because start
  // then equals the size.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Files with CRLF line endings read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are skipped but still counted, so problem numbers match the file's lines.
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    const std::vector<std::string_view> parts = fields(line);
    // A record with the right word but the wrong number of fields or an empty name falls to the
    // last branch as "not an overspray or calibration record".
    if (parts[0] == "overspray" && parts.size() == 4 && !parts[1].empty() && !parts[2].empty()) {
      const std::optional<double> millimetres = number(parts[3]);
      // The range 0..5 mm is inclusive and matches what setOversprayMm keeps.
      if (!millimetres || *millimetres < 0 || *millimetres > kMostOversprayMm) {
        read.problems.push_back(where + "an overspray of " + std::string(parts[3]) + " mm is out of range");
        continue;
      }
      read.settings.m_overspray[{std::string(parts[1]), std::string(parts[2])}] = *millimetres;
    } else if (parts[0] == "calibration" && parts.size() == 8 && !parts[1].empty() && !parts[2].empty() &&
               (parts[3] == "portrait" || parts[3] == "landscape")) {
      const std::optional<double> offsetX = number(parts[4]);
      const std::optional<double> offsetY = number(parts[5]);
      const std::optional<double> scaleX = number(parts[6]);
      const std::optional<double> scaleY = number(parts[7]);
      if (!offsetX || !offsetY || !scaleX || !scaleY) {
        read.problems.push_back(where + "a calibration needs four numbers");
        continue;
      }
      // The fields go in the struct's order: offset X, offset Y, scale X, scale Y.
      const PaperCalibration calibration{*offsetX, *offsetY, *scaleX, *scaleY};
      if (!plausibleCalibration(calibration)) {
        read.problems.push_back(where + "a calibration out of range (scale within 5 %, offsets within an inch)");
        continue;
      }
      const queue::Orientation orientation =
          parts[3] == "landscape" ? queue::Orientation::Landscape : queue::Orientation::Portrait;
      read.settings.m_calibration[{std::string(parts[1]), std::string(parts[2]), orientation}] = calibration;
    } else {
      read.problems.push_back(where + "not an overspray or calibration record");
    }
  }
  return read;
}

PaperSettingsRead readPaperSettings(const std::filesystem::path& file) {
  const std::optional<std::string> content = readWholeFile(file);
  // readWholeFile yields nothing, and the result is empty settings with no problem listed.
  if (!content) return {};
  return parsePaperSettings(*content);
}

Status writePaperSettings(const std::filesystem::path& file, const PaperSettings& settings) {
  return writeFileAtomically(file, settings.text());
}

}  // namespace lumora::print
