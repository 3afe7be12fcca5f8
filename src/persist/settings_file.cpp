/*
 * Reads and writes the program's settings file: 81 fixed lines in order, then "Name=VALUE" lines
 * for values kept after them. settingsFields builds a table once, each row pairing a reader and a
 * writer for one line, so parsing and writing walk the same order. The page option rows write
 * through the layout file's writer, so both files hold those lines alike. parseSettings starts
 * from the defaults, reads three lines to detect the earlier three-line form, then reads the rest
 * and the named lines, turns metric bounds into inches and holds them at the minimum.
 * layoutStateOf and storeLayoutState move page options between the record and the layout state.
 */
#include "persist/settings_file.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "common/line_fields.h"
#include "common/line_file.h"
#include "common/numeric.h"
#include "persist/layout_file.h"
#include "queue/units.h"

namespace lumora::persist {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNotUsed = "<not used>";

// The result always ends in '/': "/photos" becomes "/photos/", and an empty path becomes "/".
std::string folderText(const fs::path& folder) {
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// Any text not listed in kPageEditorDisplays becomes "All Images", so an unknown choice from the
// file never reaches the record.
std::string pageEditorDisplayFrom(std::string_view text) {
  const bool known =
      std::find(kPageEditorDisplays.begin(), kPageEditorDisplays.end(), text) != kPageEditorDisplays.end();
  return known ? std::string(text) : std::string("All Images");
}

using SettingsFields = LineFields<Settings>;
using F = SettingsFields;

// A line that holds a page option: read as `readAs` reads it, written as the
// layout file writes that option.
F::Field pageOption(LayoutLine line, F::Field readAs) {
  // Reading uses the given field's reader. Writing rebuilds the layout lines from the whole record
  // and writes only this one line, so the settings file and the layout file hold the same text for
  // it.
  return {std::move(readAs.read), [line](LineWriter& writer, const Settings& s) {
            writeLayoutLine(writer, layoutLinesOf(layoutStateOf(s)), line);
          }};
}

// Name, point size, and "bold" (case matters) or "normal".
SettingsFields fontLines(FontSetting Settings::*font) {
  // Each font takes three lines. On reading, only the exact text "bold" sets bold; "Bold" or
  // anything else reads as normal.
  SettingsFields f;
  f << F::text(font, &FontSetting::name) << F::integer(font, &FontSetting::pointSize)
    << F::converted([](bool bold) { return bold ? "bold" : "normal"; },
                    [](std::string_view style) { return style == "bold"; }, font, &FontSetting::bold);
  return f;
}

// The manual position boxes' text, "%5.2f" as they show it.
F::Field manualPosition(double Settings::*position) {
  // Written five characters wide with two decimals, so 1.5 is written as " 1.50"; reading takes
  // the leading number of the line.
  return F::converted([](double inches) { return formatFixed(inches, 2, 5); }, readLeadingReal, position);
}

// The 81 lines in file order, one row each.
const SettingsFields& settingsFields() {
  // Built once, on first use. The order of the << calls is the file order, so a row inserted
  // anywhere moves every later line and older files would then be read out of step.
  static const SettingsFields fields = [] {
    SettingsFields f;
    f << F::text(&Settings::browseFolder);  // 1
    // 2, 3: the bound boxes' text, millimetres in Metric; parseSettings makes
    // them inches once the unit (14) is known.
    f << pageOption(LayoutLine::BoundX, F::real(&Settings::boundX));
    f << pageOption(LayoutLine::BoundY, F::real(&Settings::boundY));
    f << pageOption(LayoutLine::Orientation,
                    F::converted(queue::orientationText, queue::orientationFromText, &Settings::orientation));
    f << pageOption(LayoutLine::FitMode, F::converted(queue::fitModeText, queue::fitModeFromText, &Settings::fitMode));
    f << pageOption(LayoutLine::PrintInformation, F::flagIgnoringCase(&Settings::printInformation));
    f << F::real(&Settings::monitorGamma);  // 7
    f << pageOption(LayoutLine::LayoutMode,
                    F::converted(queue::layoutModeText, queue::layoutModeFromText, &Settings::layoutMode));
    f << manualPosition(&Settings::manualX);  // 9
    f << manualPosition(&Settings::manualY);
    f << F::text(&Settings::fileManager);  // 11
    f << F::converted([](const std::string& display) { return display; }, pageEditorDisplayFrom,
                      &Settings::pageEditorDisplay);
    f << F::flag(&Settings::thumbnailView);  // 13
    // 14: TRUE is "English".
    f << F::Field{[](LineReader& r, Settings& s) {
                    // When readFlag fails, the unit keeps the value it already had, the default at
                    // this point.
                    bool english = true;
                    if (r.readFlag(english)) s.unit = english ? queue::Unit::English : queue::Unit::Metric;
                  },
                  [](LineWriter& w, const Settings& s) { w.flag(s.unit == queue::Unit::English); }};
    f << F::real(&Settings::screenAspect);  // 15
    f << F::flag(&Settings::slideShowImages);
    f << F::flag(&Settings::saveThumbnails);
    f << F::text(&Settings::flashFrom);  // 18
    f << F::text(&Settings::flashTo);
    f << F::text(&Settings::flashPattern);
    f << F::integer(&Settings::mainWindow, &WindowGeometry::top);  // 21
    f << F::integer(&Settings::mainWindow, &WindowGeometry::left);
    f << F::integer(&Settings::mainWindow, &WindowGeometry::width);
    f << F::integer(&Settings::mainWindow, &WindowGeometry::height);
    // Two lines per drop size, the first then the second of each pair; the size of
    // kDefaultDropSizes sets how many lines this takes, and so where every later line falls.
    for (size_t i = 0; i < kDefaultDropSizes.size(); ++i) {  // 25-42
      f << F::real([i](auto& s) -> auto& { return s.dropSizes[i].first; });
      f << F::real([i](auto& s) -> auto& { return s.dropSizes[i].second; });
    }
    // 43: 1 is "Bicubic spline", any other number "Mitchell".
    f << F::Field{[](LineReader& r, Settings& s) {
                    int32_t filter = 1;
                    // An unreadable line returns before assigning, and the filter keeps its
                    // earlier value.
                    if (!r.readInt(filter)) return;
                    s.interpolationFilter =
                        filter == 1 ? InterpolationFilter::BicubicSpline : InterpolationFilter::Mitchell;
                  },
                  [](LineWriter& w, const Settings& s) {
                    // Mitchell is always written as 2, although any number other than 1 reads back
                    // as Mitchell.
                    w.integer(s.interpolationFilter == InterpolationFilter::BicubicSpline ? 1 : 2);
                  }};
    f << F::integer(&Settings::interpolationThreshold);  // 44
    f << fontLines(&Settings::printerFont);              // 45-47
    f << F::real(&Settings::marginLeft);                 // 48
    f << F::real(&Settings::marginRight);
    f << F::real(&Settings::marginTop);
    f << F::real(&Settings::marginBottom);
    f << fontLines(&Settings::thumbnailFont);  // 52-54
    f << F::flag(&Settings::printPrescaling);  // 55
    f << F::integer(&Settings::pageEditorWindow, &WindowGeometry::left);
    f << F::integer(&Settings::pageEditorWindow, &WindowGeometry::top);
    f << F::integer(&Settings::pageEditorWindow, &WindowGeometry::width);
    f << F::integer(&Settings::pageEditorWindow, &WindowGeometry::height);
    f << F::flag(&Settings::globalFilter);  // 60
    f << F::fixed(kNotUsed);
    f << F::integer(&Settings::infoWindowTop);
    f << F::integer(&Settings::infoWindowLeft);
    f << F::text(&Settings::renameTemplate);  // 64
    // 65: a number token followed by whatever the line holds.
    f << F::integer(&Settings::filePanelHeight);
    // kTypeFilterNames sets the count, one flag line per name.
    for (size_t i = 0; i < kTypeFilterNames.size(); ++i) {  // 66-73
      f << F::flag([i](auto& s) -> auto& { return s.typeFilters[i]; });
    }
    f << F::flag(&Settings::slideShowFullScreen);  // 74
    f << F::flag(&Settings::stampSlideNumber);
    f << F::flag(&Settings::stampDateTime);
    f << F::flag(&Settings::userAdvance);
    f << F::flag(&Settings::nextSlideOrder);
    f << F::text(&Settings::displayForText);
    f << F::flag(&Settings::showSlideShowOptions);
    f << F::flag(&Settings::hairlineBorder);  // 81
    return f;
  }();
  return fields;
}

// A value kept after the 81 lines as "Name=VALUE": how it is written, and
// how its value text is read (false: not a value of this kind, the
// setting keeps what it had).
struct NamedValue {
  std::string name;
  std::function<std::string(const Settings&)> write;
  std::function<bool(Settings&, std::string_view)> read;
};

// `access` returns the flag's reference for a mutable and a const record.
NamedValue namedFlag(std::string name, auto access) {
  // Only the exact texts "TRUE" and "FALSE" are accepted; "true" returns false and the flag keeps
  // its value.
  return {std::move(name), [access](const Settings& s) { return std::string(access(s) ? "TRUE" : "FALSE"); },
          [access](Settings& s, std::string_view value) {
            if (value != "TRUE" && value != "FALSE") return false;
            access(s) = value == "TRUE";
            return true;
          }};
}

// A length in inches, held to its range as a page option is.
NamedValue namedLength(std::string name, double queue::Finishing::*length) {
  // Reading always reports success. Whatever readLeadingReal makes of the text is stored, and then
  // the whole finishing record is passed through heldFinishing, not only this length.
  return {std::move(name), [length](const Settings& s) { return formatReal(s.finishing.*length); },
          [length](Settings& s, std::string_view value) {
            s.finishing.*length = readLeadingReal(value);
            s.finishing = queue::heldFinishing(s.finishing);
            return true;
          }};
}

const std::vector<NamedValue>& namedValues() {
  // Built once. This is the order in which settingsExtraLines writes the lines, while reading
  // applies the lines in whatever order the file holds them.
  static const std::vector<NamedValue> values = [] {
    std::vector<NamedValue> named{namedFlag(
        "CameraOrientation", [](auto& s) -> auto& { return s.cameraOrientation; })};
    for (size_t i = 0; i < kNewTypeFilterNames.size(); ++i) {
      named.push_back(namedFlag(
          "TypeFilter_" + std::string(kNewTypeFilterNames[i]), [i](auto& s) -> auto& { return s.newTypeFilters[i]; }));
    }
    named.push_back(namedFlag(
        "CutMarks", [](auto& s) -> auto& { return s.finishing.cutMarks; }));
    named.push_back(namedLength("Gutter", &queue::Finishing::gutter));
    named.push_back(namedLength("Bleed", &queue::Finishing::bleed));
    named.push_back({"PrintSharpening", [](const Settings& s) { return sharpeningText(s.printSharpening); },
                     [](Settings& s, std::string_view value) {
                       // An unknown sharpening text keeps the current choice and reports false.
                       const std::optional<SharpeningChoice> choice = sharpeningFromText(value);
                       if (choice) s.printSharpening = *choice;
                       return choice.has_value();
                     }});
    named.push_back(namedFlag(
        "CopiesFollowFrame", [](auto& s) -> auto& { return s.copiesFollowFrame; }));
    return named;
  }();
  return values;
}

// The "Name=VALUE" lines after the 81: names it does not know are passed
// over, and a value it cannot read keeps the default.
void readExtraLines(LineReader& reader, Settings& s) {
  std::string line;
  while (reader.readText(line)) {
    const size_t equals = line.find('=');
    // A line without '=' is skipped; it does not end the named lines.
    if (equals == std::string::npos) continue;
    const std::string_view name = std::string_view(line).substr(0, equals);
    // The value is everything after the first '=', so "A=B=C" gives the name "A" and the value
    // "B=C". Nothing is trimmed, so "CutMarks = TRUE" matches no name.
    const std::string_view value = std::string_view(line).substr(equals + 1);
    for (const NamedValue& named : namedValues()) {
      // A name that appears twice is applied each time, so the last readable value wins. The read
      // result is discarded, and an unreadable value leaves the setting as it was.
      if (name == named.name) (void)named.read(s, value);
    }
  }
}

// The text of line `number` (from 1) of `content`.
std::string lineOf(std::string_view content, int number) {
  LineReader reader{std::string(content)};
  std::string line;
  for (int i = 0; i < number; ++i) reader.readText(line);
  return line;
}

}  // namespace

// Every other value comes from the Settings member defaults.
Settings defaultSettings(const fs::path& startupFolder) {
  Settings settings;
  settings.browseFolder = folderText(startupFolder);
  return settings;
}

SettingsRead parseSettings(std::string_view content, const fs::path& startupFolder) {
  SettingsRead read;
  // Any content passed in counts as a file found, even empty text; readSettings does not set this
  // on its path for a missing file.
  read.fileFound = true;
  Settings& s = read.settings;
  // Starting from the defaults means any line the file does not reach keeps its default.
  s = defaultSettings(startupFolder);
  LineReader reader{std::string(content)};
  const SettingsFields& fields = settingsFields();

  // Reads only the first three lines, so the earlier form can be told apart before anything after
  // them is read.
  fields.read(reader, s, 0, 3);
  // The earlier, three-line form held the orientation where the vertical
  // bound is now.
  if (reader.linesRead() >= 3 && s.boundY == 0) {
    read.earlierForm = true;
    s.orientation = queue::orientationFromText(lineOf(content, 3));
    // The vertical bound becomes 4 inches. The return skips the rest of the file, the metric
    // conversion and the minimum check on boundY included.
    s.boundY = 4.0;
    s.boundX = std::max(s.boundX, queue::kMinimumBound);
    return read;
  }
  // The remaining lines, then the named lines, continue from where the reader stopped.
  fields.read(reader, s, 3);
  readExtraLines(reader, s);

  // The file holds the bound boxes' text, millimetres in Metric.
  if (s.unit == queue::Unit::Metric) {
    s.boundX /= queue::kMmPerInch;
    s.boundY /= queue::kMmPerInch;
  }
  // Written as !(x >= minimum) so that a NaN bound is also replaced by the minimum.
  if (!(s.boundX >= queue::kMinimumBound)) s.boundX = queue::kMinimumBound;
  if (!(s.boundY >= queue::kMinimumBound)) s.boundY = queue::kMinimumBound;
  return read;
}

namespace {

void finishStartupRead(SettingsRead& read, const fs::path& startupFolder, bool shiftHeld) {
  if (shiftHeld) {
    // A shift-held start turns thumbnail view off, and shouldReadPrinterSetup then skips the
    // printer setup.
    read.safeStart = true;
    read.settings.thumbnailView = false;
  }
  std::error_code error;
  // A browse folder that no longer exists, or one that cannot be checked, falls back to the
  // startup folder.
  if (!fs::is_directory(read.settings.browseFolder, error)) read.settings.browseFolder = folderText(startupFolder);
}

}  // namespace

std::optional<SettingsRead> readSettingsFile(const fs::path& file, const fs::path& startupFolder, bool shiftHeld) {
  const std::optional<std::string> content = readWholeFile(file);
  // Only a file that could not be read gives nullopt; empty content is still parsed into the
  // defaults.
  if (!content) return std::nullopt;
  SettingsRead read = parseSettings(*content, startupFolder);
  finishStartupRead(read, startupFolder, shiftHeld);
  return read;
}

SettingsRead readSettings(const fs::path& startupFolder, bool shiftHeld) {
  // A missing or unreadable file leaves the defaults of a first run.
  std::optional<SettingsRead> read = readSettingsFile(startupFolder / kSettingsFileName, startupFolder, shiftHeld);
  if (read) return *read;
  SettingsRead first;
  first.settings = defaultSettings(startupFolder);
  finishStartupRead(first, startupFolder, shiftHeld);
  return first;
}

bool shouldReadPrinterSetup(const fs::path& startupFolder, const SettingsRead& read) {
  std::error_code error;
  // The printer setup is read only when its file is a regular file in the startup folder and the
  // start was not a safe start.
  return !read.safeStart && fs::is_regular_file(startupFolder / kPrinterSetupFileName, error);
}

std::vector<std::string> settingsLines(const Settings& s) {
  // Writes all the rows into text, then splits that text again, giving one string per written line
  // with no line endings.
  LineWriter writer;
  settingsFields().write(writer, s);
  std::vector<std::string> lines;
  LineReader reader(writer.content());
  std::string line;
  while (reader.readText(line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> settingsExtraLines(const Settings& s) {
  std::vector<std::string> lines;
  // Every named value is written, defaults included, in namedValues order.
  for (const NamedValue& named : namedValues()) lines.push_back(named.name + "=" + named.write(s));
  return lines;
}

Status writeSettings(const fs::path& startupFolder, const Settings& settings) {
  std::string content;
  // CRLF line endings are used on every platform, and the named lines follow the 81 directly.
  for (const std::string& line : settingsLines(settings)) content += line + "\r\n";
  for (const std::string& line : settingsExtraLines(settings)) content += line + "\r\n";
  return writeFileAtomically(startupFolder / kSettingsFileName, content);
}

queue::LayoutState layoutStateOf(const Settings& settings) {
  queue::LayoutState state;
  state.boundX = settings.boundX;
  state.boundY = settings.boundY;
  state.fitMode = settings.fitMode;
  state.orientation = settings.orientation;
  state.layoutMode = settings.layoutMode;
  state.manualX = settings.manualX;
  state.manualY = settings.manualY;
  state.marginLeft = settings.marginLeft;
  state.marginRight = settings.marginRight;
  state.marginTop = settings.marginTop;
  state.marginBottom = settings.marginBottom;
  state.unit = settings.unit;
  state.printInformation = settings.printInformation;
  // The finishing is held to range on the way into the layout state, while storeLayoutState copies
  // it back as it is.
  state.finishing = queue::heldFinishing(settings.finishing);
  return state;
}

// The reverse of layoutStateOf, field for field, so a field added to one belongs in the other as
// well.
void storeLayoutState(const queue::LayoutState& state, Settings& settings) {
  settings.boundX = state.boundX;
  settings.boundY = state.boundY;
  settings.fitMode = state.fitMode;
  settings.orientation = state.orientation;
  settings.layoutMode = state.layoutMode;
  settings.manualX = state.manualX;
  settings.manualY = state.manualY;
  settings.marginLeft = state.marginLeft;
  settings.marginRight = state.marginRight;
  settings.marginTop = state.marginTop;
  settings.marginBottom = state.marginBottom;
  settings.unit = state.unit;
  settings.printInformation = state.printInformation;
  settings.finishing = state.finishing;
}

queue::PrinterFont printerFontOf(const FontSetting& font) {
  return {font.name, font.pointSize, font.bold};
}

FontSetting fontSettingOf(const queue::PrinterFont& font) {
  return {font.name, font.pointSize, font.bold};
}

}  // namespace lumora::persist
