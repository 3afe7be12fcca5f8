// The calibration sheet's crosses, what the measurements read off it give,
// and the file that keeps them per printer and paper.

#include "print/calibration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/line_file.h"
#include "print/paper_settings.h"
#include "support/temp_dir.h"

namespace lumora::print {
namespace {

// Only the paper size is set; every other field of `PageOnPaper` keeps its default.
PageOnPaper paper(double width, double height) {
  PageOnPaper page;
  page.paperWidthInches = width;
  page.paperHeightInches = height;
  return page;
}

// `aX` and `aY` are cross A's place in inches from the left and top edges. `bX` is cross B's
// distance from the left edge, on A's row, and `cY` is cross C's distance from the top edge, in
// A's column.
struct SheetCase {
  const char* name;
  PageOnPaper page;
  PaperMargins margins;
  double aX, aY, bX, cY;
};

// Lets gtest print a failing case by its name, not as raw bytes.
void PrintTo(const SheetCase& c, std::ostream* out) {
  *out << c.name;
}

class SheetCrosses : public testing::TestWithParam<SheetCase> {};

// For Letter with the margins {0.25, 0.25, 0.25, 0.5}, A sits at (1, 1), B at 7.5 and C at 9.5. So
// A to B is 6.5 inches and A to C is 8.5 inches.
TEST_P(SheetCrosses, SitOnHalfInchesInsideWhatThePrinterReaches) {
  const SheetCase& c = GetParam();
  const std::optional<CalibrationSheet> sheet = calibrationSheet(c.page, c.margins);
  ASSERT_TRUE(sheet);
  EXPECT_DOUBLE_EQ(sheet->aX, c.aX);
  EXPECT_DOUBLE_EQ(sheet->aY, c.aY);
  EXPECT_DOUBLE_EQ(sheet->bX, c.bX);
  EXPECT_DOUBLE_EQ(sheet->cY, c.cY);
  EXPECT_DOUBLE_EQ(sheet->abInches(), c.bX - c.aX);
  EXPECT_DOUBLE_EQ(sheet->acInches(), c.cY - c.aY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetCrosses,
    testing::Values(SheetCase{"LetterWithMargins", paper(8.5, 11), {0.25, 0.25, 0.25, 0.5}, 1, 1, 7.5, 9.5},
                    SheetCase{"Borderless4x6", paper(4, 6), {}, 1, 1, 3, 5},
                    SheetCase{"LandscapeLetter", paper(11, 8.5), {}, 1, 1, 10, 7.5},
                    SheetCase{"WideMargins", paper(8.5, 11), {0.9, 0.3, 0.3, 0.3}, 2, 1.5, 7, 9.5}),
    [](const testing::TestParamInfo<SheetCase>& param) { return std::string(param.param.name); });

// 2 inches of width cannot hold two crosses an inch apart. Neither can the 0.5 inches that margins
// of 4 and 4 leave on 8.5-inch paper.
TEST(CalibrationSheet, PaperTooSmallForTwoCrossesAnInchApartHasNone) {
  EXPECT_FALSE(calibrationSheet(paper(2, 6), {}));
  EXPECT_FALSE(calibrationSheet(paper(8.5, 11), {4, 0, 4, 0}));
}

TEST(CalibrationSheet, MarginsOfALandscapePageKeepTheLargerOfEachPair) {
  PaperSize letter;
  // `PaperSize` is in points, 72 to the inch: 18 pt is 0.25 in, 9 pt is 0.125 in and 36 pt is 0.5
  // in.
  letter.widthPoints = 612;
  letter.heightPoints = 792;
  letter.leftPoints = 18;
  letter.rightPoints = 9;
  letter.topPoints = 18;
  letter.bottomPoints = 36;
  const PaperMargins portrait = marginsOf(letter, queue::Orientation::Portrait);
  EXPECT_DOUBLE_EQ(portrait.left, 0.25);
  EXPECT_DOUBLE_EQ(portrait.right, 0.125);
  EXPECT_DOUBLE_EQ(portrait.bottom, 0.5);
  // Turned to landscape, left and right both take the larger of top and bottom (36 pt, 0.5 in).
  // Top and bottom both take the larger of left and right (18 pt, 0.25 in).
  const PaperMargins landscape = marginsOf(letter, queue::Orientation::Landscape);
  EXPECT_DOUBLE_EQ(landscape.left, 0.5);
  EXPECT_DOUBLE_EQ(landscape.right, 0.5);
  EXPECT_DOUBLE_EQ(landscape.top, 0.25);
  EXPECT_DOUBLE_EQ(landscape.bottom, 0.25);
}

// A printer that misplaces pages as `printer` does, measured on the sheet.
CalibrationMeasurements measuredOn(const CalibrationSheet& sheet, const PaperCalibration& printer) {
  // Models the printer as offset plus scale times the intended place. It returns A's x, A's y, A
  // to B and A to C. With {0.02, -0.01, 1.01, 0.995} on the Letter sheet, A's x is 0.02 + 1.01 × 1
  // = 1.03 and A to B is 1.01 × 6.5 = 6.565.
  const auto x = [&](double at) { return printer.offsetXInches + printer.scaleX * at; };
  const auto y = [&](double at) { return printer.offsetYInches + printer.scaleY * at; };
  return {x(sheet.aX), y(sheet.aY), x(sheet.bX) - x(sheet.aX), y(sheet.cY) - y(sheet.aY)};
}

TEST(CalibrationFrom, MeasurementsGiveBackThePrintersOffsetAndScale) {
  const CalibrationSheet sheet = *calibrationSheet(paper(8.5, 11), {0.25, 0.25, 0.25, 0.5});
  // A perfect printer, then two with small offsets of either sign and scales on both sides of 1.
  for (const PaperCalibration& printer :
       {PaperCalibration{}, PaperCalibration{0.02, -0.01, 1.01, 0.995}, PaperCalibration{-0.1, 0.12, 0.97, 1.03}}) {
    // The x offsets 0, 0.02 and -0.1 tell the three printers apart in a failure message.
    SCOPED_TRACE(printer.offsetXInches);
    const CalibrationResult result = calibrationFrom(sheet, measuredOn(sheet, printer), false);
    ASSERT_TRUE(result.calibration) << result.problem;
    EXPECT_NEAR(result.calibration->offsetXInches, printer.offsetXInches, 1e-12);
    EXPECT_NEAR(result.calibration->offsetYInches, printer.offsetYInches, 1e-12);
    EXPECT_NEAR(result.calibration->scaleX, printer.scaleX, 1e-12);
    EXPECT_NEAR(result.calibration->scaleY, printer.scaleY, 1e-12);
  }
}

struct MisreadCase {
  const char* name;
  // The measurements are held in inches even when `metric` is true; the flag only changes the unit
  // the problem text uses.
  CalibrationMeasurements measured;  // inches
  bool metric;
  std::string problem;
};

void PrintTo(const MisreadCase& c, std::ostream* out) {
  *out << c.name;
}

class Misread : public testing::TestWithParam<MisreadCase> {};

TEST_P(Misread, IsRefusedNamingTheValue) {
  // A at (1, 1), B 6.5 inches right, C 8.5 inches down.
  const CalibrationSheet sheet = *calibrationSheet(paper(8.5, 11), {0.25, 0.25, 0.25, 0.5});
  const CalibrationResult result = calibrationFrom(sheet, GetParam().measured, GetParam().metric);
  EXPECT_FALSE(result.calibration);
  EXPECT_EQ(result.problem, GetParam().problem);
}

// 6.5 / 25.4 inches is what 6.5 mm typed into a millimetre box comes to, against an A to B that
// was printed 165.1 mm long. 8.5 × 1.06 is 9.010 inches. 1.6 inches is 40.6 mm, against A's
// printed 25.4 mm.
INSTANTIATE_TEST_SUITE_P(
    Cases, Misread,
    testing::Values(
        MisreadCase{
            "NothingTyped", {0, 1, 6.5, 8.5}, false, "Cross A from the left edge must be a length greater than 0."},
        MisreadCase{"ARulerInTheOtherUnit",
                    {1, 1, 6.5 / 25.4, 8.5},
                    true,
                    "From cross A to cross B measured 6.5 mm, but it was printed 165.1 mm long: no printer is that far "
                    "off. Measure it again, in millimetres."},
        MisreadCase{"ARulerSixPercentLong",
                    {1, 1, 6.5, 8.5 * 1.06},
                    false,
                    "From cross A to cross C measured 9.010 in, but it was printed 8.500 in long: no printer is that "
                    "far off. Measure it again, in inches."},
        MisreadCase{"ACrossTooFarOff",
                    {1, 1.6, 6.5, 8.5},
                    true,
                    "Cross A measured 40.6 mm from the top edge, but it was printed 25.4 mm from it: no printer is "
                    "that far off. Measure it again, to the centre of the cross."}),
    [](const testing::TestParamInfo<MisreadCase>& param) { return std::string(param.param.name); });

TEST(CalibrationText, SaysWhereThePrinterPutsThePage) {
  // An offset of 0.01 in is 0.254 mm, shown as 0.3 mm. A negative y offset reads as up and a
  // positive x offset as right. A scale of 1.002 reads as 100.20 %. Millimetres take one decimal
  // place and inches take three.
  EXPECT_EQ(calibrationText({0.01, -0.02, 1.002, 0.999}, true),
            "The printer puts the page 0.3 mm right and 0.5 mm up and prints it at 100.20 % across and 99.90 % "
            "down; every print is corrected for it.");
  // Signs the other way round give left and down.
  EXPECT_EQ(calibrationText({-0.01, 0.02, 1, 1}, false),
            "The printer puts the page 0.010 in left and 0.020 in down and prints it at 100.00 % across and "
            "100.00 % down; every print is corrected for it.");
}

TEST(PaperSettings, KeptPerPrinterPaperAndOrientationAndReadBack) {
  test_support::TempDir dir;
  const std::filesystem::path file = dir.path() / kPaperSettingsFileName;
  PaperSettings settings;
  // A printer and paper with nothing stored gives `kDefaultOversprayMm`.
  EXPECT_DOUBLE_EQ(settings.oversprayMm("Photo", "4x6.Fullbleed"), kDefaultOversprayMm);
  settings.setOversprayMm("Photo", "4x6.Fullbleed", 2.25);
  // 9 mm is more than the most allowed, so it reads back as `kMostOversprayMm`.
  settings.setOversprayMm("Photo", "A4.Fullbleed", 9);  // kept at the most
  const PaperCalibration calibration{0.0123456789, -0.02, 1.004, 0.9985};
  settings.setCalibration("Photo", "Letter", queue::Orientation::Portrait, calibration);
  settings.setCalibration("Photo", "Letter", queue::Orientation::Landscape, {0.01, 0.01, 1, 1});
  // The tab inside the printer name is what keeps this record from being written.
  settings.setCalibration("Name\twith tab", "Letter", queue::Orientation::Portrait, calibration);
  ASSERT_TRUE(writePaperSettings(file, settings).ok());

  const PaperSettingsRead read = readPaperSettings(file);
  EXPECT_TRUE(read.problems.empty());
  EXPECT_DOUBLE_EQ(read.settings.oversprayMm("Photo", "4x6.Fullbleed"), 2.25);
  EXPECT_DOUBLE_EQ(read.settings.oversprayMm("Photo", "A4.Fullbleed"), kMostOversprayMm);
  EXPECT_DOUBLE_EQ(read.settings.oversprayMm("Other", "4x6.Fullbleed"), kDefaultOversprayMm);
  EXPECT_EQ(read.settings.calibration("Photo", "Letter", queue::Orientation::Portrait), calibration);
  EXPECT_EQ(read.settings.calibration("Photo", "Letter", queue::Orientation::Landscape),
            (PaperCalibration{0.01, 0.01, 1, 1}));
  EXPECT_FALSE(read.settings.calibration("Photo", "A4", queue::Orientation::Portrait));
  // A name that would break the line is not written.
  EXPECT_FALSE(read.settings.calibration("Name\twith tab", "Letter", queue::Orientation::Portrait));

  PaperSettings forgetting = read.settings;
  // Forgetting returns true only while a calibration is stored, so the second call finds nothing
  // to forget.
  EXPECT_TRUE(forgetting.forgetCalibration("Photo", "Letter", queue::Orientation::Portrait));
  EXPECT_FALSE(forgetting.forgetCalibration("Photo", "Letter", queue::Orientation::Portrait));
  EXPECT_FALSE(forgetting.calibration("Photo", "Letter", queue::Orientation::Portrait));
}

TEST(PaperSettings, DamagedLinesAreNamedAndTheOthersCount) {
  // Records are tab-separated and may end in CR LF or LF alone. The blank line is passed over
  // without a problem.
  const PaperSettingsRead read = parsePaperSettings(
      "overspray\tPhoto\t4x6\t2\r\n"
      "overspray\tPhoto\tA4\t-1\n"
      "calibration\tPhoto\tLetter\tportrait\t0.01\t0\t1.5\t1\n"
      "calibration\tPhoto\tLetter\tsideways\t0\t0\t1\t1\n"
      "calibration\tPhoto\tA4\tlandscape\t0.01\tx\t1\t1\n"
      "\n"
      "calibration\tPhoto\tA5\tportrait\t0.01\t0.02\t1.01\t0.99\n");
  // Problem lines count from one. A scale of 1.5 is outside the 5 % range, "sideways" is not an
  // orientation, and "x" is not a number. Each bad record is named and dropped while the good ones
  // are kept.
  EXPECT_EQ(read.problems,
            (std::vector<std::string>{"line 2: an overspray of -1 mm is out of range",
                                      "line 3: a calibration out of range (scale within 5 %, offsets within an inch)",
                                      "line 4: not an overspray or calibration record",
                                      "line 5: a calibration needs four numbers"}));
  EXPECT_DOUBLE_EQ(read.settings.oversprayMm("Photo", "4x6"), 2);
  // The record out of range stored nothing for Letter portrait.
  EXPECT_FALSE(read.settings.calibration("Photo", "Letter", queue::Orientation::Portrait));
  EXPECT_EQ(read.settings.calibration("Photo", "A5", queue::Orientation::Portrait),
            (PaperCalibration{0.01, 0.02, 1.01, 0.99}));
  // No file is no settings, without a problem.
  EXPECT_TRUE(readPaperSettings("/nonexistent/lumora-paper.txt").problems.empty());
}

}  // namespace
}  // namespace lumora::print
