#include "persist/settings_file.h"

#include <algorithm>
#include <system_error>

#include "common/line_file.h"
#include "common/numeric.h"
#include "queue/units.h"

namespace lumora::persist {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNotUsed = "<not used>";

std::string folderText(const fs::path& folder) {
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

bool readFontStyle(LineReader& reader, bool& bold) {
  std::string style;
  if (!reader.readText(style)) return false;
  bold = style == "bold";
  return true;
}

void readFont(LineReader& reader, FontSetting& font) {
  reader.readText(font.name);
  reader.readInt(font.pointSize);
  readFontStyle(reader, font.bold);
}

bool readBoundText(LineReader& reader, double& bound) { return reader.readReal(bound); }

void readValidatedText(LineReader& reader, auto& value, auto fromText) {
  std::string text;
  if (reader.readText(text)) value = fromText(text);
}

constexpr std::string_view kCameraOrientationName = "CameraOrientation";

constexpr std::string_view kTypeFilterPrefix = "TypeFilter_";

// "TypeFilter_webp=FALSE": anything but a flag keeps the default.
void readNewTypeFilter(std::string_view name, std::string_view value, Settings& s) {
  if (!name.starts_with(kTypeFilterPrefix) || (value != "TRUE" && value != "FALSE")) return;
  for (size_t i = 0; i < kNewTypeFilterNames.size(); ++i) {
    if (name.substr(kTypeFilterPrefix.size()) == kNewTypeFilterNames[i]) s.newTypeFilters[i] = value == "TRUE";
  }
}

// The "Name=VALUE" lines after the 81.
void readExtraLines(LineReader& reader, Settings& s) {
  std::string line;
  while (reader.readText(line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view name = std::string_view(line).substr(0, equals);
    const std::string_view value = std::string_view(line).substr(equals + 1);
    if (name == kCameraOrientationName) {
      // Anything but a flag keeps the default.
      if (value == "TRUE") s.cameraOrientation = true;
      if (value == "FALSE") s.cameraOrientation = false;
    }
    readNewTypeFilter(name, value, s);
  }
}

std::string pageEditorDisplayFrom(const std::string& text) {
  const bool known = std::find(kPageEditorDisplays.begin(), kPageEditorDisplays.end(), text) !=
                     kPageEditorDisplays.end();
  return known ? text : std::string("All Images");
}

}  // namespace

Settings defaultSettings(const fs::path& startupFolder) {
  Settings settings;
  settings.browseFolder = folderText(startupFolder);
  return settings;
}

SettingsRead parseSettings(std::string_view content, const fs::path& startupFolder) {
  SettingsRead read;
  read.fileFound = true;
  Settings& s = read.settings;
  s = defaultSettings(startupFolder);
  LineReader reader{std::string(content)};

  reader.readText(s.browseFolder);
  readBoundText(reader, s.boundX);
  std::string line3;
  if (reader.readText(line3)) s.boundY = readLeadingReal(line3);
  // The earlier, three-line form held the orientation where the vertical
  // bound is now.
  if (reader.linesRead() >= 3 && s.boundY == 0) {
    read.earlierForm = true;
    s.orientation = queue::orientationFromText(line3);
    s.boundY = 4.0;
    s.boundX = std::max(s.boundX, queue::kMinimumBound);
    return read;
  }
  readValidatedText(reader, s.orientation, queue::orientationFromText);
  readValidatedText(reader, s.fitMode, queue::fitModeFromText);
  reader.readFlag(s.printInformation, /*ignoreCase=*/true);
  reader.readReal(s.monitorGamma);
  readValidatedText(reader, s.layoutMode, queue::layoutModeFromText);
  reader.readReal(s.manualX);
  reader.readReal(s.manualY);
  reader.readText(s.fileManager);
  readValidatedText(reader, s.pageEditorDisplay, pageEditorDisplayFrom);
  reader.readFlag(s.thumbnailView);
  bool english = true;
  if (reader.readFlag(english)) s.unit = english ? queue::Unit::English : queue::Unit::Metric;
  reader.readReal(s.screenAspect);
  reader.readFlag(s.slideShowImages);
  reader.readFlag(s.saveThumbnails);
  reader.readText(s.flashFrom);
  reader.readText(s.flashTo);
  reader.readText(s.flashPattern);
  reader.readInt(s.mainWindow.top);
  reader.readInt(s.mainWindow.left);
  reader.readInt(s.mainWindow.width);
  reader.readInt(s.mainWindow.height);
  for (DropSize& size : s.dropSizes) {
    reader.readReal(size.first);
    reader.readReal(size.second);
  }
  int32_t filter = 1;
  if (reader.readInt(filter)) {
    s.interpolationFilter = filter == 1 ? InterpolationFilter::BicubicSpline : InterpolationFilter::Mitchell;
  }
  reader.readInt(s.interpolationThreshold);
  readFont(reader, s.printerFont);
  reader.readReal(s.marginLeft);
  reader.readReal(s.marginRight);
  reader.readReal(s.marginTop);
  reader.readReal(s.marginBottom);
  readFont(reader, s.thumbnailFont);
  reader.readFlag(s.printPrescaling);
  reader.readInt(s.pageEditorWindow.left);
  reader.readInt(s.pageEditorWindow.top);
  reader.readInt(s.pageEditorWindow.width);
  reader.readInt(s.pageEditorWindow.height);
  reader.readFlag(s.globalFilter);
  reader.skipLine();
  reader.readInt(s.infoWindowTop);
  reader.readInt(s.infoWindowLeft);
  reader.readText(s.renameTemplate);
  // The panel height is a number token followed by whatever the line holds.
  reader.readInt(s.filePanelHeight);
  for (bool& typeFilter : s.typeFilters) reader.readFlag(typeFilter);
  reader.readFlag(s.slideShowFullScreen);
  reader.readFlag(s.stampSlideNumber);
  reader.readFlag(s.stampDateTime);
  reader.readFlag(s.userAdvance);
  reader.readFlag(s.nextSlideOrder);
  reader.readText(s.displayForText);
  reader.readFlag(s.showSlideShowOptions);
  reader.readFlag(s.hairlineBorder);
  readExtraLines(reader, s);

  // The file holds the bound boxes' text, millimetres in Metric.
  if (s.unit == queue::Unit::Metric) {
    s.boundX /= queue::kMmPerInch;
    s.boundY /= queue::kMmPerInch;
  }
  if (!(s.boundX >= queue::kMinimumBound)) s.boundX = queue::kMinimumBound;
  if (!(s.boundY >= queue::kMinimumBound)) s.boundY = queue::kMinimumBound;
  return read;
}

namespace {

void finishStartupRead(SettingsRead& read, const fs::path& startupFolder, bool shiftHeld) {
  if (shiftHeld) {
    read.safeStart = true;
    read.settings.thumbnailView = false;
  }
  std::error_code error;
  if (!fs::is_directory(read.settings.browseFolder, error)) read.settings.browseFolder = folderText(startupFolder);
}

}  // namespace

std::optional<SettingsRead> readSettingsFile(const fs::path& file, const fs::path& startupFolder, bool shiftHeld) {
  const std::optional<std::string> content = readWholeFile(file);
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
  return !read.safeStart && fs::is_regular_file(startupFolder / kPrinterSetupFileName, error);
}

std::vector<std::string> settingsLines(const Settings& s) {
  LineWriter writer;
  const auto font = [&](const FontSetting& f) {
    writer.text(f.name);
    writer.integer(f.pointSize);
    writer.text(f.bold ? "bold" : "normal");
  };
  writer.text(s.browseFolder);
  writer.text(queue::boundBoxText(s.boundX, s.unit));
  writer.text(queue::boundBoxText(s.boundY, s.unit));
  writer.text(queue::orientationText(s.orientation));
  writer.text(queue::fitModeText(s.fitMode));
  writer.flag(s.printInformation);
  writer.real(s.monitorGamma);
  writer.text(queue::layoutModeText(s.layoutMode));
  writer.text(formatFixed(s.manualX, 2, 5));
  writer.text(formatFixed(s.manualY, 2, 5));
  writer.text(s.fileManager);
  writer.text(s.pageEditorDisplay);
  writer.flag(s.thumbnailView);
  writer.flag(s.unit == queue::Unit::English);
  writer.real(s.screenAspect);
  writer.flag(s.slideShowImages);
  writer.flag(s.saveThumbnails);
  writer.text(s.flashFrom);
  writer.text(s.flashTo);
  writer.text(s.flashPattern);
  writer.integer(s.mainWindow.top);
  writer.integer(s.mainWindow.left);
  writer.integer(s.mainWindow.width);
  writer.integer(s.mainWindow.height);
  for (const DropSize& size : s.dropSizes) {
    writer.real(size.first);
    writer.real(size.second);
  }
  writer.integer(s.interpolationFilter == InterpolationFilter::BicubicSpline ? 1 : 2);
  writer.integer(s.interpolationThreshold);
  font(s.printerFont);
  writer.real(s.marginLeft);
  writer.real(s.marginRight);
  writer.real(s.marginTop);
  writer.real(s.marginBottom);
  font(s.thumbnailFont);
  writer.flag(s.printPrescaling);
  writer.integer(s.pageEditorWindow.left);
  writer.integer(s.pageEditorWindow.top);
  writer.integer(s.pageEditorWindow.width);
  writer.integer(s.pageEditorWindow.height);
  writer.flag(s.globalFilter);
  writer.text(kNotUsed);
  writer.integer(s.infoWindowTop);
  writer.integer(s.infoWindowLeft);
  writer.text(s.renameTemplate);
  writer.integer(s.filePanelHeight);
  for (bool typeFilter : s.typeFilters) writer.flag(typeFilter);
  writer.flag(s.slideShowFullScreen);
  writer.flag(s.stampSlideNumber);
  writer.flag(s.stampDateTime);
  writer.flag(s.userAdvance);
  writer.flag(s.nextSlideOrder);
  writer.text(s.displayForText);
  writer.flag(s.showSlideShowOptions);
  writer.flag(s.hairlineBorder);

  std::vector<std::string> lines;
  LineReader reader(writer.content());
  std::string line;
  while (reader.readText(line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> settingsExtraLines(const Settings& s) {
  std::vector<std::string> lines{std::string(kCameraOrientationName) + "=" + (s.cameraOrientation ? "TRUE" : "FALSE")};
  for (size_t i = 0; i < kNewTypeFilterNames.size(); ++i) {
    lines.push_back(std::string(kTypeFilterPrefix) + std::string(kNewTypeFilterNames[i]) + "=" +
                    (s.newTypeFilters[i] ? "TRUE" : "FALSE"));
  }
  return lines;
}

Status writeSettings(const fs::path& startupFolder, const Settings& settings) {
  std::string content;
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
  return state;
}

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
}

queue::PrinterFont printerFontOf(const FontSetting& font) { return {font.name, font.pointSize, font.bold}; }

FontSetting fontSettingOf(const queue::PrinterFont& font) { return {font.name, font.pointSize, font.bold}; }

}  // namespace lumora::persist
