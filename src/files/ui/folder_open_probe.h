#pragma once

// A measuring aid for the folder benchmarks, off unless the environment
// asks for it: with LUMORA_PROBE_THUMBNAILS=screen the program ends as soon
// as every picture cell on the first screen of the thumbnail grid is made,
// with =folder once the thumbnail cache holds every file of the folder.
// Before ending it writes to standard error how long that took after the
// file panel was made and the longest time the window's event loop could
// not answer input (a timer's lateness, measured every few milliseconds).
// With LUMORA_PROBE_BROWSE=FOLDER the running window opens FOLDER itself
// and the times count from there, the opening included.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace lumora::files::ui {

class FilePanel;

class FolderOpenProbe : public QObject {
  Q_OBJECT

 public:
  enum class Goal { FirstScreen, WholeFolder };

  // Watches `panel` when the environment asks for it; does nothing otherwise.
  static void installFromEnvironment(FilePanel* panel);

  FolderOpenProbe(FilePanel* panel, Goal goal);

 private:
  void tick();
  [[nodiscard]] bool reached();

  FilePanel* m_panel;
  Goal m_goal;
  QTimer m_timer;
  QString m_browse;
  QElapsedTimer m_clock;
  qint64 m_lastTickMs = 0;
  qint64 m_longestWaitMs = 0;
  int m_screenFiles = 0;
  int m_cachedUpTo = 0;  // files 0 .. m_cachedUpTo - 1 are in the cache
  bool m_done = false;
};

}  // namespace lumora::files::ui
