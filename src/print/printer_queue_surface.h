#pragma once

// Printing to a printer queue through our own PDF pages: every print
// document (page) is drawn by CairoPdfSurface into a PDF file of its own,
// which goes to the queue with `lp` as a job of its own, with the options
// chosen for the printer. JPEG files thus reach the printer as their own
// data, and nothing of a page stays once it is sent. The printer's
// calibration and overspray (paper_adjustment.h) move what each page draws.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "print/cairo_pdf_surface.h"
#include "print/printer_queue_job.h"

namespace lumora::print {

class PrinterQueueSurface : public PrintSurface {
 public:
  PrinterQueueSurface(PrinterQueueJob job, const CairoPageGeometry& page, const queue::PrinterFont& font,
                      CairoPdfSurface::JpegEncoder encodeJpeg, const PaperAdjustment& adjustment = {});
  ~PrinterQueueSurface() override;

  // False once a page could not be sent: the job stops there.
  bool beginDocument() override;
  void endDocument() override;
  void drawPicture(const imaging::Image& picture, const queue::Placement& rect) override;
  [[nodiscard]] bool placesJpeg() const override { return true; }
  void drawJpeg(const JpegData& jpeg, const PictureFit& fit, const queue::Placement& rect) override;
  void drawFittedPicture(const imaging::Image& picture, const PictureFit& fit, const queue::Placement& rect) override;
  void drawText(int32_t x, int32_t y, const std::string& text) override;
  [[nodiscard]] int32_t textWidth(const std::string& text) override;
  void drawFrame(const queue::Placement& rect) override;

  [[nodiscard]] int pagesSent() const { return m_sent; }
  // Why the last page could not be sent; empty while all went.
  [[nodiscard]] const std::string& failure() const { return m_failure; }

 private:
  [[nodiscard]] std::filesystem::path pageFile() const;
  // Where the page's drawing goes: through the adjustment when there is one.
  [[nodiscard]] PrintSurface* target();

  PrinterQueueJob m_job;
  CairoPageGeometry m_page;
  queue::PrinterFont m_font;
  CairoPdfSurface::JpegEncoder m_encodeJpeg;
  std::unique_ptr<CairoPdfSurface> m_current;
  PaperAdjustment m_adjustment;
  std::unique_ptr<AdjustedSurface> m_adjusted;
  // Measures text between pages, when no page is open.
  std::unique_ptr<CairoPdfSurface> m_measure;
  int m_sent = 0;
  std::string m_failure;
};

}  // namespace lumora::print
