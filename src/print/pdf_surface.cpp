#include "print/pdf_surface.h"

#include <cstdio>

#include "common/line_file.h"
#include "common/numeric.h"

namespace lumora::print {

namespace {

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// Text inside a PDF string: backslash, parentheses escaped; bytes outside
// printable ASCII become "?" (Courier's standard encoding has no more).
std::string pdfString(const std::string& text) {
  std::string out = "(";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '(' || c == ')') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte > 126) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out + ")";
}

}  // namespace

PdfSurface::PdfSurface(int32_t pageWidth, int32_t pageHeight, int32_t dpiX, int32_t dpiY, double fontPoints,
                       JpegEncoder encodeJpeg)
    : m_pageWidth(std::max(pageWidth, 1)),
      m_pageHeight(std::max(pageHeight, 1)),
      m_dpiX(std::max(dpiX, 1)),
      m_dpiY(std::max(dpiY, 1)),
      m_fontPoints(fontPoints > 0 ? fontPoints : 7),
      m_encodeJpeg(std::move(encodeJpeg)) {}

double PdfSurface::x(double devicePixels) const { return devicePixels * 72.0 / m_dpiX; }

double PdfSurface::y(double devicePixels) const {
  return static_cast<double>(m_pageHeight) * 72.0 / m_dpiY - devicePixels * 72.0 / m_dpiY;
}

bool PdfSurface::beginDocument() {
  m_pages.emplace_back();
  m_open = true;
  return true;
}

void PdfSurface::endDocument() { m_open = false; }

void PdfSurface::drawPicture(const imaging::Image& picture, const queue::Placement& rect) {
  if (!m_open || picture.empty() || !m_encodeJpeg) return;
  m_images.push_back({picture.width(), picture.height(), m_encodeJpeg(picture)});
  const int index = static_cast<int>(m_images.size()) - 1;
  Page& page = m_pages.back();
  page.images.push_back(index);
  // The inclusive rectangle covers right - left + 1 pixels.
  const double w = x(rect.right - rect.left + 1.0);
  const double h = (rect.bottom - rect.top + 1.0) * 72.0 / m_dpiY;
  page.content += "q " + number(w) + " 0 0 " + number(h) + " " + number(x(rect.left)) + " " +
                  number(y(rect.bottom + 1.0)) + " cm /Im" + std::to_string(index) + " Do Q\n";
}

void PdfSurface::drawText(int32_t left, int32_t top, const std::string& text) {
  if (!m_open) return;
  // Courier's ascent is 0.629 em: the baseline sits that far below the top.
  const double baseline = y(top) - m_fontPoints * 0.629;
  m_pages.back().content += "BT /F1 " + number(m_fontPoints) + " Tf " + number(x(left)) + " " + number(baseline) +
                            " Td " + pdfString(text) + " Tj ET\n";
}

int32_t PdfSurface::textWidth(const std::string& text) {
  // Every Courier glyph is 0.6 em wide.
  return roundToInt(static_cast<long double>(text.size()) * 0.6L * m_fontPoints * m_dpiX / 72.0L);
}

void PdfSurface::drawFrame(const queue::Placement& rect) {
  if (!m_open) return;
  const double width = 72.0 / m_dpiX;  // one device pixel
  m_pages.back().content += "q 0 G " + number(width) + " w " + number(x(rect.left + 0.5)) + " " +
                            number(y(rect.bottom + 0.5)) + " " + number(x(rect.right - rect.left)) + " " +
                            number((rect.bottom - rect.top) * 72.0 / m_dpiY) + " re S Q\n";
}

std::string PdfSurface::bytes() const {
  // Objects: 1 catalog, 2 pages, 3 font, then per image one object, then
  // per page its page object and its content stream.
  std::vector<std::string> objects;
  const int firstImage = 4;
  const int firstPage = firstImage + static_cast<int>(m_images.size());
  std::string kids;
  for (size_t p = 0; p < m_pages.size(); ++p) kids += std::to_string(firstPage + 2 * static_cast<int>(p)) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  for (const PdfImage& image : m_images) {
    objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                      std::to_string(image.height) +
                      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                      std::to_string(image.jpeg.size()) + " >>\nstream\n" + image.jpeg + "\nendstream");
  }
  const std::string mediaBox =
      "[0 0 " + number(m_pageWidth * 72.0 / m_dpiX) + " " + number(m_pageHeight * 72.0 / m_dpiY) + "]";
  for (size_t p = 0; p < m_pages.size(); ++p) {
    std::string xobjects;
    for (int index : m_pages[p].images) {
      xobjects += "/Im" + std::to_string(index) + " " + std::to_string(firstImage + index) + " 0 R ";
    }
    const int contentObject = firstPage + 2 * static_cast<int>(p) + 1;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
                      " /Resources << /Font << /F1 3 0 R >> /XObject << " + xobjects + ">> >> /Contents " +
                      std::to_string(contentObject) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(m_pages[p].content.size()) + " >>\nstream\n" +
                      m_pages[p].content + "endstream");
  }
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

Status PdfSurface::save(const std::filesystem::path& file) const { return writeFileAtomically(file, bytes()); }

}  // namespace lumora::print
