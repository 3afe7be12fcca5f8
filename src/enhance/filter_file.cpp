/*
 * Names each image's filter file and reads and writes the filter as one value per line. A single
 * static table of fields drives both directions, so writing and reading agree on the order.
 * readFilterFile falls back to the global filter file and refreshes the caller's applied snapshot
 * on every path. The queue helpers rebuild queue lines after filter files are removed.
 */
#include "enhance/filter_file.h"

#include <algorithm>
#include <system_error>

#include "common/line_fields.h"
#include "common/numeric.h"

namespace lumora::enhance {

namespace fs = std::filesystem;

std::string filterStem(std::string_view imagePath) {
  // The underscore goes before the last dot and the extension stays. "photo.jpg" gives
  // "photo_.jpg", so filterFileOf yields "photo_.jpg.flt"; "photo" gives "photo_" and
  // "photo_.flt".
  const size_t dot = imagePath.rfind('.');
  std::string stem(imagePath);
  if (dot == std::string_view::npos) return stem + "_";
  stem.insert(dot, "_");
  return stem;
}

std::string filterFileOf(std::string_view imagePath) {
  return filterStem(imagePath) + ".flt";
}

fs::path globalFilterFile(const fs::path& startupFolder) {
  return startupFolder / kGlobalFilterName;
}

namespace {

using FilterFields = LineFields<FilterParams>;
using F = FilterFields;

// From the line after the mirror switch to the end: with the blemish
// corrector on, its mode, the spot count and the spots; then the exposure
// correction. A reader tells the two apart by the first line: a flag is the
// exposure correction.
F::Field blemishesAndExposure() {
  return {[](LineReader& reader, FilterParams& params) {
            std::string line;
            // With no line left, exposureCorrection stays false, as readFilterLines set it.
            if (!reader.readText(line)) return;
            // Anything but the two flag texts is taken as a blemish mode, followed by the count,
            // three lines per spot, then the exposure flag.
            if (line != "TRUE" && line != "FALSE") {
              params.blemishMode = line;
              int32_t count = 0;
              // A count of 0 or below reads no spots.
              reader.readInt(count);
              // A file ending inside the list keeps the complete spots.
              std::vector<BlemishSpot> spots;
              for (int32_t i = 0; i < count; ++i) {
                BlemishSpot spot;
                if (!reader.readText(spot.x) || !reader.readText(spot.y) || !reader.readText(spot.radius)) break;
                spots.push_back(std::move(spot));
              }
              params.blemishes = std::move(spots);
              // `line` is reused for the exposure flag that follows the list.
              reader.readText(line);
            }
            params.exposureCorrection = line == "TRUE";
          },
          [](LineWriter& writer, const FilterParams& params) {
            // The block is written only with the corrector on. With it off, the mirror switch is
            // followed directly by the exposure flag, which is how the reader tells the two apart.
            if (params.blemishCorrector) {
              writer.text(params.blemishMode);
              // The count is capped by the rows held, so indexing stays inside the vector. Mode
              // "Always" with 2 spots writes "Always", 2, then x, y and radius twice.
              const int count = std::min<int>(params.spotCount, static_cast<int>(params.blemishes.size()));
              writer.integer(count);
              for (int i = 0; i < count; ++i) {
                writer.text(params.blemishes[i].x);
                writer.text(params.blemishes[i].y);
                writer.text(params.blemishes[i].radius);
              }
            }
            writer.flag(params.exposureCorrection);
          }};
}

// The lines in file order.
const FilterFields& filterFields() {
  // Built on first use and kept; C++ runs a function-local static's initialization only once, even
  // across threads.
  static const FilterFields fields = [] {
    FilterFields f;
    f << F::fixed(kFilterVersion);  // 1: ignored when read
    // 2-11: the editor's texts, as entered.
    f << F::text(&FilterParams::texts, &FilterTexts::brightness);  // 2
    f << F::text(&FilterParams::texts, &FilterTexts::contrast);
    f << F::text(&FilterParams::texts, &FilterTexts::sharpen);
    f << F::text(&FilterParams::texts, &FilterTexts::red);
    f << F::text(&FilterParams::texts, &FilterTexts::green);
    f << F::text(&FilterParams::texts, &FilterTexts::blue);
    f << F::text(&FilterParams::texts, &FilterTexts::yellow);
    f << F::text(&FilterParams::texts, &FilterTexts::magenta);
    f << F::text(&FilterParams::texts, &FilterTexts::cyan);
    f << F::text(&FilterParams::texts, &FilterTexts::rotation);
    f << F::real(&FilterParams::cropLeft);  // 12
    f << F::real(&FilterParams::cropTop);
    f << F::real(&FilterParams::cropRight);
    f << F::real(&FilterParams::cropBottom);
    f << F::flag(&FilterParams::darkCurrentFix);  // 16
    f << F::flag(&FilterParams::highIsoNoiseFilter);
    f << F::flag(&FilterParams::blemishCorrector);
    f << F::flag(&FilterParams::mirror);  // 19
    f << blemishesAndExposure();
    return f;
  }();
  return fields;
}

}  // namespace

std::string filterFileContent(const FilterParams& params) {
  LineWriter writer;
  filterFields().write(writer, params);
  return writer.content();
}

void readFilterLines(LineReader& reader, FilterParams& params) {
  // Crop and switches are zeroed first, so a file that ends early leaves them off rather than
  // keeping the caller's values. Texts, mode and rows are not reset here.
  params.cropLeft = params.cropTop = params.cropRight = params.cropBottom = 0;
  params.darkCurrentFix = params.highIsoNoiseFilter = params.blemishCorrector = false;
  params.mirror = params.exposureCorrection = false;
  filterFields().read(reader, params);
  // The parse runs even after a short file, so the parsed values match the texts that were read.
  parseFilterParams(params);
}

bool readFilterFile(const fs::path& filterFile, FilterParams& params, const GlobalFilter& global,
                    AppliedFilter& snapshot) {
  std::error_code error;
  fs::path source = filterFile;
  // The error_code overloads do not throw; an error counts as the file not existing.
  if (!fs::exists(filterFile, error)) {
    if (!global.on || !fs::exists(global.file, error)) {
      // With nothing read, the snapshot is taken from `params` as given.
      snapshot = appliedFilterOf(params);
      return false;
    }
    // The global file is used only while it is switched on and present.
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
  // noFilters ignores every filter file, the global one included.
  if (global.noFilters) return std::nullopt;
  FilterParams params;
  AppliedFilter ignored;
  if (!readFilterFile(filterFileOf(imagePath), params, global, ignored)) return std::nullopt;
  return geometryOf(params);
}

bool hasFilterFile(std::string_view imagePath) {
  std::error_code error;
  // Only the image's own file counts, not the global fallback.
  return fs::exists(filterFileOf(imagePath), error);
}

void remarkQueueLines(queue::PrintQueue& queue, int32_t dpiX, int32_t dpiY, queue::Unit unit,
                      const FilterFileProbe& probe) {
  // Queue positions are 1-based, up to entryCount.
  for (int position = 1; position <= queue.entryCount(); ++position) {
    queue::QueueEntry& entry = queue.entry(position);
    // The entry keeps its path apart from the line, so a "<" in a folder
    // name survives.
    entry.line = queue::queueLine(entry.fileName, entry.placement, dpiX, dpiY, unit, probe(entry.fileName));
  }
}

std::vector<std::string> deleteSelectedFilters(queue::PrintQueue& queue, int32_t dpiX, int32_t dpiY, queue::Unit unit,
                                               const GlobalFilter& global) {
  std::vector<std::string> failed;
  for (const queue::QueueEntry& entry : queue.entries()) {
    if (!entry.selected) continue;
    const fs::path file = filterFileOf(entry.fileName);
    std::error_code error;
    if (!fs::exists(file, error)) continue;
    // An image whose filter path is the global filter file keeps it.
    if (!global.file.empty() && fs::equivalent(file, global.file, error)) continue;
    // A removal that reports an error is listed with its message, and the loop goes on.
    if (!fs::remove(file, error) && error) failed.push_back(file.string() + ": " + error.message());
  }
  // Every entry's line is rebuilt, selected or not.
  remarkQueueLines(queue, dpiX, dpiY, unit);
  return failed;
}

}  // namespace lumora::enhance
