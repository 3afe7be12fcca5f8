// Any bytes as "lumora.prn": refused or decoded, and a decoded record
// encodes back to bytes that decode to the same record.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "print/printer_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::print;
  const std::optional<PrinterSelection> selection = decodePrinterSetup(std::vector<uint8_t>(data, data + size));
  if (!selection) return 0;
  if (decodePrinterSetup(encodePrinterSetup(*selection)) != selection) std::abort();
  (void)findPrinter({"Laser on LPT1:", "PDF"}, selection->deviceName);
  return 0;
}
