#pragma once

// The thumbnail workers (files/thumbnail_jobs.h) as the window meets them:
// what they make arrives as signals on the user-interface thread, in the
// order it was made. A signal of a visit that has ended since is never
// emitted.

#include <QImage>
#include <QObject>
#include <QSize>
#include <filesystem>
#include <memory>

#include "files/thumbnail_jobs.h"

namespace lumora::files::ui {

class ThumbnailWorkers : public QObject {
  Q_OBJECT

 public:
  ThumbnailWorkers(std::filesystem::path cacheFolder, int workersPerTier, const imaging::CodecFactory& makeCodec,
                   QObject* parent = nullptr);
  // Waits for the workers, at most one picture each.
  ~ThumbnailWorkers() override;

  // As ThumbnailJobs.
  quint64 start(ThumbnailVisit visit, int shownFirst, int shownEnd);
  void stop();
  void show(quint64 visit, int first, int end);
  void want(quint64 visit, int file, bool again = false);
  [[nodiscard]] quint64 visit() const { return m_visit; }
  [[nodiscard]] bool idle() const { return m_jobs->idle(); }

 signals:
  // A file's thumbnail: `picture` null when it was made into the cache only
  // (`cached`) or cannot be read (`unreadable`); `imageSize` empty when the
  // image's header was not read.
  void made(quint64 visit, int file, QImage picture, QSize imageSize, bool cached, bool unreadable);
  // Nothing is left to do for the visit until a cell asks for more.
  void settled(quint64 visit);

 private:
  quint64 m_visit = 0;
  // Last: the workers end before anything they report to.
  std::unique_ptr<ThumbnailJobs> m_jobs;
};

}  // namespace lumora::files::ui
