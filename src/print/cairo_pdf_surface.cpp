/*
 * Draws print pages into a PDF through cairo, streaming the output into an AtomicFileWriter that
 * finish commits or discards. beginDocument sets a device-pixel transform and the printer font,
 * the draw methods clip pictures, text and frames into placement rectangles, endDocument emits the
 * page, and finish closes the surface. Pictures go in only as JPEG data attached to surfaces whose
 * pixels are never filled. A JPEG whose embedded profile neither describes sRGB nor fails the
 * photo check is decoded, converted and re-encoded, keeping the last conversion by key. Built with
 * an empty path, the surface has no writer and serves only to measure text.
 */
#include "print/cairo_pdf_surface.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/mman.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "common/numeric.h"
#include "imaging/codec_backend.h"
#include "imaging/icc_transform.h"
#include "print/colour_management.h"

namespace lumora::print {

namespace {

// Cairo keeps attached data until it has written the image; each copy is
// freed by cairo when the image goes.
void attach(cairo_surface_t* image, const char* mimeType, const std::string& bytes) {
  // Cairo keeps the pointer past this call, so the copy lives on the heap and the destroy callback
  // deletes it.
  auto* copy = new std::string(bytes);
  const cairo_status_t status = cairo_surface_set_mime_data(
      image, mimeType, reinterpret_cast<const unsigned char*>(copy->data()), copy->size(),
      [](void* data) { delete static_cast<std::string*>(data); }, copy);
  // On failure cairo takes no ownership, so the copy is freed here.
  if (status != CAIRO_STATUS_SUCCESS) delete copy;
}

}  // namespace

PageOnPaper pageOnPaper(const CairoPageGeometry& page) {
  constexpr double kPointsPerInch = 72;
  PageOnPaper paper;
  // Points are 1/72 inch: a paper 612 points wide is 8.5 inches.
  paper.paperWidthInches = page.paperWidthPoints / kPointsPerInch;
  paper.paperHeightInches = page.paperHeightPoints / kPointsPerInch;
  paper.originXInches = page.originXPoints / kPointsPerInch;
  paper.originYInches = page.originYPoints / kPointsPerInch;
  // At least 1, so later divisions by the resolution never divide by zero.
  paper.dpiX = std::max(page.dpiX, 1);
  paper.dpiY = std::max(page.dpiY, 1);
  return paper;
}

CairoPdfSurface::CairoPdfSurface(const std::filesystem::path& file, const CairoPageGeometry& page,
                                 const queue::PrinterFont& font, JpegEncoder encodeJpeg)
    : m_file(file), m_page(page), m_font(font), m_encodeJpeg(std::move(encodeJpeg)) {
  // beginDocument divides 72 by these, so they are kept at 1 or more.
  m_page.dpiX = std::max(m_page.dpiX, 1);
  m_page.dpiY = std::max(m_page.dpiY, 1);
  const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* writer = static_cast<AtomicFileWriter*>(closure);
    if (writer == nullptr) return CAIRO_STATUS_SUCCESS;  // measuring only
    return writer->write(std::string_view(reinterpret_cast<const char*>(data), length)) ? CAIRO_STATUS_SUCCESS
                                                                                        : CAIRO_STATUS_WRITE_ERROR;
  };
  // With an empty path m_writer stays null and the stream callback drops every byte.
  if (!file.empty()) m_writer = std::make_unique<AtomicFileWriter>(file);
  m_surface =
      cairo_pdf_surface_create_for_stream(write, m_writer.get(), m_page.paperWidthPoints, m_page.paperHeightPoints);
  m_cairo = cairo_create(m_surface);
}

CairoPdfSurface::~CairoPdfSurface() {
  if (m_cairo != nullptr) cairo_destroy(m_cairo);
  if (m_surface != nullptr) cairo_surface_destroy(m_surface);
  // Unfinished, the temporary file goes and the path keeps what it had.
}

bool CairoPdfSurface::beginDocument() {
  if (cairo_status(m_cairo) != CAIRO_STATUS_SUCCESS) return false;
  m_open = true;
  // Resetting first keeps a second beginDocument from stacking its transforms on the first.
  cairo_identity_matrix(m_cairo);
  // Device pixels from the printable area's corner.
  cairo_translate(m_cairo, m_page.originXPoints, m_page.originYPoints);
  // At 300 dpi one device pixel is 72 / 300 = 0.24 points.
  cairo_scale(m_cairo, 72.0 / m_page.dpiX, 72.0 / m_page.dpiY);
  // With the default 7-point font at 300 dpi the size set below is 7 × 300 / 72 ≈ 29.2 device
  // pixels.
  cairo_select_font_face(m_cairo, m_font.name.c_str(), CAIRO_FONT_SLANT_NORMAL,
                         m_font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // Points in device pixels, vertically; the text is scaled with the page.
  cairo_set_font_size(m_cairo, std::max(m_font.pointSize, 1) * m_page.dpiY / 72.0);
  return true;
}

void CairoPdfSurface::endDocument() {
  // Without an open page nothing happens, so finish after an explicit endDocument adds no blank
  // page.
  if (!m_open) return;
  m_open = false;
  cairo_show_page(m_cairo);
  ++m_pages;
}

void CairoPdfSurface::place(cairo_surface_t* image, const PictureFit& fit, const queue::Placement& rect,
                            imaging::Orientation orientation) {
  const double left = rect.left;
  const double top = rect.top;
  // Placement edges are inclusive pixels: left 10 and right 109 give a width of 100.
  const double width = rect.right - rect.left + 1.0;
  const double height = rect.bottom - rect.top + 1.0;
  // A part 50 pixels wide in that rectangle gives scaleX 2; the max keeps an empty part from
  // dividing by zero.
  const double scaleX = width / std::max(fit.part.width(), 1);
  const double scaleY = height / std::max(fit.part.height(), 1);
  // The clip and transforms stay local to this picture through the matching restore.
  cairo_save(m_cairo);
  cairo_rectangle(m_cairo, left, top, width, height);
  cairo_clip(m_cairo);
  // The part's corner on the rectangle's, the turned picture at the scale
  // that stretches the part onto it.
  cairo_translate(m_cairo, left - fit.part.left * scaleX, top - fit.part.top * scaleY);
  cairo_scale(m_cairo, scaleX, scaleY);
  if (fit.turned) {
    // A quarter turn clockwise: the picture's left edge becomes the top.
    cairo_translate(m_cairo, fit.whole.width, 0);
    cairo_rotate(m_cairo, M_PI / 2);
  }
  // Applied last, this map acts first on the image's pixels, before the turn and the scale.
  if (orientation != imaging::Orientation::Normal) {
    // From the stored pixels to the upright picture's.
    const imaging::UprightMap map =
        imaging::uprightMap(orientation, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    cairo_matrix_t upright;
    cairo_matrix_init(&upright, map.xx, map.yx, map.xy, map.yy, map.x0, map.y0);
    cairo_transform(m_cairo, &upright);
  }
  cairo_set_source_surface(m_cairo, image, 0, 0);
  // The image is nearly always scaled, so a smoothing filter is chosen.
  cairo_pattern_set_filter(cairo_get_source(m_cairo), CAIRO_FILTER_GOOD);
  cairo_paint(m_cairo);
  cairo_restore(m_cairo);
}

const std::string& CairoPdfSurface::srgbJpeg(const JpegData& jpeg) {
  // Gray data is placed as stored, with no profile check.
  if (jpeg.gray) return jpeg.bytes;
  std::optional<imaging::IccProfile> profile = imaging::jpegProfile(jpeg.bytes);
  if (!profile) return jpeg.bytes;
  // Each distinct profile is judged once per surface and the verdict kept in m_converts.
  auto known = m_converts.find(*profile);
  if (known == m_converts.end()) {
    // A profile that cannot serve counts as sRGB, as everywhere.
    const bool converts =
        !imaging::profileProblem(*profile, imaging::ProfileRole::RgbPhoto) && !imaging::describesSrgb(*profile);
    known = m_converts.emplace(*profile, converts).first;
  }
  if (!known->second || !m_encodeJpeg) return jpeg.bytes;
  // Only the last conversion is kept: the same file placed again in a row reuses it, files taken
  // in turn are each converted again.
  if (m_convertedKey == jpeg.key) return m_converted;
  if (!m_codec) {
    // The decoder is built on the first conversion only.
    m_codec = std::make_unique<imaging::CodecBackend>();
    // The data is placed as stored and turned by its placement.
    m_codec->setCameraOrientation(false);
  }
  imaging::ReadResult decoded = m_codec->readImageBytes(jpeg.bytes, jpeg.key);
  // Not decodable whole: placed as it is, as any reader would show it.
  if (!decoded.ok() || decoded.image.width() != jpeg.width || decoded.image.height() != jpeg.height) {
    return jpeg.bytes;
  }
  (void)toPrintColours(decoded.image, profile, nullptr);
  std::string encoded = m_encodeJpeg(decoded.image);
  if (encoded.empty()) return jpeg.bytes;
  // The key is stored only after a successful encoding, so m_converted and m_convertedKey always
  // belong together.
  m_convertedKey = jpeg.key;
  m_converted = std::move(encoded);
  return m_converted;
}

void CairoPdfSurface::drawJpeg(const JpegData& jpeg, const PictureFit& fit, const queue::Placement& rect) {
  // Nothing is drawn outside an open page or for empty data.
  if (!m_open || jpeg.bytes.empty()) return;
  // The reference is either jpeg.bytes itself or m_converted, told apart by address below;
  // m_converted holds until the next conversion.
  const std::string& bytes = srgbJpeg(jpeg);
  // Converted data is another image than the file's own.
  placeJpeg(bytes, &bytes == &jpeg.bytes ? jpeg.key : "sRGB:" + jpeg.key, jpeg.width, jpeg.height, fit, rect,
            jpeg.orientation);
}

void CairoPdfSurface::placeJpeg(const std::string& bytes, const std::string& uniqueId, int32_t width, int32_t height,
                                const PictureFit& fit, const queue::Placement& rect, imaging::Orientation orientation) {
  // The pixels are never read: the PDF takes the JPEG rendition. They lie
  // in a mapping of zero pages never written, which costs no memory.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  // Width 1000 gives a stride of 4000 bytes; with height 750 the mapping is 3,000,000 bytes.
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  void* pixels = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // A failed mapping leaves this picture out without any report.
  if (pixels == MAP_FAILED) return;
  cairo_surface_t* image = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24,
                                                               width, height, stride);
  // The key's address names the entry, so it must outlive every image; hence static.
  static const cairo_user_data_key_t kMapping{};
  auto* mapping = new std::pair<void*, size_t>(pixels, size);
  // Cairo calls this when the image is freed, which may come only after the PDF has written it.
  cairo_surface_set_user_data(image, &kMapping, mapping, [](void* data) {
    auto* unmap = static_cast<std::pair<void*, size_t>*>(data);
    ::munmap(unmap->first, unmap->second);
    delete unmap;
  });
  attach(image, CAIRO_MIME_TYPE_JPEG, bytes);
  // Placements of one file share its one image object.
  attach(image, CAIRO_MIME_TYPE_UNIQUE_ID, uniqueId);
  place(image, fit, rect, orientation);
  // Only this function's reference goes; cairo keeps the image until it is written.
  cairo_surface_destroy(image);
}

void CairoPdfSurface::drawPicture(const imaging::Image& picture, const queue::Placement& rect) {
  drawFittedPicture(picture, wholePicture(picture), rect);
}

void CairoPdfSurface::drawFittedPicture(const imaging::Image& picture, const PictureFit& fit,
                                        const queue::Placement& rect) {
  // The picture enters only as JPEG data, so without an encoder nothing is drawn.
  if (!m_open || picture.empty() || !m_encodeJpeg) return;
  // The pixels are left unset and no unique id is attached, so each call embeds its own image.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width(), picture.height());
  attach(image, CAIRO_MIME_TYPE_JPEG, m_encodeJpeg(picture));
  place(image, fit, rect);
  cairo_surface_destroy(image);
}

void CairoPdfSurface::drawText(int32_t x, int32_t y, const std::string& text) {
  if (!m_open) return;
  cairo_font_extents_t font{};
  // Cairo moves to the baseline; adding the ascent puts the text's top at y.
  cairo_font_extents(m_cairo, &font);
  cairo_set_source_rgb(m_cairo, 0, 0, 0);
  cairo_move_to(m_cairo, x, y + font.ascent);
  cairo_show_text(m_cairo, text.c_str());
}

int32_t CairoPdfSurface::textWidth(const std::string& text) {
  cairo_text_extents_t extents{};
  cairo_save(m_cairo);
  // Before beginDocument the font is set at the identity matrix with the same numeric size, so the
  // advance is in device pixels either way; the restore undoes it.
  if (!m_open) {
    cairo_identity_matrix(m_cairo);
    cairo_select_font_face(m_cairo, m_font.name.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           m_font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(m_cairo, std::max(m_font.pointSize, 1) * m_page.dpiY / 72.0);
  }
  cairo_text_extents(m_cairo, text.c_str(), &extents);
  cairo_restore(m_cairo);
  return roundToInt(static_cast<long double>(extents.x_advance));
}

void CairoPdfSurface::drawFrame(const queue::Placement& rect) {
  if (!m_open) return;
  cairo_save(m_cairo);
  cairo_set_source_rgb(m_cairo, 0, 0, 0);
  cairo_set_line_width(m_cairo, 1);
  // The half-pixel offset centres the one-unit line on pixels: left 10 and right 20 cover pixels
  // 10 to 20 inclusive.
  cairo_rectangle(m_cairo, rect.left + 0.5, rect.top + 0.5, rect.right - rect.left, rect.bottom - rect.top);
  cairo_stroke(m_cairo);
  cairo_restore(m_cairo);
}

Status CairoPdfSurface::finish() {
  // Closes a page still open.
  endDocument();
  cairo_destroy(m_cairo);
  m_cairo = nullptr;
  // Finishing pushes all remaining output through the write callback before the status is read.
  cairo_surface_finish(m_surface);
  const cairo_status_t status = cairo_surface_status(m_surface);
  cairo_surface_destroy(m_surface);
  m_surface = nullptr;
  // A measuring surface has nothing to commit.
  if (!m_writer) return {};
  // A write error is the writer's to explain (it names the file and why).
  if (status == CAIRO_STATUS_SUCCESS || status == CAIRO_STATUS_WRITE_ERROR) return m_writer->commit();
  // Any other cairo error discards the temporary file and leaves the path as it was.
  m_writer->discard();
  return Status::failure(m_file.string() + ": could not be written (" + cairo_status_to_string(status) + ")");
}

}  // namespace lumora::print
