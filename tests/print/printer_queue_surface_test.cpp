// Printing to a printer queue through our own PDF pages, with a stand-in
// `lp` that keeps what it is given.

#include "print/printer_queue_surface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/line_file.h"
#include "imaging/codec_backend.h"
#include "print/pdf_surface.h"
#include "print/print_preparation.h"
#include "support/image_fixtures.h"
#include "support/ppm.h"
#include "support/temp_dir.h"

namespace lumora::print {
namespace {

namespace fs = std::filesystem;
using test_support::near;
using test_support::TempDir;

class FakeLp : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path script = m_dir.path() / "lp";
    std::ofstream(script) << "#!/bin/sh\n"
                             "i=$(($(ls \"$LP_OUT\" | grep -c '^args') + 1))\n"
                             "printf '%s\\n' \"$@\" > \"$LP_OUT/args-$i\"\n"
                             "for last; do :; done\n"
                             "cp \"$last\" \"$LP_OUT/page-$i.pdf\"\n"
                             "exit ${LP_STATUS:-0}\n";
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directory(out());
    m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (m_dir.path().string() + ":" + m_path).c_str(), 1);
    ::setenv("LP_OUT", out().c_str(), 1);
    ::unsetenv("LP_STATUS");
  }
  void TearDown() override {
    ::setenv("PATH", m_path.c_str(), 1);
    ::unsetenv("LP_OUT");
    ::unsetenv("LP_STATUS");
  }
  [[nodiscard]] fs::path out() const { return m_dir.path() / "out"; }
  [[nodiscard]] std::string argsOf(int job) const {
    return readWholeFile(out() / ("args-" + std::to_string(job))).value_or("");
  }
  [[nodiscard]] test_support::Ppm raster(int job) const {
    const std::string pdf = (out() / ("page-" + std::to_string(job) + ".pdf")).string();
    const std::string prefix = (m_dir.path() / ("raster-" + std::to_string(job))).string();
    EXPECT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf + "' '" + prefix + "'").c_str()), 0);
    return test_support::readPpm(readWholeFile(prefix + ".ppm").value_or(""));
  }

  TempDir m_dir;
  std::string m_path;
};

CairoPageGeometry letterAt100Dpi() {
  CairoPageGeometry page;
  page.originXPoints = 18;  // a quarter-inch printer border
  page.originYPoints = 18;
  page.dpiX = 100;
  page.dpiY = 100;
  return page;
}

CairoPdfSurface::JpegEncoder encoder() {
  return [](const imaging::Image& picture) {
    imaging::CodecBackend codec;
    return codec.encodeJpeg(picture, 95).value_or(std::string());
  };
}

// Each page is a job of its own with the options chosen for the printer;
// a JPEG file reaches it as its own bytes, turned to its placement, the
// caption in the printer font, all inside the printable area.
TEST_F(FakeLp, EachPageIsAJobOfItsOwnWithTheJpegAsItIs) {
  imaging::CodecBackend codec;
  const std::string wide = codec.encodeJpeg(test_support::quadrantImage(400, 300), 95).value();
  PrinterQueueJob job{"Office", 2, {"sides=two-sided-long-edge", "media=Letter"}, "wide.jpg and 1 more photo", 1, 2};
  PrinterQueueSurface surface(job, letterAt100Dpi(), {"DejaVu Sans", 10, false}, encoder());
  const queue::Placement portrait{0, 0, 199, 299};
  const std::optional<PictureFit> fit = fitWithoutResampling({400, 300}, portrait, 100, 100, PrintOptions{});
  ASSERT_TRUE(fit && fit->turned);
  ASSERT_TRUE(surface.beginDocument());
  surface.drawJpeg({"wide.jpg", wide, 400, 300, false}, *fit, portrait);
  EXPECT_GT(surface.textWidth("wide.jpg"), 20);
  surface.drawText(0, 320, "wide.jpg");
  surface.endDocument();
  ASSERT_TRUE(surface.beginDocument());
  surface.drawPicture(test_support::quadrantImage(200, 100), {300, 0, 499, 99});
  surface.endDocument();
  EXPECT_EQ(surface.pagesSent(), 2);
  EXPECT_EQ(surface.failure(), "");

  EXPECT_EQ(
      argsOf(1),
      "-s\n-d\nOffice\n-t\nwide.jpg and 1 more photo page 1 of 2\n-n\n2\n-o\nsides=two-sided-long-edge\n-o\nmedia="
      "Letter\n" +
          (fs::temp_directory_path() / ("lumora-page-" + std::to_string(::getpid()) + "-1.pdf")).string() + "\n");
  EXPECT_NE(argsOf(2).find("wide.jpg and 1 more photo page 2 of 2"), std::string::npos);
  const std::string first = readWholeFile(out() / "page-1.pdf").value_or("");
  EXPECT_NE(first.find(wide), std::string::npos);
  // Sent pages are not kept.
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("lumora-page-" + std::to_string(::getpid()) + "-1.pdf")));

  // At 100 dpi the printable area starts 25 pixels in. Turned a quarter
  // clockwise, the wide photo's bottom left (blue) comes to the top left.
  const test_support::Ppm page1 = raster(1);
  ASSERT_EQ(page1.width, 850);
  EXPECT_TRUE(near(page1.at(25 + 50, 25 + 75), {30, 30, 220}));
  EXPECT_TRUE(near(page1.at(25 + 150, 25 + 75), {220, 30, 30}));
  EXPECT_TRUE(near(page1.at(25 + 50, 25 + 225), {220, 220, 30}));
  EXPECT_TRUE(near(page1.at(25 + 150, 25 + 225), {30, 200, 30}));
  EXPECT_TRUE(near(page1.at(25 + 250, 25 + 150), {255, 255, 255}));
  const std::string text = (m_dir.path() / "page-1.txt").string();
  ASSERT_EQ(std::system(("pdftotext '" + (out() / "page-1.pdf").string() + "' '" + text + "'").c_str()), 0);
  EXPECT_NE(readWholeFile(text).value_or("").find("wide.jpg"), std::string::npos);
  const test_support::Ppm page2 = raster(2);
  EXPECT_TRUE(near(page2.at(25 + 350, 25 + 25), {220, 30, 30}));
  EXPECT_TRUE(near(page2.at(25 + 450, 25 + 75), {220, 220, 30}));
}

TEST(JobTitle, NamesTheFirstPhotoAndHowManyMore) {
  queue::PrintQueue queue;
  EXPECT_EQ(jobTitle(queue), "Lumora");
  ASSERT_TRUE(queue.addEntry(0, {"/photos/2026/wedding-001.jpg", "", {}, 1, "", false, {}}).ok());
  EXPECT_EQ(jobTitle(queue), "wedding-001.jpg");
  ASSERT_TRUE(queue.addEntry(0, {"/photos/2026/wedding-002.jpg", "", {}, 1, "", false, {}}).ok());
  ASSERT_TRUE(queue.addEntry(0, {"/photos/2026/wedding-003.jpg", "", {}, 1, "", false, {}}).ok());
  EXPECT_EQ(jobTitle(queue), "wedding-001.jpg and 2 more photos");
  PrinterQueueJob job;
  job.title = "wedding-001.jpg";
  job.firstPage = 3;
  EXPECT_EQ(pageJobTitle(job, 0), "wedding-001.jpg page 3");
  job.pageCount = 5;
  EXPECT_EQ(pageJobTitle(job, 1), "wedding-001.jpg page 4 of 5");
}

// A page the queue refuses ends the job: the next page is not begun and
// the reason is kept for the user.
TEST_F(FakeLp, APageTheQueueRefusesStopsTheJob) {
  ::setenv("LP_STATUS", "1", 1);
  PrinterQueueSurface surface({"Office", 1, {}, "Lumora"}, letterAt100Dpi(), {"DejaVu Sans", 10, false}, encoder());
  ASSERT_TRUE(surface.beginDocument());
  surface.drawPicture(test_support::quadrantImage(20, 20), {0, 0, 99, 99});
  surface.endDocument();
  EXPECT_EQ(surface.pagesSent(), 0);
  EXPECT_EQ(surface.failure(), "printer Office: lp could not queue the job (exit status 1)");
  EXPECT_FALSE(surface.beginDocument());
}

// A photo kept in a wide-gamut space, its profile embedded, prints in its
// own colours on both kinds of our pages: the CLI's, which keep the JPEG
// and give it its profile, and the window's, which cairo makes and which
// get the photo converted to sRGB. The reference is the colour engine's own
// conversion of the file (jpgicc). A photo tagged as sRGB is placed as it is
// on both.
TEST(ColourManagedPages, AWideGamutPhotoShowsItsOwnColoursOnEveryPage) {
  if (std::system("command -v jpgicc > /dev/null 2>&1") != 0) GTEST_SKIP() << "jpgicc (liblcms2-utils) is missing";
  TempDir dir;
  imaging::CodecBackend codec;
  const fs::path plain = dir.path() / "plain.jpg";
  ASSERT_TRUE(codec.writeJpeg(plain, test_support::filledImage(64, 64, {40, 60, 200}), 95).ok());
  const fs::path wide = dir.path() / "wide.jpg";
  const fs::path tagged = dir.path() / "srgb.jpg";
  const fs::path reference = dir.path() / "reference.jpg";
  const std::string profile = std::string(LUMORA_FIXTURES_DIR) + "/colour/wide-gamut-printer.icc";
  const std::string make = "jpgicc -q 95 -e -o " + profile + " " + plain.string() + " " + wide.string() +
                           " && jpgicc -q 95 -e " + plain.string() + " " + tagged.string() + " && jpgicc -q 100 " +
                           wide.string() + " " + reference.string();
  ASSERT_EQ(std::system(("(" + make + ") > /dev/null 2>&1").c_str()), 0);
  const imaging::ReadResult stored = codec.readImage(wide);
  const imaging::ReadResult expected = codec.readImage(reference);
  ASSERT_TRUE(stored.ok() && expected.ok());
  const imaging::Image::Bgr want = expected.image.pixel(32, 32);
  // Stored as the wide space's numbers, the red is far from what shows.
  ASSERT_GT(std::abs(stored.image.pixel(32, 32).r - want.r), 20);

  struct Case {
    const char* name;
    bool cairo;
    int origin;  // device pixels from the paper's corner to the printable area's
    bool keepsWideData;
  };
  for (const Case& c : {Case{"the CLI's pages", false, 0, true}, Case{"the window's pages", true, 25, false}}) {
    SCOPED_TRACE(c.name);
    const fs::path pdf = dir.path() / (std::string(c.cairo ? "cairo" : "own") + ".pdf");
    std::unique_ptr<PrintSurface> surface;
    if (c.cairo) {
      surface = std::make_unique<CairoPdfSurface>(pdf, letterAt100Dpi(), queue::PrinterFont{"DejaVu Sans", 10, false},
                                                  encoder());
    } else {
      surface = std::make_unique<PdfSurface>(pdf, 850, 1100, 100, 100, 7, encoder());
    }
    ASSERT_TRUE(surface->beginDocument());
    const PictureFit whole{false, {64, 64}, {64, 64}, {0, 0, 64, 64}};
    int32_t left = 0;
    for (const fs::path& photo : {wide, tagged}) {
      surface->drawJpeg({photo.string(), readWholeFile(photo).value(), 64, 64, false}, whole,
                        {left, 0, left + 199, 199});
      left += 300;
    }
    surface->endDocument();
    const Status finished =
        c.cairo ? static_cast<CairoPdfSurface&>(*surface).finish() : static_cast<PdfSurface&>(*surface).finish();
    ASSERT_TRUE(finished.ok()) << finished.message();

    const std::string prefix = (dir.path() / (c.cairo ? "cairo-page" : "own-page")).string();
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf.string() + "' '" + prefix + "'").c_str()), 0);
    const test_support::Ppm page = test_support::readPpm(readWholeFile(prefix + ".ppm").value_or(""));
    ASSERT_EQ(page.width, 850);
    const std::array<int, 3> shown = page.at(c.origin + 100, c.origin + 100);
    EXPECT_NEAR(shown[0], want.r, 3);
    EXPECT_NEAR(shown[1], want.g, 3);
    EXPECT_NEAR(shown[2], want.b, 3);
    const std::array<int, 3> srgb = page.at(c.origin + 400, c.origin + 100);
    EXPECT_NEAR(srgb[0], 200, 3);
    EXPECT_NEAR(srgb[1], 60, 3);
    EXPECT_NEAR(srgb[2], 40, 3);
    const std::string written = readWholeFile(pdf).value_or("");
    EXPECT_NE(written.find(readWholeFile(tagged).value()), std::string::npos);
    EXPECT_EQ(written.find(readWholeFile(wide).value()) != std::string::npos, c.keepsWideData);
  }
}

}  // namespace
}  // namespace lumora::print
