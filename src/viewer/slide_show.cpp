/*
 * Window-free slide show rules: the removal question, the start index, the caption and stamp
 * texts, which steps are open, where auto advance goes, and the pointer-to-pixel mapping. Each
 * function works only on its arguments and keeps no state; the window supplies indices, counts and
 * sizes.
 */
#include "viewer/slide_show.h"

#include <chrono>
#include <ctime>

#include "common/numeric.h"
#include "files/auto_rename.h"

namespace lumora::viewer {

std::string removeUncheckedQuestion(int count) {
  // Count 3 gives "Remove 3 images from the queue?" and then "...unchecked for them in this
  // window."; count 1 uses "1 image" and "it".
  const std::string images = count == 1 ? "1 image" : std::to_string(count) + " images";
  return "Remove " + images + " from the queue?\n\"In queue\" was unchecked for " + (count == 1 ? "it" : "them") +
         " in this window.";
}

int slideShowStart(const std::vector<bool>& selected) {
  for (size_t i = 0; i < selected.size(); ++i) {
    if (selected[i]) return static_cast<int>(i);
  }
  // An empty list, or one with nothing selected, starts at the first entry.
  return 0;
}

std::string slideCaption(std::string_view fileName, int32_t width, int32_t height, int index, int count) {
  // Only '/' is taken as a folder separator; a name without one is used whole.
  const size_t slash = fileName.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  return std::string(name) + " (" + std::to_string(width) + " x " + std::to_string(height) + "), Image " +
         std::to_string(index + 1) + " of " + std::to_string(count);
}

std::string slideStamp(int index, bool slideNumber, bool dateTime, std::string_view cameraDateTime,
                       std::string_view fileTime) {
  // Index 4 with both flags gives "5", two blanks, then the camera's date and time.
  std::string stamp = slideNumber ? std::to_string(index + 1) : std::string();
  if (dateTime) {
    if (!stamp.empty()) stamp += "  ";
    stamp += cameraDateTime == "N/A" ? fileTime : cameraDateTime;
  }
  return stamp;
}

std::string slideFileTime(const std::filesystem::path& file) {
  return files::modificationTimeText(file);
}

SlideSteps slideSteps(int index, int count) {
  // With count 1 both steps are closed; at index 0 of 3 only next is open.
  return {index >= 1, index < count - 1};
}

bool autoAdvanceRuns(bool autoAdvance, int count) {
  return autoAdvance && count >= 2;
}

int autoAdvanceIndex(int index, int count, bool nextSlide, const std::function<int(int)>& random) {
  // An empty or negative count always yields 0.
  if (count <= 0) return 0;
  // Index 2 of 3 wraps to 0; without a random function the advance is sequential even when
  // "Random" is chosen.
  if (nextSlide || !random) return index + 1 >= count ? 0 : index + 1;
  const int chosen = random(count);
  // A random value outside 0..count-1 falls back to the first picture.
  return chosen < 0 || chosen >= count ? 0 : chosen;
}

std::optional<PixelPosition> pixelUnderPointer(int32_t px, int32_t py, int32_t shownWidth, int32_t shownHeight,
                                               int32_t imageWidth, int32_t imageHeight) {
  // Rejecting a zero shown size first keeps the divisions below from dividing by zero.
  if (shownWidth <= 0 || shownHeight <= 0 || px < 0 || py < 0 || px >= shownWidth || py >= shownHeight) {
    return std::nullopt;
  }
  // long double keeps the int32 product exact before rounding; px 50 on a 100-wide picture of a
  // 4000-wide image gives x 2000.
  return PixelPosition{roundToInt(static_cast<long double>(px) * imageWidth / shownWidth),
                       roundToInt(static_cast<long double>(py) * imageHeight / shownHeight)};
}

}  // namespace lumora::viewer
