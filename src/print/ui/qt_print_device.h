#pragma once

// The printer through Qt Print Support: the system's default printer, or,
// when no printer is installed, a built-in PDF device of Letter paper at
// 300 dpi.

#include <QPrinter>

#include <memory>

#include "queue/print_device.h"

namespace lumora::print {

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
  // True when no printer is installed and the PDF device stands in.
  [[nodiscard]] bool isBuiltInPdf() const { return m_builtInPdf; }

 private:
  std::unique_ptr<QPrinter> m_printer;
  bool m_builtInPdf = false;
};

}  // namespace lumora::print
