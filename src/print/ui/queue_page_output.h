#pragma once

// The hot folder's pages on the window's printer: each page drawn as the
// window's print path draws it (a cairo PDF page of the printer's paper
// and printable area) and sent to the queue as a job of its own, only once
// it is whole: a page stopped half-way is never sent.

#include <filesystem>
#include <memory>

#include "document/page_output.h"
#include "print/cairo_pdf_surface.h"
#include "print/paper_adjustment.h"
#include "print/printer_queue_job.h"

namespace lumora::print::ui {

class QueuePageOutput : public document::PageOutput {
 public:
  // `adjustment`: the printer's calibration (and overspray) for this paper,
  // applied to every page as the window's own jobs apply it.
  QueuePageOutput(PrinterQueueJob job, const CairoPageGeometry& page, imaging::CodecFactory makeCodec,
                  const PaperAdjustment& adjustment = {});
  [[nodiscard]] std::unique_ptr<PrintSurface> open(const document::PrintDocument& document, const std::string& title,
                                                   std::string& failure) override;
  [[nodiscard]] document::Delivery deliver(PrintSurface& surface) override;
  [[nodiscard]] const std::string& printer() const { return m_job.printer; }

 private:
  PrinterQueueJob m_job;
  CairoPageGeometry m_page;
  imaging::CodecFactory m_makeCodec;
  PaperAdjustment m_adjustment;
  std::string m_title;
  std::filesystem::path m_file;
};

}  // namespace lumora::print::ui
