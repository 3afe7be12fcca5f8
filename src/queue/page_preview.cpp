/*
 * Maps printer geometry onto the preview: previewSize picks the image size from the page's inch
 * proportions, toPreview scales printer pixels into that image less a 5 pixel strip, and
 * sampleCells and previewCaption use both to draw the sample page. cropImageCut works in picture
 * pixels and chooses which band of a picture "Crop Image" keeps.
 */
#include "queue/page_preview.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"
#include "queue/units.h"

namespace lumora::queue {

using Real = long double;

Size previewSize(const PrinterMetrics& metrics, int32_t longest) {
  // Proportions are taken in inches, so unequal dpiX and dpiY still give the page's true shape.
  // Whether the page is tall is judged on the usable area.
  const Real pageWidthIn = static_cast<Real>(metrics.pageWidth) / metrics.dpiX;
  const Real pageHeightIn = static_cast<Real>(metrics.pageHeight) / metrics.dpiY;
  const bool tall =
      static_cast<Real>(metrics.usableHeight) / metrics.dpiY >= static_cast<Real>(metrics.usableWidth) / metrics.dpiX;
  if (pageWidthIn <= 0 || pageHeightIn <= 0) return {longest, longest};
  // For example, an 8.5 x 11 inch page with longest 400 gives round(8.5 * 400 / 11) = 309 x 400.
  if (tall) return {roundToInt(pageWidthIn * longest / pageHeightIn), longest};
  return {longest, roundToInt(pageHeightIn * longest / pageWidthIn)};
}

PreviewRect toPreview(const Placement& placement, Size preview, const PrinterMetrics& metrics) {
  const auto mapX = [&](int32_t x) {
    // A page width of zero or less maps every x to 0 instead of dividing by it.
    return metrics.pageWidth > 0 ? roundToInt(static_cast<Real>(x) * (preview.width - 5) / metrics.pageWidth) : 0;
  };
  const auto mapY = [&](int32_t y) {
    return metrics.pageHeight > 0 ? roundToInt(static_cast<Real>(y) * (preview.height - 5) / metrics.pageHeight) : 0;
  };
  return {mapX(placement.left), mapY(placement.top), mapX(placement.right), mapY(placement.bottom)};
}

std::vector<PreviewRect> sampleCells(const LayoutState& state, const PrinterMetrics& metrics, const PageTemplate& grid,
                                     Size preview) {
  std::vector<PreviewRect> cells;
  if (!grid.hasCells()) return cells;
  const Point margins = marginOffset(state, metrics);
  if (state.layoutMode == LayoutMode::Manual) {
    // One cell where a placed entry would sit.
    int64_t left = roundToInt(static_cast<Real>(metrics.dpiX) * state.manualX);
    int64_t top = roundToInt(static_cast<Real>(metrics.dpiY) * state.manualY);
    // w and h are the spans: the cell's last pixel lies at left + w.
    const int64_t w = grid.cellWidth - 1;
    const int64_t h = grid.cellHeight - 1;
    // A cell running past the usable area is slid back until its last pixel is the area's last.
    // For example, usableWidth 2400, w 1199 and left 1500 give left 1200.
    if (left + w > metrics.usableWidth - 1) left = metrics.usableWidth - 1 - w;
    if (top + h > metrics.usableHeight - 1) top = metrics.usableHeight - 1 - h;
    // The margins are added only after the clamp, since the clamp works in usable-area
    // coordinates.
    const Placement cell{saturate(left + margins.x), saturate(top + margins.y), saturate(left + w + margins.x),
                         saturate(top + h + margins.y)};
    PreviewRect r = toPreview(cell, preview, metrics);
    // The same slide is repeated in preview pixels to keep rounding from pushing the cell past the
    // page area; the on-screen width stays.
    if (r.right > preview.width - 6) {
      r.left -= r.right - (preview.width - 5);
      r.right = preview.width - 5;
    }
    if (r.bottom > preview.height - 6) {
      r.top -= r.bottom - (preview.height - 5);
      r.bottom = preview.height - 5;
    }
    cells.push_back(r);
    return cells;
  }
  // The sideways row is left out here and added once below.
  for (int32_t row = 0; row < grid.placementRows(); ++row) {
    for (int32_t col = 0; col < grid.cols; ++col) {
      const int32_t x = margins.x + grid.colX[col];
      const int32_t y = margins.y + grid.rowY[row];
      cells.push_back(toPreview({x, y, x + grid.cellWidth - 1, y + grid.cellHeight}, preview, metrics));
    }
  }
  if (grid.sidewaysRow) {
    const int32_t x = margins.x + grid.sidewaysX;
    const int32_t y = margins.y + grid.rowY[grid.rows - 1];
    // The sideways cell swaps width and height.
    cells.push_back(toPreview({x, y, x + grid.cellHeight - 1, y + grid.cellWidth}, preview, metrics));
  }
  return cells;
}

std::string previewCaption(const PrinterMetrics& metrics, Unit unit, bool queueEmpty) {
  const double width = static_cast<double>(metrics.usableWidth) / metrics.dpiX;
  const double height = static_cast<double>(metrics.usableHeight) / metrics.dpiY;
  std::string caption = queueEmpty ? "Sample: " : "Actual: ";
  if (unit == Unit::Metric) {
    caption += formatFixed(width * kMmPerInch, 0, 3) + " x " + formatFixed(height * kMmPerInch, 0, 3) + " mm.  (";
  } else {
    caption += formatFixed(width, 1, 3) + " x " + formatFixed(height, 1, 3) + " in.  (";
  }
  return caption + std::to_string(metrics.dpiX) + " x " + std::to_string(metrics.dpiY) + ")";
}

namespace {

// Truncated, so the middle (0.5) starts at room div 2 as it always did.
int32_t bandStart(int32_t room, double position) {
  // NaN or infinity falls back to the middle, 0.5. For example, a room of 101 at 0.5 starts at
  // trunc(50.5) = 50.
  const double held = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.5;
  return std::clamp(truncToInt(static_cast<long double>(held) * room), 0, room);
}

}  // namespace

std::optional<PictureCut> cropImageCut(int32_t pictureWidth, int32_t pictureHeight, const Placement& placement,
                                       int32_t dpiX, int32_t dpiY, FramePosition drawnPosition) {
  // A picture with no pixels, or a dpi of zero or less, gives no cut, and the picture is drawn
  // whole.
  if (pictureWidth <= 0 || pictureHeight <= 0 || dpiX <= 0 || dpiY <= 0) return std::nullopt;
  // The span plus 1 counts the pixels covered: a span of 1199 at 300 dpi is 4 inches.
  const Real rectWidthIn = static_cast<Real>(placement.spanX() + 1) / dpiX;
  const Real rectHeightIn = static_cast<Real>(placement.spanY() + 1) / dpiY;
  if (rectWidthIn <= 0 || rectHeightIn <= 0) return std::nullopt;
  const Real pictureRatio = static_cast<Real>(pictureWidth) / pictureHeight;
  const Real r = rectWidthIn / rectHeightIn / pictureRatio;
  // r is 1 when the rectangle and the picture share proportions; within 1% no cut is made.
  if (std::fabs(r - 1) <= 0.01L) return std::nullopt;
  PictureCut cut{0, 0, pictureWidth, pictureHeight};
  // When the rectangle is relatively wider, the full width is kept and the height is cut. For
  // example, a 3000 x 2000 picture in a 6 x 3 inch rectangle keeps round(3 * 3000 / 6) = 1500
  // rows; the room is 500, so the band starts at y = 250 by default.
  if (rectWidthIn / rectHeightIn >= pictureRatio) {
    // The clamp keeps the band between 1 pixel and the whole picture.
    cut.height = std::clamp(roundToInt(rectHeightIn * pictureWidth / rectWidthIn), 1, pictureHeight);
    cut.y = bandStart(pictureHeight - cut.height, drawnPosition.y);
  } else {
    cut.width = std::clamp(roundToInt(rectWidthIn * pictureHeight / rectHeightIn), 1, pictureWidth);
    cut.x = bandStart(pictureWidth - cut.width, drawnPosition.x);
  }
  return cut;
}

}  // namespace lumora::queue
