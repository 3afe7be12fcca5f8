#pragma once

// Keeps the print queue as a session file in the program's state folder a
// moment after every change, so that a crash or a power cut loses no queue
// built over an hour; the file goes when the run ends normally. At the next
// start a file still there tells of an unclean end and can be restored.

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "document/print_document.h"

class QWidget;

namespace lumora::document::ui {

class QueueKeeper : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kFileName = "queue.ses";

  QueueKeeper(PrintDocument& document, std::filesystem::path stateFolder, QObject* parent = nullptr);
  ~QueueKeeper() override;

  [[nodiscard]] std::filesystem::path file() const { return m_stateFolder / kFileName; }
  // Milliseconds between a change and its writing (changes in between wait
  // for the same writing).
  void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
  // The run ends normally: nothing is left to restore.
  void endCleanly();

  // How many photos the queue an earlier run left behind holds; 0 when it
  // ended cleanly or left nothing that reads as a session.
  [[nodiscard]] static int photosLeftBehind(const std::filesystem::path& stateFolder);
  // Offers the queue left behind (the question says how many photos) and
  // hands its file to `open` on Yes. Returns whether it was restored.
  static bool offerRestore(QWidget* parent, const std::filesystem::path& stateFolder,
                           const std::function<bool(const QString& file)>& open);

 private:
  void keep();

  PrintDocument& m_document;
  std::filesystem::path m_stateFolder;
  QTimer m_timer;
  int m_listener = 0;
  bool m_ended = false;
};

}  // namespace lumora::document::ui
