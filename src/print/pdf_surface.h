#pragma once

// A print surface that writes a PDF file of our own: one page per print
// document, captions in the standard Courier font (exact widths, no font
// embedded). Pages go to the file as they are finished and pictures as
// they are drawn, so memory does not grow with the job: only object
// offsets, the names of the JPEG files already placed and their colour
// profiles stay. A JPEG file's own data is placed unchanged, turned and
// clipped by the page's drawing operators, with the RGB profile it carries
// as its colour space, so a reader shows it colour-managed; other pictures
// (in sRGB, or the printer's colours) become JPEG streams at their own
// resolution. The file appears at its path only when finish() succeeds.

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/line_file.h"
#include "common/status.h"
#include "imaging/icc_profile.h"
#include "imaging/image_codec.h"
#include "print/print_job.h"

namespace lumora::print {

class PdfSurface : public PrintSurface {
 public:
  // Pages of `pageWidth` x `pageHeight` device pixels at `dpi`; text of
  // `fontPoints`. `encodeJpeg` turns a picture into JPEG bytes.
  using JpegEncoder = std::function<std::string(const imaging::Image&)>;
  PdfSurface(const std::filesystem::path& file, int32_t pageWidth, int32_t pageHeight, int32_t dpiX, int32_t dpiY,
             double fontPoints, JpegEncoder encodeJpeg);

  bool beginDocument() override;
  void endDocument() override;
  void drawPicture(const imaging::Image& picture, const queue::Placement& rect) override;
  [[nodiscard]] bool placesJpeg() const override { return true; }
  void drawJpeg(const JpegData& jpeg, const PictureFit& fit, const queue::Placement& rect) override;
  void drawFittedPicture(const imaging::Image& picture, const PictureFit& fit, const queue::Placement& rect) override;
  void drawText(int32_t x, int32_t y, const std::string& text) override;
  [[nodiscard]] int32_t textWidth(const std::string& text) override;
  void drawFrame(const queue::Placement& rect) override;

  [[nodiscard]] int pageCount() const { return static_cast<int>(m_pageObjects.size()); }
  // Ends the file (page tree, cross-reference table) and puts it at its
  // path; the first write failure otherwise, and the path stays as it was.
  [[nodiscard]] Status finish();

 private:
  // A decoded picture being encoded while the job goes on; its object
  // number is already in the page that shows it.
  struct PendingImage {
    int object = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::future<std::string> jpeg;
  };
  // Writes the picture being encoded, once it is.
  void writePending();

  [[nodiscard]] double x(double devicePixels) const;
  [[nodiscard]] double y(double devicePixels) const;
  // A new object number; its offset is set when it is written.
  int reserveObject();
  void writeObject(int number, const std::string& body, std::string_view stream = {});
  // An image XObject of JPEG data in `colourSpace` (a PDF colour space);
  // its object number.
  int writeJpegObject(int32_t width, int32_t height, const std::string& colourSpace, std::string_view jpeg);
  void writeJpegObject(int number, int32_t width, int32_t height, const std::string& colourSpace,
                       std::string_view jpeg);
  // The colour space of a placed JPEG: its own RGB profile where that can
  // serve (written once for all the files that carry it), else the device's.
  std::string colourSpaceOf(const JpegData& jpeg);
  // Draws image object `image` (width x height) turned and cut by `fit`.
  // `orientation` turns the image's stored pixels into the picture `fit`
  // describes.
  void placeImage(int image, const PictureFit& fit, const queue::Placement& rect,
                  imaging::Orientation orientation = imaging::Orientation::Normal);

  AtomicFileWriter m_file;
  int32_t m_pageWidth;
  int32_t m_pageHeight;
  int32_t m_dpiX;
  int32_t m_dpiY;
  double m_fontPoints;
  JpegEncoder m_encodeJpeg;
  std::vector<uint64_t> m_offsets;  // by object number - 1
  std::vector<int> m_pageObjects;
  std::map<std::string, int> m_placedJpegs;         // file name -> image object
  std::map<imaging::IccProfile, int> m_iccObjects;  // profile -> its stream object, 0 when it cannot serve
  // The open page: its content stream and the image objects it uses.
  std::string m_content;
  std::vector<int> m_images;
  std::optional<PendingImage> m_pending;
  bool m_open = false;
};

// Print pictures go into a PDF as JPEG at quality 92 through `codec` alone:
// the encoder runs beside the job, so it never shares the job's codec.
[[nodiscard]] PdfSurface::JpegEncoder printJpegEncoder(std::unique_ptr<imaging::ImageCodec> codec);

}  // namespace lumora::print
