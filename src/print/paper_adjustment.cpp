/*
 * Draws a page so that a printer's measured offset and scale put the ink where the page meant it,
 * and spreads borderless pictures past the sheet's edge. corrected undoes the calibration on one
 * axis; correctedRect applies it to each edge of an inclusive rectangle; oversprayed widens a
 * picture that reaches the sheet's edge and cuts its part so it keeps its proportions.
 * AdjustedSurface wraps another PrintSurface and sends each call through these. Pictures are
 * oversprayed first and then calibrated, text and frames are only calibrated, and the remaining
 * calls are passed on unchanged.
 */
#include "print/paper_adjustment.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"

namespace lumora::print {

namespace {

// A picture this close to an edge of the sheet is meant to reach it: the
// layout's centring may leave a pixel or two.
constexpr double kReachesEdgeInches = 0.5 / 25.4;

// A scale that is not finite, or is zero or negative, would divide by zero or mirror the page in
// corrected, so it counts as 1.
double usableScale(double scale) {
  return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// An offset that is not finite counts as 0, so one bad value cannot turn every coordinate into
// NaN.
double usableOffset(double offset) {
  return std::isfinite(offset) ? offset : 0.0;
}

// Goes from pixels to inches from the sheet's corner, inverts landing = offset + scale * asked,
// and comes back to pixels. Example at 300 dpi, origin 0.25 in, offset 0.02 in, scale 1.01, pixel
// 300: meant = 1.25, asked = 1.23 / 1.01 ≈ 1.2178, so the result is (1.2178 - 0.25) * 300 ≈
// 290.35.
double corrected(double devicePixels, int32_t dpi, double originInches, double offsetInches, double scale) {
  // A dpi below 1 counts as 1, which keeps the division defined.
  const double perInch = std::max(dpi, 1);
  // Where the point is meant on the sheet, and where it must be asked for
  // so that the printer's offset and scale bring it there.
  const double meant = originInches + devicePixels / perInch;
  const double asked = (meant - usableOffset(offsetInches)) / usableScale(scale);
  return (asked - originInches) * perInch;
}

}  // namespace

bool PaperCalibration::isIdentity() const {
  return offsetXInches == 0 && offsetYInches == 0 && scaleX == 1 && scaleY == 1;
}

double correctedX(const PageOnPaper& page, const PaperCalibration& calibration, double x) {
  return corrected(x, page.dpiX, page.originXInches, calibration.offsetXInches, calibration.scaleX);
}

double correctedY(const PageOnPaper& page, const PaperCalibration& calibration, double y) {
  return corrected(y, page.dpiY, page.originYInches, calibration.offsetYInches, calibration.scaleY);
}

queue::Placement correctedRect(const PageOnPaper& page, const PaperCalibration& calibration,
                               const queue::Placement& rect) {
  // The identity returns the rectangle exactly, so uncalibrated printers get no rounding drift.
  if (calibration.isIdentity()) return rect;
  // The rectangle covers its pixels whole: its far edges lie one past right
  // and bottom.
  queue::Placement moved;
  moved.left = roundToInt(correctedX(page, calibration, rect.left));
  moved.top = roundToInt(correctedY(page, calibration, rect.top));
  // The std::max keeps right at or beyond left, so a shrinking scale cannot turn the rectangle
  // inside out. Example: left 0, right 99, scale 0.99 and no offset or origin: the far edge 100
  // becomes 101.01, which rounds to 101 and minus 1 gives 100.
  moved.right = std::max(moved.left, roundToInt(correctedX(page, calibration, rect.right + 1.0)) - 1);
  moved.bottom = std::max(moved.top, roundToInt(correctedY(page, calibration, rect.bottom + 1.0)) - 1);
  return moved;
}

PlacedPicture oversprayed(const PageOnPaper& page, double oversprayInches, const queue::Placement& rect,
                          const PictureFit& fit) {
  // The negated comparison also catches a NaN overspray. An empty part would divide by zero in the
  // cut below.
  if (!(oversprayInches > 0) || fit.part.width() <= 0 || fit.part.height() <= 0) return {rect, fit};
  const double dpiX = std::max(page.dpiX, 1);
  const double dpiY = std::max(page.dpiY, 1);
  // The sheet's edges in device pixels.
  const double sheetLeft = -page.originXInches * dpiX;
  const double sheetTop = -page.originYInches * dpiY;
  const double sheetRight = (page.paperWidthInches - page.originXInches) * dpiX;
  const double sheetBottom = (page.paperHeightInches - page.originYInches) * dpiY;
  const double left = rect.left;
  const double top = rect.top;
  const double right = rect.right + 1.0;
  const double bottom = rect.bottom + 1.0;
  // The tolerance is about 5.9 pixels at 300 dpi. Each edge is tested on its own, so a picture can
  // reach one, two or all four edges.
  const bool reachesLeft = left <= sheetLeft + kReachesEdgeInches * dpiX;
  const bool reachesTop = top <= sheetTop + kReachesEdgeInches * dpiY;
  const bool reachesRight = right >= sheetRight - kReachesEdgeInches * dpiX;
  const bool reachesBottom = bottom >= sheetBottom - kReachesEdgeInches * dpiY;
  if (!reachesLeft && !reachesTop && !reachesRight && !reachesBottom) return {rect, fit};

  queue::Placement spread;
  // Only edges that reach the sheet move, to the sheet's edge plus the overspray. An overspray of
  // 0.06 in at 300 dpi puts such an edge 18 pixels past the sheet.
  spread.left = roundToInt(reachesLeft ? sheetLeft - oversprayInches * dpiX : left);
  spread.top = roundToInt(reachesTop ? sheetTop - oversprayInches * dpiY : top);
  spread.right = roundToInt(reachesRight ? sheetRight + oversprayInches * dpiX : right) - 1;
  spread.bottom = roundToInt(reachesBottom ? sheetBottom + oversprayInches * dpiY : bottom) - 1;
  // One enlargement for both directions: the larger one covers the spread
  // rectangle, and the picture is cut where it then goes past it.
  const double rectWidth = right - left;
  const double rectHeight = bottom - top;
  // Example: a rectangle 1200 x 1800 spread to 1236 x 1818 gives ratios 1.03 and 1.01, so the
  // enlargement is 1.03. The width is then shown whole and the height only 1818 / (1800 * 1.03) ≈
  // 98 %.
  const double enlargement = std::max(spread.width() / rectWidth, spread.height() / rectHeight);
  const double partWidth = fit.part.width();
  const double partHeight = fit.part.height();
  const double shownWidth = partWidth * spread.width() / (rectWidth * enlargement);
  const double shownHeight = partHeight * spread.height() / (rectHeight * enlargement);
  PictureFit cut = fit;
  // The clamps keep the cut inside the original part and at least one pixel wide and high,
  // whatever the rounding.
  cut.part.left =
      std::clamp(roundToInt(fit.part.left + (partWidth - shownWidth) / 2), fit.part.left, fit.part.right - 1);
  cut.part.right =
      std::clamp(roundToInt(fit.part.left + (partWidth + shownWidth) / 2), cut.part.left + 1, fit.part.right);
  cut.part.top =
      std::clamp(roundToInt(fit.part.top + (partHeight - shownHeight) / 2), fit.part.top, fit.part.bottom - 1);
  cut.part.bottom =
      std::clamp(roundToInt(fit.part.top + (partHeight + shownHeight) / 2), cut.part.top + 1, fit.part.bottom);
  cut.prepared = {cut.part.width(), cut.part.height()};
  return {spread, cut};
}

AdjustedSurface::AdjustedSurface(PrintSurface& inner, const PageOnPaper& page, const PaperCalibration& calibration,
                                 double oversprayInches)
    : m_inner(inner), m_page(page), m_calibration(calibration), m_oversprayInches(oversprayInches) {}

// Overspray runs first because the sheet's edges are found in the page's meant coordinates; the
// calibration then moves the spread rectangle.
PlacedPicture AdjustedSurface::adjusted(const queue::Placement& rect, const PictureFit& fit) const {
  PlacedPicture placed = oversprayed(m_page, m_oversprayInches, rect, fit);
  placed.rect = correctedRect(m_page, m_calibration, placed.rect);
  return placed;
}

void AdjustedSurface::drawPicture(const imaging::Image& picture, const queue::Placement& rect) {
  const PlacedPicture placed = adjusted(rect, wholePicture(picture));
  // Cutting the spread picture needs a surface that cuts as it draws; any
  // other gets it stretched over the spread rectangle, a percent or two.
  if (placed.fit.part != wholePicture(picture).part && m_inner.placesJpeg()) {
    m_inner.drawFittedPicture(picture, placed.fit, placed.rect);
  } else {
    m_inner.drawPicture(picture, placed.rect);
  }
}

void AdjustedSurface::drawJpeg(const JpegData& jpeg, const PictureFit& fit, const queue::Placement& rect) {
  const PlacedPicture placed = adjusted(rect, fit);
  m_inner.drawJpeg(jpeg, placed.fit, placed.rect);
}

void AdjustedSurface::drawFittedPicture(const imaging::Image& picture, const PictureFit& fit,
                                        const queue::Placement& rect) {
  const PlacedPicture placed = adjusted(rect, fit);
  m_inner.drawFittedPicture(picture, placed.fit, placed.rect);
}

// Only the text's anchor point moves; the glyphs are neither scaled nor oversprayed.
void AdjustedSurface::drawText(int32_t x, int32_t y, const std::string& text) {
  m_inner.drawText(roundToInt(correctedX(m_page, m_calibration, x)), roundToInt(correctedY(m_page, m_calibration, y)),
                   text);
}

// Frames and lines are corrected as inclusive rectangles, so their pixels follow the same rounding
// as the pictures they surround.
void AdjustedSurface::drawFrame(const queue::Placement& rect) {
  m_inner.drawFrame(correctedRect(m_page, m_calibration, rect));
}

void AdjustedSurface::drawLine(const queue::Placement& line) {
  m_inner.drawLine(correctedRect(m_page, m_calibration, line));
}

}  // namespace lumora::print
