#pragma once

// Where a page printed on its own goes: a printer queue, or a new PDF file
// in a folder. The caller opens a surface for the page, lets the print job
// draw it (PrintDocument::print), and then delivers it; a page that is not
// delivered (the job stopped, nothing could be printed) is dropped by
// destroying its surface, and leaves nothing behind.
//
// The outputs here are those of lumora-cli: our own PDF writer
// (PdfSurface), pages of the printable area, placed as new files or sent to
// a queue with lp. The window brings its own for its printer.

#include <filesystem>
#include <memory>
#include <string>

#include "common/status.h"
#include "imaging/image_codec.h"
#include "print/paper_adjustment.h"
#include "print/pdf_surface.h"
#include "print/printer_queue_job.h"

namespace lumora::document {

class PrintDocument;

// Where a delivered page went ("/pdfs/hotfolder-20261213-162332.pdf",
// "printer LumoraPDF"), or why it could not be delivered.
struct Delivery {
  bool ok = false;
  std::string where;
  std::string failure;
};

class PageOutput {
 public:
  virtual ~PageOutput() = default;
  // A surface for one page of `document`, a job titled `title`; null with
  // `failure` set when none can be made.
  [[nodiscard]] virtual std::unique_ptr<print::PrintSurface> open(const PrintDocument& document,
                                                                  const std::string& title, std::string& failure) = 0;
  // The page drawn on `surface` (made by open) put where it goes.
  [[nodiscard]] virtual Delivery deliver(print::PrintSurface& surface) = 0;
};

// The PDF surface lumora-cli prints on for `document`: its pages, its
// resolution, captions in the printer font's size, pictures encoded by a
// codec of their own. The file appears at `file` when the surface finishes.
[[nodiscard]] std::unique_ptr<print::PdfSurface> pdfSurfaceFor(const PrintDocument& document,
                                                               const std::filesystem::path& file);

// Each page a new PDF file in `folder`, named "<prefix>-YYYYMMDD-HHMMSS.pdf"
// (with " (2)" and so on when the name is taken); no file is ever replaced,
// and a file appears only complete.
class PdfFolderOutput : public PageOutput {
 public:
  explicit PdfFolderOutput(std::filesystem::path folder, std::string prefix = "hotfolder");
  [[nodiscard]] std::unique_ptr<print::PrintSurface> open(const PrintDocument& document, const std::string& title,
                                                          std::string& failure) override;
  [[nodiscard]] Delivery deliver(print::PrintSurface& surface) override;

 private:
  std::filesystem::path m_folder;
  std::string m_prefix;
  std::filesystem::path m_wanted;     // the name the open page is to take
  std::filesystem::path m_temporary;  // where it is written meanwhile
};

// Each page a job of its own on a printer queue, sent with lp; drawn with
// `adjustment` (the printer's calibration for the paper) on `page`.
class PrinterQueueOutput : public PageOutput {
 public:
  explicit PrinterQueueOutput(print::PrinterQueueJob job, const print::PaperAdjustment& adjustment = {},
                              const print::PageOnPaper& page = {});
  [[nodiscard]] std::unique_ptr<print::PrintSurface> open(const PrintDocument& document, const std::string& title,
                                                          std::string& failure) override;
  [[nodiscard]] Delivery deliver(print::PrintSurface& surface) override;

 private:
  print::PrinterQueueJob m_job;
  print::PaperAdjustment m_adjustment;
  print::PageOnPaper m_page;
  std::string m_title;
  std::filesystem::path m_file;
};

}  // namespace lumora::document
