#pragma once

// The printer through Qt Print Support: the system's default queue (the
// first installed one where none is the default) on its own default paper,
// or, when no printer is installed, a built-in PDF device at 300 dpi on the
// system's paper (/etc/papersize, else the locale's).

#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

#include "print/ppd_sizes.h"
#include "queue/print_device.h"

namespace lumora::print {

// The system's default queue; where none is marked as default, the first
// installed one. Null when no queue is installed.
[[nodiscard]] QPrinterInfo startingPrinter();

// Whether the printer's page is the whole sheet, no margin left: a
// borderless paper is chosen.
[[nodiscard]] bool usesWholeSheet(const QPrinter& printer);

// Makes `size`, one of the printer queue's paper sizes, the printer's
// paper: the queue's own page size of that name where Qt lists it, else a
// page of its sheet. With `wholeSheet` no margin is left (a borderless
// size); otherwise the page gets the margins Qt gives that paper on that
// printer.
void usePaper(QPrinter& printer, const PaperSize& size, bool wholeSheet);

class QtPrintDevice : public queue::PrintDevice {
 public:
  QtPrintDevice();

  void setOrientation(queue::Orientation orientation) override;
  [[nodiscard]] queue::Orientation orientation() const override;
  [[nodiscard]] int32_t dpiX() const override;
  [[nodiscard]] int32_t dpiY() const override;
  [[nodiscard]] queue::Size printableArea() const override;
  [[nodiscard]] queue::Size textExtent(const queue::PrinterFont& font, std::string_view text) const override;

  [[nodiscard]] QPrinter& printer() { return *m_printer; }
  // True while no printer queue is chosen and the PDF device stands in. A
  // queue chosen later in Printer Setup counts from then on, so it is the
  // queue's name that is stored and found again at the next start.
  [[nodiscard]] bool isBuiltInPdf() const { return m_printer->printerName().isEmpty(); }

 private:
  std::unique_ptr<QPrinter> m_printer;
};

}  // namespace lumora::print
