#pragma once

// Where windows open on the desktop. Every rectangle is in screen pixels
// (left, top, width, height). A window manager draws a frame (borders and
// a title bar) around a window's client area; the rules that keep a window
// on the screen work on the frame, since a title bar off the screen cannot
// be grabbed.

#include <cstdint>
#include <optional>
#include <vector>

namespace lumora {

struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// What the window manager's frame adds on each side of a client area.
struct FrameMargins {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const FrameMargins&, const FrameMargins&) = default;
};

// The frame around a client area, and the client area inside a frame.
[[nodiscard]] ScreenRect frameOf(const ScreenRect& client, const FrameMargins& margins);
[[nodiscard]] ScreenRect clientOf(const ScreenRect& frame, const FrameMargins& margins);

// Whether `inner` lies wholly in `outer` (edges may touch).
[[nodiscard]] bool liesInside(const ScreenRect& inner, const ScreenRect& outer);

// `frame` held inside `area`: each side no longer than the area's, then
// moved in only as far as needed. An area without width or height leaves
// the frame as it is.
[[nodiscard]] ScreenRect fitInside(const ScreenRect& frame, const ScreenRect& area);

// A window of `width` x `height` (frame) opened beside `anchor`, which it
// must not cover where that can be helped: to its right when it fits there
// within `area`, else to its left when it fits there, else on the side
// with more room; its top at the anchor's top. The result is then held
// inside `area` (fitInside).
[[nodiscard]] ScreenRect besideRect(const ScreenRect& anchor, int32_t width, int32_t height, const ScreenRect& area);

// `saved` is used when it is not smaller than `minimum` and lies wholly on
// one of `screens` (their available areas; the first is the primary). Else
// the window takes three quarters of the primary screen each way (at least
// `minimum`, at most the screen) and is centred on it.
[[nodiscard]] ScreenRect initialWindowRect(const std::optional<ScreenRect>& saved,
                                           const std::vector<ScreenRect>& screens, ScreenRect minimum);

}  // namespace lumora
