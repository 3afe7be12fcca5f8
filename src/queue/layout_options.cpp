/*
 * Converts the layout option enums to and from the texts the windows and files use, and holds
 * copies and finishing lengths to their ranges. Each reader searches the same mode list through
 * its writer, so a text is read back exactly when the writer produces it, and any other text gives
 * the first mode.
 */
#include "queue/layout_options.h"

#include <algorithm>

namespace lumora::queue {

std::string_view fitModeText(FitMode mode) {
  switch (mode) {
    case FitMode::RotateImage: return "Rotate Image";
    case FitMode::RotateBounds: return "Rotate Bounds";
    case FitMode::CropImage: return "Crop Image";
  }
  // A value outside the listed enumerators falls through the switch and is shown under the default
  // text.
  return "Rotate Image";
}

FitMode fitModeFromText(std::string_view text) {
  // Matching through fitModeText keeps both directions in step: adding a mode to the switch and to
  // kFitModes is enough.
  for (FitMode mode : kFitModes) {
    if (fitModeText(mode) == text) return mode;
  }
  return FitMode::RotateImage;
}

std::string_view layoutModeText(LayoutMode mode) {
  switch (mode) {
    case LayoutMode::Center: return "Center";
    case LayoutMode::Compact: return "Compact";
    case LayoutMode::Template: return "Template";
    case LayoutMode::Optimize: return "Optimize";
    case LayoutMode::Manual: return "Manual";
    case LayoutMode::Freehand: return "Freehand";
  }
  return "Center";
}

LayoutMode layoutModeFromText(std::string_view text) {
  for (LayoutMode mode : kLayoutModes) {
    if (layoutModeText(mode) == text) return mode;
  }
  return LayoutMode::Center;
}

std::string_view orientationText(Orientation orientation) {
  return orientation == Orientation::Landscape ? "Landscape" : "Portrait";
}

Orientation orientationFromText(std::string_view text) {
  return text == "Landscape" ? Orientation::Landscape : Orientation::Portrait;
}

int clampCopies(int copies) {
  // For example 0 or -5 becomes 1, and 1000 becomes 999.
  return std::clamp(copies, 1, 999);
}

Finishing heldFinishing(Finishing finishing) {
  // NaN fails both comparisons and becomes 0 with them.
  const auto held = [](double value, double most) { return value > 0 ? std::min(value, most) : 0.0; };
  // For example a gutter of 3.0 becomes 2.0, and -1 becomes 0.
  finishing.gutter = held(finishing.gutter, kMaxGutter);
  finishing.bleed = held(finishing.bleed, kMaxBleed);
  return finishing;
}

}  // namespace lumora::queue
