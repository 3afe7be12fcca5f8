#pragma once

// The settings of the chosen printer that the printer setup file keeps in
// its device-mode block: page size, orientation, resolution, colour,
// duplex, margins and output file. Stored as line-per-value text so a
// damaged block reads leniently.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::print {

struct PrinterOptions {
  std::string pageSize = "Letter";  // the page size's key, as the print system names it
  bool landscape = false;
  int32_t resolution = 300;  // dots per inch
  bool colour = true;
  int32_t duplex = 0;  // 0 none, 1 long side, 2 short side, 3 auto
  double marginLeftMm = 0;
  double marginTopMm = 0;
  double marginRightMm = 0;
  double marginBottomMm = 0;
  std::string outputFile;  // printing to a file when not empty
  friend bool operator==(const PrinterOptions&, const PrinterOptions&) = default;
};

[[nodiscard]] std::string encodePrinterOptions(const PrinterOptions& options);
// Lines the block does not reach keep the defaults; a resolution below 1
// becomes 300. `recognised` (when given) tells whether the block was one of
// ours at all: an empty, damaged or foreign block is not.
[[nodiscard]] PrinterOptions decodePrinterOptions(std::string_view block, bool* recognised = nullptr);

// The menu caption of the interpolation threshold: "Print Interpolation
// (160 dpi)", or "Print Interpolation (off)" below 1.
[[nodiscard]] std::string interpolationMenuText(int32_t threshold);

// "Hairline Border (on)", "Global Filter (off)": menu items that show their
// state in their caption.
[[nodiscard]] std::string switchMenuText(std::string_view name, bool on);

}  // namespace lumora::print
