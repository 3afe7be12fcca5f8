#pragma once

// The main window: the file panel and the queue on the left, the page
// preview, the page options and the status line on the right, and the menus.
// It composes the panels and serves the commands that belong to no panel;
// the state lives in the print document.

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "document/print_document.h"
#include "persist/program_folders.h"
#include "persist/settings_file.h"
#include "print/ui/print_commands.h"

class QLabel;
class QSplitter;

namespace lumora::files {
class ThumbnailCache;
}
namespace lumora::files::ui {
class FilePanel;
}
namespace lumora::print {
class ContactSheetWindow;
}
namespace lumora::queue::ui {
class PagePreviewPanel;
class PageOptionsTabs;
class QueuePanel;
class MarginsDialog;
class DropBoxWindow;
class PackageMenu;
class PrintPackagesWindow;
}  // namespace lumora::queue::ui
namespace lumora::viewer::ui {
class AspectWindow;
class FullScreenView;
class GammaWindow;
class PreviewWindow;
class SlideShowOptionsWindow;
class SlideShowWindow;
class FilterEditorWindow;
}  // namespace lumora::viewer::ui
namespace lumora::info::ui {
class InformationWindow;
}
namespace lumora::print::ui {
class PrinterServices;
}
namespace lumora::document::ui {
class Commands;
class DocumentSignals;
class PictureSource;
}  // namespace lumora::document::ui

namespace lumora::app {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum class FileChoice { SaveLayout, LoadLayout, SaveSession, LoadSession };
  // Asks the user for a file; an empty text means cancelled. Tests replace it.
  using FileChooser = std::function<QString(FileChoice)>;

  // The program's files where `folders` says. `codec` serves this thread;
  // `makeCodec` gives each worker (thumbnails, prefetch, printing) its own.
  // A `device` that is a Qt printer is also the one Printer Setup sets up.
  MainWindow(imaging::ImageCodec& codec, imaging::CodecFactory makeCodec, queue::PrintDevice& device,
             const persist::ProgramFolders& folders, const persist::SettingsRead& settings, QWidget* parent = nullptr);
  // Everything in `startupFolder`, as in portable use.
  MainWindow(imaging::ImageCodec& codec, imaging::CodecFactory makeCodec, queue::PrintDevice& device,
             const std::filesystem::path& startupFolder, const persist::SettingsRead& settings,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // The settings as they stand now, window places included.
  [[nodiscard]] persist::Settings currentSettings() const;
  // False after "Exit Without Saving Settings".
  [[nodiscard]] bool saveSettingsOnExit() const { return !m_noSaveOnExit; }

  void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
  [[nodiscard]] print::PrintCommands& printCommands() const { return *m_printCommands; }
  // The printer's state in the status line, the hot folder and the printer queue.
  [[nodiscard]] print::ui::PrinterServices& printerServices() const { return *m_printerServices; }
  void setSurfaceFactory(print::PrintCommands::SurfaceFactory factory) {
    m_printCommands->setSurfaceFactory(std::move(factory));
  }

  // Opens a session file as "Load SESSION" does, telling the user what was
  // wrong with it; false when it could not be read.
  bool openSessionFile(const QString& file);
  // Browses a folder; false when it is no folder.
  bool browse(const std::filesystem::path& folder);
  // The folder browsed.
  [[nodiscard]] const std::filesystem::path& browsedFolder() const;
  // Browses the photo's folder with the photo selected and in view.
  bool showPhoto(const std::filesystem::path& photo);
  // The files a drop brings: those of the folder browsed in the file
  // panel's order (they become its selection), then image files from
  // elsewhere as dropped.
  QStringList filesOfDrop(const QStringList& dropped);

  [[nodiscard]] document::PrintDocument& document() const { return *m_document; }
  [[nodiscard]] document::ui::Commands& commands() const { return *m_commands; }
  [[nodiscard]] const queue::PrintQueue& printQueue() const { return m_document->printQueue(); }
  [[nodiscard]] const queue::LayoutState& layoutState() const { return m_document->layout(); }
  [[nodiscard]] const queue::PrinterMetrics& printerMetrics() const { return m_document->metrics(); }
  [[nodiscard]] QString statusText() const;
  [[nodiscard]] viewer::ui::SlideShowWindow* slideShow() const { return m_slideShow; }
  [[nodiscard]] info::ui::InformationWindow* informationWindow() const { return m_information; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void serveCommands();
  void placeWindow(const persist::Settings& settings);
  // With `preview`, an ask that shows each file in `window` (made here).
  queue::PreviewAsk previewAsk(bool preview, std::unique_ptr<viewer::ui::PreviewWindow>& window);
  void addFiles(const QStringList& files, bool preview);
  void dropFiles(QPoint point, const QStringList& files, queue::Size previewSize);
  [[nodiscard]] bool confirmFreehandAdd(int fileCount);
  void reportAdd(const queue::AddOutcome& outcome);
  void editMargins();
  void saveLayout();
  void loadLayout();
  void saveSession();
  void loadSession();
  void showHelp(int page);
  void showFileFullScreen();
  void editPage();
  void showInformation(const QString& file);
  [[nodiscard]] bool askSlideShowOptions();
  void calibrateGamma();
  void measureAspect();
  void showError(const QString& text);
  // The files added as the package; nothing without files.
  void addPackage(const QStringList& files, const queue::PrintPackage& package);
  void editPackages();
  // The status line shows the document's status text, and tells it to
  // screen readers.
  void showStatus();

  std::filesystem::path m_startupFolder;
  // The settings live in the start folder (portable use): its file dialogs
  // open there, as they always did.
  bool m_portable = true;
  std::unique_ptr<document::PrintDocument> m_document;
  std::unique_ptr<files::ThumbnailCache> m_thumbnailCache;
  std::unique_ptr<document::ui::PictureSource> m_pictures;
  document::ui::DocumentSignals* m_signals = nullptr;
  document::ui::Commands* m_commands = nullptr;
  print::PrintCommands* m_printCommands = nullptr;
  print::ui::PrinterServices* m_printerServices = nullptr;
  bool m_noSaveOnExit = false;
  FileChooser m_chooseFile;
  // One help window a page: asked again, it comes to the front.
  std::map<int, QPointer<QWidget>> m_helpWindows;

  QSplitter* m_splitter = nullptr;
  files::ui::FilePanel* m_filePanel = nullptr;
  queue::ui::QueuePanel* m_queuePanel = nullptr;
  queue::ui::PagePreviewPanel* m_previewPanel = nullptr;
  queue::ui::PageOptionsTabs* m_optionsTabs = nullptr;
  QLabel* m_status = nullptr;
  queue::ui::MarginsDialog* m_marginsDialog = nullptr;
  queue::ui::DropBoxWindow* m_dropBox = nullptr;
  viewer::ui::SlideShowWindow* m_slideShow = nullptr;
  viewer::ui::FilterEditorWindow* m_filterEditor = nullptr;
  viewer::ui::FullScreenView* m_fullScreen = nullptr;
  viewer::ui::SlideShowOptionsWindow* m_slideShowOptions = nullptr;
  viewer::ui::GammaWindow* m_gammaWindow = nullptr;
  viewer::ui::AspectWindow* m_aspectWindow = nullptr;
  info::ui::InformationWindow* m_information = nullptr;
  queue::ui::PrintPackagesWindow* m_packagesWindow = nullptr;
  queue::ui::PackageMenu* m_packageMenu = nullptr;
  print::ContactSheetWindow* m_contactSheet = nullptr;
};

// The end of the run: the settings file is written in the start-up folder
// unless the user left with "Exit Without Saving Settings" or holds Shift.
// Returns whether it was written.
// `failure`, when given, tells why a write that was due failed.
bool finishRun(const MainWindow& window, const std::filesystem::path& startupFolder, bool shiftHeld,
               std::string* failure = nullptr);

}  // namespace lumora::app
