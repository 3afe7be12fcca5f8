// settings and filter-file: the settings file and filter files as Lumora
// reads them.

#include <filesystem>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/output_files.h"
#include "common/numeric.h"
#include "enhance/filter_file.h"
#include "persist/program_folders.h"
#include "persist/settings_file.h"

namespace lumora::cli {

namespace fs = std::filesystem;
using persist::Settings;

namespace {

// A font is written as an object under `name`, holding its name, point size and boldness.
void writeFont(JsonWriter& json, std::string_view name, const persist::FontSetting& font) {
  json.key(name).beginObject();
  json.key("name").value(font.name);
  json.key("pointSize").value(font.pointSize);
  json.key("bold").value(font.bold);
  json.endObject();
}

void writeGeometry(JsonWriter& json, std::string_view name, const persist::WindowGeometry& geometry) {
  json.key(name).beginObject();
  json.key("left").value(geometry.left);
  json.key("top").value(geometry.top);
  json.key("width").value(geometry.width);
  json.key("height").value(geometry.height);
  json.endObject();
}

// "fileFound" and "earlierForm" describe the read itself, and every other key reports a setting.
// Enumerations are written as text, and "lines" holds the lines settingsLines gives for these
// settings.
std::string settingsJson(const persist::SettingsRead& read) {
  const Settings& s = read.settings;
  JsonWriter json;
  json.beginObject();
  json.key("fileFound").value(read.fileFound);
  json.key("earlierForm").value(read.earlierForm);
  json.key("browseFolder").value(s.browseFolder);
  json.key("boundX").value(s.boundX);
  json.key("boundY").value(s.boundY);
  json.key("orientation").value(queue::orientationText(s.orientation));
  json.key("fitMode").value(queue::fitModeText(s.fitMode));
  json.key("printInformation").value(s.printInformation);
  json.key("monitorGamma").value(s.monitorGamma);
  json.key("layoutMode").value(queue::layoutModeText(s.layoutMode));
  json.key("manualX").value(s.manualX);
  json.key("manualY").value(s.manualY);
  json.key("fileManager").value(s.fileManager);
  json.key("pageEditorDisplay").value(s.pageEditorDisplay);
  json.key("thumbnailView").value(s.thumbnailView);
  // Every unit other than English is reported as "Metric".
  json.key("unit").value(s.unit == queue::Unit::English ? "English" : "Metric");
  json.key("screenAspect").value(s.screenAspect);
  json.key("slideShowImages").value(s.slideShowImages);
  json.key("saveThumbnails").value(s.saveThumbnails);
  json.key("flashFrom").value(s.flashFrom);
  json.key("flashTo").value(s.flashTo);
  json.key("flashSpec").value(s.flashPattern);
  writeGeometry(json, "mainWindow", s.mainWindow);
  json.key("dropSizes").beginArray();
  // Each drop size becomes a two-number array, with its first value and then its second.
  for (const persist::DropSize& size : s.dropSizes) json.beginArray().value(size.first).value(size.second).endArray();
  json.endArray();
  // Every filter other than BicubicSpline is reported as "Mitchell".
  json.key("interpolationFilter")
      .value(s.interpolationFilter == persist::InterpolationFilter::BicubicSpline ? "Bicubic spline" : "Mitchell");
  json.key("interpolationThreshold").value(s.interpolationThreshold);
  writeFont(json, "printerFont", s.printerFont);
  json.key("marginLeft").value(s.marginLeft);
  json.key("marginRight").value(s.marginRight);
  json.key("marginTop").value(s.marginTop);
  json.key("marginBottom").value(s.marginBottom);
  writeFont(json, "thumbnailFont", s.thumbnailFont);
  json.key("printPrescaling").value(s.printPrescaling);
  writeGeometry(json, "pageEditorWindow", s.pageEditorWindow);
  json.key("globalFilter").value(s.globalFilter);
  json.key("infoWindowTop").value(s.infoWindowTop);
  json.key("infoWindowLeft").value(s.infoWindowLeft);
  json.key("renameTemplate").value(s.renameTemplate);
  json.key("filePanelHeight").value(s.filePanelHeight);
  json.key("typeFilters").beginObject();
  // The keys come from kTypeFilterNames at the same index, so that table needs an entry for each
  // of the type filters.
  for (size_t i = 0; i < s.typeFilters.size(); ++i) json.key(persist::kTypeFilterNames[i]).value(s.typeFilters[i]);
  json.endObject();
  json.key("slideShowFullScreen").value(s.slideShowFullScreen);
  json.key("stampSlideNumber").value(s.stampSlideNumber);
  json.key("stampDateTime").value(s.stampDateTime);
  json.key("userAdvance").value(s.userAdvance);
  json.key("nextSlideOrder").value(s.nextSlideOrder);
  json.key("displayForText").value(s.displayForText);
  json.key("showSlideShowOptions").value(s.showSlideShowOptions);
  json.key("hairlineBorder").value(s.hairlineBorder);
  json.key("lines").beginArray();
  for (const std::string& line : persist::settingsLines(s)) json.value(line);
  json.endArray();
  json.endObject();
  return json.text();
}

// This uses the error-code form of current_path, so a working folder that cannot be read becomes a
// usage error carrying the system's message instead of an uncaught filesystem exception.
fs::path workingFolder() {
  std::error_code error;
  fs::path folder = fs::current_path(error);
  if (error) throw UsageError("the working folder cannot be read: " + error.message());
  return folder;
}

}  // namespace

std::string runSettings(const std::vector<std::string>& args) {
  // The working folder is read before the options, because both modes need it: as the start of the
  // default settings and as the place the settings file is looked for.
  const fs::path startup = workingFolder();
  const Options options(args, {"--write-defaults"}, {"--overwrite"});
  const bool overwrite = options.has("--overwrite");
  if (const std::optional<std::string> target = options.value("--write-defaults")) {
    options.requireNoOperands();
    // Defaults come from no input, so there are no sources to protect; only an existing file or a
    // non-file entry can stand in the way.
    checkOutput(*target, {}, overwrite);
    std::string content;
    // Each line, the last included, ends in a carriage return and line feed.
    for (const std::string& line : persist::settingsLines(persist::defaultSettings(startup))) content += line + "\r\n";
    writeOutput(*target, overwrite, [&](const fs::path& file) { return writeFileAtomically(file, content); });
    JsonWriter json;
    json.beginObject().key("written").value(*target).endObject();
    return json.text();
  }
  // --overwrite means nothing without a file to write, so it is refused here instead of being
  // silently ignored.
  if (overwrite) throw UsageError("--overwrite goes with --write-defaults FILE");
  // Zero or one FILE is accepted; a second operand is a usage error.
  const std::vector<std::string> files = options.files("FILE", 0, 1);
  // The settings the window would start with: the user's, or the start
  // folder's own in portable use.
  if (files.empty()) {
    const persist::ProgramFolders folders = persist::programFolders(startup, persist::userFolderVariables());
    return settingsJson(persist::readSettings(folders.settings, false));
  }
  requireInputFile(files[0]);
  // A named file is read against the start folder; an empty optional means it could not be read at
  // all.
  const std::optional<persist::SettingsRead> read = persist::readSettingsFile(files[0], startup, false);
  if (!read) throw UsageError(files[0] + ": cannot be read");
  return settingsJson(*read);
}

std::string runFilterFile(const std::vector<std::string>& args) {
  const Options options(args, {"--stem"}, {});
  // --stem reports the stem and the filter file name that go with an image name, and in this mode
  // no FILE operand may be given.
  if (const std::optional<std::string> image = options.value("--stem")) {
    options.requireNoOperands();
    JsonWriter json;
    json.beginObject();
    json.key("stem").value(enhance::filterStem(*image));
    json.key("filterFile").value(enhance::filterFileOf(*image));
    json.endObject();
    return json.text();
  }
  const std::string file = options.file("FILE.flt");
  requireInputFile(file);

  // The parameters are cleared before reading, so anything the file does not set is reported in
  // its cleared state.
  enhance::FilterParams params;
  enhance::clearFilterParams(params);
  enhance::AppliedFilter snapshot;
  std::error_code error;
  // The error-code form of is_regular_file never throws, and a failed check or a failed read both
  // give the same usage error.
  if (!fs::is_regular_file(file, error) || !enhance::readFilterFile(file, params, {}, snapshot)) {
    throw UsageError(file + ": cannot be read");
  }
  // An empty file is no filter at all, not a neutral one.
  if (std::optional<LineReader> reader = LineReader::open(file); !reader || reader->atEnd()) {
    throw UsageError(file + ": holds no filter (the file is empty)");
  }
  // "texts" and "working" report the same ten adjustments, once each from the two parts of the
  // parameters.
  const enhance::FilterTexts& t = params.texts;
  const enhance::FilterWorking& w = params.working;
  JsonWriter json;
  json.beginObject();
  json.key("texts").beginObject();
  json.key("brightness").value(t.brightness);
  json.key("contrast").value(t.contrast);
  json.key("sharpen").value(t.sharpen);
  json.key("red").value(t.red);
  json.key("green").value(t.green);
  json.key("blue").value(t.blue);
  json.key("yellow").value(t.yellow);
  json.key("magenta").value(t.magenta);
  json.key("cyan").value(t.cyan);
  json.key("rotation").value(t.rotation);
  json.endObject();
  json.key("working").beginObject();
  json.key("brightness").value(w.brightness);
  json.key("contrast").value(w.contrast);
  json.key("sharpen").value(w.sharpen);
  json.key("red").value(w.red);
  json.key("green").value(w.green);
  json.key("blue").value(w.blue);
  json.key("yellow").value(w.yellow);
  json.key("magenta").value(w.magenta);
  json.key("cyan").value(w.cyan);
  json.key("rotation").value(w.rotation);
  json.endObject();
  json.key("cropLeft").value(params.cropLeft);
  json.key("cropTop").value(params.cropTop);
  json.key("cropRight").value(params.cropRight);
  json.key("cropBottom").value(params.cropBottom);
  json.key("darkCurrentFix").value(params.darkCurrentFix);
  json.key("highIsoNoiseFilter").value(params.highIsoNoiseFilter);
  json.key("blemishCorrector").value(params.blemishCorrector);
  json.key("mirror").value(params.mirror);
  json.key("exposureCorrection").value(params.exposureCorrection);
  json.key("blemishMode").value(params.blemishMode);
  json.key("blemishCount").value(params.blemishCount());
  json.key("blemishes").beginArray();
  // Each of the first spotCount spots becomes an array of [x, y, radius], each taken as the
  // leading integer of its text field.
  for (int i = 0; i < params.spotCount; ++i) {
    const enhance::BlemishSpot& spot = params.blemishes[i];
    json.beginArray()
        .value(readLeadingInt(spot.x))
        .value(readLeadingInt(spot.y))
        .value(readLeadingInt(spot.radius))
        .endArray();
  }
  json.endArray();
  // "neutral" is isNeutral's verdict on the whole parameter set just read.
  json.key("neutral").value(enhance::isNeutral(params));
  json.endObject();
  return json.text();
}

}  // namespace lumora::cli
