/*
 * Maps the device's QPrinter to and from PrinterSelection records. installedPrinters lists Qt's
 * queues with the built-in PDF name last. currentPrinter packs the printer's name, driver and page
 * settings into an encoded options block, and selectPrinter decodes such a block back onto the
 * same printer. Every method reads or changes the one printer held by the device, which the
 * PrintDevice side then measures and draws with.
 */
#include "print/ui/qt_printer_system.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>

#include "print/printer_options.h"

namespace lumora::print {

std::vector<std::string> QtPrinterSystem::installedPrinters() const {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  // The PDF name is appended after the real queues, so it is offered even on a system with none.
  names.emplace_back(kBuiltInPdfName);
  return names;
}

PrinterSelection QtPrinterSystem::currentPrinter() const {
  const QPrinter& printer = m_device.printer();
  PrinterSelection selection;
  // A printer with an empty name is reported under the built-in PDF name, so the saved name can be
  // found again in installedPrinters.
  selection.deviceName = m_device.isBuiltInPdf() ? std::string(kBuiltInPdfName) : printer.printerName().toStdString();
  // The driver is one of only two values, "pdf" or "cups", chosen by the output format.
  selection.driverName = printer.outputFormat() == QPrinter::PdfFormat ? "pdf" : "cups";
  PrinterOptions options;
  const QPageLayout layout = printer.pageLayout();
  options.pageSize = layout.pageSize().key().toStdString();
  options.landscape = layout.orientation() == QPageLayout::Landscape;
  options.resolution = printer.resolution();
  options.colour = printer.colorMode() == QPrinter::Color;
  // Duplex is stored as the integer of QPrinter::DuplexMode and cast back the same way in
  // selectPrinter.
  options.duplex = static_cast<int32_t>(printer.duplex());
  // Margins are saved in millimetres, the same unit that selectPrinter restores them in.
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  options.marginLeftMm = margins.left();
  options.marginTopMm = margins.top();
  options.marginRightMm = margins.right();
  options.marginBottomMm = margins.bottom();
  options.outputFile = printer.outputFileName().toStdString();
  const std::string block = encodePrinterOptions(options);
  selection.deviceMode.assign(block.begin(), block.end());
  return selection;
}

void QtPrinterSystem::selectPrinter(const PrinterSelection& selection) {
  QPrinter& printer = m_device.printer();
  // Selecting the built-in PDF name leaves the printer's name and output format as they are.
  if (selection.deviceName != kBuiltInPdfName) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(QString::fromStdString(selection.deviceName));
  }
  bool recognised = false;
  // The block's bytes are read as characters; `recognised` reports whether decoding accepted them.
  const PrinterOptions options = decodePrinterOptions(
      std::string_view(reinterpret_cast<const char*>(selection.deviceMode.data()), selection.deviceMode.size()),
      &recognised);
  // Settings that are not ours (an empty or damaged block) leave the
  // printer's own paper, resolution and margins as they are.
  if (!recognised) return;
  // Qt knows page sizes by their key; an unknown key keeps the printer's own.
  for (int id = 0; id < QPageSize::LastPageSize; ++id) {
    const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
    if (size.key().toStdString() == options.pageSize) {
      printer.setPageSize(size);
      break;
    }
  }
  printer.setPageOrientation(options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setResolution(options.resolution);
  printer.setColorMode(options.colour ? QPrinter::Color : QPrinter::GrayScale);
  printer.setDuplex(static_cast<QPrinter::DuplexMode>(options.duplex));
  printer.setPageMargins(
      QMarginsF(options.marginLeftMm, options.marginTopMm, options.marginRightMm, options.marginBottomMm),
      QPageLayout::Millimeter);
  // An empty output file leaves any file name already set on the printer in place.
  if (!options.outputFile.empty()) printer.setOutputFileName(QString::fromStdString(options.outputFile));
}

void QtPrinterSystem::selectDefaultPrinter() {
  // When no queue is installed nothing changes, and the printer keeps its current output.
  const QPrinterInfo fallback = startingPrinter();
  if (!fallback.isNull()) {
    m_device.printer().setOutputFormat(QPrinter::NativeFormat);
    m_device.printer().setPrinterName(fallback.printerName());
  }
}

}  // namespace lumora::print
