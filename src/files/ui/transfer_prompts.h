#pragma once

// The window side of a transfer command (runTransferCommand): its errors
// and questions as message boxes over one window, the progress in a status
// line of the caller's, the wait cursor while files go, and a stop the
// caller's window asks for (a Stop button, Escape, closing the window).

#include <QString>
#include <functional>

#include "files/file_transfer.h"

class QWidget;

namespace lumora::files::ui {

class TransferPrompts final : public TransferDialogue {
 public:
  // Message boxes are modal over `parent` with `title` as caption.
  TransferPrompts(QWidget* parent, QString title);
  ~TransferPrompts() override;
  TransferPrompts(const TransferPrompts&) = delete;
  TransferPrompts& operator=(const TransferPrompts&) = delete;

  // Where the progress goes.
  std::function<void(const QString&)> onStatus;
  // Asked after each file, once pending events have run.
  std::function<bool()> stopRequested;
  std::function<void(const std::filesystem::path&)> onTargetCreated;
  // True while files go, false after.
  std::function<void(bool)> onRunning;

  void showError(const std::string& text) override;
  [[nodiscard]] bool confirm(const std::string& question) override;
  void targetCreated(const std::filesystem::path& folder) override;
  void runStarts() override;
  void runEnds() override;
  void showStatus(const std::string& text) override;
  [[nodiscard]] bool keepGoing() override;

  // "Not all files were copied/moved." when not every file went; with
  // `details`, what the run did (transferShortfallText) goes with it.
  void warnOfShortfall(const TransferRun& run, TransferMode mode, bool details) const;

 private:
  QWidget* m_parent;
  QString m_title;
  bool m_waitCursor = false;
};

}  // namespace lumora::files::ui
