#pragma once

// What makes a page come out right on real paper, applied as it is drawn:
//
// - Calibration. A printer puts a page a little off the place it was
//   meant for and a little larger or smaller, the same way every time
//   (measured once with the calibration sheet, calibration.h). Every
//   placement is drawn where it must go for the ink to land where the page
//   preview shows it: a 4 x 6 inch print measures 4.00 x 6.00 inches.
// - Overspray. On a borderless sheet a picture that reaches an edge of the
//   sheet is printed a little beyond it (the paper is never fed exactly),
//   enlarged evenly, never stretched, and cut to the spread rectangle, so
//   no white edge shows.
//
// Coordinates are device pixels from the page's origin (the printable
// area's corner), as the print job draws; the calibration is in inches from
// the sheet's top left corner, as the page is turned (a landscape page has
// its own calibration).

#include <cstdint>
#include <memory>

#include "print/print_job.h"
#include "queue/print_queue.h"

namespace lumora::print {

// Where a page's device pixels lie on the sheet.
struct PageOnPaper {
  double paperWidthInches = 8.5;  // the sheet as the page is turned
  double paperHeightInches = 11;
  double originXInches = 0;  // device pixel (0, 0) from the sheet's left and top edges
  double originYInches = 0;
  int32_t dpiX = 300;
  int32_t dpiY = 300;
};

// How a printer places a page: a point meant at (x, y) inches from the
// sheet's top left corner lands at (offsetXInches + scaleX * x,
// offsetYInches + scaleY * y).
struct PaperCalibration {
  double offsetXInches = 0;
  double offsetYInches = 0;
  double scaleX = 1;
  double scaleY = 1;
  [[nodiscard]] bool isIdentity() const;
  friend bool operator==(const PaperCalibration&, const PaperCalibration&) = default;
};

// What a printer's jobs are drawn with: its calibration for the paper, and
// on a borderless sheet an overspray.
struct PaperAdjustment {
  PaperCalibration calibration;
  double oversprayInches = 0;
  [[nodiscard]] bool isNone() const { return calibration.isIdentity() && !(oversprayInches > 0); }
};

// The device-pixel coordinate to draw at for the printer to put ink at
// device pixel `x` (`y`) of the page as it was meant.
[[nodiscard]] double correctedX(const PageOnPaper& page, const PaperCalibration& calibration, double x);
[[nodiscard]] double correctedY(const PageOnPaper& page, const PaperCalibration& calibration, double y);

// The inclusive rectangle to draw for the printer to cover `rect`: each
// edge moved by the calibration and rounded to the nearest pixel.
[[nodiscard]] queue::Placement correctedRect(const PageOnPaper& page, const PaperCalibration& calibration,
                                             const queue::Placement& rect);

struct PlacedPicture {
  queue::Placement rect;
  PictureFit fit;
};

// A picture on `rect` whose edges come within half a millimetre of the
// sheet's edges is spread `oversprayInches` beyond each edge it reaches;
// it is enlarged evenly about the spread rectangle's centre until it covers
// it, and `fit`'s part is cut to what then shows. Other pictures, and an
// overspray of 0 or less, are left as they are.
[[nodiscard]] PlacedPicture oversprayed(const PageOnPaper& page, double oversprayInches, const queue::Placement& rect,
                                        const PictureFit& fit);

// A surface that draws on another with a calibration and an overspray
// applied. Text and frames move with the calibration; only pictures are
// oversprayed. The inner surface must outlive it.
class AdjustedSurface : public PrintSurface {
 public:
  AdjustedSurface(PrintSurface& inner, const PageOnPaper& page, const PaperCalibration& calibration,
                  double oversprayInches);

  bool beginDocument() override { return m_inner.beginDocument(); }
  void endDocument() override { m_inner.endDocument(); }
  void drawPicture(const imaging::Image& picture, const queue::Placement& rect) override;
  [[nodiscard]] bool placesJpeg() const override { return m_inner.placesJpeg(); }
  void drawJpeg(const JpegData& jpeg, const PictureFit& fit, const queue::Placement& rect) override;
  void drawFittedPicture(const imaging::Image& picture, const PictureFit& fit, const queue::Placement& rect) override;
  void drawText(int32_t x, int32_t y, const std::string& text) override;
  [[nodiscard]] int32_t textWidth(const std::string& text) override { return m_inner.textWidth(text); }
  void drawFrame(const queue::Placement& rect) override;
  void drawLine(const queue::Placement& line) override;

 private:
  [[nodiscard]] PlacedPicture adjusted(const queue::Placement& rect, const PictureFit& fit) const;

  PrintSurface& m_inner;
  PageOnPaper m_page;
  PaperCalibration m_calibration;
  double m_oversprayInches;
};

// An adjusted surface that owns the surface it draws on: a page made for
// one job and handed on whole.
class AdjustedPage : public AdjustedSurface {
 public:
  AdjustedPage(std::unique_ptr<PrintSurface> inner, const PageOnPaper& page, const PaperAdjustment& adjustment)
      : AdjustedSurface(*inner, page, adjustment.calibration, adjustment.oversprayInches), m_owned(std::move(inner)) {}
  [[nodiscard]] PrintSurface& inner() const { return *m_owned; }

 private:
  std::unique_ptr<PrintSurface> m_owned;
};

}  // namespace lumora::print
