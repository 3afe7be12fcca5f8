/*
 * Provides the two page outputs lumora-cli uses: a new PDF file in a folder, and a job on a
 * printer queue. Each `open()` chooses where the page is written and makes a PdfSurface there
 * through `pdfSurfaceFor`. Each `deliver()` finishes that surface and then moves the file on:
 * PdfFolderOutput gives it its final name, and PrinterQueueOutput sends it with lp and deletes it.
 * The paths chosen in `open()` are kept in members that `deliver()` reads. So each `deliver()`
 * must follow the `open()` of the same page, one page at a time, because a second `open()`
 * overwrites them.
 */
#include "document/page_output.h"

#include <ctime>

#include "common/file_safety.h"
#include "common/line_file.h"
#include "document/print_document.h"

namespace lumora::document {

namespace fs = std::filesystem;

std::unique_ptr<print::PdfSurface> pdfSurfaceFor(const PrintDocument& document, const fs::path& file) {
  const queue::PrinterMetrics& metrics = document.metrics();
  // The encoder runs beside the job on a codec of its own: a decoder is
  // never shared between threads.
  std::unique_ptr<imaging::ImageCodec> encoder = document.codecFactory() ? document.codecFactory()() : nullptr;
  // With no codec factory, or a factory that makes no codec, no surface is made. The callers turn
  // the null into their own failure text.
  if (!encoder) return nullptr;
  return std::make_unique<print::PdfSurface>(file, metrics.pageWidth, metrics.pageHeight, metrics.dpiX, metrics.dpiY,
                                             document.printerFont().pointSize,
                                             print::printJpegEncoder(std::move(encoder)));
}

PdfFolderOutput::PdfFolderOutput(fs::path folder, std::string prefix)
    : m_folder(std::move(folder)), m_prefix(std::move(prefix)) {}

std::unique_ptr<print::PrintSurface> PdfFolderOutput::open(const PrintDocument& document, const std::string&,
                                                           std::string& failure) {
  std::error_code error;
  if (!fs::is_directory(m_folder, error)) {
    failure = m_folder.string() + ": the PDF folder is not there";
    return nullptr;
  }
  // The stamp is local time to the second. For example, 13 Dec 2026 16:23:32 with the default
  // prefix wants "hotfolder-20261213-162332.pdf". Two pages in the same second want the same name,
  // and placeNewFile settles that at delivery.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  m_wanted = m_folder / (m_prefix + "-" + std::string(stamp, length) + ".pdf");
  // Written under a name of its own beside the others, and given its name
  // only once complete.
  m_temporary = temporaryPathBeside(m_wanted);
  std::unique_ptr<print::PdfSurface> surface = pdfSurfaceFor(document, m_temporary);
  if (!surface) failure = "no codec to encode the pictures with";
  return surface;
}

Delivery PdfFolderOutput::deliver(print::PrintSurface& surface) {
  Delivery delivery;
  // Only a surface made by this output's `open()` is a PdfSurface. Anything else is refused before
  // anything is finished or moved.
  auto* pdf = dynamic_cast<print::PdfSurface*>(&surface);
  if (pdf == nullptr) {
    delivery.failure = "not a page of this output";
    return delivery;
  }
  const Status written = pdf->finish();
  if (!written.ok()) {
    delivery.failure = written.message();
    return delivery;
  }
  std::string error;
  // The placed path can differ from `m_wanted` when that name is taken, so the delivery reports
  // the path actually used.
  const std::optional<fs::path> placed = placeNewFile(m_temporary, m_wanted, error);
  if (!placed) {
    delivery.failure = error;
    return delivery;
  }
  delivery.ok = true;
  delivery.where = placed->string();
  return delivery;
}

PrinterQueueOutput::PrinterQueueOutput(print::PrinterQueueJob job, const print::PaperAdjustment& adjustment,
                                       const print::PageOnPaper& page)
    : m_job(std::move(job)), m_adjustment(adjustment), m_page(page) {}

std::unique_ptr<print::PrintSurface> PrinterQueueOutput::open(const PrintDocument& document, const std::string& title,
                                                              std::string& failure) {
  m_title = title;
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  if (error) {
    failure = "no folder for temporary files: " + error.message();
    return nullptr;
  }
  m_file = temporaryPathBeside(folder / "lumora-page.pdf");
  std::unique_ptr<print::PdfSurface> surface = pdfSurfaceFor(document, m_file);
  if (!surface) {
    failure = "no codec to encode the pictures with";
    return nullptr;
  }
  // With no calibration, the bare PDF surface is handed out. Otherwise AdjustedPage wraps it, and
  // `deliver()` unwraps it again to reach the PDF.
  if (m_adjustment.isNone()) return surface;
  return std::make_unique<print::AdjustedPage>(std::move(surface), m_page, m_adjustment);
}

Delivery PrinterQueueOutput::deliver(print::PrintSurface& surface) {
  Delivery delivery;
  // Both shapes that `open()` can return lead to the same PdfSurface: the bare one, or the one
  // inside an AdjustedPage.
  auto* adjusted = dynamic_cast<print::AdjustedPage*>(&surface);
  auto* pdf = dynamic_cast<print::PdfSurface*>(adjusted ? &adjusted->inner() : &surface);
  if (pdf == nullptr) {
    delivery.failure = "not a page of this output";
    return delivery;
  }
  const Status written = pdf->finish();
  if (!written.ok()) {
    delivery.failure = written.message();
    return delivery;
  }
  const Status sent = print::sendToPrinterQueue(m_job, m_title, m_file);
  // The temporary PDF is removed whether or not the send succeeded. A failed send is reported only
  // after that cleanup.
  std::error_code ignored;
  fs::remove(m_file, ignored);
  if (!sent.ok()) {
    delivery.failure = sent.message();
    return delivery;
  }
  delivery.ok = true;
  delivery.where = "printer " + m_job.printer;
  return delivery;
}

}  // namespace lumora::document
