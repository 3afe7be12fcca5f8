/*
 * Turns document files into QImages for the panels. A valid cached thumbnail is used when it is
 * large enough; otherwise the file is decoded through the viewer with the monitor profile, the
 * document's gamma and global filter, and the soft proof when it is on. screenColour() joins the
 * profile from setMonitorProfile() with the proof state. entryPicture() adds the printer's turn,
 * the crop cut and scaling.
 */
#include "document/ui/picture_source.h"

#include <QPainter>
#include <algorithm>

#include "enhance/filtered_pipeline.h"
#include "enhance/geometry_ops.h"
#include "queue/bound_fitting.h"
#include "queue/frame_cut.h"
#include "queue/page_preview.h"

namespace lumora::document::ui {

QImage toQImage(const imaging::Image& image) {
  if (image.empty()) return {};
  // The view wraps the Image's bytes without copying them and reads them as 3-byte BGR with the
  // Image's stride. copy() detaches, so the result outlives the Image.
  const QImage view(image.data(), image.width(), image.height(), static_cast<qsizetype>(image.stride()),
                    QImage::Format_BGR888);
  return view.copy();
}

QImage unreadablePicture(QSize size) {
  // A zero or negative size is raised to 1×1, so the result is never null.
  QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.fillRect(picture.rect(), QBrush(QColor(140, 140, 140), Qt::DiagCrossPattern));
  return picture;
}

PictureSource::PictureSource(const PrintDocument& document, const files::ThumbnailCache& cache)
    : m_document(document), m_cache(cache) {}

namespace {

// The filtered picture, or the cached thumbnail when it is at least half the
// size shown, with the screen's colours.
imaging::Image pictureFor(const PrintDocument& document, const files::ThumbnailCache& cache,
                          const viewer::ScreenColour& colour, const std::string& file, QSize size,
                          bool fullImage = false) {
  // Cached thumbnails were made for the screen, not for the proof, and
  // with the photo's filter.
  if (!fullImage && !colour.proof && document.filtersApplied() && cache.isValid(file)) {
    if (std::optional<imaging::Image> cached = cache.load(file)) {
      const int longest = std::max(size.width(), size.height());
      // Example: shown at 400×300, a 200×150 thumbnail passes (200·2 ≥ 400), while a 160×120 one
      // is decoded afresh.
      if (std::max(cached->width(), cached->height()) * 2 >= longest) return std::move(*cached);
    }
  }
  enhance::DisplayImage shown =
      viewer::loadScreenImage(document.codec(), file, {std::max(size.width(), 1), std::max(size.height(), 1)},
                              document.monitorGamma(), document.globalFilter(), colour);
  // A failed decode gives an empty Image, which toQImage turns into a null QImage.
  if (!shown.ok()) return {};
  return std::move(shown.picture);
}

}  // namespace

void PictureSource::setMonitorProfile(std::optional<imaging::IccProfile> monitor) {
  // A null pointer means no monitor profile.
  m_display = monitor ? std::make_shared<const print::DisplayColour>(std::move(monitor)) : nullptr;
}

viewer::ScreenColour PictureSource::screenColour() const {
  viewer::ScreenColour colour;
  colour.display = m_display;
  const PrintDocument::SoftProof proof = m_document.softProof();
  // The proof and the grey gamut marks apply only when soft proof is on and the printer colour is
  // managed.
  if (proof.on && m_document.printerColour().managed()) {
    colour.proof = m_document.printerColour();
    colour.markGamut = proof.markGamut;
  }
  return colour;
}

QImage PictureSource::picture(const std::string& file, QSize size, bool fullImage) const {
  return toQImage(pictureFor(m_document, m_cache, screenColour(), file, size, fullImage));
}

QImage PictureSource::cachedThumbnail(const std::string& file) const {
  if (!m_cache.isValid(file)) return {};
  const std::optional<imaging::Image> cached = m_cache.load(file);
  return cached ? toQImage(*cached) : QImage();
}

PictureSource::TurnedPicture PictureSource::turnedEntryPicture(const queue::QueueEntry& entry, QSize size) const {
  imaging::Image shown = pictureFor(m_document, m_cache, screenColour(), entry.fileName, size);
  if (shown.empty()) return {};
  const queue::PrinterMetrics& metrics = m_document.metrics();
  // Turned as the printer turns it.
  const bool turned =
      queue::turnsAtDrawTime(entry.placement, metrics.dpiX, metrics.dpiY, {shown.width(), shown.height()});
  // The turn happens before entryPicture cuts, so the cut works on the picture as it prints.
  if (turned) shown = enhance::rotateImage(shown, 90.0);
  return {toQImage(shown), turned};
}

QImage PictureSource::entryPicture(const queue::QueueEntry& entry, QSize size) const {
  const TurnedPicture shown = turnedEntryPicture(entry, size);
  QImage result = shown.picture;
  if (result.isNull()) return {};
  const queue::PrinterMetrics& metrics = m_document.metrics();
  if (m_document.layout().fitMode == queue::FitMode::CropImage) {
    if (const auto cut =
            queue::cropImageCut(result.width(), result.height(), entry.placement, metrics.dpiX, metrics.dpiY,
                                queue::drawnFramePosition(entry.framePosition, shown.turned))) {
      result = result.copy(cut->x, cut->y, cut->width, cut->height);
    }
  }
  // The aspect ratio is ignored, so the caller's size decides the shape.
  return result.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::function<files::PictureLoader(imaging::ImageCodec&)> PictureSource::thumbnailLoaders() const {
  // The monitor's colours, never the proof: the cache keeps what this makes.
  viewer::ScreenColour colour;
  colour.display = m_display;
  // The cache keeps filtered pictures whatever this document shows.
  enhance::GlobalFilter filtered = m_document.globalFilter();
  // The loader always filters, even when this document shows pictures unfiltered.
  filtered.noFilters = false;
  return [colour, gamma = m_document.monitorGamma(), global = std::move(filtered)](imaging::ImageCodec& codec) {
    return viewer::screenPictureLoader(codec, gamma, global, colour);
  };
}

bool PictureSource::slowToDraw(const queue::QueueEntry& entry) const {
  // A file with a valid cached thumbnail always counts as quick to draw.
  if (m_cache.isValid(entry.fileName)) return false;
  return imaging::decodesSlowly(m_document.codec().readFileInfo(entry.fileName));
}

}  // namespace lumora::document::ui
