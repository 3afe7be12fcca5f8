// lumora-cli print with print sharpening, cut marks and bleed, checked on
// the PDF pages as pdftoppm rasterises them at the printer's resolution.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/line_file.h"
#include "imaging/bmp_file.h"
#include "queue/print_finishing.h"
#include "support/cli_run.h"
#include "support/ppm.h"
#include "support/temp_dir.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using test_support::Ppm;
using test_support::TempDir;

bool havePdftoppm() {
  return std::system("pdftoppm -v > /dev/null 2>&1") == 0;
}

// The first page of `pdf` at 300 dpi.
Ppm rasterised(const fs::path& pdf) {
  const fs::path prefix = pdf.parent_path() / (pdf.stem().string() + "-page");
  const std::string command = "pdftoppm -r 300 -singlefile " + test_support::shellQuoted(pdf.string()) + " " +
                              test_support::shellQuoted(prefix.string());
  EXPECT_EQ(std::system(command.c_str()), 0);
  return test_support::readPpm(readWholeFile(prefix.string() + ".ppm").value_or(""));
}

void writeBmp(const fs::path& path, const imaging::Image& image) {
  std::ofstream(path, std::ios::binary) << imaging::encodeBmp(image);
}

// A session of `photos`, each a 2 x 2 inch entry, in `fitMode`, laid out
// "Center"; `extra` follows the resolution pair.
void writeSession(const fs::path& path, const std::vector<fs::path>& photos, const std::string& fitMode,
                  const std::string& resolutionWords = "") {
  std::ofstream out(path, std::ios::binary);
  out << " 2.00\r\n 2.00\r\nPortrait\r\n" << fitMode << "\r\nFALSE\r\nCenter\r\n0.00\r\n0.00\r\n";
  for (const fs::path& photo : photos) out << photo.string() << " <2.00 x 2.00>\r\n\r\n0\r\n0\r\n599\r\n599\r\n1\r\n";
  out << "300" << resolutionWords << "\r\n300\r\n";
}

// The entries' placements as the JSON gives them.
std::vector<queue::Placement> placementsOf(const std::string& json) {
  std::vector<queue::Placement> placements;
  const std::regex entry(R"re("left":(-?\d+),"top":(-?\d+),"right":(-?\d+),"bottom":(-?\d+))re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it) {
    placements.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
  }
  return placements;
}

int darkness(const Ppm& page, int x, int y) {
  const std::array<int, 3> p = page.at(x, y);
  return 255 - (p[0] + p[1] + p[2]) / 3;
}

// Cut marks and bleed from the options, or from the session's own lines:
// the same page either way. Every mark printed is where the finishing
// function puts it; the picture runs an eighth of an inch past its cut
// line and stops there; without them the page is as it always was.
TEST(CliPrintFinishing, CutMarksAndBleedFromOptionsOrTheSessionsLines) {
  if (!havePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  TempDir dir;
  const fs::path photo = dir.path() / "green.bmp";
  imaging::Image green(300, 200);
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 300; ++x) green.setPixel(x, y, {30, 200, 30});
  }
  writeBmp(photo, green);
  const fs::path plain = dir.path() / "plain.ses";
  writeSession(plain, {photo, photo}, "Crop Image");
  const fs::path finished = dir.path() / "finished.ses";
  writeSession(finished, {photo, photo}, "Crop Image", " CutMarks=TRUE Gutter=0.5 Bleed=0.125");

  const auto print = [&](const fs::path& session, const std::string& name, std::vector<std::string> more) {
    std::vector<std::string> args{"print", session.string(), "--pdf", (dir.path() / name).string(), "--dpi",
                                  "300",   "--threshold",    "0"};
    args.insert(args.end(), more.begin(), more.end());
    const test_support::CliResult result = test_support::runLumoraCli(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  };
  const std::string byOptions = print(plain, "options.pdf", {"--cut-marks", "--gutter", "0.5", "--bleed", "0.125"});
  EXPECT_NE(byOptions.find(R"("cutMarks":true,"gutter":0.5,"bleed":0.125)"), std::string::npos) << byOptions;
  const std::string bySession = print(finished, "session.pdf", {});
  const std::string withoutThem = print(plain, "plain.pdf", {});
  const std::string turnedOff = print(finished, "off.pdf", {"--no-cut-marks", "--gutter", "0", "--bleed", "0"});

  const Ppm page = rasterised(dir.path() / "options.pdf");
  ASSERT_EQ(page.width, 2550);
  EXPECT_TRUE(rasterised(dir.path() / "session.pdf").pixels == page.pixels);
  EXPECT_EQ(placementsOf(bySession), placementsOf(byOptions));

  // The same finishing function the job draws with.
  const std::vector<queue::Placement> placements = placementsOf(byOptions);
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_GE(placements[1].left - placements[0].right - 1, 150);  // the half-inch gutter
  queue::PrintQueue queue;
  for (const queue::Placement& placement : placements) {
    queue::QueueEntry entry;
    entry.fileName = photo.string();
    entry.placement = placement;
    ASSERT_TRUE(queue.addEntry(0, entry).ok());
  }
  queue::FinishingFrame frame;
  frame.finishing = {true, 0.5, 0.125};
  frame.cropImage = true;
  frame.pageWidth = 2550;
  frame.pageHeight = 3300;
  const std::vector<queue::FinishedPrint> prints = queue::pageFinishing(queue, 1, frame);
  ASSERT_EQ(prints.size(), 2u);
  for (const queue::FinishedPrint& finishedPrint : prints) {
    SCOPED_TRACE(finishedPrint.position);
    ASSERT_EQ(finishedPrint.marks.size(), 8u);
    for (const queue::Placement& mark : finishedPrint.marks) {
      const int x = (mark.left + mark.right) / 2;
      const int y = (mark.top + mark.bottom) / 2;
      EXPECT_GT(darkness(page, x, y), 100) << x << ", " << y;
    }
    // Across the middle of the print: green to 38 pixels past the cut, then
    // white.
    const queue::Placement& cut = finishedPrint.cut;
    const int middle = (cut.top + cut.bottom) / 2;
    EXPECT_TRUE(test_support::near(page.at(cut.left - 30, middle), {30, 200, 30}));
    EXPECT_TRUE(test_support::near(page.at(cut.right + 30, middle), {30, 200, 30}));
    EXPECT_TRUE(test_support::near(page.at(cut.left - 48, middle), {255, 255, 255}));
    EXPECT_TRUE(test_support::near(page.at(cut.right + 48, middle), {255, 255, 255}));
    EXPECT_TRUE(test_support::near(page.at((cut.left + cut.right) / 2, cut.top - 30), {30, 200, 30}));
  }

  // Without them: no bleed, no marks.
  const Ppm bare = rasterised(dir.path() / "plain.pdf");
  EXPECT_TRUE(rasterised(dir.path() / "off.pdf").pixels == bare.pixels);
  const std::vector<queue::Placement> barePlaces = placementsOf(withoutThem);
  ASSERT_EQ(barePlaces.size(), 2u);
  for (const queue::Placement& cut : barePlaces) {
    const int middle = (cut.top + cut.bottom) / 2;
    EXPECT_TRUE(test_support::near(bare.at(cut.left + 10, middle), {30, 200, 30}));
    EXPECT_TRUE(test_support::near(bare.at(cut.left - 10, middle), {255, 255, 255}));
    EXPECT_EQ(darkness(bare, cut.left - 50, cut.top), 0);
  }
  EXPECT_NE(turnedOff.find(R"("cutMarks":false)"), std::string::npos) << turnedOff;

  // Bad lengths are refused, naming the option.
  const test_support::CliResult wide =
      test_support::runLumoraCli({"print", plain.string(), "--pdf", (dir.path() / "x.pdf").string(), "--gutter", "3"});
  EXPECT_EQ(wide.status, 2);
  EXPECT_NE(wide.err.find("--gutter"), std::string::npos) << wide.err;
}

// A soft edge at a slant, dark (40) to light (200) over about three pixels.
imaging::Image slantedEdge(int32_t size) {
  imaging::Image image(size, size);
  const double angle = 5.0 * M_PI / 180.0;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const double distance = (x - size / 2.0) * std::cos(angle) + (y - size / 2.0) * std::sin(angle);
      const double t = std::clamp((distance + 1.5) / 3.0, 0.0, 1.0);
      const auto v = static_cast<uint8_t>(std::lround(40 + 160 * t));
      image.setPixel(x, y, {v, v, v});
    }
  }
  return image;
}

// The mean gradient magnitude near the edge of the picture printed at
// `at`, 600 pixels on a side.
double acutance(const Ppm& page, const queue::Placement& at) {
  const double angle = 5.0 * M_PI / 180.0;
  double total = 0;
  int count = 0;
  for (int y = at.top + 16; y < at.top + 600 - 16; ++y) {
    for (int x = at.left + 16; x < at.left + 600 - 16; ++x) {
      const double distance = (x - at.left - 300.0) * std::cos(angle) + (y - at.top - 300.0) * std::sin(angle);
      if (std::abs(distance) > 8) continue;
      const double gx = (page.at(x + 1, y)[1] - page.at(x - 1, y)[1]) / 2.0;
      const double gy = (page.at(x, y + 1)[1] - page.at(x, y - 1)[1]) / 2.0;
      total += std::hypot(gx, gy);
      ++count;
    }
  }
  return count > 0 ? total / count : 0;
}

// A slanted edge printed at 300 dpi is measurably crisper with
// --sharpen; with --sharpen off the page is the same as without it.
TEST(CliPrintFinishing, SharpeningMakesAPrintedEdgeCrisperAndOffChangesNothing) {
  if (!havePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  TempDir dir;
  const fs::path photo = dir.path() / "edge.bmp";
  writeBmp(photo, slantedEdge(600));
  const fs::path session = dir.path() / "edge.ses";
  writeSession(session, {photo}, "Rotate Image");
  const auto page = [&](const std::string& name, std::vector<std::string> more) {
    std::vector<std::string> args{"print", session.string(), "--pdf", (dir.path() / name).string(), "--dpi", "300"};
    args.insert(args.end(), more.begin(), more.end());
    const test_support::CliResult result = test_support::runLumoraCli(args);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<queue::Placement> placements = placementsOf(result.out);
    EXPECT_EQ(placements.size(), 1u);
    return std::make_pair(rasterised(dir.path() / name), placements.empty() ? queue::Placement{} : placements[0]);
  };
  const auto [plain, at] = page("plain.pdf", {});
  const auto [off, offAt] = page("off.pdf", {"--sharpen", "off"});
  const auto [glossy, glossyAt] = page("glossy.pdf", {"--sharpen", "glossy:standard"});
  const auto [matte, matteAt] = page("matte.pdf", {"--sharpen", "matte:high"});
  EXPECT_TRUE(off.pixels == plain.pixels);
  EXPECT_EQ(glossyAt, at);
  const double before = acutance(plain, at);
  EXPECT_GT(before, 5);
  EXPECT_GT(acutance(glossy, at), 1.15 * before);
  EXPECT_GT(acutance(matte, at), acutance(glossy, at));

  const test_support::CliResult bad = test_support::runLumoraCli(
      {"print", session.string(), "--pdf", (dir.path() / "x.pdf").string(), "--sharpen", "satin:standard"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--sharpen"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace lumora
