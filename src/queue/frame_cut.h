#pragma once

// The part of a picture a "Crop Image" print keeps. The frame (the entry's
// placement) has the bounds' proportions, the picture its own; the print
// keeps a band of the picture with the frame's proportions, in the middle
// unless the user slid the picture in its frame (Shift+drag on the page
// preview or in the page editor).
//
// Where the band sits is the entry's FramePosition (queue/print_queue.h),
// kept in the axes of the picture as its filter delivers it, before the
// quarter turn at draw time: so a chosen part stays on the same part of the
// photo when its frame is turned. Only the axis the cut shortens counts;
// the other is kept as it is. A picture whose proportions agree with its
// frame's within 1 % is not cut, wherever its position says.
//
// A clockwise quarter turn takes a W x H picture's pixel (x, y) to
// (H - 1 - y, x): its left edge becomes the top, its bottom edge the left.
//
//   picture axes       drawn (turned) axes
//   x: left -> right   y': top -> bottom
//   y: top -> bottom   x': right -> left  (x' = 1 - y)

#include <cstdint>
#include <optional>
#include <vector>

#include "queue/bound_fitting.h"
#include "queue/page_preview.h"
#include "queue/print_queue.h"

namespace lumora::queue {

// Steps of the position kept in queues and sessions: 1/10000 of the room.
inline constexpr double kFramePositionSteps = 10000;

// The position held to 0..1 on each axis (a value that is not a number is
// the middle) and to whole steps, as sessions keep it.
[[nodiscard]] FramePosition heldFramePosition(FramePosition position);

// The position in the axes of the picture as drawn: turned a quarter
// clockwise or not. pictureFramePosition takes it back.
[[nodiscard]] FramePosition drawnFramePosition(FramePosition position, bool turned);
[[nodiscard]] FramePosition pictureFramePosition(FramePosition drawn, bool turned);

struct FrameCut {
  bool turned = false;  // the picture is turned a quarter clockwise for its frame
  ImageSize drawn;      // the picture's size as drawn (turned)
  // The part kept, in the drawn picture; std::nullopt: all of it.
  std::optional<PictureCut> cut;
};

// The cut of a `picture` (its size as delivered, before the turn) in
// `placement` at `position`. A picture or resolution with a side of 0 or
// less is not cut.
[[nodiscard]] FrameCut frameCut(ImageSize picture, const Placement& placement, int32_t dpiX, int32_t dpiY,
                                FramePosition position);

// The position after the picture slid across its frame by `dxFrames` frame
// widths and `dyFrames` frame heights (positive: right and down, as the
// pointer moved), from `start`: the frame moves the other way over the
// picture, held to the picture's edges. Unchanged when the picture is not
// cut in this frame.
[[nodiscard]] FramePosition slidFramePosition(FramePosition start, ImageSize picture, const Placement& placement,
                                              int32_t dpiX, int32_t dpiY, double dxFrames, double dyFrames);

// The positions (1-based) of the copies of entry `position`: the entries of
// the same file printed at the same size, upright or turned (a print in the
// layout's sideways row), the entry itself included. Empty when `position`
// is out of range. A copy in a turned frame is cut across the other axis of
// the picture, so it shows the position's other half.
[[nodiscard]] std::vector<int> framedCopies(const PrintQueue& queue, int position);

// Entry `position`'s picture put at `where` (held) in its frame, and with
// `copiesFollow` every copy of it (framedCopies) too. Returns how many
// entries changed.
int placePictureInFrame(PrintQueue& queue, int position, FramePosition where, bool copiesFollow);

}  // namespace lumora::queue
