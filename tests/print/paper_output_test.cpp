// Prints that come out right on real paper, measured on the pages:
// the calibration sheet's crosses and rulers where it says they are, the
// paper sizes the test queues tell, a borderless 4 x 6 that fills its sheet
// with the overspray beyond it, and a calibration that moves and scales the
// next job by what the measurements gave. The queues are the ones
// scripts/start-cups.sh adds; where they are missing the tests that need
// them are skipped, and fail when LUMORA_REQUIRE_CUPS=1 (CI).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "imaging/bmp_file.h"
#include "imaging/codec_backend.h"
#include "print/cairo_pdf_surface.h"
#include "print/calibration.h"
#include "print/page_measure.h"
#include "print/paper_settings.h"
#include "print/pdf_surface.h"
#include "print/queue_papers.h"
#include "support/cli_run.h"
#include "support/cups_outbox.h"
#include "support/temp_dir.h"

namespace lumora::print {
namespace {

namespace fs = std::filesystem;
using test_support::CliResult;
using test_support::Ppm;
using test_support::TempDir;

constexpr const char* kBorderlessQueue = "LumoraPhotoBorderless";
constexpr const char* kBorderedQueue = "LumoraPhotoBordered";

bool queueInstalled(const char* queue) {
  return std::system(("lpstat -p " + std::string(queue) + " > /dev/null 2>&1").c_str()) == 0;
}

// Skips where the test queues are missing; in CI their absence fails.
#define NEED_TEST_QUEUES()                                                                             \
  do {                                                                                                 \
    if (!queueInstalled(kBorderlessQueue) || !queueInstalled(kBorderedQueue)) {                        \
      ASSERT_FALSE(test_support::cupsRequired()) << "no test paper queues, and LUMORA_REQUIRE_CUPS=1"; \
      GTEST_SKIP() << "no test paper queues (scripts/start-cups.sh adds them)";                        \
    }                                                                                                  \
  } while (false)

CairoPdfSurface::JpegEncoder noEncoder() {
  return [](const imaging::Image&) { return std::string(); };
}

// The sheet drawn through each kind of surface the program prints with:
// the command line's own PDF writer, and cairo's on a page whose printable
// area starts a quarter inch in (as a printer's does).
struct SheetSurface {
  const char* name;
  bool cairo;
};

void PrintTo(const SheetSurface& surface, std::ostream* out) {
  *out << surface.name;
}

class SheetOnPaper : public testing::TestWithParam<SheetSurface> {};

TEST_P(SheetOnPaper, CrossesAndRulersLandWhereTheSheetSays) {
  TempDir dir;
  const fs::path pdf = dir.path() / "sheet.pdf";
  CairoPageGeometry geometry;  // Letter at 300 dpi
  if (GetParam().cairo) geometry.originXPoints = geometry.originYPoints = 18;
  const PageOnPaper page = pageOnPaper(geometry);
  const std::optional<CalibrationSheet> sheet = calibrationSheet(page, {0.25, 0.25, 0.25, 0.5});
  ASSERT_TRUE(sheet);
  EXPECT_DOUBLE_EQ(sheet->aX, 1);
  EXPECT_DOUBLE_EQ(sheet->bX, 7.5);
  EXPECT_DOUBLE_EQ(sheet->cY, 9.5);
  if (GetParam().cairo) {
    CairoPdfSurface surface(pdf, geometry, {"DejaVu Sans", 7, false}, noEncoder());
    ASSERT_TRUE(drawCalibrationSheet(surface, *sheet, "Office, Letter, portrait"));
    ASSERT_TRUE(surface.finish().ok());
  } else {
    PdfSurface surface(pdf, 2550, 3300, 300, 300, 7, noEncoder());
    ASSERT_TRUE(drawCalibrationSheet(surface, *sheet, "Office, Letter, portrait"));
    ASSERT_TRUE(surface.finish().ok());
  }
  const Ppm raster = test_support::rasterise(pdf, 300, dir.path());
  ASSERT_EQ(raster.width, 2550);
  test_support::expectSheetAsStated(raster, 300, *sheet);
  // Every tick is the one image: the page stays small however many it has.
  EXPECT_LT(fs::file_size(pdf), 120000u);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SheetOnPaper,
                         testing::Values(SheetSurface{"CommandLinePdf", false}, SheetSurface{"CairoPdf", true}),
                         [](const testing::TestParamInfo<SheetSurface>& param) {
                           return std::string(param.param.name);
                         });

TEST(QueuePapers, TheSchedulerTellsEachQueuesSizesAndMargins) {
  NEED_TEST_QUEUES();
  const QueuePapers borderless = queuePapers(kBorderlessQueue);
  EXPECT_EQ(borderless.source, PaperSource::Ppd);
  ASSERT_EQ(borderless.sizes.size(), 7u);
  EXPECT_EQ(sizeTexts(borderlessSizes(borderless.sizes)),
            "Letter (Borderless), A4 (Borderless), 4 x 6 in (Borderless)");
  // The IPP media of the same queue: the same sheets with the same margins.
  const QueuePapers media = ippQueuePapers(kBorderlessQueue);
  EXPECT_EQ(media.source, PaperSource::Ipp);
  ASSERT_EQ(media.sizes.size(), borderless.sizes.size());
  for (size_t i = 0; i < media.sizes.size(); ++i) {
    SCOPED_TRACE(borderless.sizes[i].name);
    EXPECT_TRUE(media.sizes[i].sameSheet(borderless.sizes[i].widthPoints, borderless.sizes[i].heightPoints));
    EXPECT_NEAR(media.sizes[i].leftPoints, borderless.sizes[i].leftPoints, 0.5);
    EXPECT_NEAR(media.sizes[i].bottomPoints, borderless.sizes[i].bottomPoints, 0.5);
    EXPECT_EQ(media.sizes[i].borderless(), borderless.sizes[i].borderless());
  }
  EXPECT_EQ(paperNamed(media.sizes, "4x6.Borderless")->text, "4x6 (Borderless)");

  const QueuePapers bordered = queuePapers(kBorderedQueue);
  EXPECT_EQ(bordered.sizes.size(), 4u);
  EXPECT_TRUE(borderlessSizes(bordered.sizes).empty());

  const QueuePapers missing = queuePapers("LumoraNoSuchQueue");
  EXPECT_TRUE(missing.sizes.empty());
  EXPECT_EQ(missing.failure, "there is no such printer queue");
}

// The command-line program, with its settings folder in `config`.
CliResult runCli(const std::vector<std::string>& args, const fs::path& config) {
  return test_support::runLumoraCli(args, "XDG_CONFIG_HOME=" + test_support::shellQuoted(config.string()));
}

// A session of one photo as large as its bounds (inches, at 300 dpi),
// laid out in `layoutMode`, portrait, without captions.
fs::path writeSession(const fs::path& folder, const std::string& name, const fs::path& photo, int boundX, int boundY,
                      const char* layoutMode) {
  const fs::path session = folder / name;
  const std::string x = std::to_string(boundX) + ".00";
  const std::string y = std::to_string(boundY) + ".00";
  std::ofstream(session, std::ios::binary) << " " << x << "\r\n " << y << "\r\nPortrait\r\nRotate Image\r\nFALSE\r\n"
                                           << layoutMode << "\r\n0.00\r\n0.00\r\n"
                                           << photo.string() << " <" << x << " x " << y << ">\r\n\r\n0\r\n0\r\n"
                                           << boundX * 300 - 1 << "\r\n"
                                           << boundY * 300 - 1 << "\r\n1\r\n300\r\n300\r\n";
  return session;
}

// A photo of `width` x `height` pixels, red for `band` pixels from each
// edge and blue inside.
fs::path writeBandedPhoto(const fs::path& folder, int32_t width, int32_t height, int32_t band) {
  imaging::Image picture(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool edge = x < band || y < band || x >= width - band || y >= height - band;
      picture.setPixel(x, y, edge ? imaging::Image::Bgr{30, 30, 220} : imaging::Image::Bgr{220, 30, 30});
    }
  }
  const fs::path photo = folder / "banded.bmp";
  std::ofstream(photo, std::ios::binary) << imaging::encodeBmp(picture);
  return photo;
}

bool red(const std::array<int, 3>& pixel) {
  return pixel[0] > 150 && pixel[2] < 110;
}

// Where the red band ends: the first pixel from `from` in steps of `step`
// along the row (or column) that is no longer mostly red.
int bandEnd(const Ppm& page, int x, int y, int stepX, int stepY) {
  int length = 0;
  while (x >= 0 && y >= 0 && x < page.width && y < page.height && page.at(x, y)[0] > 125) {
    x += stepX;
    y += stepY;
    ++length;
  }
  return length;
}

TEST(PaperCli, PrinterPapersNamesTheBorderlessSizesOfAQueue) {
  NEED_TEST_QUEUES();
  TempDir config;
  const CliResult photo = runCli({"printer-papers", kBorderlessQueue}, config.path());
  ASSERT_EQ(photo.status, 0) << photo.err;
  EXPECT_NE(photo.out.find(R"("borderless":["Letter.Fullbleed","A4.Fullbleed","4x6.Fullbleed"])"), std::string::npos)
      << photo.out;
  EXPECT_NE(photo.out.find(R"({"name":"4x6","text":"4 x 6 in","widthInches":4,"heightInches":6,"marginsInches":)"
                           R"({"left":0.125,"top":0.125,"right":0.125,"bottom":0.125},"borderless":false})"),
            std::string::npos)
      << photo.out;
  const CliResult plain = runCli({"printer-papers", kBorderedQueue}, config.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find(R"("borderless":[])"), std::string::npos) << plain.out;
  const CliResult missing = runCli({"printer-papers", "LumoraNoSuchQueue"}, config.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "lumora-cli printer-papers: printer LumoraNoSuchQueue: there is no such printer queue\n");
}

TEST(PaperCli, ABorderlessFourBySixFillsTheSheetWithTheOversprayBeyondIt) {
  NEED_TEST_QUEUES();
  TempDir dir;
  // 4 x 6 inches at 300 pixels an inch, a third of an inch of red band.
  const fs::path photo = writeBandedPhoto(dir.path(), 1200, 1800, 100);
  const fs::path session = writeSession(dir.path(), "borderless-4x6.ses", photo, 4, 6, "Center");
  const fs::path kept = dir.path() / "sent.pdf";
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  const test_support::CupsOutbox jobs(fs::path(home) / "PDF");
  const CliResult printed = runCli({"print", session.string(), "--printer", kBorderlessQueue, "--borderless", "--paper",
                                    "4x6", "--pdf", kept.string(), "--threshold", "0"},
                                   dir.path());
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.out.find(R"("media":"4x6.Fullbleed","calibration":null,"oversprayMm":1.5)"), std::string::npos)
      << printed.out;

  // The picture covers the sheet and 1.5 mm beyond each edge, enlarged
  // evenly: across, 4 inches become 4 in + 3 mm, which covers the height too.
  const double enlargement = (4 + 3 / 25.4) / 4;
  const double bandInches = 100.0 / 300;
  const double leftBand = (bandInches * enlargement - 1.5 / 25.4) * 300;
  const double topBand = (bandInches * enlargement - (6 * enlargement - 6) / 2) * 300;
  ASSERT_GT(100 - leftBand, 10);  // without the overspray, 100 pixels
  const Ppm page = test_support::rasterise(kept, 300, dir.path());
  ASSERT_EQ(page.width, 1200);
  ASSERT_EQ(page.height, 1800);
  EXPECT_NEAR(bandEnd(page, 0, 900, 1, 0), leftBand, 1.5);
  EXPECT_NEAR(bandEnd(page, 1199, 900, -1, 0), leftBand, 1.5);
  EXPECT_NEAR(bandEnd(page, 600, 0, 0, 1), topBand, 1.5);
  EXPECT_NEAR(bandEnd(page, 600, 1799, 0, -1), topBand, 1.5);
  // No white edge anywhere: every pixel of the sheet's border is red.
  for (int i = 0; i < 1200; i += 7) {
    EXPECT_TRUE(red(page.at(i, 0)) && red(page.at(i, 1799))) << i;
  }
  for (int i = 0; i < 1800; i += 7) {
    EXPECT_TRUE(red(page.at(0, i)) && red(page.at(1199, i))) << i;
  }

  // The queue was asked for its borderless 4 x 6 sheet.
  const std::optional<fs::path> queued =
      jobs.waitForNewJob([] { ::usleep(200000); },
                         [](const std::string& name) { return name.find("borderless-4x6") != std::string::npos; });
  if (!queued) {
    ASSERT_FALSE(test_support::cupsRequired()) << "the queue wrote no PDF, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "the queue wrote no PDF";
  }
  const Ppm printedSheet = test_support::rasterise(*queued, 100, dir.path());
  EXPECT_EQ(printedSheet.width, 400);
  EXPECT_EQ(printedSheet.height, 600);
  EXPECT_TRUE(red(printedSheet.at(0, 300)) && red(printedSheet.at(399, 300)));
  EXPECT_NEAR(bandEnd(printedSheet, 0, 300, 1, 0), leftBand / 3, 2);
}

TEST(PaperCli, BorderlessOnAQueueWithoutBorderlessSizesIsRefused) {
  NEED_TEST_QUEUES();
  TempDir dir;
  const fs::path photo = writeBandedPhoto(dir.path(), 120, 180, 10);
  const fs::path session = writeSession(dir.path(), "refused.ses", photo, 4, 6, "Center");
  const CliResult refused =
      runCli({"print", session.string(), "--printer", kBorderedQueue, "--borderless", "--paper", "4x6"}, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "lumora-cli print: printer LumoraPhotoBordered offers no borderless paper sizes\n");
  const CliResult noSize =
      runCli({"print", session.string(), "--printer", kBorderlessQueue, "--borderless", "--paper", "5x7"}, dir.path());
  EXPECT_EQ(noSize.status, 2);
  EXPECT_EQ(noSize.err,
            "lumora-cli print: printer LumoraPhotoBorderless has no borderless 5x7 paper; its borderless papers are "
            "Letter (Borderless), A4 (Borderless), 4 x 6 in (Borderless)\n");
  const CliResult toFile =
      runCli({"print", session.string(), "--pdf", (dir.path() / "x.pdf").string(), "--borderless"}, dir.path());
  EXPECT_EQ(toFile.status, 2);
}

// The rectangle of the photo on a page: the first and last columns and
// rows that are not white, along the middle of the photo. The rasteriser
// inks the pixel a picture's far edge falls in, so `right` and `bottom`
// lie on the far edges, within a pixel.
struct Found {
  int left = -1, right = -1, top = -1, bottom = -1;
};

Found photoOn(const Ppm& page, int middleX, int middleY) {
  const auto ink = [&page](int x, int y) { return test_support::darkness(page, x, y) > 60; };
  Found found;
  for (int x = 0; x < page.width && found.left < 0; ++x) found.left = ink(x, middleY) ? x : -1;
  for (int x = page.width - 1; x >= 0 && found.right < 0; --x) found.right = ink(x, middleY) ? x : -1;
  for (int y = 0; y < page.height && found.top < 0; ++y) found.top = ink(middleX, y) ? y : -1;
  for (int y = page.height - 1; y >= 0 && found.bottom < 0; --y) found.bottom = ink(middleX, y) ? y : -1;
  return found;
}

TEST(PaperCli, TheMeasurementsOfTheSheetMoveAndScaleTheNextJob) {
  NEED_TEST_QUEUES();
  TempDir dir;
  // The sheet for the bordered queue's Letter paper: its crosses where the
  // command says, measured on the page.
  const fs::path sheetPdf = dir.path() / "sheet.pdf";
  const CliResult sheet = runCli(
      {"calibration-sheet", "--printer", kBorderedQueue, "--paper", "Letter", "--pdf", sheetPdf.string()}, dir.path());
  ASSERT_EQ(sheet.status, 0) << sheet.err;
  EXPECT_NE(sheet.out.find(R"("paper":"Letter","orientation":"Portrait","crossA":{"xInches":1,"yInches":1},)"
                           R"("crossB":{"xInches":7.5,"yInches":1},"crossC":{"xInches":1,"yInches":9.5})"),
            std::string::npos)
      << sheet.out;
  CalibrationSheet stated = *calibrationSheet(PageOnPaper{}, {0.25, 0.25, 0.25, 0.5});
  test_support::expectSheetAsStated(test_support::rasterise(sheetPdf, 300, dir.path()), 300, stated);

  // This printer puts the page 0.1 in left and 0.04 in up, 2 % wide and
  // 1 % short: A lands at 0.92, 0.95; A to B measures 6.63, A to C 8.415.
  const CliResult calibrated = runCli({"calibrate", "--printer", kBorderedQueue, "--paper", "Letter", "--measured",
                                       "23.368,24.13,168.402,213.741", "--mm"},
                                      dir.path());
  ASSERT_EQ(calibrated.status, 0) << calibrated.err;
  const PaperSettingsRead kept = readPaperSettings(dir.path() / "lumora" / kPaperSettingsFileName);
  const std::optional<PaperCalibration> calibration =
      kept.settings.calibration(kBorderedQueue, "Letter", queue::Orientation::Portrait);
  ASSERT_TRUE(calibration);
  EXPECT_NEAR(calibration->offsetXInches, -0.10, 1e-9);
  EXPECT_NEAR(calibration->offsetYInches, -0.04, 1e-9);
  EXPECT_NEAR(calibration->scaleX, 1.02, 1e-9);
  EXPECT_NEAR(calibration->scaleY, 0.99, 1e-9);

  // A 2 x 2 inch photo in the page's corner (Compact).
  imaging::Image green(200, 200);
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 200; ++x) green.setPixel(x, y, {30, 160, 30});
  }
  const fs::path photo = dir.path() / "green.bmp";
  std::ofstream(photo, std::ios::binary) << imaging::encodeBmp(green);
  const fs::path session = writeSession(dir.path(), "calibrated.ses", photo, 2, 2, "Compact");
  const fs::path sent = dir.path() / "sent.pdf";
  const CliResult printed = runCli({"print", session.string(), "--printer", kBorderedQueue, "--paper", "Letter",
                                    "--pdf", sent.string(), "--threshold", "0"},
                                   dir.path());
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.out.find(R"("left":0,"top":0,"right":599,"bottom":599)"), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find(R"("media":"Letter","calibration":{"offsetXInches":)"), std::string::npos) << printed.out;
  // Asked for where the printer's offset and scale bring it to 0..2 inches:
  // x' = (x - offset) / scale.
  const Found moved = photoOn(test_support::rasterise(sent, 300, dir.path()), 300, 300);
  EXPECT_NEAR(moved.left, 0.10 / 1.02 * 300, 1);
  EXPECT_NEAR(moved.right, 2.10 / 1.02 * 300, 1);
  EXPECT_NEAR(moved.top, 0.04 / 0.99 * 300, 1);
  EXPECT_NEAR(moved.bottom, 2.04 / 0.99 * 300, 1);

  // A PDF file alone is the page as laid out.
  const fs::path file = dir.path() / "file.pdf";
  ASSERT_EQ(
      runCli({"print", session.string(), "--paper", "Letter", "--pdf", file.string(), "--threshold", "0"}, dir.path())
          .status,
      0);
  const Found asLaidOut = photoOn(test_support::rasterise(file, 300, dir.path()), 300, 300);
  EXPECT_NEAR(asLaidOut.left, 0, 1);
  EXPECT_NEAR(asLaidOut.top, 0, 1);
  EXPECT_NEAR(asLaidOut.right, 600, 1);
  EXPECT_NEAR(asLaidOut.bottom, 600, 1);

  // Forgotten, the next job is as laid out again.
  ASSERT_EQ(runCli({"calibrate", "--printer", kBorderedQueue, "--paper", "Letter", "--forget"}, dir.path()).status, 0);
  EXPECT_FALSE(readPaperSettings(dir.path() / "lumora" / kPaperSettingsFileName)
                   .settings.calibration(kBorderedQueue, "Letter", queue::Orientation::Portrait));
  // A misreading is refused and named.
  const CliResult misread =
      runCli({"calibrate", "--printer", kBorderedQueue, "--paper", "Letter", "--measured", "1,1,6.5,9.5"}, dir.path());
  EXPECT_EQ(misread.status, 2);
  EXPECT_EQ(misread.err,
            "lumora-cli calibrate: From cross A to cross C measured 9.500 in, but it was printed 8.500 in long: no "
            "printer is that far off. Measure it again, in inches.\n");
}

}  // namespace
}  // namespace lumora::print
