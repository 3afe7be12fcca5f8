#pragma once

// Where a main window opens: where it was saved when that place is still on
// a screen, otherwise about three quarters of the primary screen, centred.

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

// `saved` is used when it is not smaller than `minimum` and lies wholly on
// one of `screens` (their available areas; the first is the primary). Else
// the window takes three quarters of the primary screen each way (at least
// `minimum`, at most the screen) and is centred on it.
[[nodiscard]] ScreenRect initialWindowRect(const std::optional<ScreenRect>& saved,
                                           const std::vector<ScreenRect>& screens, ScreenRect minimum);

}  // namespace lumora
