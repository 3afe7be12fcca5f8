#include "document/ui/picture_source.h"

#include <algorithm>

#include "enhance/filtered_pipeline.h"
#include "enhance/geometry_ops.h"
#include "imaging/icc_profile.h"
#include "queue/bound_fitting.h"
#include "queue/page_preview.h"

namespace lumora::document::ui {

QImage toQImage(const imaging::Image& image) {
  if (image.empty()) return {};
  const QImage view(image.data(), image.width(), image.height(), static_cast<qsizetype>(image.stride()),
                    QImage::Format_BGR888);
  return view.copy();
}

PictureSource::PictureSource(const PrintDocument& document, const files::ThumbnailCache& cache)
    : m_document(document), m_cache(cache) {}

namespace {

// The filtered picture, or the cached thumbnail when it is at least half the
// size shown. Decoded pictures take the screen's colours (or the soft
// proof's) before the monitor gamma.
imaging::Image pictureFor(const PrintDocument& document, const files::ThumbnailCache& cache,
                          const print::DisplayColour& display, const std::string& file, QSize size,
                          bool fullImage = false) {
  const PrintDocument::SoftProof proof = document.softProof();
  const bool proofing = proof.on && document.printerColour().managed();
  // Cached thumbnails were made for the plain screen.
  if (!fullImage && !proofing && cache.isValid(file)) {
    if (std::optional<imaging::Image> cached = cache.load(file)) {
      const int longest = std::max(size.width(), size.height());
      if (std::max(cached->width(), cached->height()) * 2 >= longest) return std::move(*cached);
    }
  }
  const std::optional<imaging::IccProfile> source = imaging::readEmbeddedProfile(file);
  const bool colour = proofing || display.converts(source);
  enhance::DisplayImage shown =
      enhance::loadDisplayImage(document.codec(), file, {std::max(size.width(), 1), std::max(size.height(), 1)}, true,
                                colour ? 1.0 : document.monitorGamma(), document.globalFilter());
  if (!shown.ok()) return {};
  if (colour) {
    if (proofing) {
      (void)display.proofOnScreen(shown.picture, source, document.printerColour(), proof.markGamut);
    } else {
      display.toScreen(shown.picture, source);
    }
    enhance::applyGamma(shown.picture, document.monitorGamma());
  }
  return std::move(shown.picture);
}

}  // namespace

QImage PictureSource::picture(const std::string& file, QSize size, bool fullImage) const {
  return toQImage(pictureFor(m_document, m_cache, m_display, file, size, fullImage));
}

QImage PictureSource::cachedThumbnail(const std::string& file) const {
  if (!m_cache.isValid(file)) return {};
  const std::optional<imaging::Image> cached = m_cache.load(file);
  return cached ? toQImage(*cached) : QImage();
}

QImage PictureSource::entryPicture(const queue::QueueEntry& entry, QSize size) const {
  imaging::Image shown = pictureFor(m_document, m_cache, m_display, entry.fileName, size);
  if (shown.empty()) return {};
  const queue::PrinterMetrics& metrics = m_document.metrics();
  const queue::Placement& placement = entry.placement;
  // Turned as the printer turns it.
  if (queue::turnsAtDrawTime(placement, metrics.dpiX, metrics.dpiY, {shown.width(), shown.height()})) {
    shown = enhance::rotateImage(shown, 90.0);
  }
  QImage result = toQImage(shown);
  if (m_document.layout().fitMode == queue::FitMode::CropImage) {
    if (const auto cut = queue::cropImageCut(result.width(), result.height(), placement, metrics.dpiX, metrics.dpiY)) {
      result = result.copy(cut->x, cut->y, cut->width, cut->height);
    }
  }
  return result.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PictureSource::thumbnail(const std::string& file, files::CellSize cell, bool refresh) const {
  const persist::Settings settings = m_document.settings();
  const files::PictureLoader loader =
      files::filteredPictureLoader(m_document.codec(), m_document.monitorGamma(), m_document.globalFilter());
  const std::optional<imaging::Image> made =
      files::thumbnailFor(m_cache, file, cell.width, cell.height, refresh, settings.saveThumbnails, loader);
  return made ? toQImage(*made) : QImage();
}

bool PictureSource::slowToDraw(const queue::QueueEntry& entry) const {
  if (m_cache.isValid(entry.fileName)) return false;
  return imaging::decodesSlowly(m_document.codec().readFileInfo(entry.fileName));
}

}  // namespace lumora::document::ui
