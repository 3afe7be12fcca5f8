/*
 * Sends each print document to the printer queue as a separate PDF job. beginDocument opens a
 * CairoPdfSurface on a temporary file, wrapped in an AdjustedSurface when the paper adjustment is
 * not none, and every draw call goes to that target. endDocument finishes the PDF and sends it
 * with sendToPrinterQueue under a page title. It then deletes the file and either counts the page
 * or records the failure, after which no further page is begun.
 */
#include "print/printer_queue_surface.h"

#include <unistd.h>

namespace lumora::print {

namespace fs = std::filesystem;

PrinterQueueSurface::PrinterQueueSurface(PrinterQueueJob job, const CairoPageGeometry& page,
                                         const queue::PrinterFont& font, CairoPdfSurface::JpegEncoder encodeJpeg,
                                         const PaperAdjustment& adjustment)
    : m_job(std::move(job)),
      m_page(page),
      m_font(font),
      m_encodeJpeg(std::move(encodeJpeg)),
      m_adjustment(adjustment) {}

PrinterQueueSurface::~PrinterQueueSurface() = default;

// The name uses the process id and the 1-based number of the page being drawn, so process 4321's
// third page is lumora-page-4321-3.pdf. m_sent only advances after a send, so beginDocument and
// endDocument get the same name.
fs::path PrinterQueueSurface::pageFile() const {
  // The queue shows the job's title; the file only has to be unique.
  return fs::temp_directory_path() /
         ("lumora-page-" + std::to_string(::getpid()) + "-" + std::to_string(m_sent + 1) + ".pdf");
}

PrintSurface* PrinterQueueSurface::target() {
  if (m_adjusted) return m_adjusted.get();
  return m_current.get();
}

bool PrinterQueueSurface::beginDocument() {
  if (!m_failure.empty()) return false;
  m_current = std::make_unique<CairoPdfSurface>(pageFile(), m_page, m_font, m_encodeJpeg);
  if (!m_adjustment.isNone()) {
    m_adjusted = std::make_unique<AdjustedSurface>(*m_current, pageOnPaper(m_page), m_adjustment.calibration,
                                                   m_adjustment.oversprayInches);
  }
  return m_current->beginDocument();
}

void PrinterQueueSurface::endDocument() {
  if (!m_current) return;
  const fs::path file = pageFile();
  const Status written = m_current->finish();
  // The adjusted surface was built on *m_current, so it is released first.
  m_adjusted.reset();
  m_current.reset();
  // A failed write becomes the page's status and nothing is sent; the file is removed in either
  // case, and an error while removing it is ignored.
  const Status sent = written.ok() ? sendToPrinterQueue(m_job, pageJobTitle(m_job, m_sent), file) : written;
  std::error_code ignored;
  fs::remove(file, ignored);
  if (sent.ok()) {
    ++m_sent;
  } else {
    m_failure = sent.message();
  }
}

void PrinterQueueSurface::drawPicture(const imaging::Image& picture, const queue::Placement& rect) {
  // Outside a beginDocument/endDocument pair there is no target, and draw calls do nothing.
  if (PrintSurface* surface = target()) surface->drawPicture(picture, rect);
}

void PrinterQueueSurface::drawJpeg(const JpegData& jpeg, const PictureFit& fit, const queue::Placement& rect) {
  if (PrintSurface* surface = target()) surface->drawJpeg(jpeg, fit, rect);
}

void PrinterQueueSurface::drawFittedPicture(const imaging::Image& picture, const PictureFit& fit,
                                            const queue::Placement& rect) {
  if (PrintSurface* surface = target()) surface->drawFittedPicture(picture, fit, rect);
}

void PrinterQueueSurface::drawText(int32_t x, int32_t y, const std::string& text) {
  if (PrintSurface* surface = target()) surface->drawText(x, y, text);
}

int32_t PrinterQueueSurface::textWidth(const std::string& text) {
  if (m_current) return m_current->textWidth(text);
  // Between pages, a surface with an empty path is made on first use and kept for later measuring.
  if (!m_measure) m_measure = std::make_unique<CairoPdfSurface>(fs::path(), m_page, m_font, m_encodeJpeg);
  return m_measure->textWidth(text);
}

void PrinterQueueSurface::drawFrame(const queue::Placement& rect) {
  if (PrintSurface* surface = target()) surface->drawFrame(rect);
}

}  // namespace lumora::print
