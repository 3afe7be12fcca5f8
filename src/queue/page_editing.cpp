/*
 * Turns pointer positions and button presses in the full page editor into new placements and box
 * texts. Clicks are hit-tested against the on-screen rectangles, last first. Moves map the
 * outline's corner back to printer pixels with the inverse of the preview mapping, while resizing,
 * the 25% steps and refitting keep left and top and change only right and bottom. Right and bottom
 * are the last pixels covered, so sizes and the room left are counted with a +1 or -1.
 */
#include "queue/page_editing.h"

#include <algorithm>
#include <cstdlib>

#include "common/numeric.h"
#include "queue/units.h"

namespace lumora::queue {

namespace {

using Real = long double;

// The reach is inclusive on both sides, giving a 7 pixel wide band around each corner.
constexpr int kGrabDistance = 3;

bool near(int a, int b) {
  return std::abs(a - b) <= kGrabDistance;
}

// Page image pixels back to printer pixels: the inverse of the drawing's
// mapping, so a moved picture lands exactly under its outline.
int32_t toPrinter(int value, int32_t imageLength, int32_t pageLength) {
  // The page area is 5 pixels smaller than the image, as in toPreview. For example, with an image
  // 405 wide and a page 2400 printer pixels wide, value 100 maps to 100 * 2400 / 400 = 600.
  const int32_t area = imageLength - 5;
  // An image of 5 pixels or less has no area, so 0 is returned instead of dividing by zero or by a
  // negative number.
  if (area <= 0) return 0;
  return roundToInt(static_cast<Real>(value) * pageLength / area);
}

std::string inches(Real value) {
  return formatFixed(static_cast<double>(value), 2);
}

}  // namespace

Size editorPageSize(const PrinterMetrics& metrics, int32_t roomWidth, int32_t clientHeight) {
  // For example, room 600 and client height 700 give min(595, 660) = 595; the floor of 20 keeps a
  // tiny window from giving a useless page image.
  const int32_t longest = std::max(std::min(roomWidth - 5, clientHeight - 40), 20);
  return previewSize(metrics, longest);
}

int rectangleAt(const std::vector<PreviewRect>& rects, Point point) {
  // Searching from the back means the last rectangle holding the point wins where rectangles
  // overlap.
  for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i) {
    const PreviewRect& r = rects[static_cast<size_t>(i)];
    if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) return i;
  }
  return -1;
}

CornerHit cornerAt(const std::vector<PreviewRect>& rects, Point point) {
  for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i) {
    const PreviewRect& r = rects[static_cast<size_t>(i)];
    // The upper left is tested first, so on a rectangle small enough for both corners to be in
    // reach, the click moves the entry rather than resizing it.
    if (near(point.x, r.left) && near(point.y, r.top)) return {i, Corner::UpperLeft};
    if (near(point.x, r.right) && near(point.y, r.bottom)) return {i, Corner::LowerRight};
  }
  return {};
}

Placement movedPlacement(const Placement& placement, Point outlineTopLeft, Size pageImage,
                         const PrinterMetrics& metrics) {
  // Only the corner is mapped back; the spans are taken unchanged from the placement, so rounding
  // in the mapping can never change the entry's size.
  const int32_t left = toPrinter(outlineTopLeft.x, pageImage.width, metrics.pageWidth);
  const int32_t top = toPrinter(outlineTopLeft.y, pageImage.height, metrics.pageHeight);
  // The sums are formed in 64 bits before saturate narrows them.
  return {left, top, saturate(int64_t{left} + placement.spanX()), saturate(int64_t{top} + placement.spanY())};
}

std::optional<Placement> resizedPlacement(const Placement& placement, const PreviewRect& onScreen, int pointerX) {
  const int screenSpan = onScreen.right - onScreen.left;
  if (screenSpan <= 0) return std::nullopt;
  // f is the pointer's distance from the on-screen left edge over the on-screen width. For
  // example, a span of 100 with the pointer 150 in gives f = 1.5, so a printer span of 200 becomes
  // 300.
  const Real f = static_cast<Real>(pointerX - onScreen.left) / screenSpan;
  Placement resized = placement;
  // Both spans are scaled by the same f, so the entry keeps its proportions.
  resized.right = roundToInt(placement.spanX() * f + placement.left);
  resized.bottom = roundToInt(placement.spanY() * f + placement.top);
  // A drag to or past the left edge leaves no picture to print.
  if (resized.right <= resized.left || resized.bottom <= resized.top) return std::nullopt;
  return resized;
}

std::optional<Placement> largerPlacement(const Placement& placement, const PrinterMetrics& metrics) {
  // For example, a span of 800 becomes 1000. The check is against the whole usable size, not the
  // room left after `left`.
  const int32_t spanX = roundToInt(placement.spanX() * 1.25L);
  const int32_t spanY = roundToInt(placement.spanY() * 1.25L);
  if (spanX > metrics.usableWidth || spanY > metrics.usableHeight) return std::nullopt;
  return Placement{placement.left, placement.top, saturate(int64_t{placement.left} + spanX),
                   saturate(int64_t{placement.top} + spanY)};
}

std::optional<Placement> smallerPlacement(const Placement& placement, const PrinterMetrics& metrics) {
  // For example, a span of 75 becomes 60, which is 0.2 inch at 300 dpi and so allowed; 74 becomes
  // 59 and is refused.
  const int32_t spanX = roundToInt(placement.spanX() / 1.25L);
  const int32_t spanY = roundToInt(placement.spanY() / 1.25L);
  // This is checked before the divisions by dpi below.
  if (metrics.dpiX <= 0 || metrics.dpiY <= 0) return std::nullopt;
  // In double, as the bounds limit is written: 60 / 300 is exactly 0.2 there.
  if (static_cast<double>(spanX) / metrics.dpiX < kMinimumBound ||
      static_cast<double>(spanY) / metrics.dpiY < kMinimumBound) {
    return std::nullopt;
  }
  return Placement{placement.left, placement.top, placement.left + spanX, placement.top + spanY};
}

Placement refitAtPlace(const Placement& placement, ImageSize effective, Bounds bounds, FitMode mode,
                       const PrinterMetrics& metrics) {
  // Turning the bounds is not an editor choice: the image turns instead.
  // Sizes in pixels, as when the image was added (a 4 x 6 inch print at
  // 300 dpi is 1200 x 1800 pixels); "Crop Image" counts hundredths.
  const FitMode editorMode = mode == FitMode::CropImage ? FitMode::CropImage : FitMode::RotateImage;
  const ImageSize size = fittedPixels(effective, bounds, editorMode, metrics, 100);
  // Right is left + width - 1: a 1200 pixel wide fit gives right = left + 1199. Sizes below 1 are
  // raised to 1, so the result always covers at least one pixel.
  return {placement.left, placement.top, saturate(int64_t{placement.left} + std::max(size.width, 1) - 1),
          saturate(int64_t{placement.top} + std::max(size.height, 1) - 1)};
}

EntryDetails entryDetails(const Placement& placement, const PrinterMetrics& metrics, Unit unit) {
  // A dpi below 1 is raised to 1, so the divisions below never divide by zero.
  const Real dpiX = std::max(metrics.dpiX, 1);
  const Real dpiY = std::max(metrics.dpiY, 1);
  const auto size = [unit](Real inchesValue) {
    return unit == Unit::Metric ? formatFixed(static_cast<double>(inchesValue * kMmPerInch), 0) : inches(inchesValue);
  };
  EntryDetails details;
  // Only the print size follows the unit; the four location texts are always in inches.
  details.printWidth = size(placement.width() / dpiX);
  details.printHeight = size(placement.height() / dpiY);
  details.top = inches(placement.top / dpiY);
  // This is the room below the last covered pixel. For example, usableHeight 3000 and bottom 2399
  // at 300 dpi give 600 / 300 = "2.00".
  details.bottomRoom = inches((metrics.usableHeight - placement.bottom - 1) / dpiY);
  details.left = inches(placement.left / dpiX);
  details.rightRoom = inches((metrics.usableWidth - placement.right - 1) / dpiX);
  return details;
}

int annotationLimit(const Placement& placement, int32_t captionWidth) {
  // A caption width of zero or less gives 0 rather than a division by it.
  if (captionWidth <= 0) return 0;
  // The quotient is truncated, and a negative span gives 0. For example, span 1199 with an "H" 30
  // pixels wide allows 39 characters.
  return std::max(truncDiv(placement.spanX(), captionWidth), 0);
}

std::string pageBreakItemText(const QueueEntry& entry) {
  return entry.startsNewPage() ? "REMOVE page break" : "PUSH to next page";
}

std::string pageEditorTitle(int32_t page, int32_t pageCount) {
  return "Full Page Editor (page " + std::to_string(page) + " of " + std::to_string(pageCount) + ")";
}

EditorClipboard clipboardOf(const QueueEntry& entry) {
  return {entry.fileName, entry.line, entry.annotation, entry.placement, entry.framePosition};
}

}  // namespace lumora::queue
