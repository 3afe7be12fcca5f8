#pragma once

// The colour profile of the monitor, as colour-managed X11 desktops publish
// it: the _ICC_PROFILE property of the root window. None elsewhere (then
// the screen is taken as sRGB).

#include <optional>

#include "imaging/icc_profile.h"

namespace lumora::document::ui {

[[nodiscard]] std::optional<imaging::IccProfile> monitorProfile();

}  // namespace lumora::document::ui
