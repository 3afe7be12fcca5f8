#pragma once

// The paper sizes a printer queue offers, with the margins it cannot print
// in: read from the queue's PPD text (*PageSize, *PaperDimension and
// *ImageableArea lines) or, for a queue without one, from its IPP media
// (queue_papers.h). A size whose margins are all zero is borderless: the
// printer puts ink up to the edges of the sheet. Photo printers offer such a
// size beside the ordinary one of the same sheet ("4x6" and
// "4x6.Fullbleed"); a PDF queue offers only borderless sizes.
//
// Lengths are PostScript points (1/72 inch), as the PPD has them.

#include <string>
#include <string_view>
#include <vector>

namespace lumora::print {

struct PaperSize {
  std::string name;  // the queue's name, as its media option takes it ("4x6.Fullbleed")
  std::string text;  // as the queue shows it ("4 x 6 in (Borderless)"); the name when it gives none
  double widthPoints = 0;
  double heightPoints = 0;
  // Margins the printer cannot reach, from the sheet's edges.
  double leftPoints = 0;
  double bottomPoints = 0;
  double rightPoints = 0;
  double topPoints = 0;

  // All four margins zero (within 0.5 point, a rounding in the PPD). Some
  // drivers give small negative margins for their own overspray: borderless.
  [[nodiscard]] bool borderless() const;
  // The same sheet as `widthPoints` x `heightPoints` either way round,
  // within a point.
  [[nodiscard]] bool sameSheet(double otherWidthPoints, double otherHeightPoints) const;
  friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

struct PpdSizesRead {
  std::vector<PaperSize> sizes;  // in the PPD's order of *PaperDimension lines
  // Lines that could not be read ("line 12: *ImageableArea 4x6: expected
  // four numbers"), and sizes left out for want of a dimension or an area.
  std::vector<std::string> problems;
};

// The sizes of a PPD. A line that cannot be read is named among the
// problems and the rest still count; custom sizes ("Custom") are left out.
// Text in Latin-1 (not valid UTF-8) is turned into UTF-8.
[[nodiscard]] PpdSizesRead parsePpdSizes(std::string_view ppd);

// The queue's borderless sizes, in its order.
[[nodiscard]] std::vector<PaperSize> borderlessSizes(const std::vector<PaperSize>& sizes);

// The size named `name`; null when the queue has none.
[[nodiscard]] const PaperSize* paperNamed(const std::vector<PaperSize>& sizes, std::string_view name);

// The borderless size of the sheet `widthPoints` x `heightPoints`: the one
// named `preferred` when it is borderless and of that sheet, else the first
// borderless size of that sheet; null when the queue prints it only with
// margins.
[[nodiscard]] const PaperSize* borderlessSizeOf(const std::vector<PaperSize>& sizes, double widthPoints,
                                                double heightPoints, std::string_view preferred = {});

// The size of that sheet with margins (the ordinary one); null when the
// queue has only a borderless one, or none.
[[nodiscard]] const PaperSize* borderedSizeOf(const std::vector<PaperSize>& sizes, double widthPoints,
                                              double heightPoints);

// "Letter (Borderless), A4 (Borderless)": the sizes' texts for a message.
[[nodiscard]] std::string sizeTexts(const std::vector<PaperSize>& sizes);

}  // namespace lumora::print
