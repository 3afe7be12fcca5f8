#pragma once

// What the file commands do on the Qt side: the grid and names pop-up's
// "Copy Images", "Move Images", "Rename Images", "Auto Rename Images",
// "Delete Images" and "Recycle Images", the flash card window, the file
// manager commands and its setup. Serves those commands itself and owns
// their windows (made once, as the program's windows are).

#include <QObject>
#include <QStringList>
#include <functional>

#include "document/ui/commands.h"
#include "files/file_transfer.h"

namespace lumora::files {
class ThumbnailCache;
}

namespace lumora::files::ui {

class BrowseFoldersWindow;
class FilePanel;
class FlashCardWindow;
class UserPrompt;

class FileActions : public QObject {
  Q_OBJECT

 public:
  // Starts a program detached with its arguments; false when it could not.
  using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

  FileActions(document::ui::Commands& commands, FilePanel& panel, const ThumbnailCache& cache, QWidget* window);

  // Tests see what would be started instead of starting it.
  void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }
  // Test seam for the transfers of the grid's copy and move.
  void setTransferSeam(TransferSeam seam) { m_seam = std::move(seam); }

  [[nodiscard]] FlashCardWindow* flashCardWindow() const { return m_flashCard; }
  [[nodiscard]] BrowseFoldersWindow* browseFoldersWindow() const { return m_browse; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] bool fileCommandsEnabled() const;
  // The queue note; false when the user cancels.
  [[nodiscard]] bool queueNoteAccepted();
  [[nodiscard]] bool askYesNo(const QString& question);
  void runFlashCard();
  void transferSelected(TransferMode mode);
  void renameSelected();
  void autoRenameSelected();
  void removeSelected(bool recycle);
  void runFileManager(const QString& folder);
  void setUpFileManager();

  document::ui::Commands& m_commands;
  FilePanel& m_panel;
  const ThumbnailCache& m_cache;
  QWidget* m_window;
  BrowseFoldersWindow* m_browse = nullptr;
  FlashCardWindow* m_flashCard = nullptr;
  UserPrompt* m_userPrompt = nullptr;
  UserPrompt* m_fileManagerWindow = nullptr;
  Launcher m_launch;
  TransferSeam m_seam;
  bool m_rereadOnReturn = false;
};

}  // namespace lumora::files::ui
