// filter, resample and prepare: the pixel engine on image files.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/output_files.h"
#include "common/line_file.h"
#include "document/filter_application.h"
#include "enhance/filter_file.h"
#include "enhance/filtered_pipeline.h"
#include "files/thumbnail_cache.h"
#include "imaging/codec_backend.h"
#include "persist/program_folders.h"
#include "persist/settings_file.h"
#include "print/print_preparation.h"
#include "print/resample.h"

namespace lumora::cli {

namespace fs = std::filesystem;

namespace {

// Only ASCII letters are lowered, each char cast to unsigned char first because tolower is
// undefined for negative values: "Photo.TIF" gives ".tif", and a name with no dot gives "".
std::string lowerExtension(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Checked before any work, so a bad name does not cost a filter run.
void checkOutputName(const std::string& output) {
  const std::string extension = lowerExtension(output);
  // ".tiff" counts as a TIFF name here; a name with no extension is refused.
  if (extension != ".bmp" && extension != ".png" && extension != ".tif" && extension != ".tiff") {
    throw UsageError("option -o: OUT must end in .bmp, .png or .tif (was '" + output + "')");
  }
}

void writeByExtension(imaging::ImageCodec& codec, const std::string& output, bool overwrite,
                      const imaging::Image& image) {
  const std::string extension = lowerExtension(output);
  writeOutput(output, overwrite, [&](const fs::path& file) {
    imaging::CodecResult written;
    // Dispatch is on the extension alone. ".tif" and ".tiff" both fall to the TIFF branch, which
    // relies on checkOutputName having refused every other extension.
    if (extension == ".bmp") {
      written = codec.writeBmp(file, image);
    } else if (extension == ".png") {
      written = codec.writePng(file, image);
    } else {
      written = codec.writeTiff(file, image);
    }
    // A codec failure becomes a failed Status carrying the codec's own message, handed back to
    // writeOutput.
    return written.ok() ? Status{} : Status::failure(written.message);
  });
  // A file written over (an image of the folder among them) loses its
  // cached thumbnail.
  files::programThumbnailCache().imageRewritten(output);
}

print::ResampleFilter parseResampleFilter(const std::optional<std::string>& text) {
  // No --filter means the bicubic spline. Names are matched exactly, so "Bicubic" is refused.
  if (!text || *text == "bicubic") return print::ResampleFilter::BicubicSpline;
  if (*text == "mitchell") return print::ResampleFilter::Mitchell;
  throw UsageError("option --filter: unknown filter '" + *text + "' (expected bicubic or mitchell)");
}

queue::FitMode parseStrictFitMode(const std::string& text) {
  // The text must equal one mode's text exactly, case and spaces included, such as "Crop Image";
  // anything else throws.
  for (queue::FitMode mode : queue::kFitModes) {
    if (queue::fitModeText(mode) == text) return mode;
  }
  throw UsageError("option --fit-mode: unknown mode '" + text +
                   "' (expected \"Rotate Image\", \"Rotate Bounds\" or \"Crop Image\")");
}

int32_t parseWholeNumber(const std::string& option, const std::string& text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a leading minus, so "-5" passes, while "+5", "5.0" and trailing text do not.
  // The empty check gives "" the same malformed message.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    throw UsageError("option " + option + ": malformed value '" + text + "' (expected a whole number)");
  }
  return value;
}

queue::Placement parsePlacement(const std::string& text) {
  const std::vector<double> values = parseRealList("--placement", text, 4);
  for (double value : values) {
    // Each value must be whole and within ±1e9, inside int32_t, so the casts below are exact:
    // "0,0,600,900" passes, while "0.5,0,600,900" and "0,0,3e9,1" do not.
    if (value != std::trunc(value) || std::fabs(value) > 1e9) {
      throw UsageError("option --placement: malformed value '" + text + "' (expected L,T,R,B in whole pixels)");
    }
  }
  const queue::Placement placement{static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]),
                                   static_cast<int32_t>(values[2]), static_cast<int32_t>(values[3])};
  // Equal edges pass, so a zero-width or zero-height placement goes on to preparePrintImage.
  if (placement.right < placement.left || placement.bottom < placement.top) {
    throw UsageError("option --placement: right and bottom must not be less than left and top (was '" + text + "')");
  }
  return placement;
}

// The global filter as the program started here would use it: its
// settings and filter file in the user's configuration folder, or in this
// working folder when it holds a settings file of its own (portable use).
enhance::GlobalFilter globalFilterHere() {
  std::error_code error;
  // If the working folder cannot be read, the default-constructed GlobalFilter is returned instead
  // of throwing.
  const fs::path startup = fs::current_path(error);
  if (error) return {};
  // The settings folder is picked from the startup folder and the user folder variables. The
  // global filter setting is read from the settings there and paired with that folder's global
  // filter file.
  const fs::path folder = persist::programFolders(startup, persist::userFolderVariables()).settings;
  return {persist::readSettings(folder, false).settings.globalFilter, enhance::globalFilterFile(folder)};
}

enhance::FilteredImage loadOrFail(imaging::ImageCodec& codec, const std::string& image,
                                  const enhance::GlobalFilter& global) {
  // Any load failure goes through fileFailure, so the image is named once in the message.
  enhance::FilteredImage loaded = enhance::loadFilteredDib(codec, image, global);
  if (!loaded.ok()) throw UsageError(fileFailure(image, loaded.message));
  return loaded;
}

}  // namespace

std::string runFilter(const std::vector<std::string>& args) {
  const Options options(args, {"-o", "--filter"}, {"--no-filter", "--overwrite"});
  const std::string image = options.file("IMAGE");
  const std::string output = options.required("-o");
  const bool overwrite = options.has("--overwrite");
  // The output name, the input files and the output target are all checked before anything is
  // decoded. checkOutput is given the image so the output is checked against it.
  checkOutputName(output);
  requireInputFile(image);
  if (const std::optional<std::string> filterFile = options.value("--filter")) requireInputFile(*filterFile);
  checkOutput(output, {image}, overwrite);
  const std::optional<std::string> filterFile = options.value("--filter");
  const bool noFilter = options.has("--no-filter");
  // This conflict is checked after the file checks, so an unreadable --filter file is reported
  // first.
  if (filterFile && noFilter) throw UsageError("--filter and --no-filter exclude each other");

  imaging::CodecBackend codec;
  enhance::FilteredImage result;
  // There are three sources. --no-filter decodes the file as it is, and its own size is the size
  // before filtering. --filter reads the named filter file. Otherwise the global filter of this
  // working folder is used.
  if (noFilter) {
    imaging::ReadResult read = codec.readImage(image);
    if (!read.ok()) throw UsageError(fileFailure(image, read.message));
    result.sizeBeforeFilter = {read.image.width(), read.image.height()};
    result.image = std::move(read.image);
    result.warning = std::move(read.warning);
  } else if (filterFile) {
    std::optional<LineReader> reader = LineReader::open(*filterFile);
    if (!reader) throw UsageError(*filterFile + ": cannot be read");
    // An empty filter file is refused rather than applied with the cleared parameters.
    if (reader->atEnd()) throw UsageError(*filterFile + ": holds no filter (the file is empty)");
    enhance::FilterParams params;
    // The parameters are cleared first, so a setting the file does not mention keeps its cleared
    // value.
    enhance::clearFilterParams(params);
    enhance::readFilterLines(*reader, params);
    result = enhance::loadFilteredDib(codec, image, params);
    if (!result.ok()) throw UsageError(fileFailure(image, result.message));
  } else {
    result = loadOrFail(codec, image, globalFilterHere());
  }
  // A decoder warning is printed on standard error, but the image is still written.
  if (!result.warning.empty()) std::cerr << "lumora-cli filter: warning: " << result.warning << '\n';
  writeByExtension(codec, output, overwrite, result.image);

  JsonWriter json;
  json.beginObject();
  json.key("sourceWidth").value(result.sizeBeforeFilter.width);
  json.key("sourceHeight").value(result.sizeBeforeFilter.height);
  json.key("filtered").value(result.filtered);
  json.key("width").value(result.image.width());
  json.key("height").value(result.image.height());
  json.key("output").value(output);
  json.endObject();
  return json.text();
}

std::string runResample(const std::vector<std::string>& args) {
  const Options options(args, {"-o", "--size", "--filter"}, {"--overwrite"});
  const std::string input = options.file("IN");
  const std::string output = options.required("-o");
  const bool overwrite = options.has("--overwrite");
  checkOutputName(output);
  // Both sizes must be at least 1, so "0x600" is refused before the input is read.
  const IntPair size = parseIntPair("--size", options.required("--size"), 1);
  const print::ResampleFilter filter = parseResampleFilter(options.value("--filter"));
  requireInputFile(input);
  checkOutput(output, {input}, overwrite);

  imaging::CodecBackend codec;
  imaging::ReadResult read = codec.readImage(input);
  if (!read.ok()) throw UsageError(fileFailure(input, read.message));
  imaging::Image target;
  try {
    // The filter support is print::kDefaultSupport. An invalid_argument from the resampler becomes
    // a UsageError, reported as bad input.
    target = print::resampleBitmap(read.image, size.first, size.second, filter, print::kDefaultSupport);
  } catch (const std::invalid_argument& error) {
    throw UsageError(error.what());
  }
  writeByExtension(codec, output, overwrite, target);

  JsonWriter json;
  json.beginObject();
  json.key("width").value(target.width());
  json.key("height").value(target.height());
  json.key("output").value(output);
  json.endObject();
  return json.text();
}

std::string runPrepare(const std::vector<std::string>& args) {
  const Options options(args, {"-o", "--placement", "--dpi", "--fit-mode", "--threshold", "--filter"},
                        {"--prescale", "--overwrite"});
  const std::string image = options.file("IMAGE");
  const std::string output = options.required("-o");
  const bool overwrite = options.has("--overwrite");
  checkOutputName(output);
  // Every option is parsed before the image is touched. --threshold accepts negative whole
  // numbers, and the one --filter choice serves both the print preparation and the optional
  // prescale.
  const queue::Placement placement = parsePlacement(options.required("--placement"));
  const IntPair dpi = parseIntPair("--dpi", options.required("--dpi"), 1);
  print::PrintOptions printOptions;
  if (auto mode = options.value("--fit-mode")) printOptions.fitMode = parseStrictFitMode(*mode);
  if (auto threshold = options.value("--threshold"))
    printOptions.threshold = parseWholeNumber("--threshold", *threshold);
  printOptions.filter = parseResampleFilter(options.value("--filter"));
  requireInputFile(image);
  checkOutput(output, {image}, overwrite);

  imaging::CodecBackend codec;
  // The image is loaded through the working folder's global filter, as runFilter does when given
  // neither --filter nor --no-filter.
  enhance::FilteredImage loaded = loadOrFail(codec, image, globalFilterHere());
  imaging::Image picture = std::move(loaded.image);
  print::PreparedSteps steps;
  bool prescaled = false;
  try {
    // The steps taken are reported in steps. The file written and the width and height reported
    // are those of picture after preparation and any prescale.
    steps = print::preparePrintImage(picture, placement, dpi.first, dpi.second, printOptions);
    // No caption band here: the picture rectangle is the whole placement.
    if (options.has("--prescale")) prescaled = print::prescale(picture, placement, printOptions.filter);
  } catch (const std::invalid_argument& error) {
    throw UsageError(error.what());
  }
  writeByExtension(codec, output, overwrite, picture);

  JsonWriter json;
  json.beginObject();
  json.key("sourceWidth").value(loaded.sizeBeforeFilter.width);
  json.key("sourceHeight").value(loaded.sizeBeforeFilter.height);
  json.key("filtered").value(loaded.filtered);
  json.key("turned").value(steps.turned);
  json.key("cropped").value(steps.cropped);
  json.key("interpolated").value(steps.interpolated);
  json.key("prescaled").value(prescaled);
  json.key("width").value(picture.width());
  json.key("height").value(picture.height());
  json.key("output").value(output);
  json.endObject();
  return json.text();
}

std::string runApply(const std::vector<std::string>& args) {
  const Options options(args, {"--filter", "--quality", "--workers"}, {"--tif"});
  const std::optional<std::string> filterFile = options.value("--filter");
  enhance::ApplicationChoice choice;
  choice.scope = enhance::ApplyScope::All;
  choice.action = enhance::ApplyAction::CreateNewImages;
  if (auto quality = options.value("--quality")) choice.qualityText = *quality;
  if (options.has("--tif")) choice.format = enhance::SaveFormat::Tiff;
  int workers = 2;
  // The value is read as the pair "Nx1" to reuse parseIntPair's whole-number check and its minimum
  // of 1: "4" gives 4 workers, while "0" and "4x2" are refused. With no --workers, 2 are used.
  if (auto text = options.value("--workers")) workers = parseIntPair("--workers", *text + "x1", 1).first;
  // A missing --filter is reported before missing images; files() then refuses "-" among the
  // operands.
  if (!filterFile) throw UsageError("missing --filter FILE.flt");
  if (options.operands().empty()) throw UsageError("no images given");
  const std::vector<std::string> images = options.files("IMAGE", 1, SIZE_MAX);
  requireInputFile(*filterFile);
  std::optional<LineReader> reader = LineReader::open(*filterFile);
  if (!reader) throw UsageError(*filterFile + ": cannot be read");
  if (reader->atEnd()) throw UsageError(*filterFile + ": holds no filter (the file is empty)");

  imaging::CodecBackend codec;
  const files::ThumbnailCache cache = files::programThumbnailCache();
  enhance::ApplicationContext context;
  context.images = images;
  enhance::clearFilterParams(context.params);
  enhance::readFilterLines(*reader, context.params);
  // The context points at the local cache and codec, which stay alive until runFilterApplication
  // returns. makeCodec hands out further CodecBackend instances when asked.
  context.cache = &cache;
  context.codec = &codec;
  context.makeCodec = [] { return std::make_unique<imaging::CodecBackend>(); };
  context.workers = workers;
  enhance::ApplicationEvents events;
  // Every failing image is reported, and the run goes on.
  events.failed = [](const std::string& message, bool) {
    std::string line = message;
    // Only '\n' is replaced, so each failure message stays on one line of standard error.
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::cerr << "lumora-cli apply: " << line << '\n';
    return true;
  };
  const enhance::ApplicationRun run = enhance::runFilterApplication(context, choice, events);

  JsonWriter json;
  json.beginObject();
  json.key("written").beginArray();
  for (const std::filesystem::path& file : run.written) json.value(file.string());
  json.endArray();
  json.key("failed").value(static_cast<int64_t>(run.failures));
  json.endObject();
  // With failures the JSON is still printed, then a runtime_error carrying the count is thrown,
  // such as "2 of the images could not be written".
  if (run.failures > 0) {
    std::cout << json.text() << '\n';
    throw std::runtime_error(std::to_string(run.failures) + " of the images could not be written");
  }
  return json.text();
}

}  // namespace lumora::cli
