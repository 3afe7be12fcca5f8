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
  PrinterQueueJob job{"Office", 2, {"sides=two-sided-long-edge", "media=Letter"}, "Lumora"};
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

  EXPECT_EQ(argsOf(1),
            "-s\n-d\nOffice\n-t\nLumora page 1\n-n\n2\n-o\nsides=two-sided-long-edge\n-o\nmedia=Letter\n" +
                (fs::temp_directory_path() / ("lumora-page-" + std::to_string(::getpid()) + "-1.pdf")).string() + "\n");
  EXPECT_NE(argsOf(2).find("Lumora page 2"), std::string::npos);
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

}  // namespace
}  // namespace lumora::print
