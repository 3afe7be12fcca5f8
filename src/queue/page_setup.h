#pragma once

// Rules of the page setup windows and choices that need no window: the
// margins check, the manual position limits, and what a change of
// orientation or layout mode does.

#include <optional>
#include <string>
#include <string_view>

#include "queue/layout_options.h"
#include "queue/print_device.h"

namespace lumora::queue {

struct Margins {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

// The refusal message when the margins (inches) leave no room for images on
// the printable page; std::nullopt when they may be stored. Negative
// margins are refused too: they would place images outside the printable
// area.
[[nodiscard]] std::optional<std::string> checkMargins(const Margins& margins, const PrinterMetrics& metrics);

struct ManualPosition {
  double x = 0;
  double y = 0;
};

// The manual position (inches from the usable area's corner) held inside
// the usable area: x at most usableWidth / dpiX, y at most
// usableHeight / dpiY, and neither below 0.
[[nodiscard]] ManualPosition clampManualPosition(ManualPosition position, const PrinterMetrics& metrics);

// Whether choosing `chosen` must first ask orientationChangeWarning(): in
// "Freehand" with entries, a different orientation loses the placements.
[[nodiscard]] bool orientationChangeNeedsWarning(const LayoutState& state, bool queueEmpty, Orientation chosen);
[[nodiscard]] std::string_view orientationChangeWarning();

// Applies a confirmed orientation choice (any text but the two items means
// "Portrait"): in "Freehand" with entries and a real change, the layout
// mode falls back to "Center". The device is set by the template step.
void applyOrientationChoice(LayoutState& state, bool queueEmpty, std::string_view chosenText);

// Adding several files at once in "Freehand" drops them all at one point;
// the user is asked first.
[[nodiscard]] bool freehandAddNeedsWarning(LayoutMode mode, int selectedFiles);
[[nodiscard]] std::string_view freehandAddWarning();

}  // namespace lumora::queue
