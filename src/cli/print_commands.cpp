// print: a session laid out for a page and printed into one PDF file, or
// sent to a CUPS queue, placed as that printer's calibration says and, on
// its borderless paper, with an overspray. printer-papers: a queue's paper
// sizes. calibration-sheet and calibrate: the sheet a printer is measured
// with, and what the measurements give, kept for every later job.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/output_files.h"
#include "cli/papers.h"
#include "common/file_safety.h"
#include "common/line_file.h"
#include "common/numeric.h"
#include "document/page_output.h"
#include "document/print_document.h"
#include "imaging/codec_backend.h"
#include "persist/layout_file.h"
#include "persist/program_folders.h"
#include "print/calibration.h"
#include "print/paper_adjustment.h"
#include "print/paper_settings.h"
#include "print/pdf_surface.h"
#include "print/print_job.h"
#include "print/printer_queue_job.h"
#include "print/queue_papers.h"
#include "queue/units.h"

namespace lumora::cli {

namespace fs = std::filesystem;

namespace {

// Queue paper sizes are in points, so for example Letter at 8.5 by 11 inches becomes 612 by 792.
constexpr double kPointsPerInch = 72;
using queue::kMmPerInch;

// A current folder that cannot be read gives an empty start path instead of an error, so the
// settings folder is then found from the user's folder variables with that empty start.
fs::path paperSettingsFile() {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  return persist::programFolders(error ? fs::path() : here, persist::userFolderVariables()).settings /
         print::kPaperSettingsFileName;
}

print::PaperSettings paperSettings(const std::string& command) {
  const fs::path file = paperSettingsFile();
  // The file is read even when damaged. Each problem is warned about under `command` with the
  // file's name in front, and the readable part is still used.
  print::PaperSettingsRead read = print::readPaperSettings(file);
  for (const std::string& problem : read.problems) warn(command, file.string() + ": " + problem);
  return std::move(read.settings);
}

// The program folders are made first so that the first calibration can be written. A failure here
// is a std::runtime_error, which main reports with exit status 1, not 2.
void keepPaperSettings(const print::PaperSettings& settings) {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  const persist::ProgramFolders folders =
      persist::programFolders(error ? fs::path() : here, persist::userFolderVariables());
  const Status made = persist::makeProgramFolders(folders);
  if (!made.ok()) throw std::runtime_error(made.message());
  const Status written = print::writePaperSettings(paperSettingsFile(), settings);
  if (!written.ok()) throw std::runtime_error(written.message());
}

queue::Orientation orientationOption(const Options& options) {
  // Portrait is the default; the text must be spelled exactly "Portrait" or "Landscape".
  const std::string text = options.value("--orientation").value_or("Portrait");
  if (text != "Portrait" && text != "Landscape") {
    throw UsageError("option --orientation: expected Portrait or Landscape (was '" + text + "')");
  }
  return text == "Landscape" ? queue::Orientation::Landscape : queue::Orientation::Portrait;
}

// The queue's size for a paper the pages are laid out on: its name keys
// the printer's calibration and overspray and goes to the queue as the
// media option. Without --borderless the ordinary size is preferred; a
// queue that cannot tell its sizes leaves the paper's own name.
struct QueuePaper {
  std::string name;
  std::optional<print::PaperSize> size;
};

// The paper's inches become points to match the queue's sizes. Borderless needs a borderless size
// and otherwise fails with the sizes on offer. Without it, a bordered size is preferred, then a
// borderless one, and then the paper's own name with no size at all.
QueuePaper queuePaperFor(const std::string& printer, const Paper& paper, bool borderless) {
  const print::QueuePapers papers = print::queuePapers(printer);
  const double width = paper.widthInches * kPointsPerInch;
  const double height = paper.heightInches * kPointsPerInch;
  if (borderless) {
    // An empty list means the queue could not report its sizes, so its failure text goes into the
    // message.
    if (papers.sizes.empty()) {
      throw UsageError("printer " + printer + ": its paper sizes cannot be read (" + papers.failure +
                       "), so it cannot print borderless");
    }
    if (const print::PaperSize* size = print::borderlessSizeOf(papers.sizes, width, height)) return {size->name, *size};
    const std::vector<print::PaperSize> offered = print::borderlessSizes(papers.sizes);
    if (offered.empty()) throw UsageError("printer " + printer + " offers no borderless paper sizes");
    throw UsageError("printer " + printer + " has no borderless " + paper.name + " paper; its borderless papers are " +
                     print::sizeTexts(offered));
  }
  const print::PaperSize* size = print::borderedSizeOf(papers.sizes, width, height);
  if (size == nullptr) size = print::borderlessSizeOf(papers.sizes, width, height);
  if (size != nullptr) return {size->name, *size};
  // With no size, sendToQueue adds no media option, but the name still keys calibration and
  // overspray.
  return {paper.name, std::nullopt};
}

}  // namespace

print::PaperCalibration printerCalibration(const std::string& printer, const Paper& paper,
                                           queue::Orientation orientation, const std::string& command) {
  // This always looks up the ordinary, non-borderless queue paper. With no calibration kept, a
  // default PaperCalibration is returned.
  return paperSettings(command)
      .calibration(printer, queuePaperFor(printer, paper, false).name, orientation)
      .value_or(print::PaperCalibration{});
}

namespace {

// The calibration sheet of the paper on that printer, as both the sheet
// and the measurements window lay it out.
print::CalibrationSheet sheetFor(const Paper& paper, const QueuePaper& queuePaper, queue::Orientation orientation,
                                 int32_t dpi) {
  print::PageOnPaper page;
  const bool landscape = orientation == queue::Orientation::Landscape;
  // Landscape swaps the paper's sides, so the sheet is laid out on the page as it is turned.
  page.paperWidthInches = landscape ? paper.heightInches : paper.widthInches;
  page.paperHeightInches = landscape ? paper.widthInches : paper.heightInches;
  page.dpiX = page.dpiY = dpi;
  // Margins come from the queue's size when there is one. A PDF alone, or a queue without sizes,
  // uses default PaperMargins.
  const print::PaperMargins margins =
      queuePaper.size ? print::marginsOf(*queuePaper.size, orientation) : print::PaperMargins{};
  // calibrationSheet returns nothing when the margins leave too little room, and this becomes a
  // usage error naming the paper.
  const std::optional<print::CalibrationSheet> sheet = print::calibrationSheet(page, margins);
  if (!sheet) throw UsageError("paper " + std::string(paper.name) + " leaves too little room for a calibration sheet");
  return *sheet;
}

// "calibration" is null when none is kept, and otherwise an object with the offsets in inches and
// the two scales.
void writeCalibration(JsonWriter& json, const std::optional<print::PaperCalibration>& calibration) {
  json.key("calibration");
  if (!calibration) {
    json.null();
    return;
  }
  json.beginObject();
  json.key("offsetXInches").value(calibration->offsetXInches);
  json.key("offsetYInches").value(calibration->offsetYInches);
  json.key("scaleX").value(calibration->scaleX);
  json.key("scaleY").value(calibration->scaleY);
  json.endObject();
}

// Sends the PDF just written to `printer`'s queue as `title`, on the paper
// the pages were laid out for. With --pdf the file has taken its name by
// now and stays; the scratch file goes, whether the queue took it or not.
void sendToQueue(const std::string& printer, const QueuePaper& paper, const std::string& title,
                 const std::optional<std::string>& pdf, const fs::path& output) {
  std::vector<std::string> queueOptions;
  // The media option goes only with a size the queue itself named; a bare paper name is never
  // sent.
  if (paper.size) queueOptions.push_back("media=" + paper.name);
  const Status sent = print::sendToPrinterQueue({printer, 1, queueOptions}, title, pdf ? fs::path(*pdf) : output);
  // The scratch file is removed before the send result is checked, so it goes whether or not the
  // queue took it. A --pdf file is the one sent and it stays.
  if (!pdf) {
    std::error_code ignored;
    fs::remove(output, ignored);
  }
  if (!sent.ok()) throw UsageError(sent.message());
}

void writePoint(JsonWriter& json, const char* name, double x, double y) {
  json.key(name).beginObject();
  json.key("xInches").value(x);
  json.key("yInches").value(y);
  json.endObject();
}

}  // namespace

std::string runPrint(const std::vector<std::string>& args) {
  const Options options(
      args,
      {"--pdf", "--dpi", "--paper", "--orientation", "--threshold", "--interp", "--printer", "--sharpen", "--gutter",
       "--bleed", "--overspray"},
      {"--info", "--hairline", "--prescale", "--overwrite", "--cut-marks", "--no-cut-marks", "--borderless"});
  const std::string sessionPath = options.file("SESSION.ses");
  const std::optional<std::string> pdf = options.value("--pdf");
  const std::optional<std::string> printer = options.value("--printer");
  // At least one destination must be given. When both are given, the PDF is kept and that same
  // file is sent to the printer.
  if (!pdf && !printer) throw UsageError("give --pdf OUT.pdf or --printer NAME");
  int32_t dpi = 300;
  // A single number is doubled into "NxN" so parseIntPair's checks apply. For example, "600"
  // becomes "600x600", and its first half gives 600.
  if (auto text = options.value("--dpi")) dpi = parseIntPair("--dpi", *text + "x" + *text, 1).first;
  const Paper& paper = paperNamed("--paper", options.value("--paper").value_or("Letter"));

  const bool borderless = options.has("--borderless");
  // Borderless printing and overspray only make sense at a printer, and overspray only makes sense
  // when the print is borderless.
  if ((borderless || options.has("--overspray")) && !printer) {
    throw UsageError("--borderless and --overspray print to a printer: give --printer NAME");
  }
  if (options.has("--overspray") && !borderless) throw UsageError("--overspray is for --borderless prints");
  std::optional<double> oversprayMm;
  if (auto text = options.value("--overspray")) {
    oversprayMm = parseReal("--overspray", *text);
    // Overspray must lie between 0 and kMostOversprayMm, inclusive.
    if (*oversprayMm < 0 || *oversprayMm > print::kMostOversprayMm) {
      throw UsageError("option --overspray: expected 0 to 5 millimetres (was '" + *text + "')");
    }
  }

  const bool overwrite = options.has("--overwrite");
  requireInputFile(sessionPath);
  // This first check needs only the session name, so a refused PDF fails before the session is
  // read. The photos are checked later, once they are known.
  if (pdf) checkOutput(*pdf, {sessionPath}, overwrite);
  std::optional<persist::SessionRead> session = persist::readSessionFile(sessionPath);
  if (!session) throw UsageError(sessionPath + ": cannot be read");
  if (session->refusal) throw UsageError(*session->refusal);
  // An orientation given here replaces the session's own.
  if (auto text = options.value("--orientation")) {
    if (*text != "Portrait" && *text != "Landscape") {
      throw UsageError("option --orientation: expected Portrait or Landscape (was '" + *text + "')");
    }
    session->layout.orientation = *text;
  }
  // Cut marks, gutter and bleed given here replace the session's own.
  queue::Finishing finishing = session->layout.finishing.value_or(queue::Finishing{});
  if (options.has("--cut-marks") && options.has("--no-cut-marks")) {
    throw UsageError("options --cut-marks and --no-cut-marks: give one of them");
  }
  if (options.has("--cut-marks")) finishing.cutMarks = true;
  if (options.has("--no-cut-marks")) finishing.cutMarks = false;
  // A given length must be inches from 0 to `most`, and only then is it stored in `into`. For
  // example, "--gutter 0.25" sets 0.25 inches. The error shows `most` with one decimal place.
  const auto length = [&](const char* option, double most, double& into) {
    const std::optional<std::string> text = options.value(option);
    if (!text) return;
    const double inches = parseReal(option, *text);
    if (inches < 0 || inches > most) {
      throw UsageError(std::string("option ") + option + ": expected inches from 0 to " + formatFixed(most, 1) +
                       " (was '" + *text + "')");
    }
    into = inches;
  };
  length("--gutter", queue::kMaxGutter, finishing.gutter);
  length("--bleed", queue::kMaxBleed, finishing.bleed);
  session->layout.finishing = finishing;
  persist::Settings settings = persist::defaultSettings(fs::current_path());
  // Captions print in the PDF surface's own font.
  const queue::PrinterFont font{"Courier", 7, false};
  settings.printerFont = persist::fontSettingOf(font);
  // The global filter is off, and the hairline border and prescaling are on only when their flags
  // are given, whatever the default settings hold.
  settings.globalFilter = false;
  settings.hairlineBorder = options.has("--hairline");
  settings.printPrescaling = options.has("--prescale");
  if (auto sharpen = options.value("--sharpen")) {
    const std::optional<persist::SharpeningChoice> choice = persist::sharpeningFromText(*sharpen);
    if (!choice) {
      throw UsageError(
          "option --sharpen: expected off, or glossy or matte and low, standard or high as in glossy:standard "
          "(was '" +
          *sharpen + "')");
    }
    settings.printSharpening = *choice;
  }
  if (auto threshold = options.value("--threshold")) {
    // A single integer is sent through parseIntPair as "Nx1", with -1000000 as the least value
    // allowed, so negative thresholds pass.
    settings.interpolationThreshold = parseIntPair("--threshold", *threshold + "x1", -1000000).first;
  }
  if (auto interp = options.value("--interp")) {
    if (*interp != "bicubic" && *interp != "mitchell") {
      throw UsageError("option --interp: expected bicubic or mitchell (was '" + *interp + "')");
    }
    settings.interpolationFilter =
        *interp == "bicubic" ? persist::InterpolationFilter::BicubicSpline : persist::InterpolationFilter::Mitchell;
  }

  // The whole paper is printable on a PDF page.
  queue::FixedPrintDevice device(dpi, dpi, {roundToInt(paper.widthInches * dpi), roundToInt(paper.heightInches * dpi)});
  imaging::CodecBackend codec;
  // The job prepares the coming pictures on a worker with a codec of its own.
  document::PrintDocument doc(device, codec, fs::current_path(), imaging::CodecBackend::factory());
  doc.applySettings(settings);
  (void)doc.openSession(*session);
  if (options.has("--info")) (void)doc.setPrintInformation(true);
  const queue::PrintQueue& queue = doc.printQueue();
  const queue::PrinterMetrics& metrics = doc.metrics();
  // Nor is any photo of the session replaced by the PDF.
  if (pdf) {
    // Every queued photo joins the sources, so the PDF can never be written over one of them.
    std::vector<std::string> sources{sessionPath};
    for (const queue::QueueEntry& entry : queue.entries()) sources.push_back(entry.fileName);
    checkOutput(*pdf, sources, overwrite);
  }

  // Without --pdf the file is the job sent to the printer, by a name the
  // queue shows.
  // A PDF is made under a temporary name beside it and takes its name once
  // complete, never over a file that appeared meanwhile unless asked.
  const fs::path output = pdf ? temporaryPathBeside(*pdf)
                              : fs::temp_directory_path() / ("lumora-print-" + std::to_string(::getpid()) + ".pdf");
  // The same surface as the hot folder's pages.
  const std::unique_ptr<print::PdfSurface> surface = document::pdfSurfaceFor(doc, output);
  // pdfSurfaceFor gives no surface when there is no codec to encode with, and that is a runtime
  // failure with exit status 1.
  if (!surface) throw std::runtime_error("no codec to encode the pictures with");
  // A printer's own calibration and, borderless, its overspray; a PDF
  // file alone is the page as laid out.
  std::optional<QueuePaper> queuePaper;
  // For a PDF-only print, both the calibration and the overspray stay unset, so AdjustedSurface
  // gets a default calibration and zero overspray.
  std::optional<print::PaperCalibration> calibration;
  double oversprayUsedMm = 0;
  print::PageOnPaper page;
  // The paper size is read back from the device's pixels. For example, 2550 / 300 gives 8.5
  // inches.
  page.paperWidthInches = static_cast<double>(metrics.pageWidth) / metrics.dpiX;
  page.paperHeightInches = static_cast<double>(metrics.pageHeight) / metrics.dpiY;
  page.dpiX = metrics.dpiX;
  page.dpiY = metrics.dpiY;
  if (printer) {
    // The calibration is keyed by printer, queue paper name and the layout's orientation, as it
    // stands after the session and --orientation were applied.
    queuePaper = queuePaperFor(*printer, paper, borderless);
    const print::PaperSettings kept = paperSettings("print");
    calibration = kept.calibration(*printer, queuePaper->name, doc.layout().orientation);
    // A given --overspray wins over the amount kept for this printer and paper.
    if (borderless) oversprayUsedMm = oversprayMm.value_or(kept.oversprayMm(*printer, queuePaper->name));
  }
  // Overspray is converted from millimetres to inches. For example, 2 mm / 25.4 is about 0.079
  // inches.
  print::AdjustedSurface adjusted(*surface, page, calibration.value_or(print::PaperCalibration{}),
                                  oversprayUsedMm / kMmPerInch);
  // If print returns nothing, a default result is used, so the checks below still have fields to
  // read.
  const std::optional<print::PrintJobResult> printed = doc.print(adjusted, {});
  const print::PrintJobResult result = printed.value_or(print::PrintJobResult{});
  for (const std::string& file : result.damaged) {
    std::cerr << "lumora-cli print: warning: " << file << ": damaged, printed as far as it could be decoded\n";
  }
  if (result.nothingPrinted) {
    // No page was begun: no empty PDF is written and nothing goes to a printer.
    std::string files;
    for (const std::string& file : result.unreadable) files += (files.empty() ? "" : ", ") + file;
    throw std::runtime_error("nothing could be printed: no picture could be read (" + files + ")");
  }
  // finish completes the file under its temporary or scratch name. A failure message is reworded
  // to name the --pdf file when there is one.
  const Status saved = surface->finish();
  if (!saved.ok())
    throw UsageError(pdf ? fileFailure(*pdf, namingOutput(saved.message(), output, *pdf)) : saved.message());
  // Any outcome other than Placed removes the temporary file. A file that appeared meanwhile gets
  // its own message, and other failures give placeFile's reason.
  if (pdf) {
    std::string why;
    const Placement placed = placeFile(output, *pdf, overwrite, &why);
    if (placed != Placement::Placed) {
      std::error_code ignored;
      fs::remove(output, ignored);
      throw UsageError(placed == Placement::TargetExists
                           ? *pdf + ": a file of this name appeared meanwhile; it is left as it was"
                           : why);
    }
  }
  // The job is sent only after the PDF has its final name, and it takes the session's file name as
  // its title.
  if (printer) sendToQueue(*printer, *queuePaper, fs::path(sessionPath).filename().string(), pdf, output);

  JsonWriter json;
  json.beginObject();
  // The page count comes from the surface, which counts the pages actually begun.
  json.key("pages").value(surface->pageCount());
  json.key("status").value(result.finalStatus);
  json.key("pageWidth").value(metrics.pageWidth);
  json.key("pageHeight").value(metrics.pageHeight);
  const queue::Finishing& finished = doc.layout().finishing;
  json.key("cutMarks").value(finished.cutMarks);
  json.key("gutter").value(finished.gutter);
  json.key("bleed").value(finished.bleed);
  json.key("sharpening").value(persist::sharpeningText(settings.printSharpening));
  json.key("unreadable").beginArray();
  for (const std::string& file : result.unreadable) json.value(file);
  json.endArray();
  json.key("damaged").beginArray();
  for (const std::string& file : result.damaged) json.value(file);
  json.endArray();
  json.key("entries").beginArray();
  for (const queue::QueueEntry& entry : queue.entries()) {
    json.beginObject();
    json.key("file").value(entry.fileName);
    json.key("left").value(entry.placement.left);
    json.key("top").value(entry.placement.top);
    json.key("right").value(entry.placement.right);
    json.key("bottom").value(entry.placement.bottom);
    json.key("page").value(entry.page);
    json.endObject();
  }
  json.endArray();
  if (pdf) json.key("output").value(*pdf);
  // Printer details appear only when a printer was used: the media name, the calibration (null
  // when none is kept) and the overspray actually applied.
  if (printer) {
    json.key("media").value(queuePaper->name);
    writeCalibration(json, calibration);
    json.key("oversprayMm").value(oversprayUsedMm);
  }
  json.endObject();
  return json.text();
}

// This takes exactly one operand, the printer. When no sizes can be read, it is a runtime failure
// with exit status 1. Sizes are reported in inches, so for example 612 points becomes 8.5.
std::string runPrinterPapers(const std::vector<std::string>& args) {
  const Options options(args, {}, {});
  const std::vector<std::string>& operands = options.operands();
  if (operands.size() != 1) throw UsageError("give one printer NAME");
  const std::string& printer = operands.front();
  const print::QueuePapers papers = print::queuePapers(printer);
  if (papers.sizes.empty()) throw std::runtime_error("printer " + printer + ": " + papers.failure);
  for (const std::string& problem : papers.problems) warn("printer-papers", printer + ": " + problem);
  JsonWriter json;
  json.beginObject();
  json.key("printer").value(printer);
  json.key("source").value(papers.source == print::PaperSource::Ppd ? "ppd" : "ipp");
  json.key("papers").beginArray();
  for (const print::PaperSize& size : papers.sizes) {
    json.beginObject();
    json.key("name").value(size.name);
    json.key("text").value(size.text);
    json.key("widthInches").value(size.widthPoints / kPointsPerInch);
    json.key("heightInches").value(size.heightPoints / kPointsPerInch);
    json.key("marginsInches").beginObject();
    json.key("left").value(size.leftPoints / kPointsPerInch);
    json.key("top").value(size.topPoints / kPointsPerInch);
    json.key("right").value(size.rightPoints / kPointsPerInch);
    json.key("bottom").value(size.bottomPoints / kPointsPerInch);
    json.endObject();
    json.key("borderless").value(size.borderless());
    json.endObject();
  }
  json.endArray();
  json.key("borderless").beginArray();
  // The names of the borderless sizes are listed again on their own, as borderlessSizes picks
  // them.
  for (const print::PaperSize& size : print::borderlessSizes(papers.sizes)) json.value(size.name);
  json.endArray();
  json.endObject();
  return json.text();
}

std::string runCalibrationSheet(const std::vector<std::string>& args) {
  const Options options(args, {"--printer", "--pdf", "--paper", "--orientation", "--dpi"}, {"--overwrite"});
  options.requireNoOperands();
  const std::optional<std::string> printer = options.value("--printer");
  const std::optional<std::string> pdf = options.value("--pdf");
  if (!pdf && !printer) throw UsageError("give --printer NAME or --pdf OUT.pdf");
  int32_t dpi = 300;
  if (auto text = options.value("--dpi")) dpi = parseIntPair("--dpi", *text + "x" + *text, 1).first;
  const Paper& paper = paperNamed("--paper", options.value("--paper").value_or("Letter"));
  const queue::Orientation orientation = orientationOption(options);
  const bool overwrite = options.has("--overwrite");
  // A calibration sheet is drawn from no input, so only an existing file or a non-file entry can
  // refuse the output.
  if (pdf) checkOutput(*pdf, {}, overwrite);
  // The sheet keeps inside what the printer reaches; a file alone reaches
  // the whole paper.
  const QueuePaper queuePaper = printer ? queuePaperFor(*printer, paper, false) : QueuePaper{paper.name, {}};
  // With a printer, the sheet stays inside that printer's margins for this paper. A PDF alone uses
  // default margins.
  const print::CalibrationSheet sheet = sheetFor(paper, queuePaper, orientation, dpi);
  // The title joins the printer, the paper's text or name, and the orientation. For example, a
  // printer P printing Letter gives "P, <Letter's size text>, portrait".
  const std::string title = (printer ? *printer + ", " : std::string()) +
                            (queuePaper.size ? queuePaper.size->text : std::string(paper.name)) + ", " +
                            (orientation == queue::Orientation::Landscape ? "landscape" : "portrait");

  const fs::path output =
      pdf ? temporaryPathBeside(*pdf)
          : fs::temp_directory_path() / ("lumora-calibration-" + std::to_string(::getpid()) + ".pdf");
  // The surface's pixel size is the sheet's paper size times the dpi, with the sides already
  // swapped for landscape.
  print::PdfSurface surface(output, roundToInt(sheet.page.paperWidthInches * dpi),
                            roundToInt(sheet.page.paperHeightInches * dpi), dpi, dpi, 7,
                            print::printJpegEncoder(imaging::CodecBackend::factory()()));
  if (!print::drawCalibrationSheet(surface, sheet, title)) throw std::runtime_error("the sheet could not be begun");
  const Status saved = surface.finish();
  if (!saved.ok())
    throw UsageError(pdf ? fileFailure(*pdf, namingOutput(saved.message(), output, *pdf)) : saved.message());
  if (pdf) {
    std::string why;
    if (placeFile(output, *pdf, overwrite, &why) != Placement::Placed) {
      std::error_code ignored;
      fs::remove(output, ignored);
      // An empty reason is reported as a file that appeared meanwhile under the PDF's name.
      throw UsageError(why.empty() ? *pdf + ": a file of this name appeared meanwhile; it is left as it was" : why);
    }
  }
  // The sheet goes to the queue only after any --pdf file has taken its name, titled "Calibration
  // sheet".
  if (printer) sendToQueue(*printer, queuePaper, "Calibration sheet", pdf, output);

  JsonWriter json;
  json.beginObject();
  if (printer) json.key("printer").value(*printer);
  json.key("paper").value(queuePaper.name);
  json.key("orientation").value(orientation == queue::Orientation::Landscape ? "Landscape" : "Portrait");
  // The four crosses mark the corners of a rectangle. A and B share aY, C and D share cY, A and C
  // share aX, and B and D share bX.
  writePoint(json, "crossA", sheet.aX, sheet.aY);
  writePoint(json, "crossB", sheet.bX, sheet.aY);
  writePoint(json, "crossC", sheet.aX, sheet.cY);
  writePoint(json, "crossD", sheet.bX, sheet.cY);
  json.key("aToBInches").value(sheet.abInches());
  json.key("aToCInches").value(sheet.acInches());
  if (pdf) json.key("output").value(*pdf);
  json.endObject();
  return json.text();
}

// This takes no operands and needs a printer. --measured and --forget exclude each other, and with
// neither the calibration kept is only reported.
std::string runCalibrate(const std::vector<std::string>& args) {
  const Options options(args, {"--printer", "--paper", "--orientation", "--measured"}, {"--mm", "--forget"});
  options.requireNoOperands();
  const std::string printer = options.required("--printer");
  const Paper& paper = paperNamed("--paper", options.value("--paper").value_or("Letter"));
  const queue::Orientation orientation = orientationOption(options);
  const std::optional<std::string> measuredText = options.value("--measured");
  if (measuredText && options.has("--forget")) throw UsageError("give --measured or --forget, not both");
  if (options.has("--mm") && !measuredText) throw UsageError("--mm is the unit of --measured");
  const bool metric = options.has("--mm");
  const QueuePaper queuePaper = queuePaperFor(printer, paper, false);
  print::PaperSettings settings = paperSettings("calibrate");
  if (measuredText) {
    // This needs four measurements. With --mm each is divided by 25.4, so 203.2 mm becomes 8
    // inches. The sheet is rebuilt at 300 dpi, with the margins the printer's sheet was laid out
    // with.
    const std::vector<double> values = parseRealList("--measured", *measuredText, 4);
    const double unit = metric ? 1 / kMmPerInch : 1;
    const print::CalibrationSheet sheet = sheetFor(paper, queuePaper, orientation, 300);
    const print::CalibrationResult result =
        print::calibrationFrom(sheet, {values[0] * unit, values[1] * unit, values[2] * unit, values[3] * unit}, metric);
    // A measurement set that gives no calibration is a usage error, and nothing is kept.
    if (!result.calibration) throw UsageError(result.problem);
    settings.setCalibration(printer, queuePaper.name, orientation, *result.calibration);
    keepPaperSettings(settings);
  } else if (options.has("--forget")) {
    // The file is written only when a calibration was actually removed; forgetting an unknown one
    // changes nothing.
    if (settings.forgetCalibration(printer, queuePaper.name, orientation)) keepPaperSettings(settings);
  }
  JsonWriter json;
  json.beginObject();
  json.key("printer").value(printer);
  json.key("paper").value(queuePaper.name);
  json.key("orientation").value(orientation == queue::Orientation::Landscape ? "Landscape" : "Portrait");
  // The report shows the calibration as kept after any change made above.
  writeCalibration(json, settings.calibration(printer, queuePaper.name, orientation));
  json.key("file").value(paperSettingsFile().string());
  json.endObject();
  return json.text();
}

}  // namespace lumora::cli
