#pragma once

// The printer through Qt Print Support: the system's default queue (the
// first installed one where none is the default) on its own default paper,
// or, when no printer is installed, a built-in PDF device at 300 dpi on the
// system's paper (/etc/papersize, else the locale's).

#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

#include "queue/print_device.h"

namespace lumora::print {

// The system's default queue; where none is marked as default, the first
// installed one. Null when no queue is installed.
[[nodiscard]] QPrinterInfo startingPrinter();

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
