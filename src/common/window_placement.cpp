#include "common/window_placement.h"

#include <algorithm>

namespace lumora {

namespace {
bool inside(const ScreenRect& r, const ScreenRect& screen) {
  return r.left >= screen.left && r.top >= screen.top &&
         int64_t{r.left} + r.width <= int64_t{screen.left} + screen.width &&
         int64_t{r.top} + r.height <= int64_t{screen.top} + screen.height;
}
}  // namespace

ScreenRect initialWindowRect(const std::optional<ScreenRect>& saved, const std::vector<ScreenRect>& screens,
                             ScreenRect minimum) {
  if (saved && saved->width >= minimum.width && saved->height >= minimum.height) {
    for (const ScreenRect& screen : screens) {
      if (inside(*saved, screen)) return *saved;
    }
  }
  const ScreenRect primary = screens.empty() ? ScreenRect{0, 0, minimum.width, minimum.height} : screens.front();
  const int32_t width =
      std::min(std::max(primary.width * 3 / 4, minimum.width), std::max(primary.width, minimum.width));
  const int32_t height =
      std::min(std::max(primary.height * 3 / 4, minimum.height), std::max(primary.height, minimum.height));
  return {primary.left + (primary.width - width) / 2, primary.top + (primary.height - height) / 2, width, height};
}

}  // namespace lumora
