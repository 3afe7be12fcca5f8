#include "enhance/filter_file.h"

#include <system_error>

#include "common/numeric.h"

namespace lumora::enhance {

namespace fs = std::filesystem;

std::string filterStem(std::string_view imagePath) {
  const size_t dot = imagePath.rfind('.');
  std::string stem(imagePath);
  if (dot == std::string_view::npos) return stem + "_";
  stem.insert(dot, "_");
  return stem;
}

std::string filterFileOf(std::string_view imagePath) { return filterStem(imagePath) + ".flt"; }

fs::path globalFilterFile(const fs::path& startupFolder) { return startupFolder / kGlobalFilterName; }

std::string filterFileContent(const FilterParams& params) {
  LineWriter writer;
  writer.text(kFilterVersion);
  const FilterTexts& t = params.texts;
  for (const std::string* text : {&t.brightness, &t.contrast, &t.sharpen, &t.red, &t.green, &t.blue, &t.yellow,
                                  &t.magenta, &t.cyan, &t.rotation}) {
    writer.text(*text);
  }
  writer.real(params.cropLeft);
  writer.real(params.cropTop);
  writer.real(params.cropRight);
  writer.real(params.cropBottom);
  writer.flag(params.darkCurrentFix);
  writer.flag(params.highIsoNoiseFilter);
  writer.flag(params.blemishCorrector);
  writer.flag(params.mirror);
  if (params.blemishCorrector) {
    writer.text(params.blemishMode);
    const int count = std::min<int>(params.spotCount, static_cast<int>(params.blemishes.size()));
    writer.integer(count);
    for (int i = 0; i < count; ++i) {
      writer.text(params.blemishes[i].x);
      writer.text(params.blemishes[i].y);
      writer.text(params.blemishes[i].radius);
    }
  }
  writer.flag(params.exposureCorrection);
  return writer.content();
}

void readFilterLines(LineReader& reader, FilterParams& params) {
  params.cropLeft = params.cropTop = params.cropRight = params.cropBottom = 0;
  params.darkCurrentFix = params.highIsoNoiseFilter = params.blemishCorrector = false;
  params.mirror = params.exposureCorrection = false;

  reader.skipLine();
  FilterTexts& t = params.texts;
  for (std::string* text : {&t.brightness, &t.contrast, &t.sharpen, &t.red, &t.green, &t.blue, &t.yellow,
                            &t.magenta, &t.cyan, &t.rotation}) {
    reader.readText(*text);
  }
  reader.readReal(params.cropLeft);
  reader.readReal(params.cropTop);
  reader.readReal(params.cropRight);
  reader.readReal(params.cropBottom);
  reader.readFlag(params.darkCurrentFix);
  reader.readFlag(params.highIsoNoiseFilter);
  reader.readFlag(params.blemishCorrector);
  reader.readFlag(params.mirror);

  std::string line;
  if (reader.readText(line)) {
    if (line != "TRUE" && line != "FALSE") {
      // The blemish block: the mode, the count, then the spots.
      params.blemishMode = line;
      int32_t count = 0;
      reader.readInt(count);
      std::vector<BlemishSpot> spots;
      for (int32_t i = 0; i < count; ++i) {
        BlemishSpot spot;
        if (!reader.readText(spot.x) || !reader.readText(spot.y) || !reader.readText(spot.radius)) break;
        spots.push_back(std::move(spot));
      }
      params.blemishes = std::move(spots);
      reader.readText(line);
    }
    params.exposureCorrection = line == "TRUE";
  }
  parseFilterParams(params);
}

bool readFilterFile(const fs::path& filterFile, FilterParams& params, const GlobalFilter& global,
                    AppliedFilter& snapshot) {
  std::error_code error;
  fs::path source = filterFile;
  if (!fs::exists(filterFile, error)) {
    if (!global.on || !fs::exists(global.file, error)) {
      snapshot = appliedFilterOf(params);
      return false;
    }
    source = global.file;
  }
  std::optional<LineReader> reader = LineReader::open(source);
  if (!reader) {
    snapshot = appliedFilterOf(params);
    return false;
  }
  readFilterLines(*reader, params);
  snapshot = appliedFilterOf(params);
  return true;
}

bool writeFilterFile(const fs::path& filterFile, const FilterParams& params) {
  return writeFileAtomically(filterFile, filterFileContent(params)).ok();
}

std::string filterSaveFailedMessage(std::string_view fileName) {
  return std::string(fileName) + " could not be saved.\nWrite access denied.";
}

std::optional<queue::FilterGeometry> filterGeometryFor(std::string_view imagePath, const GlobalFilter& global) {
  FilterParams params;
  AppliedFilter ignored;
  if (!readFilterFile(filterFileOf(imagePath), params, global, ignored)) return std::nullopt;
  return geometryOf(params);
}

bool hasFilterFile(std::string_view imagePath) {
  std::error_code error;
  return fs::exists(filterFileOf(imagePath), error);
}

void remarkQueueLines(queue::PrintQueue& queue, int32_t dpiX, int32_t dpiY, queue::Unit unit,
                      const FilterFileProbe& probe) {
  for (int position = 1; position <= queue.entryCount(); ++position) {
    queue::QueueEntry& entry = queue.entry(position);
    // The entry keeps its path apart from the line, so a "<" in a folder
    // name survives.
    entry.line = queue::queueLine(entry.fileName, entry.placement, dpiX, dpiY, unit, probe(entry.fileName));
  }
}

std::vector<std::string> deleteSelectedFilters(queue::PrintQueue& queue, int32_t dpiX, int32_t dpiY,
                                               queue::Unit unit, const GlobalFilter& global) {
  std::vector<std::string> failed;
  for (const queue::QueueEntry& entry : queue.entries()) {
    if (!entry.selected) continue;
    const fs::path file = filterFileOf(entry.fileName);
    std::error_code error;
    if (!fs::exists(file, error)) continue;
    if (!global.file.empty() && fs::equivalent(file, global.file, error)) continue;
    if (!fs::remove(file, error) && error) failed.push_back(file.string() + ": " + error.message());
  }
  remarkQueueLines(queue, dpiX, dpiY, unit);
  return failed;
}

}  // namespace lumora::enhance
