/*
 * Turns successive looks at a watched folder into printed pages. lookAtFolder lists the photo
 * files, start marks what is already there, and each tick follows files by name through the stages
 * Offered, Arriving, Queued and Done. Files that stood still for the settle time go into the print
 * document's queue through takeIn. When due says so, printFirstPage prints the queue's first page
 * through the PageOutput and logs each photo whose last copy went out. m_files is keyed by bare
 * name and m_queued by full path. start belongs before the first tick, because tick takes any name
 * it does not know for a new arrival.
 */
#include "document/hot_folder.h"

#include <algorithm>
#include <set>

#include "files/file_grid.h"
#include "print/printer_queue_job.h"
#include "queue/units.h"

namespace lumora::document {

namespace fs = std::filesystem;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

namespace {

// Since the Unix epoch, as the log writes it.
int64_t nanosecondsOf(fs::file_time_type time) {
  // file_clock has no fixed epoch, so the time goes through to_sys first. handled compares these
  // counts with the log's for equality, so every caller must use this one conversion.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::file_clock::to_sys(time).time_since_epoch())
      .count();
}

// count(1, "photo", "photos") gives "1 photo"; count(3, ...) gives "3 photos".
std::string count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The settings come by value, so only this copy changes. Only Global turns the global filter on;
// None is handled apart, through setFiltersApplied in the constructor.
persist::Settings hotFolderSettings(persist::Settings settings, HotFolderFilter filter) {
  settings.globalFilter = filter == HotFolderFilter::Global;
  return settings;
}

}  // namespace

// A folder that cannot be opened gives no files and a failure text. An entry whose type, size or
// time cannot be read is left out without a word, and is simply looked at again on the next look.
FolderLook lookAtFolder(const fs::path& folder) {
  FolderLook look;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) {
    look.failure = folder.string() + ": " + error.message();
    return look;
  }
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.front() == '.' || !files::isImageFileName(name)) continue;
    std::error_code entryError;
    // A link to a photo counts; a folder, pipe or device never does.
    if (!entry.is_regular_file(entryError) || entryError) continue;
    FolderFile file;
    file.name = name;
    file.size = entry.file_size(entryError);
    if (entryError) continue;
    const fs::file_time_type written = entry.last_write_time(entryError);
    if (entryError) continue;
    file.modified = nanosecondsOf(written);
    look.files.push_back(std::move(file));
  }
  // Directory iteration order is unspecified; sorting by name gives every look the same order.
  std::sort(look.files.begin(), look.files.end(),
            [](const FolderFile& a, const FolderFile& b) { return a.name < b.name; });
  return look;
}

HotFolder::HotFolder(queue::PrintDevice& device, imaging::ImageCodec& codec, imaging::CodecFactory makeCodec,
                     fs::path programFolder, const persist::Settings& settings, HotFolderOptions options, PrintLog& log,
                     PageOutput& output)
    : m_options(std::move(options)),
      m_document(device, codec, std::move(programFolder), std::move(makeCodec)),
      m_log(log),
      m_output(output) {
  // Per the header, clampCopies holds the count to 1..999.
  m_options.copies = queue::clampCopies(m_options.copies);
  m_document.applySettings(hotFolderSettings(settings, m_options.filter));
  // "No filter" holds for the size the photo is laid out at as for its
  // pixels: the document reads no filter file at all.
  (void)m_document.setFiltersApplied(m_options.filter != HotFolderFilter::None);
  // Pages are made by the engine: a place set by hand means nothing here.
  const queue::LayoutMode mode = m_document.layout().layoutMode;
  // The mode is read after applySettings, so it is the settings' own Freehand or Manual mode that
  // gets replaced.
  if (mode == queue::LayoutMode::Freehand || mode == queue::LayoutMode::Manual) {
    (void)m_document.setLayoutMode(queue::LayoutMode::Center);
  }
  (void)m_document.setBounds(m_options.boundX, m_options.boundY);
}

// The full path is the key both in the log and in m_queued.
std::string HotFolder::pathOf(const std::string& name) const {
  return (m_options.folder / name).string();
}

// The quiet time counts from the start. A file already there never prints by itself: an Offered
// file waits for takeOffered, and a Done file is one the log already holds.
void HotFolder::start(const std::vector<FolderFile>& look, Clock::time_point now) {
  m_files.clear();
  m_lastArrival = now;
  for (const FolderFile& file : look) {
    Tracked tracked;
    tracked.size = file.size;
    tracked.modified = file.modified;
    tracked.changedAt = now;
    tracked.stage = m_log.handled(pathOf(file.name), file.size, file.modified) ? Stage::Done : Stage::Offered;
    m_files.emplace(file.name, tracked);
  }
}

// Each tick follows the look, forgets files that left, takes settled files in, then prints pages
// while they are due.
HotFolderReport HotFolder::tick(const std::vector<FolderFile>& look, Clock::time_point now,
                                const HotFolderEvents& events) {
  HotFolderReport report;
  // Follow the files: new ones, and those still growing.
  std::set<std::string> seen;
  for (const FolderFile& file : look) {
    seen.insert(file.name);
    const auto found = m_files.find(file.name);
    if (found == m_files.end()) {
      Tracked tracked;
      tracked.size = file.size;
      tracked.modified = file.modified;
      tracked.changedAt = now;
      // A photo moved out and back in again was printed already.
      tracked.stage = m_log.handled(pathOf(file.name), file.size, file.modified) ? Stage::Done : Stage::Arriving;
      // Only a real arrival restarts the quiet time; a file the log already holds does not.
      if (tracked.stage == Stage::Arriving) m_lastArrival = now;
      m_files.emplace(file.name, tracked);
      continue;
    }
    Tracked& tracked = found->second;
    // changedAt keeps its old value here, so the settle time runs on while nothing changes.
    if (tracked.size == file.size && tracked.modified == file.modified) continue;
    tracked.size = file.size;
    tracked.modified = file.modified;
    tracked.changedAt = now;
    if (tracked.stage == Stage::Arriving) {
      // A file still growing also keeps the quiet time from running out.
      m_lastArrival = now;
    } else if (tracked.stage == Stage::Done && !m_log.handled(pathOf(file.name), file.size, file.modified)) {
      // Written anew under the same name: a new photo.
      tracked.stage = Stage::Arriving;
      m_lastArrival = now;
    }
  }
  // Files gone are forgotten, but for photos waiting in the queue: their
  // printing says what became of them.
  for (auto it = m_files.begin(); it != m_files.end();) {
    // A Done file that leaves is forgotten too, so if it comes back, the log decides about it
    // afresh.
    if (!seen.count(it->first) && it->second.stage != Stage::Queued) {
      it = m_files.erase(it);
    } else {
      ++it;
    }
  }

  // Files that stood still long enough are photos to print. An empty file
  // is still being made: a writer may create it and only then fill it.
  std::vector<Arrival> settled;
  for (auto& [name, tracked] : m_files) {
    if (tracked.stage != Stage::Arriving || tracked.size == 0) continue;
    // For example, with settle at 2000 ms and a last change at t=10 s, a tick at 11.5 s passes the
    // file over and a tick at 12 s takes it.
    if (now - tracked.changedAt < m_options.settle) continue;
    // It is marked Queued before takeIn runs; takeIn moves an unreadable one on to Done through
    // fail.
    tracked.stage = Stage::Queued;
    settled.push_back({pathOf(name), tracked.size, tracked.modified});
  }
  takeIn(settled, report, events);

  // Paused or held, arrivals are still taken in above; only printing waits.
  if (m_paused || m_held) return report;
  if (m_retryAt && now < *m_retryAt) return report;
  // Each printed page leaves the queue, so the loop keeps printing while the next first page is
  // also due. A stopped or undelivered page ends the loop.
  while (!m_document.printQueue().empty() && due(now)) {
    if (printFirstPage(now, events, report) != PageOutcome::Printed) break;
    if (events.interrupted && events.interrupted()) break;
  }
  // m_flush is cleared only once the queue is empty. printWaitingNow therefore drains everything,
  // even across ticks where a page fails.
  if (m_document.printQueue().empty()) m_flush = false;
  return report;
}

void HotFolder::takeIn(const std::vector<Arrival>& photos, HotFolderReport& report, const HotFolderEvents& events) {
  if (photos.empty()) return;
  std::vector<PrintLogRecord> records;
  {
    // One layout for the lot.
    PrintDocument::EditScope scope(m_document);
    for (const auto& [path, size, modified] : photos) {
      // One file at a time: a photo that cannot be read stops only itself.
      const queue::AddOutcome outcome = m_document.addFiles({path}, m_options.copies);
      // added counts queue entries, one per copy: with copies 3, added is 3. A photo already
      // waiting, such as one reprinted, adds its entries to the same record and takes the newer
      // size and time.
      if (outcome.added > 0) {
        Queued& queued = m_queued[path];
        queued.size = size;
        queued.modified = modified;
        queued.entries += outcome.added;
        continue;
      }
      // A refusal from the document wins. Otherwise, nothing unreadable together with a stop means
      // the picture has a zero side. Anything else gets the general reason.
      std::string why = "cannot be read as a photo";
      if (!outcome.refusal.empty()) {
        why = outcome.refusal;
      } else if (outcome.unreadable.empty() && outcome.stoppedAt) {
        why = "holds no picture (a side of zero pixels)";
      }
      fail(path, why, size, modified, report, events, records);
    }
  }
  // The log is written once for all failures of this batch, after the edit scope has closed.
  writeLog(records, report);
}

// Counts, reports and logs a Failed record for the photo. Because handled matches any outcome, a
// failed photo is not taken again until it is rewritten with a new size or time.
void HotFolder::fail(const std::string& photo, const std::string& why, uint64_t size, int64_t modified,
                     HotFolderReport& report, const HotFolderEvents& events, std::vector<PrintLogRecord>& records) {
  ++m_failedCount;
  report.failed.push_back({photo, why});
  if (events.photoFailed) events.photoFailed(report.failed.back());
  PrintLogRecord record;
  record.time = printLogTimeNow();
  record.outcome = PrintLogRecord::Outcome::Failed;
  record.size = size;
  record.modified = modified;
  record.photo = photo;
  record.detail = why;
  records.push_back(std::move(record));
  const fs::path path(photo);
  // Only a photo directly in the watched folder has an m_files entry; a reprint from elsewhere has
  // none.
  if (path.parent_path() == m_options.folder) {
    const auto found = m_files.find(path.filename().string());
    if (found != m_files.end()) found->second.stage = Stage::Done;
  }
}

void HotFolder::writeLog(const std::vector<PrintLogRecord>& records, HotFolderReport& report) {
  const Status written = m_log.add(records);
  // A failed write is reported; the records are not kept for another write attempt.
  if (!written.ok()) report.problems.push_back(written.message());
}

bool HotFolder::due(Clock::time_point now) const {
  if (m_flush) return true;
  // m_flush overrides either trigger.
  if (m_options.trigger == PrintTrigger::PageFull) return firstPageFull();
  // Quiet: no file on its way in, and none came for the time asked.
  return arrivingCount() == 0 && now - m_lastArrival >= m_options.quiet;
}

bool HotFolder::firstPageFull() const {
  const queue::PrintQueue& queue = m_document.printQueue();
  if (queue.pageCount() > 1) return true;
  // One page so far: full when a photo of the bounds would go to a page
  // of its own. It is tried as the layout would place it, on a copy.
  const queue::PageTemplate& grid = m_document.pageTemplate();
  // With no cells to measure by, the page counts as full, so it prints.
  if (!grid.hasCells()) return true;
  // The probe goes into a copy, so the real queue and its layout stay untouched.
  queue::PrintQueue tried = queue;
  queue::QueueEntry probe;
  probe.placement = {0, 0, grid.cellWidth - 1, grid.cellHeight - 1};
  if (!tried.addEntry(0, probe).ok()) return true;
  (void)queue::layoutQueue(tried, m_document.layout(), m_document.metrics(), grid);
  // The page number of the laid-out copy's last entry decides whether page 1 is full.
  return tried.entries().back().pageNumber() > 1;
}

HotFolder::PageOutcome HotFolder::printFirstPage(Clock::time_point now, const HotFolderEvents& hotFolderEvents,
                                                 HotFolderReport& report) {
  const queue::PrintQueue& queue = m_document.printQueue();
  std::vector<int> positions;
  queue::PrintQueue page;
  // Positions are gathered so the page's entries can be removed after printing. The separate queue
  // names the job and lists the page's photos.
  for (int position = 1; position <= queue.entryCount(); ++position) {
    if (queue.entry(position).pageNumber() != 1) continue;
    positions.push_back(position);
    (void)page.addEntry(0, queue.entry(position));
  }
  if (positions.empty()) {
    // A first page left empty (a page break at the start) has nothing to print.
    return PageOutcome::Printed;
  }
  // The entries stay queued. The retry time, the status text and a problem line are all set in one
  // place.
  const auto notDelivered = [&](const std::string& why) {
    m_notDelivered = why;
    m_retryAt = now + m_options.retry;
    report.problems.push_back("A page could not be printed: " + why);
    return PageOutcome::NotDelivered;
  };
  std::string failure;
  std::unique_ptr<print::PrintSurface> surface = m_output.open(m_document, print::jobTitle(page), failure);
  if (!surface) return notDelivered(failure);

  print::PrintJobEvents events;
  if (hotFolderEvents.interrupted) events.stopRequested = hotFolderEvents.interrupted;
  const std::optional<print::PrintJobResult> result = m_document.print(*surface, events, 1);
  if (!result) return notDelivered("the print job could not start");
  // No retry time is set after a stop, so the next due tick tries the page again.
  if (result->stopped) {
    // Dropped whole: its photos wait for the next page.
    surface.reset();
    return PageOutcome::Stopped;
  }
  std::set<std::string> unreadable(result->unreadable.begin(), result->unreadable.end());
  Delivery delivery;
  if (result->nothingPrinted) {
    // No picture of the page could be read: nothing goes out.
    surface.reset();
    // Every photo on the page is then treated as unreadable. The page is still removed but gets no
    // page number.
    for (const queue::QueueEntry& entry : page.entries()) unreadable.insert(entry.fileName);
    delivery.ok = true;
  } else if (result->documents == 0) {
    return notDelivered("the printer could not start the page");
  } else {
    delivery = m_output.deliver(*surface);
    surface.reset();
    if (!delivery.ok) return notDelivered(delivery.failure);
  }
  // A page that went out clears the retry state, which also clears the status line's complaint.
  m_notDelivered.reset();
  m_retryAt.reset();

  PrintedPage printed;
  printed.where = delivery.where;
  printed.damaged = result->damaged;
  std::vector<PrintLogRecord> records;
  for (const queue::QueueEntry& entry : page.entries()) {
    const auto found = m_queued.find(entry.fileName);
    if (found == m_queued.end()) continue;
    Queued& queued = found->second;
    queued.unreadable = queued.unreadable || unreadable.count(entry.fileName) > 0;
    // Copies of one photo are counted down across pages. For example, with 3 copies, 2 on this
    // page and 1 on the next, nothing is logged here; the next page brings the count to 0 and logs
    // the photo. Unreadability found on any page sticks.
    if (--queued.entries > 0) continue;
    // The photo's last copy is out: it is done, one way or the other.
    if (queued.unreadable) {
      fail(entry.fileName, "cannot be read as a photo", queued.size, queued.modified, report, hotFolderEvents, records);
    } else {
      ++m_printedCount;
      printed.photos.push_back(entry.fileName);
      PrintLogRecord record;
      record.time = printLogTimeNow();
      record.size = queued.size;
      record.modified = queued.modified;
      record.photo = entry.fileName;
      record.detail = delivery.where;
      records.push_back(std::move(record));
      const fs::path path(entry.fileName);
      // Done keeps the file from being taken in again while it stays unchanged.
      if (path.parent_path() == m_options.folder) {
        const auto tracked = m_files.find(path.filename().string());
        if (tracked != m_files.end()) tracked->second.stage = Stage::Done;
      }
    }
    m_queued.erase(found);
  }
  writeLog(records, report);
  // Only pages that were actually delivered are numbered and reported.
  if (!result->nothingPrinted) {
    printed.number = ++m_pages;
    report.printed.push_back(std::move(printed));
    if (hotFolderEvents.pagePrinted) hotFolderEvents.pagePrinted(report.printed.back());
  }
  (void)m_document.setSelected(positions);
  (void)m_document.removeSelected();
  return PageOutcome::Printed;
}

void HotFolder::takeOffered(const std::vector<std::string>& names, Clock::time_point now) {
  for (const std::string& name : names) {
    const auto found = m_files.find(name);
    if (found == m_files.end() || found->second.stage != Stage::Offered) continue;
    // Taken as a new photo: it prints once it stands still.
    found->second.stage = Stage::Arriving;
    // With changedAt set a full settle time back, the photo is taken in on the next tick, as long
    // as its size is not 0.
    found->second.changedAt = now - m_options.settle;
    m_lastArrival = now;
  }
}

bool HotFolder::reprint(const std::string& photo, Clock::time_point now, std::string* why) {
  HotFolderReport report;
  const int failedBefore = m_failedCount;
  std::error_code error;
  const uint64_t size = fs::file_size(photo, error);
  // If the size cannot be read, both size and time are logged as 0. If only the time fails, the
  // size is logged as 0.
  const int64_t modified = error ? 0 : nanosecondsOf(fs::last_write_time(photo, error));
  takeIn({{photo, error ? 0 : size, modified}}, report, {});
  // fail has still logged the record, and may have marked the file Done; only the count is put
  // back. The local report, with any log problem in it, is dropped.
  if (m_failedCount > failedBefore) {
    // A photo that cannot be read now is not counted again.
    m_failedCount = failedBefore;
    if (why && !report.failed.empty()) *why = report.failed.front().why;
    return false;
  }
  // The quiet time restarts as if a new photo had come.
  m_lastArrival = now;
  return true;
}

int HotFolder::arrivingCount() const {
  return static_cast<int>(std::count_if(m_files.begin(), m_files.end(),
                                        [](const auto& file) { return file.second.stage == Stage::Arriving; }));
}

std::vector<std::string> HotFolder::offered() const {
  std::vector<std::string> names;
  for (const auto& [name, tracked] : m_files) {
    if (tracked.stage == Stage::Offered) names.push_back(name);
  }
  return names;
}

std::string HotFolder::statusText(Clock::time_point now) const {
  // Held comes first, then paused, then an undelivered page.
  if (m_held) return "Holding the pages: " + *m_held;
  if (m_paused) return "Paused: new photos wait and nothing prints";
  if (m_notDelivered) return "The last page could not be printed (" + *m_notDelivered + "); trying again shortly";
  const int waiting = waitingCount();
  const int arriving = arrivingCount();
  std::string text;
  if (waiting > 0) {
    text = count(waiting, "photo", "photos") + " waiting; ";
    if (m_options.trigger == PrintTrigger::PageFull) {
      text += "printing when a page is full";
    } else {
      // left is the quiet time still to run. For example, quiet 30 s, 12.2 s after the last
      // arrival, gives 17800 ms, which shows as 18 s. It is rounded up and never shown below 1 s.
      // Files still arriving keep the countdown on screen even after it has run out.
      const auto left = duration_cast<milliseconds>(m_options.quiet - (now - m_lastArrival));
      text += arriving > 0 || left.count() > 0
                  ? "printing " + std::to_string(std::max<int64_t>((left.count() + 999) / 1000, 1)) +
                        " s after the last new photo"
                  : "printing";
    }
  }
  if (arriving > 0) text += (text.empty() ? "" : "; ") + count(arriving, "photo", "photos") + " arriving";
  return text.empty() ? "Watching for new photos" : text;
}

}  // namespace lumora::document
