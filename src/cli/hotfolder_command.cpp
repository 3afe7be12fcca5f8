// hotfolder: photos that appear in a folder printed as they come, each
// once, until the command is interrupted (SIGINT or SIGTERM). A page being
// drawn when the signal comes is dropped whole, never sent or written in
// part; its photos are left for the next run to offer.

#include <signal.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/papers.h"
#include "common/numeric.h"
#include "document/hot_folder.h"
#include "imaging/codec_backend.h"
#include "persist/program_folders.h"
#include "print/printer_state.h"

namespace lumora::cli {

namespace fs = std::filesystem;
using Clock = document::HotFolder::Clock;

namespace {

volatile sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int) {
  g_interrupted = 1;
}

// SIGINT and SIGTERM end the watch at the next look instead of the process;
// the handlers before are back when the command ends.
class InterruptWatch {
 public:
  InterruptWatch() {
    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_int);
    ::sigaction(SIGTERM, &action, &m_term);
  }
  ~InterruptWatch() {
    ::sigaction(SIGINT, &m_int, nullptr);
    ::sigaction(SIGTERM, &m_term, nullptr);
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  [[nodiscard]] static bool interrupted() { return g_interrupted != 0; }

 private:
  struct sigaction m_int {};
  struct sigaction m_term {};
};

std::chrono::milliseconds seconds(const Options& options, const std::string& option, double fallback) {
  double value = fallback;
  if (auto text = options.value(option)) value = parseReal(option, *text);
  if (!(value >= 0) || value > 86400) {
    throw UsageError("option " + option + ": expected seconds from 0 to 86400 (was '" +
                     options.value(option).value_or("") + "')");
  }
  return std::chrono::milliseconds(std::llround(value * 1000));
}

document::HotFolderFilter filterNamed(const std::string& name) {
  if (name == "own") return document::HotFolderFilter::Own;
  if (name == "global") return document::HotFolderFilter::Global;
  if (name == "none") return document::HotFolderFilter::None;
  throw UsageError("option --filter: expected own, global or none (was '" + name + "')");
}

void printLine(const std::string& line) {
  std::cout << line << '\n' << std::flush;
}

void printStrings(JsonWriter& json, const char* key, const std::vector<std::string>& texts) {
  json.key(key).beginArray();
  for (const std::string& text : texts) json.value(text);
  json.endArray();
}

// Each page and each failed photo gets its line as soon as it is known.
document::HotFolderEvents lineEvents() {
  document::HotFolderEvents events;
  events.interrupted = [] { return InterruptWatch::interrupted(); };
  events.photoFailed = [](const document::FailedPhoto& failed) {
    JsonWriter json;
    json.beginObject().key("failed").value(failed.photo).key("reason").value(failed.why).endObject();
    printLine(json.text());
  };
  events.pagePrinted = [](const document::PrintedPage& page) {
    JsonWriter json;
    json.beginObject().key("page").value(page.number);
    printStrings(json, "photos", page.photos);
    json.key("output").value(page.where);
    printStrings(json, "damaged", page.damaged);
    json.endObject();
    printLine(json.text());
  };
  return events;
}

void sleepMs(long milliseconds) {
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // A signal cuts the sleep short, so the watch ends at once.
  (void)::nanosleep(&wait, nullptr);
}

}  // namespace

std::string runHotFolder(const std::vector<std::string>& args) {
  const Options options(args,
                        {"--watch", "--bounds", "--printer", "--pdf-dir", "--after", "--copies", "--filter", "--settle",
                         "--dpi", "--paper"},
                        {"--page-full", "--print-existing"});
  options.requireNoOperands();
  const fs::path watched = options.required("--watch");
  std::error_code error;
  if (!fs::is_directory(watched, error)) throw UsageError("option --watch: " + watched.string() + " is no folder");
  const RealPair bounds = parseRealPair("--bounds", options.required("--bounds"));
  if (!(bounds.first > 0) || !(bounds.second > 0)) {
    throw UsageError("option --bounds: expected two sizes in inches above 0 (was '" + options.required("--bounds") +
                     "')");
  }
  const std::optional<std::string> printer = options.value("--printer");
  const std::optional<std::string> pdfFolder = options.value("--pdf-dir");
  if (printer.has_value() == pdfFolder.has_value()) throw UsageError("give --printer NAME or --pdf-dir DIR");
  if (printer && printer->empty()) throw UsageError("option --printer: expected a printer queue's name");
  if (pdfFolder && !fs::is_directory(*pdfFolder, error)) {
    throw UsageError("option --pdf-dir: " + *pdfFolder + " is no folder");
  }
  int32_t dpi = 300;
  if (auto text = options.value("--dpi")) dpi = parseIntPair("--dpi", *text + "x" + *text, 1).first;
  const Paper& paper = paperNamed("--paper", options.value("--paper").value_or("Letter"));

  document::HotFolderOptions watch;
  watch.folder = fs::absolute(watched, error).lexically_normal();
  if (!watch.folder.has_filename()) watch.folder = watch.folder.parent_path();
  watch.boundX = bounds.first;
  watch.boundY = bounds.second;
  watch.filter = filterNamed(options.value("--filter").value_or("own"));
  if (auto text = options.value("--copies")) watch.copies = parseIntPair("--copies", *text + "x1", 1).first;
  if (watch.copies > 999)
    throw UsageError("option --copies: expected 1 to 999 (was '" + *options.value("--copies") + "')");
  watch.trigger = options.has("--page-full") ? document::PrintTrigger::PageFull : document::PrintTrigger::AfterQuiet;
  watch.quiet = seconds(options, "--after", 30);
  watch.settle = seconds(options, "--settle", 2);

  // The log of what was printed lives where the program keeps its state,
  // so the window and this command never print one photo twice.
  const persist::ProgramFolders folders =
      persist::programFolders(fs::current_path(error), persist::userFolderVariables());
  fs::create_directories(folders.state, error);
  document::PrintLog log(folders.state / document::PrintLog::kFileName);
  const Status loaded = log.load();
  if (!loaded.ok()) throw std::runtime_error(loaded.message());

  // The whole paper is printable on a PDF page.
  queue::FixedPrintDevice device(dpi, dpi, {roundToInt(paper.widthInches * dpi), roundToInt(paper.heightInches * dpi)});
  imaging::CodecBackend codec;
  persist::Settings settings = persist::defaultSettings(folders.settings);
  // Captions print in the PDF surface's own font.
  settings.printerFont = persist::fontSettingOf(queue::PrinterFont{"Courier", 7, false});
  std::unique_ptr<document::PageOutput> output;
  if (pdfFolder) {
    output = std::make_unique<document::PdfFolderOutput>(fs::absolute(*pdfFolder, error));
  } else {
    // The printer's calibration for the paper, as `print --printer` applies it.
    print::PageOnPaper page;
    page.paperWidthInches = paper.widthInches;
    page.paperHeightInches = paper.heightInches;
    page.dpiX = dpi;
    page.dpiY = dpi;
    const print::PaperAdjustment adjustment{
        printerCalibration(*printer, paper, queue::Orientation::Portrait, "hotfolder"), 0};
    output = std::make_unique<document::PrinterQueueOutput>(print::PrinterQueueJob{*printer, 1, {}}, adjustment, page);
  }
  document::HotFolder hotFolder(device, codec, imaging::CodecBackend::factory(), folders.settings, settings, watch, log,
                                *output);

  const InterruptWatch signals;
  document::FolderLook look = document::lookAtFolder(watch.folder);
  if (!look.failure.empty()) throw UsageError("option --watch: " + look.failure);
  hotFolder.start(look.files, Clock::now());
  const std::vector<std::string> offered = hotFolder.offered();
  if (options.has("--print-existing")) {
    hotFolder.takeOffered(offered, Clock::now());
  } else if (!offered.empty()) {
    // Photos that were there before are not printed unasked.
    JsonWriter json;
    json.beginObject();
    printStrings(json, "offered", offered);
    json.endObject();
    printLine(json.text());
  }

  constexpr long kLookMs = 200;
  constexpr auto kPrinterLook = std::chrono::seconds(1);
  std::optional<Clock::time_point> printerLooked;
  const document::HotFolderEvents events = lineEvents();
  bool folderMissing = false;
  while (!InterruptWatch::interrupted()) {
    const Clock::time_point now = Clock::now();
    if (printer && (!printerLooked || now - *printerLooked >= kPrinterLook)) {
      printerLooked = now;
      // A stopped queue holds the pages here rather than piling up jobs.
      std::optional<std::string> hold = print::holdReason(print::readPrinterState(*printer));
      if (hold != hotFolder.held()) {
        JsonWriter json;
        json.beginObject();
        if (hold) {
          json.key("held").value(*hold);
        } else {
          json.key("released").value(*printer);
        }
        json.endObject();
        printLine(json.text());
        hotFolder.setHeld(std::move(hold));
      }
    }
    look = document::lookAtFolder(watch.folder);
    if (!look.failure.empty()) {
      // A folder on a disk that went away: say so once, and keep looking.
      if (!folderMissing) warn("hotfolder", look.failure);
      folderMissing = true;
    } else {
      folderMissing = false;
      for (const std::string& problem : hotFolder.tick(look.files, now, events).problems) warn("hotfolder", problem);
    }
    if (!InterruptWatch::interrupted()) sleepMs(kLookMs);
  }

  JsonWriter json;
  json.beginObject();
  json.key("stopped").value(true);
  json.key("printed").value(static_cast<int64_t>(hotFolder.printedCount()));
  json.key("failed").value(static_cast<int64_t>(hotFolder.failedCount()));
  json.key("waiting").value(static_cast<int64_t>(hotFolder.waitingCount() + hotFolder.arrivingCount()));
  json.endObject();
  if (hotFolder.failedCount() == 0) return json.text();
  // Each failed photo had its line: the run ends non-zero.
  printLine(json.text());
  throw ReportedFailure(1);
}

}  // namespace lumora::cli
