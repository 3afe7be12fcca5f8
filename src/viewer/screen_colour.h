#pragma once

// Pictures for the screen with colour management: the display form of an
// image (filtered, at the size shown) converted from its own profile to the
// monitor's, or in the soft proof as the printer profile will print it, and
// only then given the monitor gamma. Every window's pictures come through
// here, so the slide show, the previews and the page editor agree.

#include <memory>
#include <optional>
#include <string>

#include "enhance/filtered_pipeline.h"
#include "files/thumbnail_cache.h"
#include "print/colour_management.h"

namespace lumora::viewer {

struct ScreenColour {
  // Null: an sRGB screen and no conversion at all.
  std::shared_ptr<const print::DisplayColour> display;
  // Set: the soft proof through this printer profile.
  std::optional<print::PrinterColour> proof;
  bool markGamut = false;
  friend bool operator==(const ScreenColour&, const ScreenColour&) = default;
};

[[nodiscard]] enhance::DisplayImage loadScreenImage(imaging::ImageCodec& codec, const std::string& file,
                                                    queue::ImageSize wanted, double monitorGamma,
                                                    const enhance::GlobalFilter& global, const ScreenColour& colour);

// Loads thumbnails through loadScreenImage, so the grid shows a photo in the
// colours every other window shows it in.
[[nodiscard]] files::PictureLoader screenPictureLoader(imaging::ImageCodec& codec, double monitorGamma,
                                                       const enhance::GlobalFilter& global, ScreenColour colour);

}  // namespace lumora::viewer
