#pragma once

// The rules of the slide show that need no window: where it starts, what the
// caption and the stamp say, which steps are open, where auto advance goes,
// and which picture pixel lies under the pointer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::viewer {

// The first selected entry (0-based), else 0.
[[nodiscard]] int slideShowStart(const std::vector<bool>& selected);

// What Done asks before the entries whose "In queue" box was unchecked
// leave the queue; `count` is at least 1.
[[nodiscard]] std::string removeUncheckedQuestion(int count);

// file name (no folder) + " (" + width + " x " + height + "), Image " +
// (index + 1) + " of " + count.
[[nodiscard]] std::string slideCaption(std::string_view fileName, int32_t width, int32_t height, int index, int count);

// "Slide number" gives index + 1; "Date/Time" adds two blanks (when the
// stamp is not empty) and the camera's date and time, or `fileTime` when the
// camera's reads "N/A".
[[nodiscard]] std::string slideStamp(int index, bool slideNumber, bool dateTime, std::string_view cameraDateTime,
                                     std::string_view fileTime);

// A file's modification time as "yyyy:mm:dd hh:nn:ss" in local time; empty
// when the file cannot be read.
[[nodiscard]] std::string slideFileTime(const std::filesystem::path& file);

struct SlideSteps {
  bool previous = false;  // index >= 1
  bool next = false;      // index < count - 1
};
[[nodiscard]] SlideSteps slideSteps(int index, int count);

// Auto advance runs only with at least two pictures.
[[nodiscard]] bool autoAdvanceRuns(bool autoAdvance, int count);

// The picture after `index` when the display time is up: the next one,
// wrapping to the first after the last ("Next slide"), or `random(count)`,
// a position in 0..count-1 ("Random").
[[nodiscard]] int autoAdvanceIndex(int index, int count, bool nextSlide, const std::function<int(int)>& random);

// The image pixel under a point of a picture shown at `shownWidth` x
// `shownHeight` (point relative to the picture's corner):
// x = round(px * imageWidth / shownWidth), likewise y; std::nullopt outside
// the picture.
struct PixelPosition {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const PixelPosition&, const PixelPosition&) = default;
};
[[nodiscard]] std::optional<PixelPosition> pixelUnderPointer(int32_t px, int32_t py, int32_t shownWidth,
                                                             int32_t shownHeight, int32_t imageWidth,
                                                             int32_t imageHeight);

}  // namespace lumora::viewer
