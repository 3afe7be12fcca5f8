#pragma once

// The printing commands of the main window: "Print" (a second click stops
// the job), "Printer Setup", "Print Interpolation", "Hairline Border",
// "Print Prescaling" and "Printer Font". With no printer installed, "Print"
// says so and offers a PDF file instead. Printer Setup also chooses
// borderless printing and calibrates the printer on its paper; every job
// sent to a printer is drawn with that printer's calibration and overspray.

#include <QObject>
#include <QPrinter>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "document/ui/commands.h"
#include "print/cairo_pdf_surface.h"
#include "print/calibration.h"
#include "print/colour_management.h"
#include "print/paper_adjustment.h"
#include "print/print_job.h"
#include "print/printer_queue_job.h"
#include "print/ui/printer_paper_tabs.h"

class QWidget;

namespace lumora::print {

class InterpolationWindow;
class QtPrintDevice;

class PrintCommands : public QObject {
  Q_OBJECT

 public:
  // `printer` is the Qt printer the document's device draws on; none (a
  // fixed device) leaves "Printer Setup" unserved and needs a surface factory.
  PrintCommands(document::ui::Commands& commands, QtPrintDevice* printer, QWidget* window);

  // Where "Print" draws; by default the Qt printer of the print device.
  using SurfaceFactory = std::function<std::unique_ptr<PrintSurface>()>;
  void setSurfaceFactory(SurfaceFactory factory) { m_makeSurface = std::move(factory); }
  // Whether a printer is installed; by default the system's answer.
  void setPrinterInstalled(std::function<bool()> installed) { m_printerInstalled = std::move(installed); }
  // Asks for the PDF file to print to, starting in `folder`; empty: cancelled.
  // Asks for the PDF file of a job; `suggested` is the file offered first.
  void setPdfFileChooser(std::function<QString(const QString& suggested)> chooser) { m_choosePdf = std::move(chooser); }

  // Where a job of another kind than the queue's (a contact sheet) prints,
  // as "Print" has it: the surface factory's when one is set, else the
  // current printer's queue, or the PDF file the user chooses where no
  // printer is installed or a file was chosen before. `title` names the job
  // in the printer queue, `pageCount` its pages. Null when the user cancelled.
  [[nodiscard]] std::unique_ptr<PrintSurface> openSurface(const std::string& title, int32_t pageCount);
  // Ends a job on a surface: a PDF file is kept only when `printed` and
  // then finished. What went wrong, as the user reads it; empty when all went.
  [[nodiscard]] static QString closeSurface(std::unique_ptr<PrintSurface> surface, bool printed);

  // "Print Page" of the page editor: the printer setup first (Cancel prints
  // nothing), then only page `page` of the laid-out queue; its status texts
  // go out as pageJobStatus, not to the main window. While a job runs it
  // stops the job.
  void printPage(int32_t page);
  // The job a printer queue gets for the printer's settings: its name, the
  // copies, and lp options for two-sided printing, grey printing and paper;
  // with `coloursManaged` the queue is asked not to manage colour again.
  [[nodiscard]] static PrinterQueueJob queueJob(const QPrinter& printer, bool coloursManaged = false);

  // "No printer is installed. ..." as the user reads it.
  [[nodiscard]] static QString noPrinterMessage();
  // What a job that could print no picture tells: which files failed.
  [[nodiscard]] static QString nothingPrintedMessage(const PrintJobResult& result);
  // What a job that printed tells of the pictures it could not print whole.
  [[nodiscard]] static QString partlyPrintedMessage(const PrintJobResult& result);

  // The printer's paper, printable area and resolution for our PDF pages.
  [[nodiscard]] CairoPageGeometry pageGeometry(const QPrinter& printer) const;
  // The calibration and overspray a job on the printer's paper is drawn
  // with; none for a file.
  [[nodiscard]] PaperAdjustment paperAdjustment(const QPrinter& printer) const;

 signals:
  void pageJobStatus(const QString& text);

 private:
  void printQueue(std::optional<int32_t> onlyPage = std::nullopt);
  // The print dialog as "Printer Setup"; false when cancelled.
  bool printerSetup();
  void editInterpolation();
  void choosePrinterFont();
  // What Printer Setup's paper tabs asked for, once the setup is closed:
  // `borderless` (and its overspray) for the paper chosen, when
  // `wasBorderless` or `borderless`; `action` a calibration step.
  void useBorderless(bool wasBorderless, bool borderless, double oversprayMm);
  void calibrate(ui::PrinterCalibrationTab::Action action);
  [[nodiscard]] std::filesystem::path paperSettingsFile() const;
  // "LumoraPDF, A4, portrait": the printer, paper and orientation of the
  // printer's jobs.
  [[nodiscard]] QString paperTitle(const QString& printer) const;
  // The calibration in words for Printer Setup, and whether there is one.
  [[nodiscard]] std::pair<QString, bool> calibrationState(const QString& printer) const;
  [[nodiscard]] std::optional<CalibrationSheet> calibrationSheet() const;
  // Sends the sheet to the printer as it places pages; false (and said so)
  // when it could not be sent.
  bool printCalibrationSheet(const CalibrationSheet& sheet);
  void enterMeasurements(const CalibrationSheet& sheet);
  [[nodiscard]] std::string currentPrinterName() const;
  [[nodiscard]] std::unique_ptr<PrintSurface> surfaceForJob(const std::string& title, int32_t firstPage,
                                                            int32_t pageCount);
  // A printer (not a file): our PDF pages sent to its queue.
  [[nodiscard]] std::unique_ptr<PrintSurface> queueSurface(QPrinter& printer, const std::string& title,
                                                           int32_t firstPage, int32_t pageCount);

  document::ui::Commands& m_commands;
  document::PrintDocument& m_document;
  QtPrintDevice* m_printer;
  QWidget* m_window;
  SurfaceFactory m_makeSurface;
  std::function<bool()> m_printerInstalled;
  std::function<QString(const QString&)> m_choosePdf;
  QString m_pdfFolder;
  bool m_stopRequested = false;
  InterpolationWindow* m_interpolation = nullptr;
};

}  // namespace lumora::print
