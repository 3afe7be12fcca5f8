// contact-sheet: the photos of folders or files as a contact sheet in one
// PDF file, a page at a time.

#include <charconv>
#include <filesystem>
#include <iostream>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/output_files.h"
#include "cli/papers.h"
#include "common/numeric.h"
#include "files/contact_sheet_pictures.h"
#include "files/file_grid.h"
#include "files/thumbnail_cache.h"
#include "imaging/codec_backend.h"
#include "print/contact_sheet.h"
#include "print/pdf_surface.h"

namespace lumora::cli {

namespace fs = std::filesystem;

namespace {

// Captions print in the PDF surface's Courier at this size.
constexpr double kCaptionPoints = 7;

// A folder gives its image files as the file panel lists them, every type
// included; a file is taken as it is.
std::vector<std::string> photosOf(const std::vector<std::string>& operands) {
  std::vector<std::string> photos;
  for (const std::string& operand : operands) {
    std::error_code error;
    if (fs::is_directory(operand, error)) {
      std::array<bool, 8> types{};
      types.fill(true);
      files::NewTypeFilters newer{};
      newer.fill(true);
      for (const std::string& name : files::listImageFiles(operand, types, newer)) {
        photos.push_back((fs::path(operand) / name).string());
      }
      continue;
    }
    requireInputFile(operand);
    photos.push_back(operand);
  }
  return photos;
}

// A whole number from `least` to `most`.
int32_t parseWhole(const std::string& option, const std::string& text, int32_t least, int32_t most) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
    throw UsageError("option " + option + ": expected a whole number from " + std::to_string(least) + " to " +
                     std::to_string(most) + " (was '" + text + "')");
  }
  return value;
}

void writeRect(JsonWriter& json, const queue::Placement& rect) {
  json.beginArray().value(rect.left).value(rect.top).value(rect.right).value(rect.bottom).endArray();
}

}  // namespace

std::string runContactSheet(const std::vector<std::string>& args) {
  const Options options(args, {"--columns", "--pdf", "--paper", "--dpi", "--orientation", "--cache-dir"},
                        {"--date", "--overwrite"});
  const std::vector<std::string> operands = options.files("FOLDER|FILE", 1, SIZE_MAX);
  const std::string pdf = options.required("--pdf");
  const int columns = parseWhole("--columns", options.required("--columns"), 1, print::kMaxContactColumns);
  int32_t dpi = 300;
  if (auto text = options.value("--dpi")) dpi = parseWhole("--dpi", *text, 1, 2400);
  const Paper& paper = paperNamed("--paper", options.value("--paper").value_or("Letter"));
  bool landscape = false;
  if (auto text = options.value("--orientation")) {
    if (*text != "Portrait" && *text != "Landscape") {
      throw UsageError("option --orientation: expected Portrait or Landscape (was '" + *text + "')");
    }
    landscape = *text == "Landscape";
  }
  const bool overwrite = options.has("--overwrite");
  const std::vector<std::string> photos = photosOf(operands);
  if (photos.empty()) throw UsageError("no image files in " + operands.front());
  // Nor is a photo ever replaced by the sheet.
  checkOutput(pdf, photos, overwrite);

  // The whole paper is printable on a PDF page.
  PixelSize page{roundToInt(paper.widthInches * dpi), roundToInt(paper.heightInches * dpi)};
  if (landscape) std::swap(page.width, page.height);
  const print::ContactSheetOptions sheet{columns, options.has("--date")};
  const int32_t captionHeight = roundToInt(kCaptionPoints * dpi / 72.0);
  const std::optional<print::ContactSheetLayout> layout =
      print::contactSheetLayout(page, dpi, dpi, captionHeight, sheet);
  if (!layout) {
    throw UsageError("option --columns: " + std::to_string(columns) + " columns do not fit a " + paper.name +
                     " page at " + std::to_string(dpi) + " dpi");
  }

  // Thumbnails as the window keeps them, unless another cache is named; it
  // is only read.
  const std::optional<std::string> cacheDir = options.value("--cache-dir");
  const files::ThumbnailCache cache = cacheDir ? files::ThumbnailCache(*cacheDir) : files::programThumbnailCache();
  imaging::CodecBackend codec;
  const print::ContactSheetSource source = files::contactSheetSource(cache, codec, {}, nullptr, dpi, dpi);
  print::ContactSheetResult result;
  writeOutput(pdf, overwrite, [&](const fs::path& file) {
    // The encoder runs beside the sheet on a codec of its own.
    print::PdfSurface surface(file, page.width, page.height, dpi, dpi, kCaptionPoints,
                              print::printJpegEncoder(imaging::CodecBackend::factory()()));
    result = print::printContactSheet(photos, *layout, sheet, source, surface);
    for (const std::string& photo : result.unreadable) {
      std::cerr << "lumora-cli contact-sheet: " << fileFailure(photo, "cannot be read as an image: an empty cell")
                << '\n';
    }
    // A sheet of empty frames is no sheet: nothing is written.
    if (result.pictures == 0) return Status::failure("no photo could be read; nothing was written");
    return surface.finish();
  });
  JsonWriter json;
  json.beginObject();
  json.key("pages").value(result.pages);
  json.key("photos").value(static_cast<int64_t>(photos.size()));
  json.key("pictures").value(result.pictures);
  json.key("fromThumbnails").value(result.fromThumbnails);
  json.key("columns").value(layout->columns);
  json.key("rows").value(layout->rows);
  json.key("pageWidth").value(page.width);
  json.key("pageHeight").value(page.height);
  json.key("dpi").value(dpi);
  json.key("unreadable").beginArray();
  for (const std::string& file : result.unreadable) json.value(file);
  json.endArray();
  // Where each photo went: its page, its picture box and its caption lines.
  json.key("cells").beginArray();
  for (size_t i = 0; i < photos.size(); ++i) {
    const int slot = static_cast<int>(i) % layout->perPage();
    json.beginObject();
    json.key("file").value(photos[i]);
    json.key("page").value(static_cast<int32_t>(i) / layout->perPage() + 1);
    json.key("box");
    writeRect(json, layout->pictureBox(slot));
    json.key("caption");
    writeRect(json, layout->captionBand(slot));
    json.endObject();
  }
  json.endArray();
  json.key("output").value(pdf);
  json.endObject();
  if (result.unreadable.empty()) return json.text();
  // The sheet is written; the photos missing from it still fail the run.
  std::cout << json.text() << '\n';
  throw ReportedFailure(2);
}

}  // namespace lumora::cli
