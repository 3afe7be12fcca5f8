/*
 * Keeps and moves the position of the band a cropped print keeps from its picture. frameCut
 * decides whether the picture turns and where the cut falls. slidFramePosition moves a position in
 * drawn axes, then converts it back to picture axes and holds it. placePictureInFrame writes a
 * held position to one entry, or to every entry of the same file and size.
 */
#include "queue/frame_cut.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"

namespace lumora::queue {

namespace {

double heldFraction(double value) {
  // A NaN or infinite value becomes the middle.
  if (!std::isfinite(value)) return 0.5;
  const double clamped = std::clamp(value, 0.0, 1.0);
  // Divided, so a step reads back from its four decimals as the same value.
  return static_cast<double>(roundHalfEven(static_cast<long double>(clamped) * kFramePositionSteps)) /
         kFramePositionSteps;
}

// The fraction after the frame moved `frames` frame lengths back over a
// picture `room` pixels longer than a band of `band` pixels.
double slid(double start, double frames, int32_t band, int32_t room) {
  // When the band covers the whole length there is no room, and the position stays.
  if (room <= 0 || !std::isfinite(frames)) return start;
  // For example, band 400, room 200, start 0.5 and 0.25 frames give 0.5 - 0.25*400/200 = 0. The
  // result may leave 0..1; the caller holds it afterwards.
  return start - frames * band / room;
}

}  // namespace

FramePosition heldFramePosition(FramePosition position) {
  return {heldFraction(position.x), heldFraction(position.y)};
}

FramePosition drawnFramePosition(FramePosition position, bool turned) {
  if (!turned) return position;
  // Follows x' = 1 - y and y' = x; pictureFramePosition inverts this exactly.
  return {1.0 - position.y, position.x};
}

FramePosition pictureFramePosition(FramePosition drawn, bool turned) {
  if (!turned) return drawn;
  return {drawn.y, 1.0 - drawn.x};
}

FrameCut frameCut(ImageSize picture, const Placement& placement, int32_t dpiX, int32_t dpiY, FramePosition position) {
  FrameCut result;
  // The default result is not turned, has a zero drawn size and has no cut.
  if (picture.width <= 0 || picture.height <= 0 || dpiX <= 0 || dpiY <= 0) return result;
  result.turned = turnsAtDrawTime(placement, dpiX, dpiY, picture);
  result.drawn = result.turned ? ImageSize{picture.height, picture.width} : picture;
  result.cut = cropImageCut(result.drawn.width, result.drawn.height, placement, dpiX, dpiY,
                            drawnFramePosition(position, result.turned));
  return result;
}

FramePosition slidFramePosition(FramePosition start, ImageSize picture, const Placement& placement, int32_t dpiX,
                                int32_t dpiY, double dxFrames, double dyFrames) {
  const FrameCut fit = frameCut(picture, placement, dpiX, dpiY, start);
  // A start that is not cut is returned as given, without holding it.
  if (!fit.cut) return start;
  // The start is held first, so a NaN start slides from the middle.
  FramePosition drawn = drawnFramePosition(heldFramePosition(start), fit.turned);
  drawn.x = slid(drawn.x, dxFrames, fit.cut->width, fit.drawn.width - fit.cut->width);
  drawn.y = slid(drawn.y, dyFrames, fit.cut->height, fit.drawn.height - fit.cut->height);
  return heldFramePosition(pictureFramePosition(drawn, fit.turned));
}

std::vector<int> framedCopies(const PrintQueue& queue, int position) {
  std::vector<int> copies;
  if (position < 1 || position > queue.entryCount()) return copies;
  const QueueEntry& chosen = queue.entry(position);
  for (int other = 1; other <= queue.entryCount(); ++other) {
    const QueueEntry& entry = queue.entry(other);
    const Placement& a = entry.placement;
    const Placement& b = chosen.placement;
    // Sizes match in either orientation, so a turned copy counts.
    const bool sameSize =
        (a.width() == b.width() && a.height() == b.height()) || (a.width() == b.height() && a.height() == b.width());
    // The chosen entry matches itself, so it is always included.
    if (entry.fileName == chosen.fileName && sameSize) copies.push_back(other);
  }
  return copies;
}

int placePictureInFrame(PrintQueue& queue, int position, FramePosition where, bool copiesFollow) {
  if (position < 1 || position > queue.entryCount()) return 0;
  const FramePosition held = heldFramePosition(where);
  const std::vector<int> targets = copiesFollow ? framedCopies(queue, position) : std::vector<int>{position};
  int changed = 0;
  for (int target : targets) {
    FramePosition& kept = queue.entry(target).framePosition;
    // Entries already at the held position are not counted as changed.
    if (kept == held) continue;
    kept = held;
    ++changed;
  }
  return changed;
}

}  // namespace lumora::queue
