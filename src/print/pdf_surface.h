#pragma once

// A print surface that writes a PDF file of our own: one page per print
// document, pictures as JPEG streams at their own resolution stretched onto
// their rectangles, captions in the standard Courier font (exact widths, no
// font embedded). Used by lumora-cli; the program prints through Qt.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/status.h"
#include "print/print_job.h"

namespace lumora::print {

class PdfSurface : public PrintSurface {
 public:
  // Pages of `pageWidth` x `pageHeight` device pixels at `dpi`; text of
  // `fontPoints`. `encodeJpeg` turns a picture into JPEG bytes.
  using JpegEncoder = std::function<std::string(const imaging::Image&)>;
  PdfSurface(int32_t pageWidth, int32_t pageHeight, int32_t dpiX, int32_t dpiY, double fontPoints,
             JpegEncoder encodeJpeg);

  bool beginDocument() override;
  void endDocument() override;
  void drawPicture(const imaging::Image& picture, const queue::Placement& rect) override;
  void drawText(int32_t x, int32_t y, const std::string& text) override;
  [[nodiscard]] int32_t textWidth(const std::string& text) override;
  void drawFrame(const queue::Placement& rect) override;

  [[nodiscard]] int pageCount() const { return static_cast<int>(m_pages.size()); }
  // The whole file, written at once (or not at all).
  [[nodiscard]] Status save(const std::filesystem::path& file) const;
  [[nodiscard]] std::string bytes() const;

 private:
  struct Page {
    std::string content;
    std::vector<int> images;  // indexes into m_images
  };
  struct PdfImage {
    int32_t width;
    int32_t height;
    std::string jpeg;
  };
  [[nodiscard]] double x(double devicePixels) const;
  [[nodiscard]] double y(double devicePixels) const;

  int32_t m_pageWidth;
  int32_t m_pageHeight;
  int32_t m_dpiX;
  int32_t m_dpiY;
  double m_fontPoints;
  JpegEncoder m_encodeJpeg;
  std::vector<Page> m_pages;
  std::vector<PdfImage> m_images;
  bool m_open = false;
};

}  // namespace lumora::print
