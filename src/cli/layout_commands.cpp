/*
 * Runs the fit and layout commands and builds the usage text. runFit parses a pixel size, an
 * optional rotation and crop, and bounds. It describes a page whose usable area is the whole page,
 * then prints the placement the fitting code chooses. runLayout checks its files first, reads a
 * session file and loads it into a PrintDocument on a fixed page. It can write the laid-out
 * session, then prints the template, the problems and each entry's placement as one JSON object.
 * commandUsage cuts the shared command list down to the lines of one command.
 */
#include <string_view>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/output_files.h"
#include "document/print_document.h"
#include "imaging/codec_backend.h"
#include "persist/layout_file.h"
#include "queue/bound_fitting.h"
#include "queue/layout_engine.h"
#include "queue/page_setup.h"

namespace lumora::cli {

using namespace lumora::queue;
namespace fs = std::filesystem;

namespace {

// The match is exact and case-sensitive against the texts the fitting code gives for each mode.
FitMode parseFitMode(const std::string& text) {
  for (FitMode mode : kFitModes) {
    if (fitModeText(mode) == text) return mode;
  }
  throw UsageError("option --fit-mode: unknown mode '" + text +
                   "' (expected \"Rotate Image\", \"Rotate Bounds\" or \"Crop Image\")");
}

// Writes four keys into an object the caller has already opened; it does not open or close one
// itself.
void writePlacement(JsonWriter& json, const Placement& placement) {
  json.key("left").value(placement.left);
  json.key("top").value(placement.top);
  json.key("right").value(placement.right);
  json.key("bottom").value(placement.bottom);
}

}  // namespace

std::string runFit(const std::vector<std::string>& args) {
  const Options options(args, {"--size", "--rotation", "--crop", "--bounds", "--fit-mode", "--dpi", "--usable"},
                        {"--refit"});
  options.requireNoOperands();
  const IntPair size = parseIntPair("--size", options.required("--size"), 1);
  const RealPair bounds = parseRealPair("--bounds", options.required("--bounds"));
  const FitMode mode = parseFitMode(options.required("--fit-mode"));
  const IntPair dpi = parseIntPair("--dpi", options.required("--dpi"), 1);
  const IntPair usable = parseIntPair("--usable", options.required("--usable"), 1);

  // The filter stays empty unless --rotation or --crop is given, so effectiveSize then sees no
  // geometry at all rather than a default one.
  std::optional<FilterGeometry> filter;
  if (options.has("--rotation") || options.has("--crop")) {
    filter.emplace();
    if (auto rotation = options.value("--rotation")) filter->rotationDegrees = parseReal("--rotation", *rotation);
    if (auto crop = options.value("--crop")) {
      const std::vector<double> fractions = parseRealList("--crop", *crop, 4);
      // --crop is read in the order left, top, right, bottom, which differs from the left, right,
      // top, bottom order that --margins uses below.
      filter->crop = {fractions[0], fractions[1], fractions[2], fractions[3]};
    }
  }
  const ImageSize effective = effectiveSize({size.first, size.second}, filter);
  // A size that cannot be fitted, for example after a crop, is a usage error, so nothing is fitted
  // and no JSON is printed.
  if (!canBeFitted(effective)) {
    throw UsageError("the image cannot be fitted: its effective size is " + std::to_string(effective.width) + " x " +
                     std::to_string(effective.height) + " pixels");
  }

  PrinterMetrics metrics;
  metrics.dpiX = dpi.first;
  metrics.dpiY = dpi.second;
  // Page and usable area are set equal, so the fitting sees no unprintable border.
  metrics.pageWidth = metrics.usableWidth = usable.first;
  metrics.pageHeight = metrics.usableHeight = usable.second;
  const Bounds limited = limitedBounds({bounds.first, bounds.second}, metrics);
  // --refit and the default path call different fitting functions with the same inputs.
  const Placement placement = options.has("--refit") ? fitWhenRefitting(effective, limited, mode, metrics)
                                                     : fitWhenAdding(effective, limited, mode, metrics);
  JsonWriter json;
  json.beginObject();
  writePlacement(json, placement);
  json.endObject();
  return json.text();
}

// The order matters: inputs and the --write target are checked before anything is read, so a bad
// output path fails at once.
std::string runLayout(const std::vector<std::string>& args) {
  const Options options(args, {"--session", "--dpi", "--page", "--margins", "--write"}, {"--metric", "--overwrite"});
  options.requireNoOperands();
  const std::string sessionPath = options.required("--session");
  const bool overwrite = options.has("--overwrite");
  requireInputFile(sessionPath);
  // The session path is passed so the output can never replace its own input.
  if (auto out = options.value("--write")) checkOutput(*out, {sessionPath}, overwrite);
  const IntPair dpi = parseIntPair("--dpi", options.required("--dpi"), 1);
  const IntPair page = parseIntPair("--page", options.required("--page"), 1);

  LayoutState state;
  state.unit = options.has("--metric") ? Unit::Metric : Unit::English;
  if (auto margins = options.value("--margins")) {
    const std::vector<double> m = parseRealList("--margins", *margins, 4);
    const Margins wanted{m[0], m[1], m[2], m[3]};
    // The margin check needs only the resolution and page size, so the usable fields keep their
    // defaults.
    PrinterMetrics page0;
    page0.dpiX = dpi.first;
    page0.dpiY = dpi.second;
    page0.pageWidth = page.first;
    page0.pageHeight = page.second;
    // A refusal can span several lines; they are joined with blanks so the usage error stays on
    // one line.
    if (auto refusal = checkMargins(wanted, page0)) {
      std::string oneLine = *refusal;
      for (char& c : oneLine) {
        if (c == '\n') c = ' ';
      }
      throw UsageError("option --margins: " + oneLine);
    }
    state.marginLeft = wanted.left;
    state.marginRight = wanted.right;
    state.marginTop = wanted.top;
    state.marginBottom = wanted.bottom;
  }

  // No value means the file could not be read at all; a refusal means it was read but is not a
  // session.
  const std::optional<persist::SessionRead> session = persist::readSessionFile(sessionPath);
  if (!session) throw UsageError(sessionPath + ": cannot be read");
  // A file that is not a session is bad input: nothing is laid out or written.
  if (session->refusal) throw UsageError(*session->refusal);

  // The page is given for portrait; the device turns it for "Landscape".
  FixedPrintDevice device(dpi.first, dpi.second, {page.first, page.second});
  imaging::CodecBackend codec;
  document::PrintDocument doc(device, codec, fs::current_path());
  // Default settings, then the requested unit and margins, then the default printer font, all
  // applied before the session is opened so its entries are laid out with them.
  persist::Settings settings = persist::defaultSettings(fs::current_path());
  persist::storeLayoutState(state, settings);
  settings.printerFont = persist::fontSettingOf(PrinterFont{});
  doc.applySettings(settings);
  // What was damaged or dropped goes to standard error, one line each, and
  // into the JSON; the entries that were read are still laid out.
  std::vector<std::string> problems = doc.openSession(*session);
  // Each problem becomes one line prefixed by the session path, which both standard error and the
  // JSON use.
  for (std::string& problem : problems) {
    std::replace(problem.begin(), problem.end(), '\n', ' ');
    problem = sessionPath + ": " + problem;
  }
  const PrintQueue& queue = doc.printQueue();
  const PageTemplate& pageTemplate = doc.pageTemplate();
  const std::string status = doc.statusText();
  // The state is read back from the document, so boundX and boundY show what the layout settled
  // on, not what was asked for.
  state = doc.layout();

  if (auto out = options.value("--write")) {
    // The file's own reason (full disc, no permission) on one line.
    writeOutput(*out, overwrite, [&](const fs::path& file) {
      // The content is built from the document's current lines and queue, with the resolution the
      // device reports.
      return writeFileAtomically(
          file, persist::sessionFileContent(doc.layoutLines(), queue, doc.metrics().dpiX, doc.metrics().dpiY));
    });
  }
  // After the write, so that a failed one still gives a single line.
  for (const std::string& problem : problems) warn("layout", problem);

  // The document order is boundX, boundY, pageCount, status, template, problems, then entries.
  JsonWriter json;
  json.beginObject();
  json.key("boundX").value(state.boundX);
  json.key("boundY").value(state.boundY);
  json.key("pageCount").value(queue.pageCount());
  json.key("status").value(status);
  json.key("template").beginObject();
  json.key("cellWidth").value(pageTemplate.cellWidth);
  json.key("cellHeight").value(pageTemplate.cellHeight);
  json.key("cols").value(pageTemplate.cols);
  json.key("rows").value(pageTemplate.rows);
  json.key("gapX").value(pageTemplate.gapX);
  json.key("gapY").value(pageTemplate.gapY);
  json.endObject();
  json.key("problems").beginArray();
  for (const std::string& problem : problems) json.value(problem);
  json.endArray();
  json.key("entries").beginArray();
  // Each entry gives its file, line, four placement edges and page number.
  for (const QueueEntry& entry : queue.entries()) {
    json.beginObject();
    json.key("file").value(entry.fileName);
    json.key("line").value(entry.line);
    writePlacement(json, entry.placement);
    json.key("page").value(entry.page);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  return json.text();
}

namespace {

// What holds for every command, after the usage of one or all.
constexpr std::string_view kUsageNotes =
    "-- ends the options: every argument after it is a file, even one that starts with '-'.\n"
    "info, check, decode and thumb print one JSON line per IMAGE (JSON Lines); an IMAGE that fails\n"
    "gives {\"file\":...,\"error\":...} on its line and one line on standard error, the others are\n"
    "still done, and the exit status is 2.\n"
    "An output never replaces its own input, nor an existing file without --overwrite;\n"
    "a file in an -o folder is never replaced.\n";

// Entry lines begin with two blanks and continuation lines with six; commandUsage depends on this
// to group them. Some commands, such as print and package, have two entries.
std::string commandLines() {
  return "  fit --size WxH [--rotation DEG] [--crop L,T,R,B] --bounds BXxBY\n"
         "      --fit-mode \"Rotate Image\"|\"Rotate Bounds\"|\"Crop Image\" --dpi XxY --usable WxH [--refit]\n"
         "  layout --session FILE.ses --dpi XxY --page WxH [--margins L,R,T,B] [--metric]\n"
         "      [--write OUT.ses [--overwrite]]\n"
         "  package IMAGE... --name NAME [--packages FILE] [--session IN.ses] --dpi XxY --page WxH\n"
         "      [--fit-mode MODE] [--write OUT.ses [--overwrite]]\n"
         "  package --list [--packages FILE]\n"
         "  settings [FILE] | settings --write-defaults FILE [--overwrite]\n"
         "  filter-file FILE.flt | filter-file --stem IMAGE\n"
         "  info IMAGE...\n"
         "      numbers beside the texts: dateTimeIso, fNumberValue, shutterSeconds, focalLengthMm,\n"
         "      widthPx, heightPx, isoSpeed, imageSizeBytes, depthBits (null where unknown)\n"
         "  decode IMAGE... -o OUT.bmp|-|DIR [--scale 1|2|4|8] [--overwrite]\n"
         "      with several IMAGEs -o names a folder: DIR/NAME.bmp for each\n"
         "  xform IMAGE -o OUT.jpg|- --op rot90|rot270|rot180|flip-h|flip-v|progressive [--overwrite]\n"
         "  xform IMAGE --op OP --overwrite   (the result replaces IMAGE)\n"
         "  check IMAGE...\n"
         "  thumb IMAGE... --cell WxH -o OUT.bmp|-|DIR [--cache-dir DIR] [--overwrite]\n"
         "      with several IMAGEs -o names a folder: DIR/NAME.bmp for each\n"
         "  contact-sheet FOLDER|FILE... --columns N --pdf OUT.pdf [--overwrite] [--date] [--paper Letter|A4|...]\n"
         "      [--dpi N] [--orientation Portrait|Landscape] [--cache-dir DIR]\n"
         "  filter IMAGE -o OUT.(bmp|png|tif) [--filter FILE.flt] [--no-filter] [--overwrite]\n"
         "  apply IMAGE... --filter FILE.flt [--tif] [--quality N] [--workers N]\n"
         "  resample IN -o OUT --size WxH [--filter bicubic|mitchell] [--overwrite]\n"
         "  prepare IMAGE --placement L,T,R,B --dpi XxY [--fit-mode MODE] [--threshold N]\n"
         "      [--filter bicubic|mitchell] [--prescale] -o OUT.bmp [--overwrite]\n"
         "  print SESSION.ses --pdf OUT.pdf [--overwrite] | --printer NAME [--dpi N] [--paper Letter|A4|...]\n"
         "      [--orientation Portrait|Landscape] [--info] [--hairline] [--threshold N]\n"
         "      [--interp bicubic|mitchell] [--prescale] [--sharpen off|glossy:STRENGTH|matte:STRENGTH]\n"
         "      (STRENGTH: low, standard or high) [--cut-marks|--no-cut-marks] [--gutter INCHES] [--bleed INCHES]\n"
         "  rename-sample TEMPLATE [IMAGE]\n"
         "  transfer --copy|--move --pattern PATTERN --from DIR --to DIR [--rename TEMPLATE] [--overwrite]\n"
         "  hotfolder --watch DIR --bounds WxH (--printer NAME | --pdf-dir DIR) [--after SECONDS | --page-full]\n"
         "      [--copies N] [--filter own|global|none] [--settle SECONDS] [--dpi N] [--paper P] [--print-existing]\n"
         "  print SESSION.ses --printer NAME --borderless [--overspray MM] [the options above]\n"
         "      a printer's calibration (see calibrate) applies to every print sent to it, and to the\n"
         "      copy of it that --pdf keeps\n"
         "  printer-papers NAME\n"
         "  calibration-sheet (--printer NAME | --pdf OUT.pdf [--overwrite]) [--paper Letter|A4|...]\n"
         "      [--orientation Portrait|Landscape] [--dpi N]\n"
         "  calibrate --printer NAME [--paper Letter|A4|...] [--orientation Portrait|Landscape]\n"
         "      [--measured AX,AY,AB,AC [--mm] | --forget]\n";
}

}  // namespace

// For "print", both print entries are collected: the first starts with "usage:", the second is
// aligned under it, and each keeps its continuation lines.
std::string commandUsage(const std::string& command) {
  // A command's entry and the lines that continue it (indented further).
  const std::string text = commandLines();
  std::string usage;
  bool inside = false;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // The line keeps its newline; the last one, if it has none, runs to the end of the text.
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
    start = end == std::string::npos ? text.size() : end + 1;
    // A continuation line goes to the most recent entry and is kept only if that entry matched.
    if (line.rfind("      ", 0) == 0) {
      if (inside) usage += line;
      continue;
    }
    // The trailing blank stops "print" from matching "printer-papers NAME".
    inside = line.rfind("  " + command + " ", 0) == 0;
    if (inside) usage += usage.empty() ? "usage: lumora-cli " + line.substr(2) : "       lumora-cli " + line.substr(2);
  }
  // A command with no entry gets the full usage text instead.
  return usage.empty() ? usageText() : usage + std::string(kUsageNotes);
}

std::string usageText() {
  return "usage: lumora-cli COMMAND [OPTIONS]\n" + commandLines() + std::string(kUsageNotes);
}

}  // namespace lumora::cli
