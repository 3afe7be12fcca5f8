/*
 * Holds the rules behind the page setup windows, so the windows only show messages and pass on
 * choices. orientationChangeNeedsWarning decides whether to ask first, and applyOrientationChoice
 * then stores the answer with the same test. Margins are checked in inches against the page size
 * in printer pixels, and the manual position is held to the usable area.
 */
#include "queue/page_setup.h"

#include <algorithm>

namespace lumora::queue {

std::optional<std::string> checkMargins(const Margins& margins, const PrinterMetrics& metrics) {
  // The negated test catches NaN as well as negative values.
  const auto negativeOrNaN = [](double value) { return !(value >= 0); };
  // Left and right are checked first, so when both pairs are too large only their message is
  // shown.
  if (negativeOrNaN(margins.left) || negativeOrNaN(margins.right) ||
      (margins.left + margins.right) * metrics.dpiX > metrics.pageWidth) {
    return std::string("Left and/or right margin too large.\nNo room for images.");
  }
  if (negativeOrNaN(margins.top) || negativeOrNaN(margins.bottom) ||
      (margins.top + margins.bottom) * metrics.dpiY > metrics.pageHeight) {
    return std::string("Top and/or bottom margin too large.\nNo room for images.");
  }
  return std::nullopt;
}

ManualPosition clampManualPosition(ManualPosition position, const PrinterMetrics& metrics) {
  // For example, at 300 dpi with usableWidth 2400, x = 9 becomes 8.0.
  if (static_cast<double>(metrics.dpiX) * position.x >= metrics.usableWidth) {
    position.x = static_cast<double>(metrics.usableWidth) / metrics.dpiX;
  }
  if (static_cast<double>(metrics.dpiY) * position.y > metrics.usableHeight) {
    position.y = static_cast<double>(metrics.usableHeight) / metrics.dpiY;
  }
  // NaN fails the upper tests above untouched and is set to 0 here, because it also fails >= 0.
  if (!(position.x >= 0)) position.x = 0;
  if (!(position.y >= 0)) position.y = 0;
  return position;
}

bool orientationChangeNeedsWarning(const LayoutState& state, bool queueEmpty, Orientation chosen) {
  // The comparison is against what the printer reported at the last template step, not against the
  // stored choice.
  return state.layoutMode == LayoutMode::Freehand && !queueEmpty && chosen != state.previousOrientation;
}

std::string_view orientationChangeWarning() {
  return "WARNING - Changing orientation will remove manual\nplacement and reset positions.  Continue?";
}

void applyOrientationChoice(LayoutState& state, bool queueEmpty, std::string_view chosenText) {
  state.orientation = orientationFromText(chosenText);
  // This repeats the warning's test on the parsed text, so it must be called only after the user
  // has confirmed.
  if (state.layoutMode == LayoutMode::Freehand && !queueEmpty && state.orientation != state.previousOrientation) {
    state.layoutMode = LayoutMode::Center;
  }
}

bool freehandAddNeedsWarning(LayoutMode mode, int selectedFiles) {
  // Adding one file, or none, needs no warning.
  return mode == LayoutMode::Freehand && selectedFiles > 1;
}

std::string_view freehandAddWarning() {
  return "WARNING - You have selected multiple images.\nIf you add the images while still in the\n"
         "\"Freehand\" mode, all images will be dropped at\nthe same location on the current page.  You can\n"
         "separate them by dragging them in the page editor.\n\nWould you still like to add these images?";
}

}  // namespace lumora::queue
