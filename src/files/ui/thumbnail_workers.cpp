/*
 * Wraps ThumbnailJobs for the window. The two callbacks that the jobs call from their workers
 * convert each result on that worker thread, then queue a lambda to this object's thread. That
 * lambda emits made or settled only while the result's visit is still the current one. start
 * records the visit number the jobs hand back, and stop and the destructor set it to zero before
 * the jobs stop, so results still queued are dropped.
 */
#include "files/ui/thumbnail_workers.h"

#include <QMetaObject>

#include "document/ui/picture_source.h"

namespace lumora::files::ui {

ThumbnailWorkers::ThumbnailWorkers(std::filesystem::path cacheFolder, int workersPerTier,
                                   const imaging::CodecFactory& makeCodec, QObject* parent)
    : QObject(parent) {
  m_jobs = std::make_unique<ThumbnailJobs>(
      std::move(cacheFolder), workersPerTier, makeCodec,
      [this](MadeThumbnail made) {
        // Made into a picture the window can draw here, on the worker.
        QImage picture = made.picture ? document::ui::toQImage(*made.picture) : QImage();
        const QSize size(made.imageWidth, made.imageHeight);
        // Queued to this object's thread; dropped with it when it goes.
        QMetaObject::invokeMethod(
            this,
            [this, visit = made.visit, file = made.file, picture = std::move(picture), size, cached = made.cached,
             unreadable = made.unreadable] {
              // A result of a visit that a later start replaced, or that stop ended, no longer
              // matches m_visit and is discarded.
              if (visit == m_visit) emit this->made(visit, file, picture, size, cached, unreadable);
            },
            Qt::QueuedConnection);
      },
      [this](uint64_t visit) {
        QMetaObject::invokeMethod(
            this,
            [this, visit] {
              if (visit == m_visit) emit settled(visit);
            },
            Qt::QueuedConnection);
      });
}

ThumbnailWorkers::~ThumbnailWorkers() {
  // Zeroed before the workers are joined, as stop does.
  m_visit = 0;
  m_jobs.reset();
}

quint64 ThumbnailWorkers::start(ThumbnailVisit visit, int shownFirst, int shownEnd) {
  m_visit = m_jobs->start(std::move(visit), shownFirst, shownEnd);
  return m_visit;
}

void ThumbnailWorkers::stop() {
  m_visit = 0;
  m_jobs->stop();
}

void ThumbnailWorkers::show(quint64 visit, int first, int end) {
  m_jobs->show(visit, first, end);
}

void ThumbnailWorkers::want(quint64 visit, int file, bool again) {
  m_jobs->want(visit, file, again);
}

}  // namespace lumora::files::ui
