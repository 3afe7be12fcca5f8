#pragma once

// The print system as the printer setup file sees it, through Qt on CUPS.
// The built-in PDF device counts as an installed printer named
// kBuiltInPdfName, so a setup saved without any printer comes back quietly.

#include "print/printer_setup.h"
#include "print/ui/qt_print_device.h"

namespace lumora::print {

inline constexpr std::string_view kBuiltInPdfName = "Lumora PDF";

class QtPrinterSystem : public PrinterSystem {
 public:
  explicit QtPrinterSystem(QtPrintDevice& device) : m_device(device) {}

  [[nodiscard]] std::vector<std::string> installedPrinters() const override;
  [[nodiscard]] PrinterSelection currentPrinter() const override;
  void selectPrinter(const PrinterSelection& selection) override;
  void selectDefaultPrinter() override;

 private:
  QtPrintDevice& m_device;
};

}  // namespace lumora::print
