// lumora-cli contact-sheet: every photo's picture and caption in its cell on
// the rasterised pages, the date taken on request, a photo that cannot be
// read left as an empty frame, and no file replaced unasked.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "common/line_file.h"
#include "imaging/codec_backend.h"
#include "support/cli_run.h"
#include "support/image_fixtures.h"
#include "support/ppm.h"
#include "support/temp_dir.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using test_support::runLumoraCli;
using test_support::shellQuoted;

// Pages at 100 dpi, rasterised at 100 dpi: a device pixel is a raster pixel.
constexpr int kDpi = 100;

// One word's text and its bounding box in PDF points (72 per inch), as `pdftotext -bbox` reports
// it; y grows downward from the page top.
struct Word {
  std::string text;
  double left, top, right, bottom;  // points
};

// The words of each page, where pdftotext finds them.
std::vector<std::vector<Word>> wordsOf(const fs::path& pdf, const fs::path& scratch) {
  // Each call writes the same `words.html` in the scratch folder, so a later call overwrites the
  // earlier output.
  const fs::path html = scratch / "words.html";
  EXPECT_EQ(std::system(("pdftotext -bbox " + shellQuoted(pdf.string()) + " " + shellQuoted(html.string())).c_str()),
            0);
  const std::string text = readWholeFile(html).value_or("");
  std::vector<std::vector<Word>> pages;
  // Matches either a page opening tag or a whole word element; group 5 is the word text and groups
  // 1 to 4 are its box.
  const std::regex item(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m.str(0) == "<page ") {
      pages.emplace_back();
      continue;
    }
    // Words found before any page tag have no page to go to, so they are dropped.
    if (pages.empty()) continue;
    pages.back().push_back(
        {m.str(5), std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)), std::stod(m.str(4))});
  }
  return pages;
}

std::array<int, 3> rgbOf(imaging::Image::Bgr colour) {
  return {colour.r, colour.g, colour.b};
}

// Scans the inclusive rectangle from (left, top) to (right, bottom) in raster pixels. A pixel
// counts as dark when its channel sum is under 300: white at 765 is not dark, and a black glyph
// near 0 is.
bool darkPixelIn(const test_support::Ppm& page, int left, int top, int right, int bottom) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const std::array<int, 3> p = page.at(x, y);
      if (p[0] + p[1] + p[2] < 300) return true;
    }
  }
  return false;
}

class CliContactSheet : public ::testing::Test {
 protected:
  CliContactSheet() {
    fs::create_directory(photos);
    imaging::CodecBackend codec;
    // Nine colours far apart, landscape and portrait, JPEG and PNG.
    const std::array<imaging::Image::Bgr, 9> colours{{{30, 30, 220},
                                                      {30, 200, 30},
                                                      {220, 30, 30},
                                                      {30, 220, 220},
                                                      {220, 30, 220},
                                                      {220, 220, 30},
                                                      {20, 20, 20},
                                                      {30, 130, 240},
                                                      {140, 140, 140}}};
    for (size_t i = 0; i < colours.size(); ++i) {
      // Indices 2, 5 and 8 are portrait (120×180), so photo3, photo6 and photo9 are portrait; the
      // rest are landscape (180×120).
      const bool portrait = i % 3 == 2;
      // Only index 4 is written as PNG (photo5.png); every other photo is a quality-95 JPEG.
      const std::string name = "photo" + std::to_string(i + 1) + (i == 4 ? ".png" : ".jpg");
      const fs::path file = photos / name;
      const imaging::Image picture = test_support::filledImage(portrait ? 120 : 180, portrait ? 180 : 120, colours[i]);
      const imaging::CodecResult written = i == 4 ? codec.writePng(file, picture) : codec.writeJpeg(file, picture, 95);
      EXPECT_TRUE(written.ok()) << written.message;
      // Keyed by the full path string, so a cell's "file" must report the same path for its colour
      // to be found.
      colourOf[file.string()] = rgbOf(colours[i]);
    }
    // Sorted last among them: the tenth cell, on the second page.
    std::ofstream(photos / "zz broken.jpg", std::ios::binary) << "\xff\xd8\xff" << std::string(300, 'x');
  }

  test_support::TempDir folder;
  const fs::path photos = folder.path() / "photos";
  const fs::path pdf = folder.path() / "sheet.pdf";
  std::map<std::string, std::array<int, 3>> colourOf;
};

// With 3 columns and 3 rows per page, the nine readable photos fill page 1 and the broken tenth
// starts page 2.
TEST_F(CliContactSheet, PutsEveryPictureAndCaptionInItsCellOnTheRasterisedPages) {
  const test_support::CliResult made =
      runLumoraCli({"contact-sheet", photos.string(), "--columns", "3", "--pdf", pdf.string(), "--dpi",
                    std::to_string(kDpi), "--cache-dir", (folder.path() / "no cache").string()});
  // The broken photo fails the run; the sheet is still written.
  EXPECT_EQ(made.status, 2);
  EXPECT_NE(made.err.find("zz broken.jpg"), std::string::npos) << made.err;
  const nlohmann::json json = nlohmann::json::parse(made.out);
  // Ten files are found but only nine give pictures. With 3 columns, 3 rows fill a page with 9
  // cells, so the tenth needs a second page.
  ASSERT_EQ(json["photos"], 10);
  EXPECT_EQ(json["pictures"], 9);
  EXPECT_EQ(json["rows"], 3);
  ASSERT_EQ(json["pages"], 2);
  ASSERT_TRUE(fs::exists(pdf));

  // pdftoppm writes one file per page as prefix-N.ppm, and the loop below reads those files.
  const std::string prefix = (folder.path() / "page").string();
  ASSERT_EQ(
      std::system(("pdftoppm -r " + std::to_string(kDpi) + " " + shellQuoted(pdf.string()) + " " + shellQuoted(prefix))
                      .c_str()),
      0);
  std::vector<test_support::Ppm> pages;
  for (int page = 1; page <= 2; ++page) {
    pages.push_back(test_support::readPpm(readWholeFile(prefix + "-" + std::to_string(page) + ".ppm").value_or("")));
    // At 100 dpi, 850 raster pixels is 8.5 inches, so each page must be that wide.
    ASSERT_EQ(pages.back().width, 850);
  }
  const std::vector<std::vector<Word>> words = wordsOf(pdf, folder.path());
  ASSERT_EQ(words.size(), 2u);

  for (const nlohmann::json& cell : json["cells"]) {
    const std::string file = cell["file"];
    SCOPED_TRACE(file);
    // Pages in the JSON count from 1, while the raster and word vectors count from 0.
    const int page = cell["page"].get<int>() - 1;
    const std::array<int, 4> box = cell["box"];
    const std::array<int, 4> band = cell["caption"];
    const test_support::Ppm& raster = pages[static_cast<size_t>(page)];
    // Box and caption values are device pixels `[left, top, right, bottom]`, which equal raster
    // pixels because both sides use kDpi.
    const int centreX = (box[0] + box[2]) / 2;
    const int centreY = (box[1] + box[3]) / 2;
    if (colourOf.count(file)) {
      EXPECT_TRUE(test_support::near(raster.at(centreX, centreY), colourOf[file]));
      // Fitted, not stretched: a landscape photo leaves white above it in
      // its square box, a portrait one beside it.
      const bool portrait = file.find("photo3") != std::string::npos || file.find("photo6") != std::string::npos ||
                            file.find("photo9") != std::string::npos;
      // Sampling 3 pixels inside the box edge avoids any frame line. A portrait picture leaves
      // white at the left edge on the centre row. A landscape one leaves white at the top on the
      // centre column.
      const std::array<int, 3> margin = portrait ? raster.at(box[0] + 3, centreY) : raster.at(centreX, box[1] + 3);
      EXPECT_TRUE(test_support::near(margin, {255, 255, 255}));
    } else {
      // The photo that cannot be read: an empty frame in its place.
      EXPECT_TRUE(test_support::near(raster.at(centreX, centreY), {255, 255, 255}));
      // Looks for the frame's vertical stroke within one pixel of the box's left edge, on the
      // centre row.
      EXPECT_TRUE(darkPixelIn(raster, box[0] - 1, centreY, box[0] + 1, centreY));
    }
    // Its name, printed in its caption band and centred under its box.
    EXPECT_TRUE(darkPixelIn(raster, band[0], band[1], band[2], band[3]));
    const std::string name = fs::path(file).filename().string();
    // Caption bands are in pixels but words are in points, so each band value is multiplied by
    // 0.72; for example, a band edge at 400 px becomes 288 pt.
    const double toPoints = 72.0 / kDpi;
    bool found = false;
    // Only words whose centre lies inside the band are considered, so text from other cells is
    // ignored.
    for (const Word& word : words[static_cast<size_t>(page)]) {
      const double middleX = (word.left + word.right) / 2;
      const double middleY = (word.top + word.bottom) / 2;
      if (middleX < band[0] * toPoints || middleX > band[2] * toPoints || middleY < band[1] * toPoints ||
          middleY > band[3] * toPoints) {
        continue;
      }
      found = true;
      // A name with a space, such as "zz broken.jpg", comes out as two words. Each word only has
      // to be part of the name.
      EXPECT_NE(name.find(word.text), std::string::npos) << word.text;
      // Only a word that is the whole name gets the centring check, with 3 points of tolerance.
      if (word.text == name) {
        EXPECT_NEAR(middleX, (band[0] + band[2]) / 2.0 * toPoints, 3.0);
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(CliContactSheet, ShowsTheDateTakenUnderTheNameWhenAsked) {
  const fs::path dated = folder.path() / "dated";
  fs::create_directory(dated);
  // The fixture JPEG carries a date-taken record; its copy is the folder's only photo, giving a
  // one-page sheet with one cell.
  fs::copy_file(fs::path(LUMORA_FIXTURES_DIR) / "exif" / "Nikon_D70.jpg", dated / "d70.jpg");
  const test_support::CliResult made =
      runLumoraCli({"contact-sheet", dated.string(), "--columns", "2", "--pdf", pdf.string(), "--dpi",
                    std::to_string(kDpi), "--date", "--cache-dir", (folder.path() / "no cache").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  const nlohmann::json json = nlohmann::json::parse(made.out);
  const std::array<int, 4> band = json["cells"][0]["caption"];
  const std::vector<std::vector<Word>> words = wordsOf(pdf, folder.path());
  ASSERT_EQ(words.size(), 1u);
  std::map<std::string, double> topOf;
  // If a word occurs twice, the later occurrence's top replaces the earlier one.
  for (const Word& word : words[0]) topOf[word.text] = word.top;
  ASSERT_TRUE(topOf.count("d70.jpg"));
  ASSERT_TRUE(topOf.count("2008-03-15"));
  ASSERT_TRUE(topOf.count("09:52"));
  // The date is the second line of the band.
  EXPECT_GT(topOf["2008-03-15"], topOf["d70.jpg"]);
  // The date must sit below the name yet above the band's bottom edge, converted to points.
  EXPECT_LT(topOf["2008-03-15"], band[3] * 72.0 / kDpi);
}

TEST_F(CliContactSheet, NeverReplacesAFileUnaskedNorWritesAnEmptySheet) {
  // The temporary stream writes and closes the file before the next line runs.
  std::ofstream(pdf) << "an earlier sheet";
  const std::vector<std::string> args{"contact-sheet", photos.string(), "--columns", "4", "--pdf", pdf.string()};
  const test_support::CliResult refused = runLumoraCli(args);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--overwrite"), std::string::npos) << refused.err;
  // The refused run must leave the existing bytes exactly as they were.
  EXPECT_EQ(readWholeFile(pdf), "an earlier sheet");

  // Nothing but a broken photo: no sheet, and the earlier file stays.
  const fs::path broken = folder.path() / "broken";
  fs::create_directory(broken);
  // Copies the same truncated JPEG, so this folder holds only unreadable photos.
  fs::copy_file(photos / "zz broken.jpg", broken / "b.jpg");
  const test_support::CliResult empty =
      runLumoraCli({"contact-sheet", broken.string(), "--columns", "4", "--pdf", pdf.string(), "--overwrite"});
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("no photo could be read"), std::string::npos) << empty.err;
  EXPECT_EQ(readWholeFile(pdf), "an earlier sheet");
  // Only the sheet's own files beside it: no temporary left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);

  std::vector<std::string> replacing = args;
  replacing.emplace_back("--overwrite");
  const test_support::CliResult replaced = runLumoraCli(replacing);
  // The broken photo in `photos` still gives status 2, but with `--overwrite` the sheet is now
  // replaced.
  EXPECT_EQ(replaced.status, 2);  // the broken photo still counts
  // An unreadable or missing file gives an empty string, which fails this header check.
  EXPECT_EQ(readWholeFile(pdf).value_or("").substr(0, 5), "%PDF-");

  const fs::path none = folder.path() / "none";
  fs::create_directory(none);
  const test_support::CliResult nothing =
      runLumoraCli({"contact-sheet", none.string(), "--columns", "4", "--pdf", (folder.path() / "other.pdf").string()});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(nothing.err.find("no image files"), std::string::npos) << nothing.err;

  // These values cover below the range, above the range and not a number.
  for (const char* columns : {"0", "21", "three"}) {
    const test_support::CliResult badColumns = runLumoraCli(
        {"contact-sheet", photos.string(), "--columns", columns, "--pdf", (folder.path() / "other.pdf").string()});
    EXPECT_EQ(badColumns.status, 2) << columns;
    EXPECT_NE(badColumns.err.find("--columns: expected a whole number from 1 to 20"), std::string::npos)
        << badColumns.err;
  }
  // None of the failed runs that targeted `other.pdf` may have created it.
  EXPECT_FALSE(fs::exists(folder.path() / "other.pdf"));
}

}  // namespace
}  // namespace lumora
