/*
 * Prints each hot-folder page as its own job through a temporary PDF. open builds a codec, picks a
 * file in the temporary folder and returns a cairo PDF surface for it, wrapped in an AdjustedPage
 * unless the adjustment is none. deliver takes that surface back, finishes the file, sends it to
 * the queue under the title given to open, then deletes the file. Because the title and file path
 * are kept in members between the two calls, each open must be followed by its deliver before the
 * next open.
 */
#include "print/ui/queue_page_output.h"

#include "common/line_file.h"
#include "document/print_document.h"
#include "print/pdf_surface.h"

namespace lumora::print::ui {

namespace fs = std::filesystem;

QueuePageOutput::QueuePageOutput(PrinterQueueJob job, const CairoPageGeometry& page, imaging::CodecFactory makeCodec,
                                 const PaperAdjustment& adjustment)
    : m_job(std::move(job)), m_page(page), m_makeCodec(std::move(makeCodec)), m_adjustment(adjustment) {}

std::unique_ptr<PrintSurface> QueuePageOutput::open(const document::PrintDocument& document, const std::string& title,
                                                    std::string& failure) {
  // An empty factory, or one that returns no codec, fails the open before any file is chosen.
  std::unique_ptr<imaging::ImageCodec> encoder = m_makeCodec ? m_makeCodec() : nullptr;
  if (!encoder) {
    failure = "no codec to encode the pictures with";
    return nullptr;
  }
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  if (error) {
    failure = "no folder for temporary files: " + error.message();
    return nullptr;
  }
  m_title = title;
  m_file = temporaryPathBeside(folder / "lumora-page.pdf");
  auto page =
      std::make_unique<CairoPdfSurface>(m_file, m_page, document.printerFont(), printJpegEncoder(std::move(encoder)));
  if (m_adjustment.isNone()) return page;
  return std::make_unique<AdjustedPage>(std::move(page), pageOnPaper(m_page), m_adjustment);
}

document::Delivery QueuePageOutput::deliver(PrintSurface& surface) {
  document::Delivery delivery;
  auto* adjusted = dynamic_cast<AdjustedPage*>(&surface);
  // The AdjustedPage wrapper is unwrapped first, so both kinds of surface that open returns are
  // accepted.
  auto* page = dynamic_cast<CairoPdfSurface*>(adjusted ? &adjusted->inner() : &surface);
  if (page == nullptr) {
    delivery.failure = "not a page of this output";
    return delivery;
  }
  const Status written = page->finish();
  // A failed write is passed on as the failure, and nothing is sent.
  const Status sent = written.ok() ? sendToPrinterQueue(m_job, m_title, m_file) : written;
  std::error_code ignored;
  // Removal errors are ignored, so the delivery result depends only on writing and sending.
  fs::remove(m_file, ignored);
  if (!sent.ok()) {
    delivery.failure = sent.message();
    return delivery;
  }
  delivery.ok = true;
  delivery.where = "printer " + m_job.printer;
  return delivery;
}

}  // namespace lumora::print::ui
