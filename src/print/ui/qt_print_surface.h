#pragma once

// The print job's surface on a QPrinter. On a real printer each document is
// its own print job; printing to a PDF file, each document is one page of
// that file.

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include "print/print_job.h"
#include "queue/print_device.h"

namespace lumora::print {

class QtPrintSurface : public PrintSurface {
 public:
  QtPrintSurface(QPrinter& printer, const queue::PrinterFont& font);
  ~QtPrintSurface() override;

  bool beginDocument() override;
  void endDocument() override;
  void drawPicture(const imaging::Image& picture, const queue::Placement& rect) override;
  void drawText(int32_t x, int32_t y, const std::string& text) override;
  [[nodiscard]] int32_t textWidth(const std::string& text) override;
  void drawFrame(const queue::Placement& rect) override;
  void drawLine(const queue::Placement& line) override;

  // Ends the last page of a PDF file.
  void finish();

 private:
  QPrinter& m_printer;
  QPainter m_painter;
  QFont m_font;
  bool m_toFile;
  bool m_pageOpen = false;
  int m_jobs = 0;
};

}  // namespace lumora::print
