#pragma once

// The hot folder: photos that appear in a watched folder are printed as
// they come, each once.
//
// The engine does not look at the folder or the clock itself: its owner
// looks (lookAtFolder, from a file system watcher, a timer or a polling
// loop) and hands it each look with the time, so it runs the same in the
// window, in lumora-cli and in tests that need no sleeping.
//
//   start(look, now)   what the folder holds already is offered, not
//                      printed (the log's photos are neither);
//   tick(look, now)    new files are followed until their size and time
//                      have stood still for `settle`, then laid out with
//                      the photos waiting, each `copies` times; pages are
//                      printed when due: when a page is full (a photo of
//                      the bounds no longer fits on it), or once `quiet`
//                      has passed without a new photo.
//
// Pages print one at a time, always the first page of what waits, through
// the print document's job on a PageOutput, and each photo printed (or
// found unreadable) is recorded in the PrintLog as soon as its page is
// delivered. A page that cannot be delivered keeps its photos waiting and
// is tried again after `retry`; while the printer is held (a stopped
// queue) or the engine is paused, nothing prints and nothing is lost.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/hot_folder_log.h"
#include "document/page_output.h"
#include "document/print_document.h"

namespace lumora::document {

// One file as a look at the folder found it.
struct FolderFile {
  std::string name;  // without the folder
  uint64_t size = 0;
  int64_t modified = 0;  // last-write time, ns
};

struct FolderLook {
  std::vector<FolderFile> files;  // sorted by name
  std::string failure;            // why the folder could not be read; empty when it was
};

// The regular files of `folder` (and links to one) whose names the file
// panel takes for photos; hidden files (a name starting with ".") are
// passed over, as programs write into those before renaming.
[[nodiscard]] FolderLook lookAtFolder(const std::filesystem::path& folder);

enum class HotFolderFilter {
  Own,     // the photo's own filter file, if it has one
  Global,  // the photo's own, else the global filter
  None,    // the photo as it is: laid out at its own size, printed unfiltered
};

enum class PrintTrigger {
  PageFull,    // a page prints once no photo of the bounds fits on it any more
  AfterQuiet,  // everything waiting prints once no new photo came for `quiet`
};

struct HotFolderOptions {
  std::filesystem::path folder;
  double boundX = 4.0;  // inches
  double boundY = 6.0;
  HotFolderFilter filter = HotFolderFilter::Own;
  int copies = 1;  // held to 1..999
  PrintTrigger trigger = PrintTrigger::AfterQuiet;
  std::chrono::milliseconds quiet{30000};
  // A new file is taken once its size and time stood still this long.
  std::chrono::milliseconds settle{2000};
  // A page that could not be delivered is tried again after this.
  std::chrono::milliseconds retry{30000};
};

struct PrintedPage {
  int number = 0;                    // pages printed by this engine, 1 first
  std::vector<std::string> photos;   // full paths, each once, in page order
  std::string where;                 // the PDF file or the printer queue
  std::vector<std::string> damaged;  // printed as far as they could be decoded
};

struct FailedPhoto {
  std::string photo;  // full path
  std::string why;
};

// What one tick did.
struct HotFolderReport {
  std::vector<PrintedPage> printed;
  std::vector<FailedPhoto> failed;
  // A page not delivered, the log not written: said once each time.
  std::vector<std::string> problems;
};

// What a tick tells as it goes, for a window or a log that shows each page
// at once rather than when the tick ends.
struct HotFolderEvents {
  // Asked between the photos of a page: lets the window's events run; true
  // stops the page, which is then dropped whole and its photos wait.
  std::function<bool()> interrupted;
  std::function<void(const PrintedPage&)> pagePrinted;
  std::function<void(const FailedPhoto&)> photoFailed;
};

class HotFolder {
 public:
  using Clock = std::chrono::steady_clock;

  // Lays out and prints on `device` with `settings` (captions, margins,
  // fit mode, interpolation, ...) but its own bounds; a "Freehand" or
  // "Manual" layout mode becomes "Center". `programFolder` holds the
  // global filter. `log` and `output` outlive the engine.
  HotFolder(queue::PrintDevice& device, imaging::ImageCodec& codec, imaging::CodecFactory makeCodec,
            std::filesystem::path programFolder, const persist::Settings& settings, HotFolderOptions options,
            PrintLog& log, PageOutput& output);

  [[nodiscard]] const HotFolderOptions& options() const { return m_options; }
  [[nodiscard]] const PrintDocument& document() const { return m_document; }

  void start(const std::vector<FolderFile>& look, Clock::time_point now);
  HotFolderReport tick(const std::vector<FolderFile>& look, Clock::time_point now, const HotFolderEvents& events = {});

  // Paused: new photos are still taken in, but nothing prints.
  void setPaused(bool paused) { m_paused = paused; }
  [[nodiscard]] bool paused() const { return m_paused; }
  // The printer cannot take pages now (`why` says so); std::nullopt lets
  // them go at the next tick.
  void setHeld(std::optional<std::string> why) { m_held = std::move(why); }
  [[nodiscard]] const std::optional<std::string>& held() const { return m_held; }

  // Offered photos (by name) taken in as new ones; unknown names are passed over.
  void takeOffered(const std::vector<std::string>& names, Clock::time_point now);
  // A photo printed again ("Reprint" on the log): it waits with the new
  // ones. False when it cannot be read.
  bool reprint(const std::string& photo, Clock::time_point now, std::string* why = nullptr);
  // Everything waiting prints at the next tick, whatever the trigger says.
  void printWaitingNow() { m_flush = true; }
  // The pictures printed in the printer profile's colours (a printer that
  // is told not to manage colour itself); sRGB by default. A profile that
  // cannot be used is refused with its message.
  Status setPrinterColour(const print::PrinterColour& colour) { return m_document.setPrinterColour(colour); }

  // Photos taken in and not printed yet (each once, whatever the copies).
  [[nodiscard]] int waitingCount() const { return static_cast<int>(m_queued.size()); }
  [[nodiscard]] int printedCount() const { return m_printedCount; }
  [[nodiscard]] int failedCount() const { return m_failedCount; }
  // Files seen but still being written.
  [[nodiscard]] int arrivingCount() const;
  // Names of the photos that were there before the start, not printed.
  [[nodiscard]] std::vector<std::string> offered() const;
  // What the engine is doing, for a status line.
  [[nodiscard]] std::string statusText(Clock::time_point now) const;

 private:
  enum class Stage { Offered, Arriving, Queued, Done };
  struct Tracked {
    Stage stage = Stage::Arriving;
    uint64_t size = 0;
    int64_t modified = 0;
    Clock::time_point changedAt;
  };
  struct Queued {
    uint64_t size = 0;
    int64_t modified = 0;
    int entries = 0;  // copies still in the queue
    bool unreadable = false;
  };
  enum class PageOutcome { Printed, Stopped, NotDelivered };

  [[nodiscard]] std::string pathOf(const std::string& name) const;
  // A photo as it stood when it was taken in: what the log records.
  struct Arrival {
    std::string path;
    uint64_t size = 0;
    int64_t modified = 0;
  };
  // Adds the photos to the queue; those that cannot be read are failed.
  void takeIn(const std::vector<Arrival>& photos, HotFolderReport& report, const HotFolderEvents& events);
  [[nodiscard]] bool due(Clock::time_point now) const;
  // Whether the first page can take no further photo of the bounds.
  [[nodiscard]] bool firstPageFull() const;
  PageOutcome printFirstPage(Clock::time_point now, const HotFolderEvents& events, HotFolderReport& report);
  void fail(const std::string& photo, const std::string& why, uint64_t size, int64_t modified, HotFolderReport& report,
            const HotFolderEvents& events, std::vector<PrintLogRecord>& records);
  void writeLog(const std::vector<PrintLogRecord>& records, HotFolderReport& report);

  HotFolderOptions m_options;
  PrintDocument m_document;
  PrintLog& m_log;
  PageOutput& m_output;

  std::map<std::string, Tracked> m_files;  // by name, the folder's files
  std::map<std::string, Queued> m_queued;  // by full path, photos in the queue
  Clock::time_point m_lastArrival;
  bool m_paused = false;
  bool m_flush = false;
  std::optional<std::string> m_held;
  std::optional<std::string> m_notDelivered;
  std::optional<Clock::time_point> m_retryAt;
  int m_printedCount = 0;
  int m_failedCount = 0;
  int m_pages = 0;
};

}  // namespace lumora::document
