/*
 * Checks the printer setup module: matching a stored printer name against the installed ones, the
 * binary setup block, restoring a stored setup into a printer system, writing the current one out,
 * and the text form of printer options. FakePrinters plays the printer system and records which
 * printer got selected, so readPrinterSetup can be tested without a real print system. Each file
 * test works in its own temporary folder. Decoding is checked both as a round trip of encoding and
 * against damaged or short input.
 */
#include "print/printer_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/line_file.h"
#include "support/temp_dir.h"

namespace lumora::print {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Starts on "PDF". selectDefaultPrinter both raises a flag and resets the selection, so a test can
// tell a fallback from a restore.
class FakePrinters : public PrinterSystem {
 public:
  // "Laser on LPT1:" lets a stored "Laser" match by prefix.
  std::vector<std::string> installed{"Laser on LPT1:", "Photo Inkjet", "PDF"};
  PrinterSelection current{"PDF", "cups", "", {}};
  bool defaultSelected = false;

  std::vector<std::string> installedPrinters() const override { return installed; }
  PrinterSelection currentPrinter() const override { return current; }
  void selectPrinter(const PrinterSelection& selection) override { current = selection; }
  void selectDefaultPrinter() override {
    defaultSelected = true;
    current = {"PDF", "cups", "", {}};
  }
};

// The stream's default mode truncates, so each call replaces the whole file. Binary mode keeps
// bytes as they are.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// findPrinter gives the index of the first installed name that begins with the query, or -1. Case
// counts, and a query longer than the name never matches.
TEST(FindPrinter, MatchesTheBeginningOfANameCaseIncluded) {
  const std::vector<std::string> installed{"Laser on LPT1:", "Photo Inkjet"};
  EXPECT_EQ(findPrinter(installed, "Laser"), 0);
  EXPECT_EQ(findPrinter(installed, "Photo Inkjet"), 1);
  EXPECT_EQ(findPrinter(installed, "laser"), -1);
  EXPECT_EQ(findPrinter(installed, "Photo Inkjet 2"), -1);
  EXPECT_EQ(findPrinter({"laser on LPT1:"}, "Laser"), -1);
}

// The head is 104 bytes: the device name from offset 0 with a 0 terminator, the driver name from
// 33, and a size at 100 that counts the settings bytes after the head. Here 5 settings give 104 +
// 5 = 109 bytes.
TEST(PrinterSetupFile, HeadLayoutAndRoundTrip) {
  PrinterSelection selection{"Photo Inkjet", "gutenprint", "usb://x", {1, 2, 3, 0, 255}};
  const std::vector<uint8_t> bytes = encodePrinterSetup(selection);
  ASSERT_EQ(bytes.size(), 104u + 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 12), "Photo Inkjet");
  EXPECT_EQ(bytes[12], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 33), 10), "gutenprint");
  EXPECT_EQ(bytes[100], 5);
  EXPECT_EQ(bytes[103], 0);
  EXPECT_EQ(decodePrinterSetup(bytes), selection);
}

// Each name field holds 33 bytes. The port is 2 + 32 = 34 bytes, so cutting to 33 keeps the
// two-byte character and 31 'p'.
TEST(PrinterSetupFile, NamesOfThirtyThreeBytesFillTheFieldAndLongerOnesAreCut) {
  const std::string name33(33, 'N');
  PrinterSelection selection{name33 + "XYZ", name33, "\xC3\xA9" + std::string(32, 'p'), {}};
  const std::vector<uint8_t> bytes = encodePrinterSetup(selection);
  // Offset 33 is the driver's first byte, so the device name used all of 0 to 32.
  EXPECT_EQ(bytes[33], 'N');  // no 0 byte between the fields
  const PrinterSelection read = decodePrinterSetup(bytes).value();
  EXPECT_EQ(read.deviceName, name33);
  EXPECT_EQ(read.driverName, name33);
  // Cut before a character that would not fit whole.
  EXPECT_EQ(read.portName, "\xC3\xA9" + std::string(31, 'p'));
}

// Decoding fails for fewer than 104 bytes, for a settings block shorter than the size says, and
// for a size with its top bit set.
TEST(PrinterSetupFile, TruncatedAndHostileHeadsAreRefused) {
  std::vector<uint8_t> good = encodePrinterSetup({"Laser", "", "", {9, 9, 9}});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // This leaves 2 of the 3 settings bytes the size announces.
  const std::vector<uint8_t> oneShort(good.begin(), good.end() - 1);
  std::vector<uint8_t> negative = good;
  // Byte 103 is the size's high byte, and 0x80 there makes it negative.
  negative[103] = 0x80;
  const Case cases[] = {
      {"103 bytes", std::vector<uint8_t>(103, 0)},
      {"block one byte short", oneShort},
      {"negative size", negative},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decodePrinterSetup(c.bytes).has_value());
  }
  good.push_back(7);  // bytes past the block are ignored
  EXPECT_TRUE(decodePrinterSetup(good).has_value());
}

// No message and nothing selected means success or no file. An unknown printer selects the system
// default. An undecodable file leaves the printer alone.
TEST(ReadPrinterSetup, RestoresTheStoredPrinterOrFallsBackWithAMessage) {
  TempDir dir;
  const fs::path file = dir.path() / "lumora.prn";
  FakePrinters printers;

  EXPECT_EQ(readPrinterSetup(file, printers), std::nullopt);  // no file: nothing happens
  EXPECT_FALSE(printers.defaultSelected);

  // A stored name matches the beginning of an installed one; the printer is
  // selected by its full name, with the stored settings.
  const PrinterSelection stored{"Laser", "drv", "lpt", {1, 2}};
  writeBytes(file, encodePrinterSetup(stored));
  EXPECT_EQ(readPrinterSetup(file, printers), std::nullopt);
  // The printer is selected by its full installed name, together with the stored driver, port and
  // settings.
  EXPECT_EQ(printers.current, (PrinterSelection{"Laser on LPT1:", "drv", "lpt", {1, 2}}));

  writeBytes(file, encodePrinterSetup({"Gone Printer", "", "", {}}));
  EXPECT_EQ(readPrinterSetup(file, printers), "Lumora printer (Gone Printer) not found.\nUsing system default.");
  EXPECT_TRUE(printers.defaultSelected);

  // 103 bytes is one short of the head.
  writeBytes(file, std::vector<uint8_t>(103, 1));
  EXPECT_EQ(readPrinterSetup(file, printers),
            "Unable to load prior printer setup.\nUsing defaults for current printer.");

  // An empty stored name is not matched, even though every installed name begins with it.
  writeBytes(file, encodePrinterSetup({"", "", "", {}}));
  EXPECT_EQ(readPrinterSetup(file, printers), "Lumora printer () not found.\nUsing system default.");
}

// A missing folder makes the write fail rather than create the folder.
TEST(WritePrinterSetup, WritesTheCurrentPrinter) {
  TempDir dir;
  FakePrinters printers;
  printers.current = {"Photo Inkjet", "gutenprint", "usb", {4, 5, 6}};
  ASSERT_TRUE(writePrinterSetup(dir.path() / "lumora.prn", printers).ok());
  const std::string bytes = readWholeFile(dir.path() / "lumora.prn").value();
  EXPECT_EQ(decodePrinterSetup(std::vector<uint8_t>(bytes.begin(), bytes.end())), printers.current);
  EXPECT_FALSE(writePrinterSetup(dir.path() / "no" / "lumora.prn", printers).ok());
}

}  // namespace
}  // namespace lumora::print

#include "print/printer_options.h"

namespace lumora::print {
namespace {

// The block starts with the "lumora-printer-options 1" header and then has CRLF-separated fields.
// Without the header, the defaults come back and the flag is cleared. A cut block keeps the fields
// that were read.
TEST(PrinterOptions, RoundTripAndDamagedBlocks) {
  PrinterOptions options;
  options.pageSize = "A4";
  options.landscape = true;
  options.resolution = 600;
  options.colour = false;
  options.duplex = 1;
  options.marginLeftMm = 4.2;
  options.marginBottomMm = 12.5;
  options.outputFile = "/tmp/out.pdf";
  EXPECT_EQ(decodePrinterOptions(encodePrinterOptions(options)), options);

  // The flag starts true so that the test shows decoding clears it.
  bool recognised = true;
  EXPECT_EQ(decodePrinterOptions("", &recognised), PrinterOptions{});
  EXPECT_FALSE(recognised);
  EXPECT_EQ(decodePrinterOptions("something else\r\nA4\r\n", &recognised), PrinterOptions{});
  EXPECT_FALSE(recognised);
  (void)decodePrinterOptions(encodePrinterOptions(options), &recognised);
  EXPECT_TRUE(recognised);
  const PrinterOptions cut = decodePrinterOptions("lumora-printer-options 1\r\nA5\r\nTRUE\r\n-3\r\n");
  EXPECT_EQ(cut.pageSize, "A5");
  EXPECT_TRUE(cut.landscape);
  // The -3 does not become the resolution, which reads as 300.
  EXPECT_EQ(cut.resolution, 300);
}

}  // namespace
}  // namespace lumora::print
