#pragma once

// "Hot Folder Printing": the user names a folder to watch, the bounds, the
// filter, the copies and when to print; new photos in the folder are then
// printed as they come, on the chosen printer or as PDF files in a folder,
// while the main window is used as ever. The window shows what waits, what
// was printed and what failed, offers the photos that were there before,
// and prints a logged photo again on request. The watching goes on while
// the window is closed; Stop ends it.

#include <QDialog>
#include <QFileSystemWatcher>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "document/hot_folder.h"
#include "print/cairo_pdf_surface.h"
#include "print/colour_management.h"
#include "print/paper_adjustment.h"
#include "print/printer_queue_job.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace lumora::print::ui {

class PrinterWatch;

class HotFolderWindow : public QDialog {
  Q_OBJECT

 public:
  // The window's printer as its print path uses it; none where no printer
  // queue is chosen.
  struct PrinterTarget {
    PrinterQueueJob job;
    CairoPageGeometry page;
    PrinterColour colour;        // the printer's profile, as the main window prints with it
    PaperAdjustment adjustment;  // its calibration and overspray for the paper, as Print applies them
  };
  using PrinterChoice = std::function<std::optional<PrinterTarget>()>;
  // Asks for a folder, starting at `start`; empty when cancelled.
  using FolderChooser = std::function<QString(const QString& start)>;

  // Pages are laid out with `document`'s settings and printer metrics (its
  // bounds offered first); the log lives in `stateFolder`.
  HotFolderWindow(document::PrintDocument& document, PrinterWatch& watch, PrinterChoice printer,
                  std::filesystem::path stateFolder, QWidget* parent = nullptr);
  ~HotFolderWindow() override;

  [[nodiscard]] bool running() const { return m_engine != nullptr; }
  [[nodiscard]] const document::HotFolder* engine() const { return m_engine.get(); }
  // Milliseconds between looks at the folder; the file watcher looks at once
  // besides. Also the stable-size time of a new file when `settle` is set.
  void setLookInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
  void setSettleTime(std::chrono::milliseconds settle) { m_settle = settle; }
  void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

 private:
  void buildControls();
  void chooseFolder(QLineEdit* box);
  void start();
  void stop();
  void togglePause();
  void tick();
  void printOffered();
  void printAgain();
  void printerStateChanged();
  // Counters, status, offered photos and the log as they stand.
  void refresh();
  void fillLog();
  void enableControls();
  [[nodiscard]] double inches(double shown) const;

  document::PrintDocument& m_document;
  PrinterWatch& m_watch;
  PrinterChoice m_printer;
  FolderChooser m_chooseFolder;
  std::chrono::milliseconds m_settle{2000};
  QTimer m_timer;
  QFileSystemWatcher m_folderWatch;
  document::PrintLog m_log;
  size_t m_logShown = static_cast<size_t>(-1);
  // Made at Start, in this order, and gone at Stop.
  std::unique_ptr<queue::FixedPrintDevice> m_device;
  std::unique_ptr<document::PageOutput> m_output;
  std::string m_outputPrinter;  // the queue pages go to; empty for PDF files
  std::unique_ptr<document::HotFolder> m_engine;
  bool m_ticking = false;
  bool m_stopRequested = false;
  QString m_problem;

  QLineEdit* m_folder = nullptr;
  QPushButton* m_browse = nullptr;
  QDoubleSpinBox* m_width = nullptr;
  QDoubleSpinBox* m_height = nullptr;
  QComboBox* m_filter = nullptr;
  QSpinBox* m_copies = nullptr;
  QRadioButton* m_pageFull = nullptr;
  QRadioButton* m_afterQuiet = nullptr;
  QSpinBox* m_seconds = nullptr;
  QRadioButton* m_toPrinter = nullptr;
  QRadioButton* m_toPdf = nullptr;
  QLineEdit* m_pdfFolder = nullptr;
  QPushButton* m_browsePdf = nullptr;
  QPushButton* m_start = nullptr;
  QPushButton* m_pause = nullptr;
  QPushButton* m_stop = nullptr;
  QPushButton* m_printNow = nullptr;
  QLabel* m_counters = nullptr;
  QLabel* m_status = nullptr;
  QListWidget* m_offered = nullptr;
  QPushButton* m_printOffered = nullptr;
  QTreeWidget* m_logList = nullptr;
  QPushButton* m_printAgain = nullptr;
};

}  // namespace lumora::print::ui
