#pragma once

// The main window: file panel, print queue, page preview and the page
// options. It owns the queue and the layout options and changes them only
// through the core's operations; every change reruns template and layout.

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>

#include "imaging/image_codec.h"
#include "persist/layout_file.h"
#include "persist/settings_file.h"
#include "queue/layout_engine.h"
#include "print/print_job.h"
#include "queue/queue_operations.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabWidget;

namespace lumora::files {
class ThumbnailCache;
}
namespace lumora::files::ui {
class ThumbnailGrid;
}
namespace lumora::queue::ui {
class PagePreviewWidget;
class MarginsDialog;
class ManualPositionDialog;
}  // namespace lumora::queue::ui

namespace lumora::app {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum class FileChoice { SaveLayout, LoadLayout, SaveSession, LoadSession };
  // Asks the user for a file; an empty text means cancelled. Tests replace it.
  using FileChooser = std::function<QString(FileChoice)>;

  MainWindow(imaging::ImageCodec& codec, queue::PrintDevice& device, std::filesystem::path startupFolder,
             const persist::SettingsRead& settings, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The settings as the windows show them now, for the settings file.
  [[nodiscard]] persist::Settings currentSettings() const;
  // False after "Exit Without Saving Settings".
  [[nodiscard]] bool saveSettingsOnExit() const { return !m_noSaveOnExit; }

  void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

  // Where "Print" draws; by default the Qt printer of the print device.
  using SurfaceFactory = std::function<std::unique_ptr<print::PrintSurface>()>;
  void setSurfaceFactory(SurfaceFactory factory) { m_makeSurface = std::move(factory); }

  // The model, for the windows that read it and for tests.
  [[nodiscard]] const queue::PrintQueue& printQueue() const { return m_queue; }
  [[nodiscard]] const queue::LayoutState& layoutState() const { return m_state; }
  [[nodiscard]] const queue::PrinterMetrics& printerMetrics() const { return m_metrics; }
  [[nodiscard]] QString statusText() const;

  // The browsed folder's listing is re-read from disk.
  void refreshFileList();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildFilePanel(QWidget* panel);
  void buildQueuePanel(QWidget* panel);
  void buildRightColumn(QWidget* column);
  void buildMenus();
  void applySettings(const persist::SettingsRead& read);

  // Template step, layout step, page lists, the page shown, the queue list.
  void relayout();
  void showPage();
  void fitPreviewToControl();
  void refreshQueueList();
  void rewriteBoundBoxes();
  void updateCommands();

  void addSelectedFiles(int position);
  void removeSelectedEntries();
  void confirmBounds();
  void applyBoundsToQueue();
  void chooseStandardSize(int index);
  void changeFitMode(int index);
  void changeOrientation(int index);
  void changeLayoutMode(int index);
  void changeUnit(queue::Unit unit);
  void editMargins();
  void previousPage();
  void nextPage();
  void previewClicked(QPoint point, Qt::MouseButton button);
  void filesDroppedOnPreview(QPoint point, const QStringList& files);
  [[nodiscard]] persist::LayoutLines shownLayoutLines() const;
  void saveLayout();
  void loadLayout();
  // Puts a loaded layout into the options and the boxes that show them.
  void applyLoadedLayout(const persist::LayoutRead& read);
  void saveSession();
  void loadSession();
  void showHelp(int page);
  void printQueueCommand();
  void printerSetup();
  void choosePrinterFont();
  void chooseThumbnailFont();
  void editInterpolation();
  void setBrowseFolder(const std::filesystem::path& folder);
  void showThumbnails(bool thumbnails);
  void fillThumbnailGrid();
  void refreshThumbs();
  [[nodiscard]] QImage thumbnailOf(const QString& file, int width, int height);

  [[nodiscard]] queue::ImageFactsLookup imageFacts() const;
  [[nodiscard]] std::vector<std::string> selectedFiles() const;
  [[nodiscard]] queue::PageChoice shownPage() const;
  [[nodiscard]] QImage pictureFor(const queue::QueueEntry& entry, QSize size) const;
  void showError(const QString& text);

  imaging::ImageCodec& m_codec;
  queue::PrintDevice& m_device;
  std::filesystem::path m_startupFolder;
  std::filesystem::path m_browseFolder;
  persist::Settings m_settings;  // values with no window of their own yet

  queue::PrintQueue m_queue;
  queue::LayoutState m_state;
  queue::PrinterMetrics m_metrics;
  queue::PageTemplate m_template;
  queue::PrinterFont m_printerFont;
  bool m_noSaveOnExit = false;
  bool m_previewBeforeAdding = false;
  bool m_updating = false;
  FileChooser m_chooseFile;
  SurfaceFactory m_makeSurface;
  bool m_printing = false;

  // File panel.
  QComboBox* m_driveBox = nullptr;
  QListWidget* m_folderList = nullptr;
  std::array<QCheckBox*, 8> m_typeFilters{};
  QSpinBox* m_copies = nullptr;
  QListWidget* m_fileList = nullptr;
  QPushButton* m_previewButton = nullptr;
  QWidget* m_namesPage = nullptr;
  files::ui::ThumbnailGrid* m_grid = nullptr;
  QStackedWidget* m_fileViews = nullptr;
  std::unique_ptr<files::ThumbnailCache> m_thumbnails_cache;
  bool m_refreshPending = false;
  QSplitter* m_splitter = nullptr;
  // Queue panel.
  QGroupBox* m_queueGroup = nullptr;
  QListWidget* m_queueList = nullptr;
  // Right column.
  QGroupBox* m_previewGroup = nullptr;
  queue::ui::PagePreviewWidget* m_preview = nullptr;
  QComboBox* m_pageBox = nullptr;
  QPushButton* m_editButton = nullptr;
  QTabWidget* m_tabs = nullptr;
  QGroupBox* m_boundsGroup = nullptr;
  QComboBox* m_fitModeBox = nullptr;
  QComboBox* m_standardSizeBox = nullptr;
  QLineEdit* m_boundXBox = nullptr;
  QLineEdit* m_boundYBox = nullptr;
  QPushButton* m_boundsOk = nullptr;
  QPushButton* m_applyToQueue = nullptr;
  QComboBox* m_orientationBox = nullptr;
  QComboBox* m_layoutModeBox = nullptr;
  QCheckBox* m_printInformation = nullptr;
  QPushButton* m_batchFilter = nullptr;
  QPushButton* m_printerSetup = nullptr;
  QPushButton* m_slideShow = nullptr;
  QPushButton* m_print = nullptr;
  QLabel* m_status = nullptr;
  // Menu items whose state shows.
  QAction* m_saveSession = nullptr;
  QAction* m_english = nullptr;
  QAction* m_metric = nullptr;
  QAction* m_hairline = nullptr;
  QAction* m_prescaling = nullptr;
  QAction* m_globalFilter = nullptr;
  QAction* m_thumbnails = nullptr;
  QAction* m_namesOnly = nullptr;
  QAction* m_saveThumbnails = nullptr;
  QAction* m_refreshThumbs = nullptr;
  QAction* m_interpolation = nullptr;

  queue::ui::MarginsDialog* m_marginsDialog = nullptr;
  queue::ui::ManualPositionDialog* m_manualDialog = nullptr;
};

// The end of the run: the settings file is written in the start-up folder
// unless the user left with "Exit Without Saving Settings" or holds Shift.
// Returns whether it was written.
bool finishRun(const MainWindow& window, const std::filesystem::path& startupFolder, bool shiftHeld);

}  // namespace lumora::app
