#pragma once

// "Browse Folders": a drive box, a folder list and a path box. Choosing a
// folder writes its path into the box; typing the path of an existing
// folder moves the list there. "Ok" returns the box text (which may name a
// folder still to be made); "Cancel" or closing returns nothing.
//
// For the file grid's copy and move the window stays open after "Ok" and
// shows the transfer's progress in its status bar; closing it then asks
// the transfer to stop.

#include <QDialog>
#include <filesystem>
#include <optional>

class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace lumora::files::ui {

class BrowseFoldersWindow : public QDialog {
  Q_OBJECT

 public:
  explicit BrowseFoldersWindow(QWidget* parent = nullptr);

  // Opens the window at `start` (the root when it is no folder) and waits
  // until "Ok" (the box text) or cancel (std::nullopt). `heading` shows
  // "Select a destination folder for the copy/move"; with `stayOpen` the
  // window is still shown after "Ok", for the progress, until finish().
  std::optional<QString> ask(const std::filesystem::path& start, bool heading, bool stayOpen = false);

  // While it stays open after "Ok": the progress line, and whether the user
  // has closed it meanwhile.
  void setStatus(const QString& text);
  [[nodiscard]] bool closedByUser() const { return m_closedByUser; }
  void finish();

  // The folder lists are read again at the next opening (a folder was made).
  void rereadLater() { m_reread = true; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showFolder(const std::filesystem::path& folder);
  void end(bool ok);

  QLabel* m_heading = nullptr;
  QComboBox* m_driveBox = nullptr;
  QListWidget* m_folderList = nullptr;
  QLineEdit* m_pathBox = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QStatusBar* m_status = nullptr;
  QEventLoop* m_loop = nullptr;
  std::filesystem::path m_folder;
  bool m_chosen = false;
  bool m_stayOpen = false;
  bool m_waiting = false;
  bool m_closedByUser = false;
  bool m_reread = false;
};

}  // namespace lumora::files::ui
