#pragma once

// Geometry of the page preview beside the queue: its size for the printer's
// page, the mapping from printer pixels to preview pixels, the cells of the
// sample page, the caption and the central cut of "Crop Image" pictures.
// The preview widget only paints what these return.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "queue/layout_engine.h"
#include "queue/layout_options.h"
#include "queue/print_device.h"
#include "queue/print_queue.h"

namespace lumora::queue {

struct PreviewRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};

// The preview for a longest side of `longest` pixels, with the page's
// proportions in inches.
[[nodiscard]] Size previewSize(const PrinterMetrics& metrics, int32_t longest);

// A printer rectangle on the preview's page area of (width - 5) x
// (height - 5) pixels.
[[nodiscard]] PreviewRect toPreview(const Placement& placement, Size preview, const PrinterMetrics& metrics);

// The cells drawn on the sample page, in preview pixels: the template's
// cells (and the sideways row), or in "Manual" one cell at the manual
// position held inside the page area.
[[nodiscard]] std::vector<PreviewRect> sampleCells(const LayoutState& state, const PrinterMetrics& metrics,
                                                   const PageTemplate& grid, Size preview);

// "Sample: 8.0 x 10.5 in.  (300 x 300)" or "Actual: ..." when the queue
// has entries; Metric shows millimetres.
[[nodiscard]] std::string previewCaption(const PrinterMetrics& metrics, Unit unit, bool queueEmpty);

// The part of a picture (already turned to the rectangle's orientation)
// that "Crop Image" keeps: a band with the rectangle's proportions;
// std::nullopt when the proportions agree within 1%. The band starts
// trunc(position x room) into the room it leaves, `drawnPosition` being in
// the axes of the turned picture (queue/frame_cut.h): the default is the
// central band, starting at room div 2.
struct PictureCut {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const PictureCut&, const PictureCut&) = default;
};
[[nodiscard]] std::optional<PictureCut> cropImageCut(int32_t pictureWidth, int32_t pictureHeight,
                                                     const Placement& placement, int32_t dpiX, int32_t dpiY,
                                                     FramePosition drawnPosition = {});

}  // namespace lumora::queue
