/*
 * Stores PrinterOptions as a version line followed by one value per field, using LineWriter, and
 * reads them back with LineReader in the same order. Encode and decode must therefore list the
 * fields identically. The file also builds two menu captions.
 */
#include "print/printer_options.h"

#include "common/line_file.h"

namespace lumora::print {

namespace {
constexpr std::string_view kVersion = "lumora-printer-options 1";
}

std::string encodePrinterOptions(const PrinterOptions& options) {
  LineWriter writer;
  writer.text(kVersion);
  writer.text(options.pageSize);
  writer.flag(options.landscape);
  writer.integer(options.resolution);
  writer.flag(options.colour);
  writer.integer(options.duplex);
  writer.real(options.marginLeftMm);
  writer.real(options.marginTopMm);
  writer.real(options.marginRightMm);
  writer.real(options.marginBottomMm);
  writer.text(options.outputFile);
  return writer.content();
}

PrinterOptions decodePrinterOptions(std::string_view block, bool* recognised) {
  PrinterOptions options;
  LineReader reader{std::string(block)};
  std::string version;
  // A missing or different version line leaves every field at its default and reports the block as
  // not recognised.
  const bool ours = reader.readText(version) && version == kVersion;
  if (recognised) *recognised = ours;
  if (!ours) return options;
  reader.readText(options.pageSize);
  reader.readFlag(options.landscape);
  reader.readInt(options.resolution);
  reader.readFlag(options.colour);
  reader.readInt(options.duplex);
  reader.readReal(options.marginLeftMm);
  reader.readReal(options.marginTopMm);
  reader.readReal(options.marginRightMm);
  reader.readReal(options.marginBottomMm);
  reader.readText(options.outputFile);
  // Out-of-range values read from the block are replaced; for example, a duplex of 5 becomes 0.
  if (options.resolution < 1) options.resolution = 300;
  if (options.duplex < 0 || options.duplex > 3) options.duplex = 0;
  return options;
}

std::string interpolationMenuText(int32_t threshold) {
  // For example, a threshold of 160 reads "Print Interpolation (160 dpi)".
  if (threshold < 1) return "Print Interpolation (off)";
  return "Print Interpolation (" + std::to_string(threshold) + " dpi)";
}

std::string switchMenuText(std::string_view name, bool on) {
  return std::string(name) + (on ? " (on)" : " (off)");
}

}  // namespace lumora::print
