#pragma once

// The printer in view and the printing that goes on beside the queue: the
// chosen queue's state for the main window's status line, kept up to date
// while the program runs, and the "Hot Folder Printing" and "Printer Queue"
// windows with the commands that open them.

#include <QObject>
#include <filesystem>

#include "document/ui/commands.h"
#include "print/ui/hot_folder_window.h"

class QLabel;
class QWidget;

namespace lumora::print {
class PrintCommands;
class QtPrintDevice;
}  // namespace lumora::print

namespace lumora::print::ui {

class PrinterQueueWindow;
class PrinterWatch;

class PrinterServices : public QObject {
  Q_OBJECT

 public:
  // `printer` is the Qt printer Printer Setup chooses; null (a fixed
  // device) leaves only PDF files for the hot folder and no state to show.
  PrinterServices(document::ui::Commands& commands, PrintCommands& printCommands, QtPrintDevice* printer,
                  std::filesystem::path stateFolder, QWidget* window);
  // The windows go with it: they watch the printer through it.
  ~PrinterServices() override;

  // The printer's state for the status line; hidden while no queue is chosen.
  [[nodiscard]] QLabel* statusLabel() const { return m_label; }
  [[nodiscard]] PrinterWatch& watch() const { return *m_watch; }
  // The windows, made when first asked for.
  [[nodiscard]] HotFolderWindow& hotFolderWindow();
  [[nodiscard]] PrinterQueueWindow& printerQueueWindow();
  // The chosen queue as the hot folder prints to it; none without one.
  [[nodiscard]] std::optional<HotFolderWindow::PrinterTarget> printerTarget() const;

 private:
  void showState();
  [[nodiscard]] std::string printerName() const;

  document::ui::Commands& m_commands;
  PrintCommands& m_printCommands;
  QtPrintDevice* m_printer;
  std::filesystem::path m_stateFolder;
  QWidget* m_window;
  PrinterWatch* m_watch = nullptr;
  QLabel* m_label = nullptr;
  HotFolderWindow* m_hotFolder = nullptr;
  PrinterQueueWindow* m_printerQueue = nullptr;
};

}  // namespace lumora::print::ui
