#pragma once

// The printer as the layout engine and the print job see it. The real
// printer (Qt on CUPS), the PDF device and the recording device of the tests
// all implement PrintDevice.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/pixel_size.h"
#include "queue/layout_options.h"

namespace lumora::queue {

using Size = PixelSize;

// The caption font of the printer.
struct PrinterFont {
  std::string name = "Small Fonts";
  int pointSize = 7;
  bool bold = false;
};

// Geometry of the current printer page, refreshed at every template step.
// Every length is in printer pixels; usable lengths already have the user's
// margins taken off.
struct PrinterMetrics {
  int32_t dpiX = 300;
  int32_t dpiY = 300;
  int32_t pageWidth = 0;  // printable area
  int32_t pageHeight = 0;
  int32_t usableWidth = 0;
  int32_t usableHeight = 0;
  int32_t captionHeight = 0;  // extent of "H" in the printer font
  int32_t captionWidth = 0;
};

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;

  virtual void setOrientation(Orientation orientation) = 0;
  [[nodiscard]] virtual Orientation orientation() const = 0;
  // Pixels per inch, both at least 1.
  [[nodiscard]] virtual int32_t dpiX() const = 0;
  [[nodiscard]] virtual int32_t dpiY() const = 0;
  // Printable area of the page in device pixels for the current orientation.
  [[nodiscard]] virtual Size printableArea() const = 0;
  // Extent of `text` drawn in `font` on this device, device pixels.
  [[nodiscard]] virtual Size textExtent(const PrinterFont& font, std::string_view text) const = 0;
};

// A printer of fixed geometry: the built-in device when no printer is
// installed, the device of lumora-cli and of the tests. The printable area
// is given for portrait and exchanged in landscape. Text is measured with a
// simple model of a sans-serif face: height = point size at dpiY, width 60%.
class FixedPrintDevice : public PrintDevice {
 public:
  FixedPrintDevice(int32_t dpiX, int32_t dpiY, Size portraitArea);

  void setOrientation(Orientation orientation) override { m_orientation = orientation; }
  [[nodiscard]] Orientation orientation() const override { return m_orientation; }
  [[nodiscard]] int32_t dpiX() const override;
  [[nodiscard]] int32_t dpiY() const override;
  [[nodiscard]] Size printableArea() const override;
  [[nodiscard]] Size textExtent(const PrinterFont& font, std::string_view text) const override;

 private:
  int32_t m_dpiX;
  int32_t m_dpiY;
  Size m_portraitArea;
  Orientation m_orientation = Orientation::Portrait;
};

// Reads the device into metrics: resolution, printable area, and the usable
// area left by the margins (inches). The caption size is measured with `font`.
[[nodiscard]] PrinterMetrics readPrinterMetrics(const PrintDevice& device, const LayoutState& state,
                                                const PrinterFont& font);

}  // namespace lumora::queue
