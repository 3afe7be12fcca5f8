#pragma once

// A print surface on cairo's PDF surface: pages are streamed to the file as
// they end, JPEG data is embedded unchanged (as the picture's JPEG
// rendition), and the captions' font, any font the system has, is embedded.
// Cairo cannot give an image a colour profile, so a JPEG whose own profile
// is not sRGB's is decoded and converted to sRGB here instead.
// The window prints through it, to a printer queue or a PDF file; the PDF
// of lumora-cli, whose captions use the standard Courier, comes from
// PdfSurface, which measured faster and leaner (bench/pdf_writers.sh).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/line_file.h"
#include "common/status.h"
#include "imaging/icc_profile.h"
#include "print/paper_adjustment.h"
#include "print/print_job.h"
#include "queue/print_device.h"

using cairo_t = struct _cairo;
using cairo_surface_t = struct _cairo_surface;

namespace lumora::imaging {
class CodecBackend;
}

namespace lumora::print {

struct CairoPageGeometry {
  double paperWidthPoints = 612;
  double paperHeightPoints = 792;
  // Where device pixel (0, 0) lies on the paper: the printable area's
  // corner, in points.
  double originXPoints = 0;
  double originYPoints = 0;
  int32_t dpiX = 300;
  int32_t dpiY = 300;
};

// The same page in inches, as a calibration and an overspray take it.
[[nodiscard]] PageOnPaper pageOnPaper(const CairoPageGeometry& page);

class CairoPdfSurface : public PrintSurface {
 public:
  using JpegEncoder = std::function<std::string(const imaging::Image&)>;
  // An empty `file` writes nowhere: a surface to measure text with.
  CairoPdfSurface(const std::filesystem::path& file, const CairoPageGeometry& page, const queue::PrinterFont& font,
                  JpegEncoder encodeJpeg);
  ~CairoPdfSurface() override;
  CairoPdfSurface(const CairoPdfSurface&) = delete;
  CairoPdfSurface& operator=(const CairoPdfSurface&) = delete;

  bool beginDocument() override;
  void endDocument() override;
  void drawPicture(const imaging::Image& picture, const queue::Placement& rect) override;
  [[nodiscard]] bool placesJpeg() const override { return true; }
  void drawJpeg(const JpegData& jpeg, const PictureFit& fit, const queue::Placement& rect) override;
  void drawFittedPicture(const imaging::Image& picture, const PictureFit& fit, const queue::Placement& rect) override;
  void drawText(int32_t x, int32_t y, const std::string& text) override;
  [[nodiscard]] int32_t textWidth(const std::string& text) override;
  void drawFrame(const queue::Placement& rect) override;

  [[nodiscard]] int pageCount() const { return m_pages; }
  // Ends the file and puts it at its path; the first error met otherwise.
  [[nodiscard]] Status finish();

 private:
  // Draws `image` (its JPEG rendition attached) turned and cut by `fit`.
  // `orientation` turns the image's stored pixels into the picture `fit`
  // describes.
  void place(cairo_surface_t* image, const PictureFit& fit, const queue::Placement& rect,
             imaging::Orientation orientation = imaging::Orientation::Normal);
  // Draws JPEG data as it is; placements with one `uniqueId` share it.
  void placeJpeg(const std::string& bytes, const std::string& uniqueId, int32_t width, int32_t height,
                 const PictureFit& fit, const queue::Placement& rect, imaging::Orientation orientation);
  // The JPEG's data in sRGB: itself, or its picture converted from the
  // profile it carries and encoded again (kept for its next placements).
  [[nodiscard]] const std::string& srgbJpeg(const JpegData& jpeg);

  std::filesystem::path m_file;
  // The file's bytes go to a temporary beside it, renamed over it by
  // finish(): a job that fails or prints nothing leaves the file as it was.
  std::unique_ptr<AtomicFileWriter> m_writer;
  CairoPageGeometry m_page;
  queue::PrinterFont m_font;
  JpegEncoder m_encodeJpeg;
  // Whether each profile met needs a conversion to sRGB.
  std::map<imaging::IccProfile, bool> m_converts;
  std::unique_ptr<imaging::CodecBackend> m_codec;
  std::string m_convertedKey;  // the file whose converted data m_converted holds
  std::string m_converted;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cairo = nullptr;
  int m_pages = 0;
  bool m_open = false;
};

}  // namespace lumora::print
