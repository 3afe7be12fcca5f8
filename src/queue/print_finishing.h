#pragma once

// Cut marks and bleed: what a page prints around its pictures so that they
// can be cut apart. The print job draws what pageFinishing returns, and the
// page preview and the page editor draw the same at their scale, so all
// three agree.
//
// A print's cut line is its placement. With a bleed, the picture of a
// "Crop Image" print runs on past the cut line on every side where it
// meets it (left and top always; right and bottom only when no caption
// band takes them), so a cut a little off the line shows no white edge. A
// bleed never reaches into a neighbour: on each side it takes at most half
// the room to the next print, and it stays on the printable area.
//
// Cut marks are short hairlines on the lines of a print's edges, out from
// each corner: a clearance away from the picture (its bleed included),
// kMarkLength long, cut short where they would come within a clearance of
// another print (its bleed included) or leave the printable area, and left
// out where that leaves less than a clearance. They lie only in the room
// around and between the prints, never over a picture.
//
// Every length is in printer pixels, placements measured from the
// printable origin as the layout leaves them.

#include <cstdint>
#include <vector>

#include "queue/layout_options.h"
#include "queue/print_device.h"
#include "queue/print_queue.h"

namespace lumora::queue {

// A cut mark is kMarkLength inches long and kept kMarkClearance inches
// (at least one pixel) from pictures.
inline constexpr double kMarkLength = 0.25;
inline constexpr double kMarkClearance = 1.0 / 32;

// What the marks and the bleed of a page depend on besides its prints.
struct FinishingFrame {
  Finishing finishing;
  bool cropImage = false;         // the fit mode is "Crop Image": the bleed applies
  bool printInformation = false;  // every print has a caption band
  int32_t captionHeight = 0;
  int32_t dpiX = 300;
  int32_t dpiY = 300;
  // The printable area; a side of 0 or less is not held to.
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
};

[[nodiscard]] FinishingFrame finishingFrame(const LayoutState& state, const PrinterMetrics& metrics);

// A length in inches on the printer: (round(dpiX x inches), round(dpiY x
// inches)); 0 for a length of 0 or less.
[[nodiscard]] Point finishingPixels(double inches, int32_t dpiX, int32_t dpiY);

struct FinishedPrint {
  int position = 0;  // in the queue
  Placement cut;     // the placement: where the print is cut
  // Where its picture is drawn, the caption band still to be taken off at
  // the right and bottom (print::pictureRect): the cut grown by the bleed.
  Placement picture;
  // Hairlines one pixel wide: top == bottom for a horizontal one, left ==
  // right for a vertical one.
  std::vector<Placement> marks;
  friend bool operator==(const FinishedPrint&, const FinishedPrint&) = default;
};

// The prints of page `page` (the entries whose page magnitude is `page`,
// in queue order) with their pictures' rectangles and their cut marks.
// Without a bleed every picture rectangle is its placement; without cut
// marks there are no marks.
[[nodiscard]] std::vector<FinishedPrint> pageFinishing(const PrintQueue& queue, int32_t page,
                                                       const FinishingFrame& frame);

// The same for every entry of the queue, by position (element 0 is entry
// 1): each page is finished with its own prints.
[[nodiscard]] std::vector<FinishedPrint> queueFinishing(const PrintQueue& queue, const FinishingFrame& frame);

}  // namespace lumora::queue
