#pragma once

// The calibration sheet and what its measurements give. The sheet is one
// page printed as the printer places it (no calibration applied): rulers
// along every edge of the printable area and three crosses at stated
// places,
//
//     A -------------- B        A: aX, aY from the sheet's left and top edges
//     |                         B: the same height, bX from the left edge
//     |                         C: the same column, cY from the top edge
//     C                D        D: a check at bX, cY
//
// with a ruler from A to B and from A to C. The user measures, with a ruler
// of their own and to each cross's centre, where A landed from the left and
// top edges of the paper and how long the rulers A-B and A-C came out. Two
// points fix the printer's offset and scale in each direction.
//
// Positions are inches from the sheet's top left corner as the page is
// turned; the crosses sit on half inches, at least three quarters of an
// inch inside the area the printer can reach, so they are the same for
// every job on that printer and paper.

#include <optional>
#include <string>

#include "print/paper_adjustment.h"
#include "print/ppd_sizes.h"
#include "print/print_job.h"
#include "queue/layout_options.h"

namespace lumora::print {

struct CalibrationSheet {
  PageOnPaper page;
  // The area the printer can reach, inches from the sheet's left and top edges.
  double reachLeft = 0;
  double reachTop = 0;
  double reachRight = 0;
  double reachBottom = 0;
  double aX = 0;
  double aY = 0;
  double bX = 0;  // cross B at (bX, aY)
  double cY = 0;  // cross C at (aX, cY)
  [[nodiscard]] double abInches() const { return bX - aX; }
  [[nodiscard]] double acInches() const { return cY - aY; }
};

// Margins the printer cannot reach, inches, as the page is turned.
struct PaperMargins {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The margins of a queue's paper size for a page turned `orientation`,
// inches. The way a landscape page is turned onto the sheet is the queue's
// choice, so it keeps the larger margin of each pair on both sides.
[[nodiscard]] PaperMargins marginsOf(const PaperSize& size, queue::Orientation orientation);

// The sheet for `page` with the printer's `margins`; std::nullopt when the
// area it can reach leaves less than an inch between the crosses either way.
[[nodiscard]] std::optional<CalibrationSheet> calibrationSheet(const PageOnPaper& page, const PaperMargins& margins);

// Draws the sheet as one document: rulers in millimetres with centimetre
// numbers (inches on the far side of the A-B and A-C rulers), the crosses
// with their letters, and `title` with what to measure. Lines are filled
// rectangles at least a pixel wide, 0.15 mm where the resolution allows.
// False when the surface cannot start the document.
bool drawCalibrationSheet(PrintSurface& surface, const CalibrationSheet& sheet, const std::string& title);

// What the user read off the sheet, inches.
struct CalibrationMeasurements {
  double aFromLeft = 0;
  double aFromTop = 0;
  double aToB = 0;
  double aToC = 0;
};

struct CalibrationResult {
  std::optional<PaperCalibration> calibration;
  // Why the measurements give none, naming the value ("From cross A to
  // cross B measured 150.0 mm, but it was printed 165.1 mm long: ...").
  std::string problem;
};

// The offset and scale the measurements show: scale is the measured length
// of a ruler over its printed one, offset what is left of A's measured
// place. Refused (with the problem named in the unit the user works in,
// `metric` for millimetres): a length of 0 or less, a ruler off by more
// than 5 % (a misreading, or the other unit), and a cross more than half an
// inch from where it was printed.
[[nodiscard]] CalibrationResult calibrationFrom(const CalibrationSheet& sheet, const CalibrationMeasurements& measured,
                                                bool metric);

// "1.000 in" or "25.4 mm".
[[nodiscard]] std::string lengthText(double inches, bool metric);

// How the calibration moves prints, in words: "Prints move 0.3 mm right and
// 0.1 mm up, and are scaled to 100.20 % across and 99.90 % down."
[[nodiscard]] std::string calibrationText(const PaperCalibration& calibration, bool metric);

}  // namespace lumora::print
