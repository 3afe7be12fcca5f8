/*
 * Implements a printer of fixed resolution and portrait area whose axes and area swap in
 * landscape, and whose text measure is a fixed ratio of width to height; readPrinterMetrics reads
 * any device into page metrics, turning the margins from inches into pixels and taking them off
 * the page.
 */
#include "queue/print_device.h"

#include <algorithm>

#include "common/numeric.h"

namespace lumora::queue {

FixedPrintDevice::FixedPrintDevice(int32_t dpiX, int32_t dpiY, Size portraitArea)
    : m_dpiX(std::max(dpiX, 1)), m_dpiY(std::max(dpiY, 1)), m_portraitArea(portraitArea) {}

int32_t FixedPrintDevice::dpiX() const {
  return m_orientation == Orientation::Portrait ? m_dpiX : m_dpiY;
}

int32_t FixedPrintDevice::dpiY() const {
  return m_orientation == Orientation::Portrait ? m_dpiY : m_dpiX;
}

Size FixedPrintDevice::printableArea() const {
  if (m_orientation == Orientation::Portrait) return m_portraitArea;
  return {m_portraitArea.height, m_portraitArea.width};
}

Size FixedPrintDevice::textExtent(const PrinterFont& font, std::string_view text) const {
  // Points to pixels at dpiY: 10 pt at 300 dpi gives round(10 × 300 / 72) = 42; a size below 1
  // counts as 1.
  const int32_t height = roundToInt(static_cast<long double>(std::max(font.pointSize, 1)) * dpiY() / 72.0L);
  const int32_t charWidth = roundToInt(height * (font.bold ? 0.65L : 0.6L));
  // The width is summed in 64 bits and saturated, so a long string cannot overflow.
  return {saturate(int64_t{charWidth} * static_cast<int64_t>(text.size())), height};
}

PrinterMetrics readPrinterMetrics(const PrintDevice& device, const LayoutState& state, const PrinterFont& font) {
  PrinterMetrics metrics;
  metrics.dpiX = std::max(device.dpiX(), 1);
  metrics.dpiY = std::max(device.dpiY(), 1);
  const Size area = device.printableArea();
  metrics.pageWidth = area.width;
  metrics.pageHeight = area.height;
  // With margins of 0.5 inch left and right at 300 dpi, round(1.0 × 300) = 300 pixels come off the
  // page width.
  metrics.usableWidth =
      saturate(int64_t{metrics.pageWidth} -
               roundToInt((static_cast<long double>(state.marginLeft) + state.marginRight) * metrics.dpiX));
  metrics.usableHeight =
      saturate(int64_t{metrics.pageHeight} -
               roundToInt((static_cast<long double>(state.marginTop) + state.marginBottom) * metrics.dpiY));
  const Size caption = device.textExtent(font, "H");
  metrics.captionWidth = caption.width;
  metrics.captionHeight = caption.height;
  return metrics;
}

}  // namespace lumora::queue
