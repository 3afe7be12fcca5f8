/*
 * Supports sliding a "Crop Image" picture inside its frame. entryPictureArea finds the area an
 * entry's picture is drawn in, using the bleed from the page's finishing when the entry is listed
 * there. cutInFrame tells whether the picture is actually cut. PictureSlide loads the turned
 * picture once in begin, then works out the frame position and the visible part again for each
 * pointer offset. Until begin succeeds, positionAfter and pictureAfter return empty values.
 */
#include "queue/ui/frame_slide.h"

#include <algorithm>
#include <cmath>

#include "queue/frame_cut.h"
#include "queue/print_finishing.h"

namespace lumora::queue::ui {

namespace {

// The longest side a picture is loaded at for a slide: enough for any
// frame on a screen.
constexpr int kLongestLoaded = 4096;

}  // namespace

// Looks through the finished prints of the entry's page for this position; when none matches, the
// plain placement, with no bleed, is the area.
Placement entryPictureArea(const document::PrintDocument& document, int position) {
  const PrintQueue& queue = document.printQueue();
  const QueueEntry& entry = queue.entry(position);
  for (const FinishedPrint& print :
       pageFinishing(queue, entry.pageNumber(), finishingFrame(document.layout(), document.metrics()))) {
    if (print.position == position) return print.picture;
  }
  return entry.placement;
}

bool cutInFrame(const document::PrintDocument& document, int position) {
  const PrintQueue& queue = document.printQueue();
  // Other fit modes and out-of-range positions answer false before the entry is read, so entry()
  // is only reached for positions 1 to entryCount.
  if (document.layout().fitMode != FitMode::CropImage || position < 1 || position > queue.entryCount()) return false;
  const QueueEntry& entry = queue.entry(position);
  // A file without image facts cannot be cut, so the answer is then false.
  const std::optional<ImageFacts> facts = document.imageFacts()(entry.fileName);
  const PrinterMetrics& metrics = document.metrics();
  return facts && frameCut(facts->effective, entryPictureArea(document, position), metrics.dpiX, metrics.dpiY,
                           entry.framePosition)
                      .cut.has_value();
}

bool PictureSlide::begin(const document::ui::PictureSource& pictures, int position, QRect shownAt) {
  // Clears any earlier slide first, so a begin that fails leaves the slide inactive.
  end();
  const document::PrintDocument& document = pictures.document();
  const PrintQueue& queue = document.printQueue();
  if (document.layout().fitMode != FitMode::CropImage || position < 1 || position > queue.entryCount() ||
      shownAt.width() < 1 || shownAt.height() < 1) {
    return false;
  }
  QueueEntry shown = queue.entry(position);
  // The copy gets the area with bleed, so the picture is loaded for the rectangle it prints on.
  shown.placement = entryPictureArea(document, position);
  const std::optional<ImageFacts> facts = document.imageFacts()(shown.fileName);
  if (!facts) return false;
  const PrinterMetrics& metrics = document.metrics();
  const FrameCut fit = frameCut(facts->effective, shown.placement, metrics.dpiX, metrics.dpiY, shown.framePosition);
  if (!fit.cut) return false;
  // Loaded so that the part in the frame fills it, in the picture's own axes.
  const auto side = [](int shownLength, int32_t whole, int32_t kept) {
    return std::clamp(static_cast<int>(std::ceil(static_cast<double>(shownLength) * whole / std::max(kept, 1))), 1,
                      kLongestLoaded);
  };
  QSize wanted(side(shownAt.width(), fit.drawn.width, fit.cut->width),
               side(shownAt.height(), fit.drawn.height, fit.cut->height));
  // The drawn and cut sizes are in the picture's own axes; when the printer turns the picture, the
  // asked size is swapped to match.
  if (fit.turned) wanted.transpose();
  m_shown = pictures.turnedEntryPicture(shown, wanted);
  // A picture that fails to load ends the slide, so active() stays false.
  if (m_shown.picture.isNull()) {
    end();
    return false;
  }
  // m_position is what active() reads, so it is set only once loading has succeeded.
  m_position = position;
  m_shownAt = shownAt;
  m_frame = shown.placement;
  m_dpiX = metrics.dpiX;
  m_dpiY = metrics.dpiY;
  m_picture = facts->effective;
  m_start = shown.framePosition;
  return true;
}

FramePosition PictureSlide::positionAfter(QPoint moved) const {
  if (!active()) return {};
  // The pointer offset is passed as a share of the shown rectangle. Example: 50 px across a 200 px
  // wide rectangle is 0.25.
  return slidFramePosition(m_start, m_picture, m_frame, m_dpiX, m_dpiY,
                           static_cast<double>(moved.x()) / m_shownAt.width(),
                           static_cast<double>(moved.y()) / m_shownAt.height());
}

QImage PictureSlide::pictureAfter(QPoint moved) const {
  if (!active()) return {};
  const QImage& whole = m_shown.picture;
  // When cropImageCut gives no cut, the whole loaded picture is shown.
  QImage part = whole;
  // The loaded picture is cut by its own size, as the page draws it.
  if (const std::optional<PictureCut> cut = cropImageCut(whole.width(), whole.height(), m_frame, m_dpiX, m_dpiY,
                                                         drawnFramePosition(positionAfter(moved), m_shown.turned))) {
    part = whole.copy(cut->x, cut->y, cut->width, cut->height);
  }
  // Stretched to the shown rectangle without keeping the aspect, so it covers exactly the area the
  // page drew the picture in.
  return part.scaled(m_shownAt.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace lumora::queue::ui
