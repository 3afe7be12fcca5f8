/*
 * Chooses and shapes the QPrinter that the rest of the print path draws on. startingPrinter picks
 * a queue, and the QtPrintDevice constructor builds a high-resolution QPrinter on it, or a 300 dpi
 * PDF device when no queue exists. The queue::PrintDevice methods then read orientation,
 * resolution, printable area and text sizes back from that one printer. usePaper and
 * usesWholeSheet set and test paper and margins on whatever QPrinter is passed in, so they work on
 * the device's printer or on any other.
 */
#include "print/ui/qt_print_device.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPrinterInfo>

#include "common/line_file.h"
#include "print/system_paper.h"

namespace lumora::print {

// A printer that exists is never passed over for the built-in file device.
QPrinterInfo startingPrinter() {
  // The first listed queue is used only when no default is set; the result stays null when none is
  // installed, which the constructor tests to choose the PDF device.
  QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (printer.isNull()) {
    const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
    if (!installed.isEmpty()) printer = installed.first();
  }
  return printer;
}

bool usesWholeSheet(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  const QRectF full = layout.fullRectPoints();
  const QRectF paint = layout.paintRectPoints();
  // Qt keeps margins in whole points.
  constexpr double kPoint = 0.5;
  // All four margins must come out below kPoint for the sheet to count as whole; a one-point
  // margin on any single side makes the result false.
  return paint.left() - full.left() < kPoint && paint.top() - full.top() < kPoint &&
         full.right() - paint.right() < kPoint && full.bottom() - paint.bottom() < kPoint;
}

void usePaper(QPrinter& printer, const PaperSize& size, bool wholeSheet) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
  const QString name = QString::fromStdString(size.name);
  QPageSize chosen;
  // Papers are matched by Qt's page key against the paper's name, and the first match wins; a
  // queue that lists no such key leaves `chosen` invalid for the fallback below.
  for (const QPageSize& offered : info.supportedPageSizes()) {
    if (offered.key() == name) {
      chosen = offered;
      break;
    }
  }
  if (!chosen.isValid()) {
    // The fallback page is built from the paper's dimensions in points with ExactMatch, so Qt
    // keeps those measurements rather than snapping to a nearby standard size.
    chosen = QPageSize(QSizeF(size.widthPoints, size.heightPoints), QPageSize::Point, QString::fromStdString(size.text),
                       QPageSize::ExactMatch);
  }
  printer.setPageSize(chosen);
  QPageLayout layout = printer.pageLayout();
  if (wholeSheet) {
    // The queue prints to the edges; Qt may still hold a minimum margin
    // of its own for the paper, which the whole-page mode sets aside.
    layout.setMode(QPageLayout::StandardMode);
    // In StandardMode, setMargins returns false for margins below the paper's minimum;
    // FullPageMode is then used so that zero margins are accepted.
    if (!layout.setMargins(QMarginsF(0, 0, 0, 0))) {
      layout.setMode(QPageLayout::FullPageMode);
      (void)layout.setMargins(QMarginsF(0, 0, 0, 0));
    }
  } else {
    layout.setMode(QPageLayout::StandardMode);
    // A second printer on the same queue and paper supplies Qt's default margins for it,
    // unaffected by margins already set on `printer`; they are converted to the layout's units
    // before use.
    QPrinter fresh(info, QPrinter::HighResolution);
    fresh.setPageSize(chosen);
    (void)layout.setMargins(fresh.pageLayout().margins(layout.units()));
  }
  // The layout is applied last, so the page size chosen above and the adjusted margins reach the
  // printer together.
  printer.setPageLayout(layout);
}

QtPrintDevice::QtPrintDevice() {
  const QPrinterInfo startPrinter = startingPrinter();
  if (!startPrinter.isNull()) {
    m_printer = std::make_unique<QPrinter>(startPrinter, QPrinter::HighResolution);
    // Qt keeps its own locale's paper wherever the queue also offers it;
    // the queue's own default paper is what its owner loaded.
    const QPageSize paper = startPrinter.defaultPageSize();
    if (paper.isValid()) m_printer->setPageSize(paper);
  } else {
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setResolution(300);
    // No queue to ask: the system's paper, else the locale's.
    const std::string paper = systemPaperName(readWholeFile(kSystemPaperFile),
                                              QLocale::system().measurementSystem() == QLocale::MetricSystem);
    // A4 or Letter is set first from the system or locale answer; the loop then switches to any Qt
    // page size whose key equals that name, and a name Qt does not know keeps the A4 or Letter
    // choice.
    m_printer->setPageSize(paper == "A4" ? QPageSize(QPageSize::A4) : QPageSize(QPageSize::Letter));
    for (int id = 0; id < QPageSize::LastPageSize; ++id) {
      const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
      if (size.key().toStdString() == paper) {
        m_printer->setPageSize(size);
        break;
      }
    }
  }
}

void QtPrintDevice::setOrientation(queue::Orientation orientation) {
  m_printer->setPageOrientation(orientation == queue::Orientation::Landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
}

queue::Orientation QtPrintDevice::orientation() const {
  return m_printer->pageLayout().orientation() == QPageLayout::Landscape ? queue::Orientation::Landscape
                                                                         : queue::Orientation::Portrait;
}

int32_t QtPrintDevice::dpiX() const {
  // The result is clamped to at least 1, so callers that divide by the resolution never divide by
  // zero.
  return std::max(m_printer->logicalDpiX(), 1);
}

int32_t QtPrintDevice::dpiY() const {
  return std::max(m_printer->logicalDpiY(), 1);
}

queue::Size QtPrintDevice::printableArea() const {
  // The paint rectangle, the page without its margins, is measured in device pixels at the
  // printer's own resolution.
  const QRect area = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
  return {area.width(), area.height()};
}

queue::Size QtPrintDevice::textExtent(const queue::PrinterFont& font, std::string_view text) const {
  // A point size below 1 is raised to 1, as in QtPrintSurface; the metrics use the printer as
  // their paint device, so the extent is in printer pixels.
  QFont qfont(QString::fromStdString(font.name), std::max(font.pointSize, 1));
  qfont.setBold(font.bold);
  const QFontMetrics metrics(qfont, m_printer.get());
  const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return {metrics.horizontalAdvance(qtext), metrics.height()};
}

}  // namespace lumora::print
