#include "print/print_job.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "print/decorations.h"
#include "print/prepare_ahead.h"
#include "print/print_sharpening.h"

namespace lumora::print {

namespace {

// What an entry prints from, as prepared from its file: its own JPEG data
// placed as it is, or the decoded picture prepared for the placement (with
// `workingFit`, as loaded, the surface turning and cutting it).
struct PreparedEntry {
  std::string fileName;
  std::optional<JpegData> original;
  PictureFit originalFit;
  std::optional<LoadedPicture> working;
  std::optional<PictureFit> workingFit;
  // The picture's size when it was prepared, before any prescaling: the
  // caption band of its first drawing keeps these proportions.
  queue::ImageSize bandSize;
  bool prepared = false;  // counts as a load and preparation
  bool unreadable = false;
  bool damaged = false;
};

// The part of an entry the preparation needs: a copy, so a worker never
// reads the queue.
struct EntryToPrepare {
  std::string fileName;
  // Where the picture goes before the caption band: the placement, grown
  // by the bleed.
  queue::Placement placement;
  bool hasAnnotation = false;
  // Where its "Crop Image" cut sits.
  queue::FramePosition framePosition;
};

// The rectangle the picture is drawn into: the placement less the caption
// band, which keeps the prepared picture's proportions.
queue::Placement drawnRect(const EntryToPrepare& entry, const PrintJobSettings& settings, int32_t width,
                           int32_t height) {
  const CaptionBand band =
      captionBand(settings.printInformation, entry.hasAnnotation, settings.captionHeight, width, height);
  return pictureRect(entry.placement, band);
}

// Loads the entry's picture and prepares it for its placement.
void decodeInto(PreparedEntry& out, const EntryToPrepare& entry, const PrintJobSettings& settings, bool placesJpeg,
                const PictureReaders& readers) {
  if (readers.loadReduced) {
    const queue::Placement placement = entry.placement;
    out.working = readers.loadReduced(entry.fileName, [&](queue::ImageSize full, queue::ImageSize reduced) {
      return reducedPictureServes(full, reduced, placement, settings.dpiX, settings.dpiY, settings.preparation);
    });
  } else {
    out.working = readers.load ? readers.load(entry.fileName) : std::nullopt;
  }
  out.workingFit.reset();
  if (!out.working || out.working->picture.empty()) {
    out.working.reset();
    out.unreadable = true;
    return;
  }
  imaging::Image& picture = out.working->picture;
  // Sharpened pixels are new pixels: the surface cannot turn and cut them.
  if (placesJpeg && !settings.sharpening.on) {
    out.workingFit = fitWithoutResampling({picture.width(), picture.height()}, entry.placement, settings.dpiX,
                                          settings.dpiY, settings.preparation);
  }
  if (!out.workingFit) {
    (void)preparePrintImage(picture, entry.placement, settings.dpiX, settings.dpiY, settings.preparation);
  }
  out.prepared = true;
  out.damaged = !out.working->warning.empty();
  out.bandSize = out.workingFit ? out.workingFit->prepared : queue::ImageSize{picture.width(), picture.height()};
  // Prescaling resamples for the rectangle of the picture's first drawing;
  // copies drawn from the same picture are not prescaled again.
  const queue::Placement rect = drawnRect(entry, settings, out.bandSize.width, out.bandSize.height);
  if (settings.prescaling) {
    if (!out.workingFit) {
      (void)prescale(picture, rect, settings.preparation.filter);
    } else if (prescaleSize(out.workingFit->prepared, rect)) {
      // The surface cannot turn and cut pixels that must be resampled.
      (void)preparePrintImage(picture, entry.placement, settings.dpiX, settings.dpiY, settings.preparation);
      out.workingFit.reset();
      (void)prescale(picture, rect, settings.preparation.filter);
    }
  }
  // Last, at the resolution the picture prints at.
  (void)sharpenForPrint(picture, settings.sharpening, rect, settings.dpiX, settings.dpiY);
}

// Everything the job does to an entry's file before drawing it. Uses only
// its arguments, so it runs on a worker as well as on the caller's thread.
PreparedEntry prepareEntry(const EntryToPrepare& entry, const PrintJobSettings& jobSettings, bool placesJpeg,
                           const PictureReaders& readers) {
  // The job's preparation with this entry's own cut.
  PrintJobSettings settings = jobSettings;
  settings.preparation.framePosition = entry.framePosition;
  PreparedEntry out;
  out.fileName = entry.fileName;
  // A sharpened picture is decoded: its file's data cannot be placed as it is.
  if (placesJpeg && readers.original && !settings.sharpening.on) out.original = readers.original(entry.fileName);
  if (out.original) {
    const std::optional<PictureFit> fit = fitWithoutResampling(out.original->pictureSize(), entry.placement,
                                                               settings.dpiX, settings.dpiY, settings.preparation);
    if (fit) {
      out.originalFit = *fit;
      // Prescaling resamples for the drawn rectangle: the pixels are needed.
      if (settings.prescaling &&
          prescaleSize(fit->prepared, drawnRect(entry, settings, fit->prepared.width, fit->prepared.height))) {
        out.original.reset();
      }
    } else {
      out.original.reset();  // its pixels must change: decoded below
    }
  }
  if (out.original) {
    out.prepared = true;
    out.bandSize = out.originalFit.prepared;
    return out;
  }
  decodeInto(out, entry, settings, placesJpeg, readers);
  return out;
}

// The part of the picture rectangle inside the cut line.
queue::Placement cutPart(const queue::Placement& rect, const queue::Placement& cut) {
  return {std::max(rect.left, cut.left), std::max(rect.top, cut.top), std::min(rect.right, cut.right),
          std::min(rect.bottom, cut.bottom)};
}

// How long the job waits for a picture being prepared before it lets
// events run again.
constexpr std::chrono::milliseconds kStopCheckInterval{50};

// The pictures of a job in the order the job draws them: prepared one at a
// time as the job asks, or on a worker ahead of it.
class EntrySource {
 public:
  EntrySource(std::vector<EntryToPrepare> entries, const PrintJobSettings& settings, bool placesJpeg,
              const PrintJobEvents& events)
      : m_entries(std::move(entries)), m_settings(settings), m_placesJpeg(placesJpeg) {
    m_readers.load = events.load;
    m_readers.loadReduced = events.loadReduced;
    m_readers.original = events.original;
    // With one picture there is nothing to overlap.
    if (!events.workerReaders || m_entries.size() < 2) return;
    // One worker per picture prepared ahead: while one decodes (on one
    // core), the other filters.
    std::vector<PrepareAhead<PreparedEntry>::Prepare> workers;
    for (int32_t i = 0; i < kPicturesAhead; ++i) {
      PictureReaders readers = events.workerReaders();
      if (!readers.load && !readers.loadReduced) break;
      workers.emplace_back([this, readers = std::move(readers)](int32_t index) {
        return prepareEntry(m_entries[static_cast<size_t>(index)], m_settings, m_placesJpeg, readers);
      });
    }
    m_ahead = std::make_unique<PrepareAhead<PreparedEntry>>(static_cast<int32_t>(m_entries.size()), kPicturesAhead,
                                                            std::move(workers));
    if (m_ahead->workerCount() == 0) m_ahead.reset();
  }
  ~EntrySource() { stop(); }
  EntrySource(const EntrySource&) = delete;
  EntrySource& operator=(const EntrySource&) = delete;

  // The next entry's picture; std::nullopt when the user asked to stop
  // while it was being prepared ahead.
  std::optional<PreparedEntry> next(const std::function<bool()>& stopRequested) {
    const size_t index = m_next++;
    if (!m_ahead) return prepareEntry(m_entries.at(index), m_settings, m_placesJpeg, m_readers);
    for (;;) {
      if (std::optional<PreparedEntry> ready = m_ahead->tryTake(kStopCheckInterval)) return ready;
      if (stopRequested && stopRequested()) return std::nullopt;
    }
  }

  // Ends the worker; what it prepared is dropped.
  void stop() {
    if (m_ahead) m_ahead->stop();
  }

 private:
  // One picture ahead is as fast as two (the filter steps already use both
  // cores) and keeps the job's memory near the one-at-a-time job's: 1.2 to
  // 1.3 times it for 12-megapixel photos (bench/print_job_bench), where two
  // ahead took 2.4 times.
  static constexpr int32_t kPicturesAhead = 1;
  const std::vector<EntryToPrepare> m_entries;
  const PrintJobSettings m_settings;
  const bool m_placesJpeg;
  PictureReaders m_readers;
  size_t m_next = 0;
  // Last: its worker reads the members above until it is stopped.
  std::unique_ptr<PrepareAhead<PreparedEntry>> m_ahead;
};

// Where each entry's picture goes (its placement grown by the bleed) and
// the cut marks it prints with; without either, the placements and no
// marks.
class QueueFinish {
 public:
  QueueFinish(const queue::PrintQueue& queue, const PrintJobSettings& settings) : m_queue(queue) {
    const queue::FinishingFrame frame = finishingFrameOf(settings);
    if (frame.finishing.cutMarks || (frame.cropImage && frame.finishing.bleed > 0)) {
      m_prints = queue::queueFinishing(queue, frame);
    }
  }
  [[nodiscard]] const queue::Placement& pictureArea(int position) const {
    return m_prints.empty() ? m_queue.entry(position).placement : m_prints[static_cast<size_t>(position - 1)].picture;
  }
  [[nodiscard]] std::vector<queue::Placement> marks(int position) const {
    return m_prints.empty() ? std::vector<queue::Placement>{} : m_prints[static_cast<size_t>(position - 1)].marks;
  }

 private:
  const queue::PrintQueue& m_queue;
  std::vector<queue::FinishedPrint> m_prints;
};

// Whether the entry is printed by this job, and the reuse key walk: the
// entries in queue order that need a picture of their own (the others are
// copies of the entry before them, same file, picture size and cut).
std::vector<EntryToPrepare> entriesToPrepare(const queue::PrintQueue& queue, const PrintJobSettings& settings,
                                             const QueueFinish& finish, std::vector<bool>& reuses) {
  std::vector<EntryToPrepare> entries;
  reuses.assign(static_cast<size_t>(queue.entryCount()) + 1, false);
  const queue::QueueEntry* last = nullptr;
  queue::Placement lastArea;
  for (int position = 1; position <= queue.entryCount(); ++position) {
    const queue::QueueEntry& entry = queue.entry(position);
    if (settings.onlyPage && entry.pageNumber() != *settings.onlyPage) continue;
    const queue::Placement& area = finish.pictureArea(position);
    // Only "Crop Image" cuts where the frame sits.
    const bool reuse =
        last != nullptr && area.spanX() == lastArea.spanX() && area.spanY() == lastArea.spanY() &&
        entry.fileName == last->fileName &&
        (entry.framePosition == last->framePosition || settings.preparation.fitMode != queue::FitMode::CropImage);
    reuses[static_cast<size_t>(position)] = reuse;
    if (!reuse) entries.push_back({entry.fileName, area, !entry.annotation.empty(), entry.framePosition});
    last = &entry;
    lastArea = area;
  }
  return entries;
}

}  // namespace

queue::FinishingFrame finishingFrameOf(const PrintJobSettings& settings) {
  queue::FinishingFrame frame;
  frame.finishing = queue::heldFinishing(settings.finishing);
  frame.cropImage = settings.preparation.fitMode == queue::FitMode::CropImage;
  frame.printInformation = settings.printInformation;
  frame.captionHeight = settings.captionHeight;
  frame.dpiX = settings.dpiX;
  frame.dpiY = settings.dpiY;
  frame.pageWidth = settings.pageWidth;
  frame.pageHeight = settings.pageHeight;
  return frame;
}

PrintJobResult runPrintJob(const queue::PrintQueue& queue, const PrintJobSettings& settings, PrintSurface& surface,
                           const PrintJobEvents& events) {
  PrintJobResult result;
  const auto status = [&](const std::string& text) {
    if (events.status) events.status(text);
  };
  const auto stop = [&](bool stopped) {
    result.stopped = stopped;
    result.finalStatus = "Printing Stopped";
    status(result.finalStatus);
    return result;
  };

  // A page is begun only when it has a picture to print, so a page whose
  // every picture is unreadable is never sent blank. The captions of such
  // entries wait for the page's first picture.
  bool pageOpen = false;
  std::vector<std::function<void()>> waitingTexts;
  const auto openPage = [&]() -> bool {
    if (pageOpen) return true;
    if (!surface.beginDocument()) return false;
    pageOpen = true;
    ++result.documents;
    for (const std::function<void()>& draw : waitingTexts) draw();
    waitingTexts.clear();
    return true;
  };
  const auto closePage = [&] {
    if (pageOpen) surface.endDocument();
    pageOpen = false;
    waitingTexts.clear();
  };
  const auto drawText = [&](int32_t x, int32_t y, const std::string& text) {
    if (pageOpen) {
      surface.drawText(x, y, text);
    } else {
      waitingTexts.emplace_back([&surface, x, y, text] { surface.drawText(x, y, text); });
    }
  };
  int32_t currentPage = 1;

  const QueueFinish finish(queue, settings);
  std::vector<bool> reuses;
  EntrySource source(entriesToPrepare(queue, settings, finish, reuses), settings, surface.placesJpeg(), events);
  // The picture being drawn; copies of its entry draw it again.
  std::optional<PreparedEntry> current;

  for (int position = 1; position <= queue.entryCount(); ++position) {
    if (events.stopRequested && events.stopRequested()) {
      source.stop();
      closePage();
      return stop(true);
    }
    const queue::QueueEntry& entry = queue.entry(position);
    const int32_t page = entry.pageNumber();
    if (settings.onlyPage) {
      if (page != *settings.onlyPage) continue;
    } else if (page != currentPage) {
      // Every page is its own document.
      currentPage = page;
      closePage();
    }
    if (events.entryStarted) events.entryStarted(position);
    const std::string name = fileNameOf(entry.fileName);
    status("loading " + name + "...");

    if (!reuses[static_cast<size_t>(position)]) {
      current.reset();
      current = source.next(events.stopRequested);
      if (!current) {
        source.stop();
        closePage();
        return stop(true);
      }
      if (current->prepared) ++result.picturesPrepared;
      if (current->unreadable) result.unreadable.push_back(current->fileName);
      if (current->damaged) result.damaged.push_back(current->fileName);
    }
    status("printing " + name + "...");

    const std::optional<JpegData>& original = current->original;
    const std::optional<LoadedPicture>& working = current->working;
    // The first drawing's band is the one the picture was prescaled for;
    // copies take theirs from the picture as it is now.
    queue::ImageSize shown = current->bandSize;
    if (reuses[static_cast<size_t>(position)] && working && !current->workingFit) {
      shown = {working->picture.width(), working->picture.height()};
    }
    const CaptionBand band = captionBand(settings.printInformation, !entry.annotation.empty(), settings.captionHeight,
                                         shown.width, shown.height);
    const queue::Placement rect = pictureRect(finish.pictureArea(position), band);
    if (working || original) {
      // The first begin failing means the printer could not start the job.
      if (!openPage()) return stop(result.documents > 0);
      if (original) {
        surface.drawJpeg(*original, current->originalFit, rect);
      } else if (current->workingFit) {
        surface.drawFittedPicture(working->picture, *current->workingFit, rect);
      } else {
        surface.drawPicture(working->picture, rect);
      }
      // The border frames the picture as cut, without its bleed.
      if (settings.hairline) surface.drawFrame(cutPart(rect, entry.placement));
      for (const queue::Placement& mark : finish.marks(position)) surface.drawLine(mark);
    }
    if (settings.printInformation) {
      const int32_t width = working ? working->filteredWidth : original ? original->pictureSize().width : 0;
      const int32_t height = working ? working->filteredHeight : original ? original->pictureSize().height : 0;
      const std::string date = events.fileDate ? events.fileDate(entry.fileName) : std::string();
      const std::optional<std::string> line =
          informationLine(entry.fileName, width, height, date, entry.placement.spanX(),
                          [&](const std::string& text) { return surface.textWidth(text); });
      if (line) {
        const TextPosition at = informationPosition(entry.placement, band);
        drawText(at.x, at.y, *line);
      }
    }
    if (!entry.annotation.empty()) {
      const TextPosition at = annotationPosition(entry.placement, settings.captionHeight);
      drawText(at.x, at.y, entry.annotation);
    }
  }
  closePage();
  result.nothingPrinted = result.documents == 0;
  result.finalStatus = result.nothingPrinted ? "Nothing Printed" : "Finished Printing";
  status(result.finalStatus);
  return result;
}

}  // namespace lumora::print
