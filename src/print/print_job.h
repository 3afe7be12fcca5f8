#pragma once

// The print job: walks the laid-out queue in order, one print document per
// page, and for each entry loads its filtered picture, turns and prepares
// it for its placement, stretches it there and prints its captions.
// Consecutive entries of one image with placements of one size share one
// prepared picture.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/orientation.h"
#include "persist/sharpening_choice.h"
#include "print/print_preparation.h"
#include "queue/print_device.h"
#include "queue/print_finishing.h"
#include "queue/print_queue.h"

namespace lumora::print {

// A JPEG file's own compressed data, for surfaces that place it as it is.
struct JpegData {
  std::string key;  // the file's name: every placement of one file shares its data
  std::string bytes;
  int32_t width = 0;  // the data's own size, as stored
  int32_t height = 0;
  bool gray = false;  // one component; else three (YCbCr)
  // How the stored picture is turned to become the picture printed (the
  // camera's orientation): surfaces turn its placement, never its data.
  imaging::Orientation orientation = imaging::Orientation::Normal;
  [[nodiscard]] queue::ImageSize pictureSize() const {
    return imaging::swapsSides(orientation) ? queue::ImageSize{height, width} : queue::ImageSize{width, height};
  }
};

// Where the job draws: the Qt printer, a PDF file, or a recording device in
// tests. Coordinates are device pixels from the printable area's origin.
class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  // False when the printer cannot start a document.
  virtual bool beginDocument() = 0;
  virtual void endDocument() = 0;
  // The whole picture stretched onto the inclusive rectangle.
  virtual void drawPicture(const imaging::Image& picture, const queue::Placement& rect) = 0;
  // Whether drawJpeg may be called: the surface places compressed JPEG
  // data itself, so pictures that print as they are need no decoding.
  [[nodiscard]] virtual bool placesJpeg() const { return false; }
  // The JPEG's picture (its stored data turned by its orientation) turned
  // and cut as `fit` says, the part stretched onto the inclusive rectangle:
  // what drawPicture draws of the picture prepared from the decoded file.
  virtual void drawJpeg(const JpegData& /*jpeg*/, const PictureFit& /*fit*/, const queue::Placement& /*rect*/) {}
  // The same for a decoded picture not yet turned or cut: the surface turns
  // and cuts it as it draws. Asked only where placesJpeg() is true.
  virtual void drawFittedPicture(const imaging::Image& /*picture*/, const PictureFit& /*fit*/,
                                 const queue::Placement& /*rect*/) {}
  // Text with its top left corner at (x, y), in the printer font.
  virtual void drawText(int32_t x, int32_t y, const std::string& text) = 0;
  [[nodiscard]] virtual int32_t textWidth(const std::string& text) = 0;
  // A one-pixel black frame with these corners.
  virtual void drawFrame(const queue::Placement& rect) = 0;
  // A black hairline one pixel wide over the pixels from (left, top) to
  // (right, bottom), horizontal (top == bottom) or vertical (left ==
  // right): a cut mark. By default the frame of that flat rectangle.
  virtual void drawLine(const queue::Placement& line) { drawFrame(line); }
};

struct PrintJobSettings {
  PrintOptions preparation;  // fit mode, interpolation threshold and filter
  bool prescaling = false;
  bool printInformation = false;
  bool hairline = false;
  int32_t dpiX = 300;
  int32_t dpiY = 300;
  int32_t captionHeight = 0;
  // Print Page: only the entries of this page, in one document.
  std::optional<int32_t> onlyPage;
  // Sharpening for the paper, after the pictures are resampled for their
  // placements; off, pictures print as prepared.
  persist::SharpeningChoice sharpening;
  // Cut marks and bleed (queue/print_finishing.h), held within the
  // printable area of pageWidth x pageHeight (0: not held).
  queue::Finishing finishing;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
};

// What the job's cut marks and bleed depend on, from its settings.
[[nodiscard]] queue::FinishingFrame finishingFrameOf(const PrintJobSettings& settings);

// A picture loaded with its filter; std::nullopt when it cannot be read.
struct LoadedPicture {
  imaging::Image picture;
  int32_t filteredWidth = 0;  // the filtered image's size, for the information line
  int32_t filteredHeight = 0;
  std::string warning;  // the decoder's warning: the picture is printed but damaged
};

// What reads the pictures of entries, over one codec: called on one thread
// only. The job takes `loadReduced` before `load`; `original` as in
// PrintJobEvents.
struct PictureReaders {
  using SizeCheck = std::function<bool(queue::ImageSize full, queue::ImageSize reduced)>;
  std::function<std::optional<LoadedPicture>(const std::string& file)> load;
  std::function<std::optional<LoadedPicture>(const std::string& file, const SizeCheck& serves)> loadReduced;
  std::function<std::optional<JpegData>(const std::string& file)> original;
};

struct PrintJobEvents {
  // Lets pending events run; true when the user asked to stop. While the
  // job waits for a picture being prepared ahead it asks again now and
  // then, so a stop is seen before that picture is done.
  std::function<bool()> stopRequested;
  std::function<void(const std::string&)> status;
  // Entry `position` (1-based) is being printed (the queue list selects it).
  std::function<void(int)> entryStarted;
  std::function<std::optional<LoadedPicture>(const std::string& file)> load;
  // `load` for a picture that may come smaller than its file: `serves`
  // tells whether a filtered size can stand for the full one at this
  // placement. Used in place of `load` when set; filteredWidth and
  // filteredHeight stay the full picture's.
  using SizeCheck = std::function<bool(queue::ImageSize full, queue::ImageSize reduced)>;
  std::function<std::optional<LoadedPicture>(const std::string& file, const SizeCheck& serves)> loadReduced;
  // The file's own data when it is a JPEG that prints unfiltered, complete
  // and of a kind a surface can place as it is; std::nullopt sends it
  // through `load`. Asked only of surfaces that place JPEG data.
  std::function<std::optional<JpegData>(const std::string& file)> original;
  // The file's last-write time as the platform shows dates.
  std::function<std::string(const std::string& file)> fileDate;
  // Readers over a codec of their own (decoders are not shared between
  // threads), for a worker that prepares the coming entries' pictures while
  // the current one is drawn; called once per worker, on the calling
  // thread, and the readers then only on their worker. At most two
  // pictures are prepared beyond the one being drawn. Unset (or readers without a loader), every
  // picture is prepared through load, loadReduced and original as its
  // entry comes. Either way the pages are the same.
  std::function<PictureReaders()> workerReaders;
};

struct PrintJobResult {
  bool stopped = false;
  int documents = 0;
  int picturesPrepared = 0;             // loads and preparations done (reuse saves the rest)
  std::vector<std::string> unreadable;  // entries printed with captions only
  std::vector<std::string> damaged;     // printed as far as their files could be decoded
  // No entry had a picture to print, so no page was begun: nothing reached
  // the printer. Captions of unreadable entries print only on a page that
  // holds a picture.
  bool nothingPrinted = false;
  std::string finalStatus;  // "Finished Printing", "Nothing Printed" or "Printing Stopped"
};

PrintJobResult runPrintJob(const queue::PrintQueue& queue, const PrintJobSettings& settings, PrintSurface& surface,
                           const PrintJobEvents& events);

}  // namespace lumora::print
