// print: a session laid out for a page and printed into one PDF file, or
// sent to a CUPS queue.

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
#include "print/pdf_surface.h"
#include "print/print_job.h"
#include "print/printer_queue_job.h"

namespace lumora::cli {

namespace fs = std::filesystem;

std::string runPrint(const std::vector<std::string>& args) {
  const Options options(args,
                        {"--pdf", "--dpi", "--paper", "--orientation", "--threshold", "--interp", "--printer",
                         "--sharpen", "--gutter", "--bleed"},
                        {"--info", "--hairline", "--prescale", "--overwrite", "--cut-marks", "--no-cut-marks"});
  const std::string sessionPath = options.file("SESSION.ses");
  const std::optional<std::string> pdf = options.value("--pdf");
  const std::optional<std::string> printer = options.value("--printer");
  if (!pdf && !printer) throw UsageError("give --pdf OUT.pdf or --printer NAME");
  int32_t dpi = 300;
  if (auto text = options.value("--dpi")) dpi = parseIntPair("--dpi", *text + "x" + *text, 1).first;
  const Paper& paper = paperNamed("--paper", options.value("--paper").value_or("Letter"));

  const bool overwrite = options.has("--overwrite");
  requireInputFile(sessionPath);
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
  if (!surface) throw std::runtime_error("no codec to encode the pictures with");
  const std::optional<print::PrintJobResult> printed = doc.print(*surface, {});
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
  const Status saved = surface->finish();
  if (!saved.ok())
    throw UsageError(pdf ? fileFailure(*pdf, namingOutput(saved.message(), output, *pdf)) : saved.message());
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
  if (printer) {
    const Status sent = print::sendToPrinterQueue({*printer, 1, {}}, fs::path(sessionPath).filename().string(), output);
    if (!pdf) {
      std::error_code ignored;
      fs::remove(output, ignored);
    }
    if (!sent.ok()) throw UsageError(sent.message());
  }

  JsonWriter json;
  json.beginObject();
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
  json.endObject();
  return json.text();
}

}  // namespace lumora::cli
