/*
 * Writes a PDF as the page is drawn. The constructor writes the header, reserves objects 1 to 3
 * for the catalog, the page tree and the Courier font, and writes the catalog and font at once.
 * Draw calls add operators to m_content and write image objects when they arrive. endDocument ends
 * a page by writing its content stream and page object, and finish writes the page tree into
 * object 2, then the cross-reference table from m_offsets, then commits. An object's number is its
 * index in m_offsets plus one, and its offset is recorded only when it is written, so every
 * reserved object must be written before finish.
 */
#include "print/pdf_surface.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "common/line_file.h"
#include "common/numeric.h"
#include "imaging/icc_transform.h"

namespace lumora::print {

namespace {

// Three decimals are finer than a device pixel at any dpi up to 72000.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// Text inside a PDF string: backslash, parentheses escaped; bytes outside
// printable ASCII become "?" (Courier's standard encoding has no more).
std::string pdfString(const std::string& text) {
  // Example: "a(b)" becomes "(a\(b\))", and each byte of a two-byte character becomes its own "?".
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

namespace {

// These fixed numbers hold only because the constructor reserves the first three objects, in this
// order, before any other.
constexpr int kCatalogObject = 1;
constexpr int kPagesObject = 2;
constexpr int kFontObject = 3;

}  // namespace

PdfSurface::PdfSurface(const std::filesystem::path& file, int32_t pageWidth, int32_t pageHeight, int32_t dpiX,
                       int32_t dpiY, double fontPoints, JpegEncoder encodeJpeg)
    : m_file(file),
      m_pageWidth(std::max(pageWidth, 1)),
      m_pageHeight(std::max(pageHeight, 1)),
      m_dpiX(std::max(dpiX, 1)),
      m_dpiY(std::max(dpiY, 1)),
      m_fontPoints(fontPoints > 0 ? fontPoints : 7),
      m_encodeJpeg(std::move(encodeJpeg)) {
  m_file.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // reserveObject hands out numbers 1, 2 and 3 here, matching the constants.
  for (int reserved = 0; reserved < kFontObject; ++reserved) (void)reserveObject();
  // The catalog points at object 2, which only finish writes.
  writeObject(kCatalogObject, "<< /Type /Catalog /Pages 2 0 R >>");
  writeObject(kFontObject, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
}

// Example: at 300 dpi, pixel 150 is 36 points.
double PdfSurface::x(double devicePixels) const {
  return devicePixels * 72.0 / m_dpiX;
}

// PDF's y axis runs up from the bottom. With a page 3300 pixels high at 300 dpi, pixel 0 maps to
// 792 points and pixel 3300 to 0.
double PdfSurface::y(double devicePixels) const {
  return static_cast<double>(m_pageHeight) * 72.0 / m_dpiY - devicePixels * 72.0 / m_dpiY;
}

// The offset stays 0 until writeObject records where the object starts.
int PdfSurface::reserveObject() {
  m_offsets.push_back(0);
  return static_cast<int>(m_offsets.size());
}

// A default-constructed view, whose data() is null, means the object has no stream. A non-null
// empty view still writes an empty stream.
void PdfSurface::writeObject(int number, const std::string& body, std::string_view stream) {
  m_offsets[static_cast<size_t>(number - 1)] = m_file.size();
  std::string head = std::to_string(number) + " 0 obj\n" + body;
  if (stream.data() == nullptr) {
    m_file.write(head + "\nendobj\n");
    return;
  }
  m_file.write(head + "\nstream\n");
  m_file.write(stream);
  m_file.write("\nendstream\nendobj\n");
}

int PdfSurface::writeJpegObject(int32_t width, int32_t height, const std::string& colourSpace, std::string_view jpeg) {
  const int number = reserveObject();
  writeJpegObject(number, width, height, colourSpace, jpeg);
  return number;
}

void PdfSurface::writeJpegObject(int number, int32_t width, int32_t height, const std::string& colourSpace,
                                 std::string_view jpeg) {
  writeObject(number,
              "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                  std::to_string(height) + " /ColorSpace " + colourSpace +
                  " /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(jpeg.size()) + " >>",
              jpeg);
}

// A gray JPEG gets DeviceGray and one with no embedded profile gets DeviceRGB. Otherwise each
// distinct profile is written once as an ICC object and reused through m_iccObjects.
std::string PdfSurface::colourSpaceOf(const JpegData& jpeg) {
  if (jpeg.gray) return "/DeviceGray";
  std::optional<imaging::IccProfile> profile = imaging::jpegProfile(jpeg.bytes);
  if (!profile) return "/DeviceRGB";
  auto found = m_iccObjects.find(*profile);
  if (found == m_iccObjects.end()) {
    // A profile that cannot serve counts as sRGB, as it does for decoded
    // pictures: a reader must not be handed one it might choke on.
    int object = 0;
    if (!imaging::profileProblem(*profile, imaging::ProfileRole::RgbPhoto)) {
      object = reserveObject();
      const std::string_view data(reinterpret_cast<const char*>(profile->data()), profile->size());
      writeObject(object, "<< /N 3 /Alternate /DeviceRGB /Length " + std::to_string(data.size()) + " >>", data);
    }
    // A rejected profile is cached with object 0, so its check is not repeated and the lookup
    // below maps it to DeviceRGB.
    found = m_iccObjects.emplace(std::move(*profile), object).first;
  }
  return found->second == 0 ? "/DeviceRGB" : "[/ICCBased " + std::to_string(found->second) + " 0 R]";
}

void PdfSurface::writePending() {
  if (!m_pending) return;
  // get() waits for the encoder to finish. The encoded picture is always tagged DeviceRGB.
  const std::string jpeg = m_pending->jpeg.get();
  writeJpegObject(m_pending->object, m_pending->width, m_pending->height, "/DeviceRGB", jpeg);
  m_pending.reset();
}

bool PdfSurface::beginDocument() {
  // Only the page's own content and image list are cleared; the JPEG and ICC objects already
  // written stay shared with later pages.
  m_content.clear();
  m_images.clear();
  m_open = true;
  return true;
}

void PdfSurface::endDocument() {
  // When no page is open this does nothing, so finish can call it after an explicit endDocument
  // without adding an empty page.
  if (!m_open) return;
  m_open = false;
  const int content = reserveObject();
  writeObject(content, "<< /Length " + std::to_string(m_content.size()) + " >>", m_content);
  std::string xobjects;
  // Each image on the page is named /Im plus its object number, the name placeImage uses with Do.
  for (int image : m_images) xobjects += "/Im" + std::to_string(image) + " " + std::to_string(image) + " 0 R ";
  // Example: 2550 x 3300 pixels at 300 dpi gives a box of 612 x 792 points.
  const std::string mediaBox =
      "[0 0 " + number(m_pageWidth * 72.0 / m_dpiX) + " " + number(m_pageHeight * 72.0 / m_dpiY) + "]";
  const int pageObject = reserveObject();
  writeObject(pageObject, "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
                              " /Resources << /Font << /F1 3 0 R >> /XObject << " + xobjects + ">> >> /Contents " +
                              std::to_string(content) + " 0 R >>");
  m_pageObjects.push_back(pageObject);
  m_content.clear();
  m_images.clear();
}

void PdfSurface::placeImage(int image, const PictureFit& fit, const queue::Placement& rect,
                            imaging::Orientation orientation) {
  // An image placed several times on one page is listed once among the page's resources.
  if (std::find(m_images.begin(), m_images.end(), image) == m_images.end()) m_images.push_back(image);
  // The inclusive rectangle covers right - left + 1 pixels.
  const double left = x(rect.left);
  // The bottom of the inclusive rectangle is the top of the next pixel row. Example at 300 dpi on
  // a 3300-pixel page: bottom 299 maps to y(300) = 720 points.
  const double bottom = y(rect.bottom + 1.0);
  const double width = x(rect.right - rect.left + 1.0);
  // The height is worked out directly, because y() flips and would give the top, not a size.
  const double height = (rect.bottom - rect.top + 1.0) * 72.0 / m_dpiY;
  const int32_t partWidth = std::max(fit.part.width(), 1);
  const int32_t partHeight = std::max(fit.part.height(), 1);
  const int32_t wholeWidth = std::max(fit.whole.width, 1);
  const int32_t wholeHeight = std::max(fit.whole.height, 1);
  // The whole picture's sizes are clamped like the part's, so the test compares like with like.
  // Only a cut picture gets a clipping path.
  const bool cut = fit.part != enhance::PixelRect{0, 0, wholeWidth, wholeHeight};
  // The whole turned picture at the scale that stretches its part onto the
  // rectangle, the part's corner on the rectangle's; the rest is clipped.
  const double scaleX = width / partWidth;
  // Example: a part 1000 pixels wide starting at x 500 in a picture 2000 wide, placed 72 points
  // wide, gives scaleX 0.072, boxLeft 36 points left of the rectangle and boxWidth 144.
  const double scaleY = height / partHeight;
  const double boxLeft = left - fit.part.left * scaleX;
  const double boxWidth = wholeWidth * scaleX;
  const double boxHeight = wholeHeight * scaleY;
  // The part's top meets the rectangle's top, bottom + height; the box then reaches part.top *
  // scaleY above that, and its bottom lies boxHeight lower.
  const double boxBottom = bottom + height + fit.part.top * scaleY - boxHeight;
  std::string& out = m_content;
  out += "q ";
  // re W n clips to the rectangle without painting it.
  if (cut) out += number(left) + " " + number(bottom) + " " + number(width) + " " + number(height) + " re W n ";
  // Image space is the unit square, the first row at its top. Its points go
  // through the picture's orientation and the quarter turn clockwise onto
  // the box; three corners give the matrix.
  const imaging::Orientation turn =
      fit.turned ? imaging::compose(orientation, imaging::Orientation::Rotate90) : orientation;
  // The point is turned to rows counted downward for uprightPoint, then mapped onto the box with y
  // turned back upward.
  const auto onPage = [&](double x, double y) {
    const imaging::UnitPoint at = imaging::uprightPoint(turn, {x, 1.0 - y});
    return std::pair<double, double>{boxLeft + at.x * boxWidth, boxBottom + (1.0 - at.y) * boxHeight};
  };
  // The images of the origin and of the ends of the two unit axes give the matrix's six numbers, a
  // b c d e f, for cm.
  const auto [originX, originY] = onPage(0, 0);
  const auto [acrossX, acrossY] = onPage(1, 0);
  const auto [upX, upY] = onPage(0, 1);
  out += number(acrossX - originX) + " " + number(acrossY - originY) + " " + number(upX - originX) + " " +
         number(upY - originY) + " " + number(originX) + " " + number(originY);
  out += " cm /Im" + std::to_string(image) + " Do Q\n";
}

void PdfSurface::drawPicture(const imaging::Image& picture, const queue::Placement& rect) {
  drawFittedPicture(picture, wholePicture(picture), rect);
}

void PdfSurface::drawFittedPicture(const imaging::Image& picture, const PictureFit& fit, const queue::Placement& rect) {
  // Nothing is drawn when no page is open, the picture is empty, or there is no encoder.
  if (!m_open || picture.empty() || !m_encodeJpeg) return;
  // The encoder runs beside the job, which meanwhile loads and prepares the
  // next picture; one picture at a time, so one copy is all it holds.
  writePending();
  const int image = reserveObject();
  // The task holds the shared pointer, so the image it encodes lives until it has finished.
  auto copy = std::make_shared<imaging::Image>(picture.clone());
  m_pending = PendingImage{image, picture.width(), picture.height(),
                           std::async(std::launch::async, [encode = m_encodeJpeg, copy] { return encode(*copy); })};
  placeImage(image, fit, rect);
}

void PdfSurface::drawJpeg(const JpegData& jpeg, const PictureFit& fit, const queue::Placement& rect) {
  if (!m_open || jpeg.bytes.empty()) return;
  // JPEGs are looked up by key across the whole file, so a picture printed many times, on one page
  // or on several, is stored once.
  auto placed = m_placedJpegs.find(jpeg.key);
  if (placed == m_placedJpegs.end()) {
    const std::string colourSpace = colourSpaceOf(jpeg);
    placed = m_placedJpegs.emplace(jpeg.key, writeJpegObject(jpeg.width, jpeg.height, colourSpace, jpeg.bytes)).first;
  }
  placeImage(placed->second, fit, rect, jpeg.orientation);
}

void PdfSurface::drawText(int32_t left, int32_t top, const std::string& text) {
  if (!m_open) return;
  // Courier's ascent is 0.629 em: the baseline sits that far below the top.
  const double baseline = y(top) - m_fontPoints * 0.629;
  m_content += "BT /F1 " + number(m_fontPoints) + " Tf " + number(x(left)) + " " + number(baseline) + " Td " +
               pdfString(text) + " Tj ET\n";
}

int32_t PdfSurface::textWidth(const std::string& text) {
  // Every Courier glyph is 0.6 em wide.
  return roundToInt(static_cast<long double>(text.size()) * 0.6L * m_fontPoints * m_dpiX / 72.0L);
}

void PdfSurface::drawFrame(const queue::Placement& rect) {
  if (!m_open) return;
  const double width = 72.0 / m_dpiX;  // one device pixel
  // The stroke runs through pixel centres, from left + 0.5 to right + 0.5. For a rectangle 0..99
  // it runs from 0.5 to 99.5, so its one-pixel width covers exactly pixels 0 to 99.
  m_content += "q 0 G " + number(width) + " w " + number(x(rect.left + 0.5)) + " " + number(y(rect.bottom + 0.5)) +
               " " + number(x(rect.right - rect.left)) + " " + number((rect.bottom - rect.top) * 72.0 / m_dpiY) +
               " re S Q\n";
}

Status PdfSurface::finish() {
  endDocument();
  // The last encoded picture must be written before the table, so that its offset is known.
  writePending();
  std::string kids;
  for (int page : m_pageObjects) kids += std::to_string(page) + " 0 R ";
  writeObject(kPagesObject,
              "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pageObjects.size()) + " >>");
  const uint64_t xref = m_file.size();
  // Entry 0 is the head of the free list. Each line is exactly 20 bytes, ten offset digits
  // followed by the generation and type, as the cross-reference format requires.
  std::string table = "xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (uint64_t offset : m_offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    table += line;
  }
  // /Size counts object 0 as well as every reserved object.
  table += "trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  m_file.write(table);
  return m_file.commit();
}

PdfSurface::JpegEncoder printJpegEncoder(std::unique_ptr<imaging::ImageCodec> codec) {
  // The unique_ptr is moved into a shared_ptr because std::function needs a copyable callable.
  // JPEG quality is 92, and a failed encode gives an empty string.
  return [codec = std::shared_ptr<imaging::ImageCodec>(std::move(codec))](const imaging::Image& picture) {
    return codec->encodeJpeg(picture, 92).value_or(std::string());
  };
}

}  // namespace lumora::print
