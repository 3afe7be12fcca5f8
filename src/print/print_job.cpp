#include "print/print_job.h"

#include <functional>

#include "print/decorations.h"

namespace lumora::print {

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

  // The prepared picture, or the JPEG data placed as it is, and the key
  // under which it can serve again.
  std::optional<LoadedPicture> working;
  // Set while `working` is as loaded and the surface turns and cuts it.
  std::optional<PictureFit> workingFit;
  std::optional<JpegData> original;
  PictureFit originalFit;
  std::string lastFileName;
  int32_t lastWidth = 0;
  int32_t lastHeight = 0;
  bool haveKey = false;
  // Loads and prepares the entry's picture from its decoded file.
  const auto decode = [&](const queue::QueueEntry& entry) {
    if (events.loadReduced) {
      const queue::Placement placement = entry.placement;
      working = events.loadReduced(entry.fileName, [&](queue::ImageSize full, queue::ImageSize reduced) {
        return reducedPictureServes(full, reduced, placement, settings.dpiX, settings.dpiY, settings.preparation);
      });
    } else {
      working = events.load ? events.load(entry.fileName) : std::nullopt;
    }
    workingFit.reset();
    if (working && !working->picture.empty()) {
      if (surface.placesJpeg()) {
        workingFit = fitWithoutResampling({working->picture.width(), working->picture.height()}, entry.placement,
                                          settings.dpiX, settings.dpiY, settings.preparation);
      }
      if (!workingFit) {
        (void)preparePrintImage(working->picture, entry.placement, settings.dpiX, settings.dpiY,
                                settings.preparation);
      }
      ++result.picturesPrepared;
      if (!working->warning.empty()) result.damaged.push_back(entry.fileName);
    } else {
      working.reset();
      result.unreadable.push_back(entry.fileName);
    }
  };

  for (int position = 1; position <= queue.entryCount(); ++position) {
    if (events.stopRequested && events.stopRequested()) {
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

    const queue::Placement& placement = entry.placement;
    const bool reuse = haveKey && placement.spanX() == lastWidth && placement.spanY() == lastHeight &&
                       entry.fileName == lastFileName;
    if (!reuse) {
      working.reset();
      original.reset();
      if (surface.placesJpeg() && events.original) original = events.original(entry.fileName);
      if (original) {
        const std::optional<PictureFit> fit = fitWithoutResampling(original->pictureSize(), placement, settings.dpiX,
                                                                   settings.dpiY, settings.preparation);
        if (fit) {
          originalFit = *fit;
          ++result.picturesPrepared;
        } else {
          original.reset();  // its pixels must change: decoded below
        }
      }
      if (!original) decode(entry);
      lastFileName = entry.fileName;
      lastWidth = placement.spanX();
      lastHeight = placement.spanY();
      haveKey = true;
    }
    status("printing " + name + "...");

    const std::optional<PictureFit>& fit = original ? std::optional<PictureFit>(originalFit) : workingFit;
    const int32_t imageWidth = fit ? fit->prepared.width : working ? working->picture.width() : 0;
    const int32_t imageHeight = fit ? fit->prepared.height : working ? working->picture.height() : 0;
    const CaptionBand band = captionBand(settings.printInformation, !entry.annotation.empty(), settings.captionHeight,
                                         imageWidth, imageHeight);
    const queue::Placement rect = pictureRect(placement, band);
    if (original && settings.prescaling && prescaleSize(originalFit.prepared, rect)) {
      // Prescaling resamples for this rectangle: the pixels are needed.
      // The placement counted above becomes this load.
      if (!reuse) --result.picturesPrepared;
      original.reset();
      decode(entry);
    }
    if (working || original) {
      // The first begin failing means the printer could not start the job.
      if (!openPage()) return stop(result.documents > 0);
      if (workingFit && settings.prescaling && prescaleSize(workingFit->prepared, rect)) {
        // Prescaling resamples the prepared pixels: they are made here.
        (void)preparePrintImage(working->picture, placement, settings.dpiX, settings.dpiY, settings.preparation);
        workingFit.reset();
      }
      if (original) {
        surface.drawJpeg(*original, originalFit, rect);
      } else if (workingFit) {
        surface.drawFittedPicture(working->picture, *workingFit, rect);
      } else {
        if (settings.prescaling) {
          // Prescaling changes the picture only for this rectangle; copies
          // of the same size would compute the same, so it stays prepared.
          (void)prescale(working->picture, rect, settings.preparation.filter);
        }
        surface.drawPicture(working->picture, rect);
      }
      if (settings.hairline) surface.drawFrame(rect);
    }
    if (settings.printInformation) {
      const int32_t width = working ? working->filteredWidth : original ? original->pictureSize().width : 0;
      const int32_t height = working ? working->filteredHeight : original ? original->pictureSize().height : 0;
      const std::string date = events.fileDate ? events.fileDate(entry.fileName) : std::string();
      const std::optional<std::string> line =
          informationLine(entry.fileName, width, height, date, placement.spanX(),
                          [&](const std::string& text) { return surface.textWidth(text); });
      if (line) {
        const TextPosition at = informationPosition(placement, band);
        drawText(at.x, at.y, *line);
      }
    }
    if (!entry.annotation.empty()) {
      const TextPosition at = annotationPosition(placement, settings.captionHeight);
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
