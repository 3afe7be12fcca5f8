// Lumora: start-up, the run, and the end of the run.

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <optional>

#include "app/ui/main_window.h"
#include "imaging/codec_backend.h"
#include "persist/settings_file.h"
#include "print/printer_setup.h"
#include "print/ui/qt_print_device.h"
#include "print/ui/qt_printer_system.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumora"));

  // The start-up folder holds the settings, the thumbnail cache and the
  // global filter; it is the working folder at this moment.
  std::error_code error;
  const fs::path startupFolder = fs::current_path(error);
  const bool shiftAtStart = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  const lumora::persist::SettingsRead settings = lumora::persist::readSettings(startupFolder, shiftAtStart);

  lumora::imaging::CodecBackend codec;
  lumora::print::QtPrintDevice printer;
  lumora::print::QtPrinterSystem printers(printer);
  // The printer of the last run, with its settings, unless Shift was held.
  const fs::path printerSetup = startupFolder / lumora::persist::kPrinterSetupFileName;
  std::optional<std::string> printerMessage;
  if (lumora::persist::shouldReadPrinterSetup(startupFolder, settings)) {
    printerMessage = lumora::print::readPrinterSetup(printerSetup, printers);
  }
  lumora::app::MainWindow window(codec, printer, startupFolder, settings);
  window.show();
  if (printerMessage) QMessageBox::information(&window, window.windowTitle(), QString::fromStdString(*printerMessage));
  // For the start-up benchmark: end as soon as the shown window is idle.
  if (qEnvironmentVariableIsSet("LUMORA_QUIT_WHEN_SHOWN")) QTimer::singleShot(0, &application, &QApplication::quit);
  const int result = QApplication::exec();

  // Shift held at the end, or "Exit Without Saving Settings", keeps the file.
  const bool shiftAtEnd = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  if (lumora::app::finishRun(window, startupFolder, shiftAtEnd)) {
    (void)lumora::print::writePrinterSetup(printerSetup, printers);
  }
  return result;
}
