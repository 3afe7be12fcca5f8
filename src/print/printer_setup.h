#pragma once

// The printer setup file "lumora.prn": the printer chosen in the last run and
// its driver settings. Little-endian binary:
//
//   offset  size  field
//   0       33    deviceName  single-byte text, 0-terminated when shorter
//   33      33    driverName
//   66      33    portName
//   99      1     filler
//   100     4     devModeSize, signed
//   104     n     the device-mode block: the print system's own settings
//                 of that printer, kept as opaque bytes here

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace lumora::print {

inline constexpr size_t kPrinterNameField = 33;
inline constexpr size_t kPrinterSetupHeadSize = 104;

struct PrinterSelection {
  std::string deviceName;
  std::string driverName;
  std::string portName;
  std::vector<uint8_t> deviceMode;
  friend bool operator==(const PrinterSelection&, const PrinterSelection&) = default;
};

// The print system as the setup file needs it. The Qt printer implements it
// in the program; tests use a fake.
class PrinterSystem {
 public:
  virtual ~PrinterSystem() = default;
  // Installed printers, in the system's order.
  [[nodiscard]] virtual std::vector<std::string> installedPrinters() const = 0;
  // The current printer with its settings.
  [[nodiscard]] virtual PrinterSelection currentPrinter() const = 0;
  // Makes the stored printer current with its stored settings.
  virtual void selectPrinter(const PrinterSelection& selection) = 0;
  virtual void selectDefaultPrinter() = 0;
};

// The index of the first installed printer whose name begins with `name`
// (case counts), or -1.
[[nodiscard]] int findPrinter(const std::vector<std::string>& installed, std::string_view name);

// The file's bytes. Names longer than 33 bytes are cut at 33 (at a UTF-8
// character boundary); a 33-byte name fills its field with no 0 byte.
[[nodiscard]] std::vector<uint8_t> encodePrinterSetup(const PrinterSelection& selection);

// std::nullopt for a file shorter than the head, a negative devModeSize, or
// a devModeSize larger than the bytes that follow.
[[nodiscard]] std::optional<PrinterSelection> decodePrinterSetup(const std::vector<uint8_t>& bytes);

// "Unable to load prior printer setup." + line break +
// "Using defaults for current printer."
[[nodiscard]] std::string printerSetupUnreadableMessage();
// "Lumora printer (" + name + ") not found." + line break + "Using system default."
[[nodiscard]] std::string printerNotFoundMessage(std::string_view name);

// Start-up: restores the printer of the last run. A missing file does
// nothing; a damaged one, or a printer no longer installed, selects the
// system's default printer and returns the message to show.
[[nodiscard]] std::optional<std::string> readPrinterSetup(const std::filesystem::path& file, PrinterSystem& system);

// End of run: writes the current printer whole, or leaves the previous file.
[[nodiscard]] Status writePrinterSetup(const std::filesystem::path& file, const PrinterSystem& system);

}  // namespace lumora::print
