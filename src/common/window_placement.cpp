/*
 * Window geometry: client area to frame and back, pulling a frame inside a screen area, placing a
 * rectangle beside another, and choosing a window's first position. Edges are summed in int64 and
 * clamped back to int32.
 */
#include "common/window_placement.h"

#include <algorithm>

namespace lumora {

namespace {

int32_t clampToInt(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t rightOf(const ScreenRect& r) {
  return int64_t{r.left} + r.width;
}

int64_t bottomOf(const ScreenRect& r) {
  return int64_t{r.top} + r.height;
}

}  // namespace

ScreenRect frameOf(const ScreenRect& client, const FrameMargins& margins) {
  return {clampToInt(int64_t{client.left} - margins.left), clampToInt(int64_t{client.top} - margins.top),
          clampToInt(int64_t{client.width} + margins.left + margins.right),
          clampToInt(int64_t{client.height} + margins.top + margins.bottom)};
}

ScreenRect clientOf(const ScreenRect& frame, const FrameMargins& margins) {
  // Margins wider than the frame give a zero-sized client, never a negative one.
  return {clampToInt(int64_t{frame.left} + margins.left), clampToInt(int64_t{frame.top} + margins.top),
          clampToInt(std::max<int64_t>(int64_t{frame.width} - margins.left - margins.right, 0)),
          clampToInt(std::max<int64_t>(int64_t{frame.height} - margins.top - margins.bottom, 0))};
}

bool liesInside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && rightOf(inner) <= rightOf(outer) &&
         bottomOf(inner) <= bottomOf(outer);
}

ScreenRect fitInside(const ScreenRect& frame, const ScreenRect& area) {
  // An empty area leaves the frame as it is; with a positive area each clamp below has its upper
  // bound at or above its lower one.
  if (area.width <= 0 || area.height <= 0) return frame;
  ScreenRect fitted = frame;
  fitted.width = std::clamp(frame.width, 0, area.width);
  fitted.height = std::clamp(frame.height, 0, area.height);
  // Past the far edge it moves back; before the near edge it moves forward.
  fitted.left = clampToInt(std::clamp<int64_t>(frame.left, area.left, rightOf(area) - fitted.width));
  // Example: left 1800 and width 400 in an area from 0 to 1920 gives left 1520.
  fitted.top = clampToInt(std::clamp<int64_t>(frame.top, area.top, bottomOf(area) - fitted.height));
  return fitted;
}

ScreenRect besideRect(const ScreenRect& anchor, int32_t width, int32_t height, const ScreenRect& area) {
  const int64_t roomRight = rightOf(area) - rightOf(anchor);
  const int64_t roomLeft = int64_t{anchor.left} - area.left;
  int64_t left = rightOf(anchor);
  // Right of the anchor is preferred: area 0 to 1920, anchor 1500 to 1800, width 400 leaves 120 on
  // the right, so left becomes 1100.
  if (roomRight < width && (roomLeft >= width || roomLeft > roomRight)) left = int64_t{anchor.left} - width;
  return fitInside({clampToInt(left), anchor.top, std::max(width, 0), std::max(height, 0)}, area);
}

ScreenRect initialWindowRect(const std::optional<ScreenRect>& saved, const std::vector<ScreenRect>& screens,
                             ScreenRect minimum) {
  // A saved rectangle is kept only at the minimum size or above and wholly on one screen.
  if (saved && saved->width >= minimum.width && saved->height >= minimum.height) {
    for (const ScreenRect& screen : screens) {
      if (liesInside(*saved, screen)) return *saved;
    }
  }
  const ScreenRect primary = screens.empty() ? ScreenRect{0, 0, minimum.width, minimum.height} : screens.front();
  const int32_t width =
      std::min(std::max(primary.width * 3 / 4, minimum.width), std::max(primary.width, minimum.width));
  const int32_t height =
      std::min(std::max(primary.height * 3 / 4, minimum.height), std::max(primary.height, minimum.height));
  // Example: a 1920x1080 first screen and a 640x480 minimum give 1440x810 at 240, 135; a 2000-wide
  // minimum on that screen gives left -40, still centred.
  return {primary.left + (primary.width - width) / 2, primary.top + (primary.height - height) / 2, width, height};
}

}  // namespace lumora
