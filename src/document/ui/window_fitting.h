#pragma once

// Windows kept inside the desktop's available area (the screen less its
// panels), the window manager's frame included, so no title bar or bottom
// edge ends up off the screen.

#include <QRect>

#include "common/window_placement.h"

class QWidget;

namespace lumora::document::ui {

// The margins the window manager's frame adds around `window`: its own once
// it is framed; before that, those of a framed window of the program (its
// parent's window first, else the active one), since one window manager
// frames them alike; none when nothing is framed (no window manager).
[[nodiscard]] FrameMargins frameMarginsOf(const QWidget& window);

// The available area of the screen `window` is on, or will open on.
[[nodiscard]] ScreenRect availableAreaOf(const QWidget& window);

[[nodiscard]] inline QRect toQRect(const ScreenRect& r) {
  return QRect(r.left, r.top, r.width, r.height);
}
[[nodiscard]] inline ScreenRect toScreenRect(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

// Gives `window` the frame `frame` (screen pixels): its client area is that
// less the frame's margins.
void setFrameRect(QWidget& window, const ScreenRect& frame);

// The frame `window` would take when shown at its current size: its
// geometry plus the frame's margins.
[[nodiscard]] ScreenRect expectedFrameOf(const QWidget& window);

// Keeps `window`'s frame inside its screen's available area: at every
// showing, and again when the window manager has framed it (the margins
// are known only then). Moved, and shrunk when larger than the area. Once
// the window is up, where the user puts it is left alone.
void keepOnScreen(QWidget& window);

}  // namespace lumora::document::ui
