#pragma once

// The resolution a photo prints at: image pixels per printed inch along
// each side of its placement, after the turn and the "Crop Image" cut that
// the print job makes. Shown beside every placement so a user sees, before
// printing, which prints will be soft.

#include <cstdint>
#include <string>

#include "queue/bound_fitting.h"
#include "queue/layout_options.h"
#include "queue/print_queue.h"

namespace lumora::print {

struct PrintResolution {
  double ppiX = 0;
  double ppiY = 0;
  // The coarser side decides how sharp the print is.
  [[nodiscard]] double lowest() const { return ppiX < ppiY ? ppiX : ppiY; }
};

// `effective`: the image's size after its filter (queue::effectiveSize).
// `captionBandHeight`: the printer pixels the caption lines printed under
// the picture take (one caption height per line, 0 without captions); the
// picture shrinks to leave room for them, as the print job draws it.
// Zero when the image or the placement has no size.
[[nodiscard]] PrintResolution printResolution(queue::ImageSize effective, const queue::Placement& placement,
                                              int32_t dpiX, int32_t dpiY, queue::FitMode fitMode,
                                              int32_t captionBandHeight = 0);

// The resolution below which a print counts as soft: the interpolation
// threshold, or 160 dpi (its default) when interpolation is off.
[[nodiscard]] int32_t softPrintLimit(int32_t interpolationThreshold);
[[nodiscard]] bool printsSoft(const PrintResolution& resolution, int32_t interpolationThreshold);

// "212 ppi" (the lowest side, whole pixels per inch).
[[nodiscard]] std::string resolutionText(const PrintResolution& resolution);

}  // namespace lumora::print
