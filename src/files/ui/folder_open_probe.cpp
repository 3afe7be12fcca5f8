/*
 * Polls a file panel on a 4 ms precise timer until a thumbnail goal is met, then prints the
 * elapsed time and the longest event-loop stall to standard error and quits the application. Each
 * tick measures its own lateness and then checks the goal. The probe is parented to the panel, so
 * it lives exactly as long as the panel does.
 */
#include "files/ui/folder_open_probe.h"

#include <QApplication>
#include <QListWidget>
#include <cstdio>
#include <filesystem>

#include "files/ui/file_panel.h"
#include "files/ui/thumbnail_grid.h"

namespace lumora::files::ui {

namespace {

constexpr int kTickMs = 4;

}  // namespace

void FolderOpenProbe::installFromEnvironment(FilePanel* panel) {
  const QByteArray goal = qgetenv("LUMORA_PROBE_THUMBNAILS");
  if (goal == "screen") {
    // The constructor passes the panel as QObject parent, which owns the probe.
    new FolderOpenProbe(panel, Goal::FirstScreen);
  } else if (goal == "folder") {
    new FolderOpenProbe(panel, Goal::WholeFolder);
  }
}

FolderOpenProbe::FolderOpenProbe(FilePanel* panel, Goal goal) : QObject(panel), m_panel(panel), m_goal(goal) {
  m_browse = qEnvironmentVariable("LUMORA_PROBE_BROWSE");
  m_clock.start();
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(kTickMs);
  connect(&m_timer, &QTimer::timeout, this, &FolderOpenProbe::tick);
  m_timer.start();
}

void FolderOpenProbe::tick() {
  qint64 now = m_clock.elapsed();
  // A tick due every kTickMs that comes later waited that much longer.
  if (m_lastTickMs > 0) m_longestWaitMs = std::max(m_longestWaitMs, now - m_lastTickMs - kTickMs);
  m_lastTickMs = now;
  // Opened from the running window, the folder's own opening counts too.
  if (!m_browse.isEmpty()) {
    // browse runs synchronously inside this tick. The clock restarts so that the times count from
    // the opening, and the whole blocked opening is taken as the first longest wait. std::exchange
    // empties the request, so it runs once.
    m_clock.restart();
    m_lastTickMs = 0;
    (void)m_panel->browse(std::exchange(m_browse, QString()).toStdString());
    m_lastTickMs = m_clock.elapsed();
    m_longestWaitMs = m_lastTickMs;
    return;
  }
  // m_done keeps later ticks from printing again before the queued quit runs.
  if (m_done || !reached()) return;
  m_done = true;
  const int files = m_panel->names()->count();
  std::fprintf(stderr, "lumora: %s (%d of %d files) after %lld ms; longest wait for input %lld ms\n",
               m_goal == Goal::FirstScreen ? "first screen of thumbnails" : "whole folder in the thumbnail cache",
               m_goal == Goal::FirstScreen ? m_screenFiles : files, files, static_cast<long long>(now),
               static_cast<long long>(m_longestWaitMs));
  // The quit is queued, so it runs after this tick has returned.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool FolderOpenProbe::reached() {
  ThumbnailGrid* grid = m_panel->grid();
  QListWidget* names = m_panel->names();
  if (!grid->isVisible() || names->count() == 0 || grid->rowCount() == 0 || grid->pendingPictures() > 0) return false;
  const auto cached = [&](int file) {
    std::error_code error;
    const std::string path = names->item(file)->data(Qt::UserRole).toString().toStdString();
    return std::filesystem::exists(m_panel->thumbnailCacheFolder() / thumbnailName(path), error);
  };
  int first = 0;
  int end = names->count();
  if (m_goal == Goal::FirstScreen) {
    const int top = grid->rowAt(0);
    int bottom = grid->rowAt(grid->viewport()->height() - 1);
    if (bottom < 0) bottom = grid->rowCount() - 1;
    // Picture and name rows alternate, so row / 2 is the row of files. Visible rows 2 to 5 give
    // files 1 * kGridColumns up to 3 * kGridColumns.
    first = std::max(top, 0) / 2 * kGridColumns;
    end = std::min(end, (bottom / 2 + 1) * kGridColumns);
    m_screenFiles = end - first;
  } else {
    // Files already found cached are not checked again on later ticks.
    first = m_cachedUpTo;
  }
  for (int file = first; file < end; ++file) {
    if (!cached(file)) return false;
    if (m_goal == Goal::WholeFolder) m_cachedUpTo = file + 1;
  }
  return true;
}

}  // namespace lumora::files::ui
