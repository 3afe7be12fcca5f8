#pragma once

// Bound fitting: the largest rectangle of an image's proportions that fits
// its print bounds, turning the image or the bounds by 90 degrees when their
// orientations disagree. The result is a size at the page origin (or at the
// Freehand drop point); the layout engine moves it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/pixel_size.h"
#include "queue/layout_options.h"
#include "queue/print_device.h"
#include "queue/print_queue.h"

namespace lumora::queue {

using ImageSize = PixelSize;

// Crop fractions of a filter: each a fraction of the image's width or
// height. No crop is stored as left == right and top == bottom.
struct CropFractions {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  [[nodiscard]] bool empty() const { return left == right && top == bottom; }
};

// The part of an image's filter that changes its shape.
struct FilterGeometry {
  double rotationDegrees = 0;
  CropFractions crop;
};

struct Bounds {
  double x = 4.0;
  double y = 6.0;
};

// Header size turned by a +-90 degree filter rotation, then cut by the
// filter's crop: round((w - 1) * right) - round((w - 1) * left), likewise
// for the height. A side may come out 0 (or less): such an image cannot be
// fitted.
[[nodiscard]] ImageSize effectiveSize(ImageSize header, const std::optional<FilterGeometry>& filter);

[[nodiscard]] inline bool canBeFitted(ImageSize effective) {
  return effective.width > 0 && effective.height > 0;
}

// The printed size in pixels of an image fitted to `bounds`: the side that
// fills takes round(dpi x bound) pixels, the other follows the proportions.
// "Crop Image" gives the bounds' proportions counted in 1/`cropScale` inch;
// "Rotate Bounds" turns the bounds, "Rotate Image" the image, when their
// orientations disagree. A side may come out 0 for bounds cut to nothing.
[[nodiscard]] ImageSize fittedPixels(ImageSize effective, Bounds bounds, FitMode mode, const PrinterMetrics& metrics,
                                     int cropScale);

// Placement of a newly added image: at `origin` (printer pixels; (0, 0) but
// for Freehand drops), shifted left and up so it ends inside the usable
// area (left or top may go negative when it is larger than that area).
// "Crop Image" gives the image the bounds' proportions at tenths of an inch.
// `effective` must be fittable.
[[nodiscard]] Placement fitWhenAdding(ImageSize effective, Bounds bounds, FitMode mode, const PrinterMetrics& metrics,
                                      Point origin = {});

// Placement of an entry re-fitted in place, at (0, 0) and not shifted;
// "Crop Image" uses hundredths of an inch. `effective` must be fittable.
[[nodiscard]] Placement fitWhenRefitting(ImageSize effective, Bounds bounds, FitMode mode,
                                         const PrinterMetrics& metrics);

// The current bounds limited as the template limits them.
[[nodiscard]] Bounds limitedBounds(Bounds bounds, const PrinterMetrics& metrics);

// A Freehand drop on the sample page, preview pixels, in printer pixels:
// round(drop / (preview - 5) * usable) on each axis.
[[nodiscard]] Point freehandDropToPrinter(Point drop, Size preview, const PrinterMetrics& metrics);

// What the queue needs to know of an image file: its effective size and
// whether it has a filter file. std::nullopt when its header cannot be read.
struct ImageFacts {
  ImageSize effective;
  bool filtered = false;
};
using ImageFactsLookup = std::function<std::optional<ImageFacts>(const std::string& fileName)>;

// Re-fits every selected entry (every entry, selecting them all, when none
// is selected) with the limited current bounds and `state.fitMode`, and
// rebuilds their queue lines. Entries whose image cannot be read or has a
// zero side are left as they are. Returns the number re-fitted.
int refitEntries(PrintQueue& queue, const LayoutState& state, const PrinterMetrics& metrics,
                 const ImageFactsLookup& lookup);

// The "Apply to images in the queue" question for `selectedCount` selected
// entries (0: none selected, all will be asked for).
[[nodiscard]] std::string applyBoundsQuestion(int selectedCount);

// True when the picture must be turned by 90 degrees to be drawn in
// `placement`: the rectangle is portrait (in inches) and the picture wider
// than tall, or the other way round. Square rectangles or pictures never
// turn. Every drawer (preview, page editor, printer) asks this.
[[nodiscard]] bool turnsAtDrawTime(const Placement& placement, int32_t dpiX, int32_t dpiY, ImageSize delivered);

}  // namespace lumora::queue
