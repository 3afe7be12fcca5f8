/*
 * Loads a picture's display form and fits its colours to the screen. loadScreenImage reads the
 * embedded profile only when a display conversion or a soft proof is set up. When it converts, it
 * loads the picture with gamma 1.0, converts or proofs it, and applies the monitor gamma last.
 * screenPictureLoader wraps this in a thumbnail loader whose closure keeps its own copies of the
 * gamma, filter and colour settings. The codec, however, is held by reference and must outlive the
 * loader.
 */
#include "viewer/screen_colour.h"

#include "imaging/icc_profile.h"

namespace lumora::viewer {

enhance::DisplayImage loadScreenImage(imaging::ImageCodec& codec, const std::string& file, queue::ImageSize wanted,
                                      double monitorGamma, const enhance::GlobalFilter& global,
                                      const ScreenColour& colour) {
  // A proof counts only when its printer profile reports managed(); otherwise only the display
  // side can cause a conversion.
  const bool proofing = colour.proof.has_value() && colour.proof->managed();
  std::optional<imaging::IccProfile> source;
  bool converting = proofing;
  if (colour.display || proofing) {
    source = imaging::readEmbeddedProfile(file);
    // With a display and no proof, the display decides from the source profile, which may be
    // absent, whether any conversion is needed at all.
    converting = proofing || (colour.display && colour.display->converts(source));
  }
  // The conversion works on the picture's own values: the gamma comes after.
  enhance::DisplayImage shown =
      enhance::loadDisplayImage(codec, file, wanted, true, converting ? 1.0 : monitorGamma, global);
  // A failed load, or one needing no conversion, already carries the monitor gamma and is returned
  // unchanged.
  if (!shown.ok() || !converting) return shown;
  const print::DisplayColour plainScreen;
  // Without a display, the proof runs through a default-constructed DisplayColour.
  const print::DisplayColour& screen = colour.display ? *colour.display : plainScreen;
  if (proofing) {
    (void)screen.proofOnScreen(shown.picture, source, *colour.proof, colour.markGamut);
  } else {
    screen.toScreen(shown.picture, source);
  }
  // Because the load used gamma 1.0 whenever converting, the monitor gamma is applied exactly
  // once, after the colour work.
  enhance::applyGamma(shown.picture, monitorGamma);
  return shown;
}

files::PictureLoader screenPictureLoader(imaging::ImageCodec& codec, double monitorGamma,
                                         const enhance::GlobalFilter& global, ScreenColour colour) {
  return files::displayPictureLoader(codec, [&codec, monitorGamma, global, colour = std::move(colour)](
                                                const std::string& path, queue::ImageSize wanted) {
    return loadScreenImage(codec, path, wanted, monitorGamma, global, colour);
  });
}

}  // namespace lumora::viewer
