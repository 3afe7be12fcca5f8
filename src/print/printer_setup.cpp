/*
 * Reads and writes the printer setup file: a fixed 104-byte head of three 33-byte name fields and
 * a little-endian size, followed by the opaque device-mode block. encodePrinterSetup and
 * decodePrinterSetup convert between that layout and a PrinterSelection. At start-up,
 * readPrinterSetup decodes the file, matches the stored device name against the installed printers
 * by prefix, and tells the PrinterSystem what to select. writePrinterSetup encodes the system's
 * current printer.
 */
#include "print/printer_setup.h"

#include <cstring>

#include "common/line_file.h"

namespace lumora::print {

namespace {

// The longest prefix of `name` of at most `limit` bytes that does not end
// inside a UTF-8 sequence.
std::string_view cutName(std::string_view name, size_t limit) {
  if (name.size() <= limit) return name;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

void putName(std::vector<uint8_t>& bytes, size_t offset, std::string_view name) {
  const std::string_view cut = cutName(name, kPrinterNameField);
  // The vector starts zeroed, so a name shorter than the field is followed by a 0 byte, while a
  // full 33-byte name has none.
  std::memcpy(bytes.data() + offset, cut.data(), cut.size());
}

std::string getName(const std::vector<uint8_t>& bytes, size_t offset) {
  const char* field = reinterpret_cast<const char*>(bytes.data() + offset);
  size_t length = 0;
  while (length < kPrinterNameField && field[length] != '\0') ++length;
  return std::string(field, length);
}

}  // namespace

int findPrinter(const std::vector<std::string>& installed, std::string_view name) {
  for (size_t i = 0; i < installed.size(); ++i) {
    // This is a prefix test, so an empty name matches the first printer of any non-empty list.
    if (std::string_view(installed[i]).substr(0, name.size()) == name) return static_cast<int>(i);
  }
  return -1;
}

std::vector<uint8_t> encodePrinterSetup(const PrinterSelection& selection) {
  std::vector<uint8_t> bytes(kPrinterSetupHeadSize, 0);
  putName(bytes, 0, selection.deviceName);
  putName(bytes, kPrinterNameField, selection.driverName);
  putName(bytes, 2 * kPrinterNameField, selection.portName);
  const auto size = static_cast<uint32_t>(selection.deviceMode.size());
  // Little-endian: a block of 300 bytes (0x12C) gives 2C 01 00 00 at offsets 100 to 103, and
  // filler byte 99 stays 0.
  for (int i = 0; i < 4; ++i) bytes[100 + i] = static_cast<uint8_t>(size >> (8 * i));
  bytes.insert(bytes.end(), selection.deviceMode.begin(), selection.deviceMode.end());
  return bytes;
}

std::optional<PrinterSelection> decodePrinterSetup(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kPrinterSetupHeadSize) return std::nullopt;
  uint32_t raw = 0;
  for (int i = 0; i < 4; ++i) raw |= static_cast<uint32_t>(bytes[100 + i]) << (8 * i);
  // Sizes of 0x80000000 and above turn negative here and are rejected. Bytes after the block are
  // ignored.
  const auto devModeSize = static_cast<int32_t>(raw);
  if (devModeSize < 0 || static_cast<uint64_t>(devModeSize) > bytes.size() - kPrinterSetupHeadSize) {
    return std::nullopt;
  }
  PrinterSelection selection;
  selection.deviceName = getName(bytes, 0);
  selection.driverName = getName(bytes, kPrinterNameField);
  selection.portName = getName(bytes, 2 * kPrinterNameField);
  selection.deviceMode.assign(bytes.begin() + kPrinterSetupHeadSize,
                              bytes.begin() + static_cast<std::ptrdiff_t>(kPrinterSetupHeadSize + devModeSize));
  return selection;
}

std::string printerSetupUnreadableMessage() {
  return "Unable to load prior printer setup.\nUsing defaults for current printer.";
}

std::string printerNotFoundMessage(std::string_view name) {
  return "Lumora printer (" + std::string(name) + ") not found.\nUsing system default.";
}

std::optional<std::string> readPrinterSetup(const std::filesystem::path& file, PrinterSystem& system) {
  std::error_code error;
  // An error while checking for the file is taken as a missing file, and nothing is selected.
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  const std::optional<std::string> content = readWholeFile(file);
  const std::optional<PrinterSelection> selection =
      content ? decodePrinterSetup(std::vector<uint8_t>(content->begin(), content->end())) : std::nullopt;
  // A file that cannot be read and one that does not decode are both treated as damaged.
  if (!selection) {
    system.selectDefaultPrinter();
    return printerSetupUnreadableMessage();
  }
  // An empty stored name would match any printer; it names none.
  const std::vector<std::string> installed = system.installedPrinters();
  const int found = selection->deviceName.empty() ? -1 : findPrinter(installed, selection->deviceName);
  if (found < 0) {
    system.selectDefaultPrinter();
    return printerNotFoundMessage(selection->deviceName);
  }
  // The stored name may be cut short (its field holds 33 bytes): the printer
  // is selected by the full name of the one it matched.
  PrinterSelection chosen = *selection;
  chosen.deviceName = installed[static_cast<size_t>(found)];
  system.selectPrinter(chosen);
  return std::nullopt;
}

Status writePrinterSetup(const std::filesystem::path& file, const PrinterSystem& system) {
  const std::vector<uint8_t> bytes = encodePrinterSetup(system.currentPrinter());
  return writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace lumora::print
