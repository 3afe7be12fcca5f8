#include "print/ui/print_commands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

#include "document/ui/text.h"
#include "print/paper_settings.h"
#include "print/pdf_surface.h"
#include "print/printer_queue_surface.h"
#include "print/queue_papers.h"
#include "print/ui/calibration_window.h"
#include "print/ui/interpolation_window.h"
#include "print/ui/printer_colour_tab.h"
#include "print/ui/qt_print_device.h"
#include "print/ui/sharpening_menu.h"

namespace lumora::print {

using document::ui::Command;

using document::ui::qs;

QString PrintCommands::noPrinterMessage() {
  return QStringLiteral("No printer is installed.\nYou can print the pages to a PDF file instead.");
}

namespace {

// `title` and the first few of `files`, the rest counted.
QString namedFiles(const QString& title, const std::vector<std::string>& files) {
  constexpr size_t kNamed = 10;
  QString text = title;
  for (size_t i = 0; i < std::min(files.size(), kNamed); ++i) text += QLatin1Char('\n') + qs(files[i]);
  if (files.size() > kNamed) text += QStringLiteral("\n... and %1 more").arg(files.size() - kNamed);
  return text;
}

}  // namespace

QString PrintCommands::nothingPrintedMessage(const PrintJobResult& result) {
  // A long queue names its first few files; the rest are counted.
  return namedFiles(QStringLiteral("Nothing could be printed: no picture of the queue could be read."),
                    result.unreadable);
}

QString PrintCommands::partlyPrintedMessage(const PrintJobResult& result) {
  QStringList parts;
  if (!result.unreadable.empty()) {
    parts << namedFiles(QStringLiteral("These pictures could not be read; only their captions were printed:"),
                        result.unreadable);
  }
  if (!result.damaged.empty()) {
    parts << namedFiles(QStringLiteral("These pictures are damaged and were printed as far as they could be read:"),
                        result.damaged);
  }
  return parts.join(QStringLiteral("\n\n"));
}

PrintCommands::PrintCommands(document::ui::Commands& commands, QtPrintDevice* printer, QWidget* window)
    : QObject(window), m_commands(commands), m_document(commands.document()), m_printer(printer), m_window(window) {
  m_printerInstalled = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
  m_choosePdf = [this](const QString& suggested) {
    QString file = QFileDialog::getSaveFileName(m_window, QStringLiteral("Print to PDF File"), suggested,
                                                QStringLiteral("PDF files (*.pdf)"));
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
    return file;
  };
  m_pdfFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  m_commands.serve(Command::Print, [this] { printQueue(); });
  if (m_printer) m_commands.serve(Command::PrinterSetup, [this] { (void)printerSetup(); });
  m_commands.serve(Command::PrintInterpolation, [this] { editInterpolation(); });
  m_commands.serve(Command::HairlineBorder, [this] {
    m_document.changeSettings([](persist::Settings& s) { s.hairlineBorder = !s.hairlineBorder; });
  });
  m_commands.serve(Command::PrintPrescaling, [this] {
    m_document.changeSettings([](persist::Settings& s) { s.printPrescaling = !s.printPrescaling; });
  });
  m_commands.action(Command::PrintSharpening)->setMenu(new ui::SharpeningMenu(m_commands.documentSignals(), m_window));
  m_commands.serve(Command::PrintSharpening, [] {});
  m_commands.serve(Command::PrinterFont, [this] { choosePrinterFont(); });
  m_document.usePrinterColourOf(currentPrinterName());
}

std::string PrintCommands::currentPrinterName() const {
  return m_printer ? m_printer->printer().printerName().toStdString() : std::string();
}

std::unique_ptr<PrintSurface> PrintCommands::openSurface(const std::string& title, int32_t pageCount) {
  return surfaceForJob(title, 1, pageCount);
}

std::unique_ptr<PrintSurface> PrintCommands::surfaceForJob(const std::string& title, int32_t firstPage,
                                                           int32_t pageCount) {
  if (m_makeSurface) return m_makeSurface();
  if (!m_printer) return nullptr;
  QPrinter& printer = m_printer->printer();
  // A file chosen in the setup or for an earlier job; without a printer Qt
  // falls back to its PDF format with no file, which is no choice.
  bool toFile = !printer.outputFileName().isEmpty();
  if (!m_printerInstalled() && !toFile) {
    // Never a silent stop: say why, and offer the PDF file.
    QMessageBox box(QMessageBox::Information, m_window->windowTitle(), noPrinterMessage(), QMessageBox::Cancel,
                    m_window);
    QPushButton* toPdf = box.addButton(QStringLiteral("Print to &PDF File..."), QMessageBox::AcceptRole);
    box.setDefaultButton(toPdf);
    box.exec();
    if (box.clickedButton() != toPdf) return nullptr;
    printer.setOutputFormat(QPrinter::PdfFormat);
    toFile = true;
  }
  if (toFile) {
    // Every job to a file asks for its file (the dialog asks before
    // replacing one): a print must never overwrite an earlier one unasked.
    // The file named in Printer Setup (or by the last job) is the one offered.
    const QString last = printer.outputFileName();
    const QString file = m_choosePdf(last.isEmpty() ? QDir(m_pdfFolder).filePath(QStringLiteral("lumora.pdf"))
                                                    : QFileInfo(last).absoluteFilePath());
    if (file.isEmpty()) return nullptr;
    m_pdfFolder = QFileInfo(file).absolutePath();
    printer.setOutputFileName(file);
    // The same PDF pages as a printer gets, all in the chosen file.
    return std::make_unique<CairoPdfSurface>(file.toStdString(), pageGeometry(printer), m_document.printerFont(),
                                             printJpegEncoder(m_document.codecFactory()()));
  }
  return queueSurface(printer, title, firstPage, pageCount);
}

QString PrintCommands::closeSurface(std::unique_ptr<PrintSurface> surface, bool printed) {
  QString failure;
  if (auto* file = dynamic_cast<CairoPdfSurface*>(surface.get())) {
    if (printed) {
      const Status written = file->finish();
      if (!written.ok()) failure = qs(written.message());
    }
  }
  if (auto* queued = dynamic_cast<PrinterQueueSurface*>(surface.get())) {
    if (!queued->failure().empty())
      failure = QStringLiteral("A page could not be sent to the printer: %1").arg(qs(queued->failure()));
  }
  return failure;
}

CairoPageGeometry PrintCommands::pageGeometry(const QPrinter& printer) const {
  CairoPageGeometry page;
  const QRectF paper = printer.pageLayout().fullRectPoints();
  const QRectF printable = printer.pageLayout().paintRectPoints();
  page.paperWidthPoints = paper.width();
  page.paperHeightPoints = paper.height();
  page.originXPoints = printable.left();
  page.originYPoints = printable.top();
  page.dpiX = m_printer->dpiX();
  page.dpiY = m_printer->dpiY();
  return page;
}

PrinterQueueJob PrintCommands::queueJob(const QPrinter& printer, bool coloursManaged) {
  PrinterQueueJob job;
  job.printer = printer.printerName().toStdString();
  job.copies = std::max(printer.copyCount(), 1);
  // The dialog's advanced page (the driver's own options: print quality,
  // media type, ...) is kept by the printer's engine as name, value pairs.
  // They come first, so the choices named below win where both speak.
  constexpr auto kCupsOptions = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);
  const QStringList pairs = printer.printEngine()->property(kCupsOptions).toStringList();
  for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i].isEmpty() || pairs[i].contains(QLatin1Char('='))) continue;
    job.options.push_back(pairs[i].toStdString() + "=" + pairs[i + 1].toStdString());
  }
  switch (printer.duplex()) {
    case QPrinter::DuplexNone: job.options.emplace_back("sides=one-sided"); break;
    case QPrinter::DuplexLongSide: job.options.emplace_back("sides=two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: job.options.emplace_back("sides=two-sided-short-edge"); break;
    case QPrinter::DuplexAuto: break;  // the queue's own default
  }
  if (printer.colorMode() == QPrinter::GrayScale) job.options.emplace_back("print-color-mode=monochrome");
  const QString media = printer.pageLayout().pageSize().key();
  if (!media.isEmpty()) job.options.push_back("media=" + media.toStdString());
  // The pictures are in the printer profile's colours already: the queue's
  // filters must not convert them again.
  if (coloursManaged) job.options.emplace_back("cm-calibration=true");
  return job;
}

std::unique_ptr<PrintSurface> PrintCommands::queueSurface(QPrinter& printer, const std::string& title,
                                                          int32_t firstPage, int32_t pageCount) {
  // Our own PDF pages, one job each, with what the print dialog chose,
  // titled by what they hold so the queue's jobs can be told apart.
  PrinterQueueJob job = queueJob(printer, m_document.printerColour().managed());
  job.title = title;
  job.firstPage = firstPage;
  job.pageCount = pageCount;
  return std::make_unique<PrinterQueueSurface>(job, pageGeometry(printer), m_document.printerFont(),
                                               printJpegEncoder(m_document.codecFactory()()), paperAdjustment(printer));
}

void PrintCommands::printPage(int32_t page) {
  if (m_document.printing()) {
    m_stopRequested = true;
    return;
  }
  // The page editor's command asks for the printer and its setup first; a
  // cancelled setup prints nothing. Without a printer the PDF file is offered
  // as for "Print".
  if (m_printer && m_printerInstalled() && !printerSetup()) return;
  printQueue(page);
}

void PrintCommands::printQueue(std::optional<int32_t> onlyPage) {
  // The same command stops a running job at its next entry.
  if (m_document.printing()) {
    m_stopRequested = true;
    return;
  }
  std::unique_ptr<PrintSurface> surface =
      surfaceForJob(jobTitle(m_document.printQueue()), onlyPage.value_or(1), m_document.printQueue().pageCount());
  if (!surface) return;
  m_stopRequested = false;
  PrintJobEvents events;
  events.stopRequested = [this] {
    QApplication::processEvents();
    return m_stopRequested;
  };
  events.status = [this, onlyPage](const std::string& text) {
    if (onlyPage) emit pageJobStatus(qs(text));
    // Painted now: the next picture may take a while to load.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  const std::optional<PrintJobResult> result = m_document.print(*surface, events, onlyPage);
  // A file is kept only when something was printed into it.
  const QString failure = closeSurface(std::move(surface), result && result->documents > 0);
  if (!failure.isEmpty()) {
    // The job did not finish: the status line must not say it did.
    const std::string failed = "Printing Failed: " + failure.toStdString();
    if (onlyPage) {
      emit pageJobStatus(qs(failed));
    } else {
      m_document.setStatus(failed);
    }
    QMessageBox::warning(m_window, m_window->windowTitle(), failure);
    return;
  }
  if (result && result->nothingPrinted) {
    QMessageBox::warning(m_window, m_window->windowTitle(), nothingPrintedMessage(*result));
  } else if (result && !result->stopped && result->documents == 0) {
    QMessageBox::warning(m_window, m_window->windowTitle(),
                         QStringLiteral("The printer could not start the job: nothing was printed."));
  } else if (result && (!result->unreadable.empty() || !result->damaged.empty())) {
    // The rest printed; the user must not take the job for whole.
    QMessageBox::warning(m_window, m_window->windowTitle(), partlyPrintedMessage(*result));
  }
}

bool PrintCommands::printerSetup() {
  if (!m_printer) return false;
  QPrinter& printer = m_printer->printer();
  QPrintDialog dialog(&printer, m_window);
  dialog.setWindowTitle(QStringLiteral("Printer Setup"));
  // The dialog chooses and sets up the printer; it prints nothing.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("&Use This Printer"));
  }
  auto* colourTab = new ui::PrinterColourTab(&dialog);
  const PrinterColour shown = m_document.printerColour();
  colourTab->setColour(shown);
  auto* borderlessTab = new ui::PrinterBorderlessTab(&dialog);
  auto* calibrationTab = new ui::PrinterCalibrationTab(&dialog);
  const bool wasBorderless =
      !m_printer->isBuiltInPdf() && printer.outputFileName().isEmpty() && usesWholeSheet(printer);
  // The paper tabs follow the printer chosen in the dialog.
  const auto showPaperTabs = [this, &printer, borderlessTab, calibrationTab, wasBorderless](const QString& name) {
    const bool queue = !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull();
    const QueuePapers papers = queue ? queuePapers(name.toStdString()) : QueuePapers{};
    const bool current = name == printer.printerName();
    const PaperSettings kept = readPaperSettings(paperSettingsFile()).settings;
    const QPageSize paper = printer.pageLayout().pageSize();
    const QSizeF sheet = paper.size(QPageSize::Point);
    const PaperSize* borderless =
        borderlessSizeOf(papers.sizes, sheet.width(), sheet.height(), paper.key().toStdString());
    const std::vector<PaperSize> offered = borderlessSizes(papers.sizes);
    if (!borderless && !offered.empty()) borderless = &offered.front();
    const double overspray = borderless ? kept.oversprayMm(name.toStdString(), borderless->name) : kDefaultOversprayMm;
    borderlessTab->showPrinter(queue ? name : QString(), papers, current && wasBorderless, overspray);
    const auto [text, calibrated] = calibrationState(queue ? name : QString());
    calibrationTab->showState(text, calibrated);
  };
  showPaperTabs(printer.outputFileName().isEmpty() ? printer.printerName() : QString());
  if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"))) {
    connect(printers, &QComboBox::currentTextChanged, &dialog, showPaperTabs);
  }
  connect(calibrationTab, &ui::PrinterCalibrationTab::actionChosen, &dialog, &QDialog::accept);
  dialog.setOptionTabs({colourTab, borderlessTab, calibrationTab});
  // Qt's dialog sets the queue's default paper and orientation on the
  // printer when it closes, even where its properties (which hold them)
  // were never opened: the paper chosen before must not change unseen.
  const QString printerBefore = printer.printerName();
  const QPageLayout layoutBefore = printer.pageLayout();
  bool propertiesOpened = false;
  if (auto* properties = dialog.findChild<QPushButton*>(QStringLiteral("properties"))) {
    connect(properties, &QPushButton::clicked, &dialog, [&propertiesOpened] { propertiesOpened = true; });
  }
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted && !propertiesOpened && printer.printerName() == printerBefore) printer.setPageLayout(layoutBefore);
  if (accepted) useBorderless(wasBorderless, borderlessTab->borderless(), borderlessTab->oversprayMm());
  (void)m_document.printerChanged();
  if (!accepted) {
    m_document.usePrinterColourOf(currentPrinterName());
    return false;
  }
  const auto action = calibrationTab->action();
  const PrinterColour chosen = colourTab->colour();
  // A colour tab left as it was shown keeps what is stored: the printer
  // chosen may have a profile of its own, and a profile that could not be
  // opened this run (a disk not mounted) must not be forgotten for good.
  if (chosen == shown) {
    m_document.usePrinterColourOf(currentPrinterName());
  } else {
    const Status kept = m_document.keepPrinterColour(currentPrinterName(), chosen);
    if (!kept.ok()) QMessageBox::warning(m_window, QStringLiteral("Printer Setup"), qs(kept.message()));
  }
  // A calibration step asked for is all the setup was closed for: Print
  // Page does not go on to print.
  if (action == ui::PrinterCalibrationTab::Action::None) return true;
  calibrate(action);
  return false;
}

std::filesystem::path PrintCommands::paperSettingsFile() const {
  return m_document.startupFolder() / kPaperSettingsFileName;
}

PaperAdjustment PrintCommands::paperAdjustment(const QPrinter& printer) const {
  const std::string name = printer.printerName().toStdString();
  if (name.empty() || !printer.outputFileName().isEmpty() || !m_printer) return {};
  const PaperSettings kept = readPaperSettings(paperSettingsFile()).settings;
  const std::string paper = printer.pageLayout().pageSize().key().toStdString();
  PaperAdjustment adjustment;
  adjustment.calibration = kept.calibration(name, paper, m_printer->orientation()).value_or(PaperCalibration{});
  if (usesWholeSheet(printer)) adjustment.oversprayInches = kept.oversprayMm(name, paper) / 25.4;
  return adjustment;
}

void PrintCommands::useBorderless(bool wasBorderless, bool borderless, double oversprayMm) {
  QPrinter& printer = m_printer->printer();
  if (!borderless && !wasBorderless) return;
  const std::string name = printer.printerName().toStdString();
  const QueuePapers papers = queuePapers(name);
  const QPageSize paper = printer.pageLayout().pageSize();
  const QSizeF sheet = paper.size(QPageSize::Point);
  if (!borderless) {
    // Back to the paper's margins: its ordinary size where the queue has
    // one, else the same size with Qt's margins.
    const PaperSize* bordered = borderedSizeOf(papers.sizes, sheet.width(), sheet.height());
    PaperSize same;
    same.name = paper.key().toStdString();
    same.text = paper.name().toStdString();
    same.widthPoints = sheet.width();
    same.heightPoints = sheet.height();
    usePaper(printer, bordered != nullptr ? *bordered : same, false);
    return;
  }
  const PaperSize* size = borderlessSizeOf(papers.sizes, sheet.width(), sheet.height(), paper.key().toStdString());
  if (size == nullptr) {
    const PaperSize* bordered = borderedSizeOf(papers.sizes, sheet.width(), sheet.height());
    if (bordered != nullptr && usesWholeSheet(printer)) usePaper(printer, *bordered, false);
    QMessageBox::information(
        m_window, QStringLiteral("Printer Setup"),
        QStringLiteral("%1 cannot print %2 borderless; it prints it with margins.\nIts borderless papers: %3.")
            .arg(printer.printerName(), paper.name(), qs(sizeTexts(borderlessSizes(papers.sizes)))));
    return;
  }
  usePaper(printer, *size, true);
  PaperSettingsRead read = readPaperSettings(paperSettingsFile());
  if (std::abs(read.settings.oversprayMm(name, size->name) - oversprayMm) < 0.05) return;
  read.settings.setOversprayMm(name, size->name, oversprayMm);
  const Status kept = writePaperSettings(paperSettingsFile(), read.settings);
  if (!kept.ok()) QMessageBox::warning(m_window, QStringLiteral("Printer Setup"), qs(kept.message()));
}

QString PrintCommands::paperTitle(const QString& printer) const {
  const QPrinter& qprinter = m_printer->printer();
  return QStringLiteral("%1, %2, %3")
      .arg(printer, qprinter.pageLayout().pageSize().name(),
           m_printer->orientation() == queue::Orientation::Landscape ? QStringLiteral("landscape")
                                                                     : QStringLiteral("portrait"));
}

std::pair<QString, bool> PrintCommands::calibrationState(const QString& printer) const {
  if (printer.isEmpty())
    return {QStringLiteral("A file is printed as the page is laid out: only a printer is calibrated."), false};
  const PaperSettings kept = readPaperSettings(paperSettingsFile()).settings;
  const std::optional<PaperCalibration> calibration =
      kept.calibration(printer.toStdString(), m_printer->printer().pageLayout().pageSize().key().toStdString(),
                       m_printer->orientation());
  const bool metric = m_document.layout().unit == queue::Unit::Metric;
  if (!calibration) {
    return {QStringLiteral("%1: not calibrated; prints go where the printer puts them.").arg(paperTitle(printer)),
            false};
  }
  return {QStringLiteral("%1: %2").arg(paperTitle(printer), qs(calibrationText(*calibration, metric))), true};
}

std::optional<CalibrationSheet> PrintCommands::calibrationSheet() const {
  const QPrinter& printer = m_printer->printer();
  const CairoPageGeometry geometry = pageGeometry(printer);
  // The sheet keeps inside what the printer reaches on that paper, as the
  // queue tells it (the same for every program that asks); Qt's own minimum
  // margins where the queue cannot tell.
  const QueuePapers papers = queuePapers(printer.printerName().toStdString());
  const QPageSize paper = printer.pageLayout().pageSize();
  const PaperSize* size = paperNamed(papers.sizes, paper.key().toStdString());
  PaperMargins margins;
  if (size != nullptr) {
    margins = marginsOf(*size, m_printer->orientation());
  } else {
    const QMarginsF least = printer.pageLayout().minimumMargins();
    const double points = printer.pageLayout().units() == QPageLayout::Point ? 72.0 : 25.4;
    margins = {least.left() / points, least.top() / points, least.right() / points, least.bottom() / points};
  }
  return print::calibrationSheet(pageOnPaper(geometry), margins);
}

bool PrintCommands::printCalibrationSheet(const CalibrationSheet& sheet) {
  QPrinter& printer = m_printer->printer();
  PrinterQueueJob job = queueJob(printer, m_document.printerColour().managed());
  job.title = "Calibration sheet";
  // The sheet shows where the printer itself puts a page: no calibration.
  PrinterQueueSurface surface(job, pageGeometry(printer), m_document.printerFont(),
                              printJpegEncoder(m_document.codecFactory()()));
  const bool drawn = drawCalibrationSheet(surface, sheet, paperTitle(printer.printerName()).toStdString());
  if (!drawn || !surface.failure().empty() || surface.pagesSent() != 1) {
    QMessageBox::warning(m_window, QStringLiteral("Printer Setup"),
                         QStringLiteral("The calibration sheet could not be sent to the printer: %1")
                             .arg(surface.failure().empty() ? QStringLiteral("the printer did not start the job")
                                                            : qs(surface.failure())));
    return false;
  }
  return true;
}

void PrintCommands::enterMeasurements(const CalibrationSheet& sheet) {
  QPrinter& printer = m_printer->printer();
  const bool metric = m_document.layout().unit == queue::Unit::Metric;
  ui::CalibrationWindow window(sheet, paperTitle(printer.printerName()), metric, m_window);
  if (window.exec() != QDialog::Accepted || !window.calibration()) return;
  PaperSettingsRead read = readPaperSettings(paperSettingsFile());
  read.settings.setCalibration(printer.printerName().toStdString(), printer.pageLayout().pageSize().key().toStdString(),
                               m_printer->orientation(), *window.calibration());
  const Status kept = writePaperSettings(paperSettingsFile(), read.settings);
  if (!kept.ok()) {
    QMessageBox::warning(m_window, QStringLiteral("Printer Calibration"), qs(kept.message()));
    return;
  }
  m_document.setStatus("Calibrated " + paperTitle(printer.printerName()).toStdString());
}

void PrintCommands::calibrate(ui::PrinterCalibrationTab::Action action) {
  using Action = ui::PrinterCalibrationTab::Action;
  QPrinter& printer = m_printer->printer();
  if (m_printer->isBuiltInPdf() || !printer.outputFileName().isEmpty()) {
    QMessageBox::information(m_window, QStringLiteral("Printer Setup"),
                             QStringLiteral("Only a printer is calibrated: a file is printed as the page is laid "
                                            "out. Choose a printer in Printer Setup."));
    return;
  }
  if (action == Action::Forget) {
    PaperSettingsRead read = readPaperSettings(paperSettingsFile());
    if (read.settings.forgetCalibration(printer.printerName().toStdString(),
                                        printer.pageLayout().pageSize().key().toStdString(),
                                        m_printer->orientation())) {
      const Status kept = writePaperSettings(paperSettingsFile(), read.settings);
      if (!kept.ok()) {
        QMessageBox::warning(m_window, QStringLiteral("Printer Setup"), qs(kept.message()));
        return;
      }
    }
    m_document.setStatus("Calibration forgotten: " + paperTitle(printer.printerName()).toStdString());
    return;
  }
  const std::optional<CalibrationSheet> sheet = calibrationSheet();
  if (!sheet) {
    QMessageBox::information(m_window, QStringLiteral("Printer Setup"),
                             QStringLiteral("This paper leaves too little room for a calibration sheet."));
    return;
  }
  if (action == Action::PrintSheet && !printCalibrationSheet(*sheet)) return;
  enterMeasurements(*sheet);
}

void PrintCommands::editInterpolation() {
  if (!m_interpolation) {
    m_interpolation = new InterpolationWindow(m_window);
    connect(m_interpolation, &InterpolationWindow::valuesChosen, this, [this](bool bicubic, int32_t threshold) {
      m_document.changeSettings([bicubic, threshold](persist::Settings& s) {
        s.interpolationFilter =
            bicubic ? persist::InterpolationFilter::BicubicSpline : persist::InterpolationFilter::Mitchell;
        s.interpolationThreshold = threshold;
      });
      // The check mark shows the threshold, not the click.
      m_commands.refresh();
    });
  }
  const persist::Settings settings = m_document.settings();
  m_interpolation->setValues(settings.interpolationFilter == persist::InterpolationFilter::BicubicSpline,
                             settings.interpolationThreshold);
  m_commands.refresh();
  m_interpolation->show();
  m_interpolation->raise();
  m_interpolation->activateWindow();
}

void PrintCommands::choosePrinterFont() {
  const queue::PrinterFont& font = m_document.printerFont();
  QFont current(qs(font.name), std::max(font.pointSize, 1));
  current.setBold(font.bold);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, current, m_window, QStringLiteral("Printer Font"));
  if (!ok) return;
  (void)m_document.setPrinterFont({chosen.family().toStdString(), std::max(chosen.pointSize(), 1), chosen.bold()});
}

}  // namespace lumora::print
