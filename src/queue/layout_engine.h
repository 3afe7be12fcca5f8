#pragma once

// The page layout engine. Two steps, always run in this order after any
// change to the queue or to a layout option:
//
//   computeTemplate  reads the printer, limits the bounds and computes the
//                    grid of bound-sized cells (sample page, "Template");
//   layoutQueue      gives every entry its position and page in the chosen
//                    layout mode, then offsets it by the margins.
//
// Afterwards page p holds the entries whose page magnitude is p, each at its
// placement measured from the printable origin, margins included.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "queue/layout_options.h"
#include "queue/print_device.h"
#include "queue/print_queue.h"

namespace lumora::queue {

// The grid of cells for the current bounds. Lengths in printer pixels,
// positions measured from the usable area's origin.
struct PageTemplate {
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t cols = 0;
  // Rows, including the sideways row when there is one.
  int32_t rows = 0;
  int32_t gapX = 0;
  int32_t gapY = 0;
  // Left edge of each column, then usableWidth.
  std::vector<int32_t> colX;
  // Top edge of each row, then usableHeight.
  std::vector<int32_t> rowY;
  // The last row holds one cell turned on its side (cellHeight wide,
  // cellWidth high) at sidewaysX. Drawn on the sample page only.
  bool sidewaysRow = false;
  int32_t sidewaysX = 0;

  [[nodiscard]] bool hasCells() const { return cols > 0 && rows > 0; }
  // Rows that take part in placement.
  [[nodiscard]] int32_t placementRows() const { return sidewaysRow ? rows - 1 : rows; }
};

// No page needs more columns or rows than this with the 0.2 inch minimum
// bound; larger counts are cut here so a giant page cannot exhaust memory.
inline constexpr int32_t kMaxTemplateCells = 1000;

// The grid for already limited bounds: std::nullopt when not one whole cell
// fits across or down (including a usable area of zero or less). A gutter
// (printer pixels, Finishing) keeps at least that much room between cells:
// fewer fit, and where the even spread leaves less room they sit the gutter
// apart, centred ("Compact": from the origin).
[[nodiscard]] std::optional<PageTemplate> computeGrid(double boundX, double boundY, const PrinterMetrics& metrics,
                                                      LayoutMode mode, Point gutter = {});

// The gutter of `state` in printer pixels.
[[nodiscard]] Point gutterPixels(const LayoutState& state, const PrinterMetrics& metrics);

// The template step: sets the device's orientation from `state` and reads it
// back into `state.previousOrientation`, reads the metrics (caption size in
// `font`), limits `state.boundX/boundY` and, when a whole cell fits, replaces
// `pageTemplate`. Returns false when no cell fits; the template is then left
// as it was.
bool computeTemplate(LayoutState& state, PrintDevice& device, const PrinterFont& font, PrinterMetrics& metrics,
                     PageTemplate& pageTemplate);

// The layout step over the queue. Sets the queue's page count, every
// entry's placement and page (sign kept), and returns the status text.
// The gutter of `state.finishing` keeps that much room between the prints
// that flow placement sets side by side and row under row, and centring
// keeps it.
//
// "Freehand" keeps positions and pages as the user set them; its placements
// are already final (measured from the printable origin), so it gets no
// margin offset: repeated layouts never move a Freehand image. New Freehand
// entries take the offset once, when they are added (marginOffset()).
std::string layoutQueue(PrintQueue& queue, const LayoutState& state, const PrinterMetrics& metrics,
                        const PageTemplate& pageTemplate);

// Spreads page p's rows across the usable width and its rows down the usable
// height ("Center" and "Optimize"), keeping `gutter` between them.
void centerPage(PrintQueue& queue, int32_t page, const PrinterMetrics& metrics, Point gutter = {});

// The margins in printer pixels: (round(dpiX * left), round(dpiY * top)).
[[nodiscard]] Point marginOffset(const LayoutState& state, const PrinterMetrics& metrics);

// "Queue is empty", "1 page in the queue", "3 pages in the queue".
[[nodiscard]] std::string statusText(bool queueEmpty, int32_t pageCount);

// The page box: "Sample" or a page number.
struct PageChoice {
  bool sample = true;
  int32_t page = 0;
  friend bool operator==(const PageChoice&, const PageChoice&) = default;
};

// Items of the main page box after a layout: "Sample", then 1..pageCount
// when the queue is not empty.
[[nodiscard]] std::vector<std::string> pageBoxItems(bool queueEmpty, int32_t pageCount);

// The page shown after a layout: "Sample" for an empty queue; the last page
// when the box showed "Sample"; otherwise the shown number, lowered to
// pageCount when it is beyond it.
[[nodiscard]] PageChoice pageShownAfterLayout(PageChoice shown, bool queueEmpty, int32_t pageCount);

}  // namespace lumora::queue
