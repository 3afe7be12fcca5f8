// One photo in each of the eight camera orientations, stored so that its
// upright picture is always the same: red, green, blue and yellow corners
// (top left, top right, bottom left, bottom right). Everything that shows
// the photo must show those corners there; with camera orientation off,
// everything shows the stored pixels as before.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "common/line_file.h"
#include "document/print_document.h"
#include "files/thumbnail_cache.h"
#include "imaging/codec_backend.h"
#include "imaging/exif_data.h"
#include "imaging/orientation.h"
#include "print/cairo_pdf_surface.h"
#include "print/pdf_surface.h"
#include "queue/bound_fitting.h"
#include "support/exif_fixture.h"
#include "support/file_contents.h"
#include "support/image_fixtures.h"
#include "support/ppm.h"
#include "support/temp_dir.h"
#include "viewer/jpeg_transform.h"

namespace lumora {
namespace imaging {
void PrintTo(Orientation orientation, std::ostream* out) {
  *out << "orientation " << int{tagOf(orientation)};
}
}  // namespace imaging

namespace {

namespace fs = std::filesystem;
using imaging::Image;
using imaging::Orientation;
using test_support::TempDir;

// Larger than the thumbnail cache's 40000 pixels, a whole number of JPEG
// blocks each way so lossless turns move every block.
constexpr int32_t kWidth = 256;
constexpr int32_t kHeight = 192;
constexpr int32_t kDpi = 50;

const Image& upright() {
  static const Image picture = test_support::quadrantImage(kWidth, kHeight);
  return picture;
}

// What a picture shows at the middles of its four quarters.
std::array<Image::Bgr, 4> cornersOf(const Image& picture) {
  const int32_t w = picture.width();
  const int32_t h = picture.height();
  return {picture.pixel(w / 4, h / 4), picture.pixel(3 * w / 4, h / 4), picture.pixel(w / 4, 3 * h / 4),
          picture.pixel(3 * w / 4, 3 * h / 4)};
}

bool near(Image::Bgr got, Image::Bgr want) {
  return test_support::near({got.r, got.g, got.b}, {want.r, want.g, want.b});
}

void expectShows(const Image& got, const Image& want, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(got.empty());
  // The same proportions (a reduced or thumbnail picture is smaller).
  EXPECT_EQ(int64_t{got.width()} * want.height(), int64_t{got.height()} * want.width())
      << got.width() << " x " << got.height();
  const auto gotCorners = cornersOf(got);
  const auto wantCorners = cornersOf(want);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(near(gotCorners[i], wantCorners[i])) << "corner " << i << ": " << test_support::describe(gotCorners[i]);
  }
}

// Page 1 of a PDF as pdftoppm draws it at the printer's resolution.
test_support::Ppm rasterised(const fs::path& pdf) {
  const std::string prefix = (pdf.parent_path() / "page").string();
  const std::string command =
      "pdftoppm -r " + std::to_string(kDpi) + " -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + prefix + "'";
  if (std::system(command.c_str()) != 0) return {};
  return test_support::readPpm(readWholeFile(prefix + ".ppm").value_or(""));
}

// The printed picture in `rect`: a pixel at the middle of each quarter.
void expectPrinted(const test_support::Ppm& page, const queue::Placement& rect, const Image& want, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_GT(page.width, rect.right);
  const int32_t w = rect.right - rect.left + 1;
  const int32_t h = rect.bottom - rect.top + 1;
  const int32_t xs[] = {rect.left + w / 4, rect.left + 3 * w / 4};
  const int32_t ys[] = {rect.top + h / 4, rect.top + 3 * h / 4};
  const auto wantCorners = cornersOf(want);
  for (size_t i = 0; i < 4; ++i) {
    const Image::Bgr expected = wantCorners[i];
    EXPECT_TRUE(test_support::near(page.at(xs[i % 2], ys[i / 2]), {expected.r, expected.g, expected.b}))
        << "corner " << i;
  }
}

std::string nameOf(Orientation orientation) {
  return "Orientation" + std::to_string(imaging::tagOf(orientation));
}

class CameraOrientation : public ::testing::TestWithParam<Orientation> {
 protected:
  void SetUp() override {
    // Stored so that turning by the orientation gives the upright picture.
    stored = imaging::turnUpright(upright(), imaging::inverse(GetParam()));
    const std::string jpeg = codec.encodeJpeg(stored, 95).value();
    exif = test_support::exifSegment({imaging::tagOf(GetParam())});
    photo = folder.path() / "photo.jpg";
    test_support::writeFile(photo, test_support::withSegment(jpeg, exif));
  }

  // The picture the program shows: upright, or as stored with the option off.
  const Image& shown(bool on) const { return on ? upright() : stored; }

  // The photo printed through the document on `surface`, read back.
  void printAndCheck(document::PrintDocument& doc, print::PrintSurface& surface, const std::function<void()>& finish,
                     const fs::path& pdf, const Image& picture, const char* what) {
    ASSERT_TRUE(doc.print(surface, {}).has_value());
    finish();
    const queue::Placement placement = doc.printQueue().entry(1).placement;
    // Placed as the file's own data, not decoded.
    EXPECT_NE(readWholeFile(pdf).value_or("").find(exif), std::string::npos) << what;
    const bool turns = queue::turnsAtDrawTime(placement, kDpi, kDpi, {picture.width(), picture.height()});
    expectPrinted(rasterised(pdf), placement,
                  turns ? imaging::turnUpright(picture, Orientation::Rotate90) : picture.clone(), what);
  }

  TempDir folder;
  imaging::CodecBackend codec;
  Image stored;
  std::string exif;
  fs::path photo;
};

TEST_P(CameraOrientation, EverythingShowsTheCornersWhereTheUprightPictureHasThem) {
  if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  queue::FixedPrintDevice device(kDpi, kDpi, {400, 400});
  document::PrintDocument doc(device, codec, folder.path());
  doc.changeSettings([](persist::Settings& s) { s.interpolationThreshold = 0; });
  ASSERT_TRUE(doc.setBounds(6, 4));
  files::ThumbnailCache cache(folder.path() / "thumbs");

  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "turned upright" : "camera orientation off");
    ASSERT_TRUE(doc.setCameraOrientation(on));
    cache.setCameraOrientation(on);
    const Image& picture = shown(on);

    // The file information the queue and the fitting use.
    const imaging::ImageFileInfo info = codec.readFileInfo(photo);
    EXPECT_EQ(info.width, picture.width());
    EXPECT_EQ(info.height, picture.height());
    EXPECT_EQ(info.recordedOrientation, GetParam());
    const std::optional<queue::ImageFacts> facts = doc.imageFacts()(photo.string());
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->effective.width, picture.width());
    EXPECT_EQ(facts->effective.height, picture.height());

    // Decoded whole and reduced, and as a thumbnail (made, then cached).
    imaging::ReadResult read = codec.readImage(photo);
    expectShows(read.image, picture, "decoded");
    expectShows(codec.decodeJpeg(photo, 4).image, picture, "decoded at 1/4");
    const files::PictureLoader loader = files::filteredPictureLoader(codec, 1.0, {});
    const std::optional<Image> made = files::thumbnailFor(cache, photo.string(), 60, 60, false, true, loader);
    ASSERT_TRUE(made.has_value());
    expectShows(*made, picture, "thumbnail made");
    ASSERT_TRUE(cache.isValid(photo.string()));
    expectShows(*cache.load(photo.string()), picture, "thumbnail cached");

    // Printed from the file's own JPEG data, by both PDF writers; then on a
    // placement of the other orientation, which turns it a quarter.
    ASSERT_EQ(doc.printQueue().entryCount(), 0);
    ASSERT_EQ(doc.addFiles({photo.string()}, 1).added, 1);
    for (const bool turned : {false, true}) {
      if (turned) {
        const queue::Placement now = doc.printQueue().entry(1).placement;
        ASSERT_TRUE(doc.placeEntry(1, {0, 0, now.spanY(), now.spanX()}, true));
      }
      const fs::path pdf = folder.path() / "own.pdf";
      print::PdfSurface own(pdf, doc.metrics().pageWidth, doc.metrics().pageHeight, kDpi, kDpi, 8,
                            [this](const Image& p) { return codec.encodeJpeg(p, 92).value(); });
      printAndCheck(
          doc, own, [&] { ASSERT_TRUE(own.finish().ok()); }, pdf, picture, "our PDF writer");
      const fs::path cairoPdf = folder.path() / "cairo.pdf";
      print::CairoPageGeometry page;
      page.paperWidthPoints = page.paperHeightPoints = 400.0 * 72 / kDpi;
      page.dpiX = page.dpiY = kDpi;
      print::CairoPdfSurface cairo(cairoPdf, page, {},
                                   [this](const Image& p) { return codec.encodeJpeg(p, 92).value(); });
      printAndCheck(
          doc, cairo, [&] { ASSERT_TRUE(cairo.finish().ok()); }, cairoPdf, picture, "cairo's PDF writer");
    }
    ASSERT_TRUE(doc.setLayoutMode(queue::LayoutMode::Center));
    doc.setSelected({1});
    ASSERT_EQ(doc.removeSelected(), 1);

    // "Rotate right" turns what is shown; turned upright, the result is
    // stored upright and says so, its other bytes of Exif data unchanged.
    const fs::path rotated = folder.path() / (on ? "right-on.jpg" : "right-off.jpg");
    const viewer::TransformOutcome outcome =
        viewer::runJpegTransformTo(codec, viewer::TransformCode::RotateRight, photo, rotated, false, cache);
    ASSERT_TRUE(outcome.done) << outcome.message;
    expectShows(codec.readImage(rotated).image, imaging::turnUpright(picture, Orientation::Rotate90), "rotated right");
    const std::string result = readWholeFile(rotated).value();
    std::string expectedExif = exif;
    if (on) {
      const std::optional<imaging::TiffBlockPlace> block = imaging::jpegExifBlock("\xFF\xD8" + expectedExif);
      ASSERT_TRUE(block.has_value());
      ASSERT_TRUE(imaging::setTiffOrientation(expectedExif, {block->offset - 2, block->size}, Orientation::Normal));
    }
    EXPECT_NE(result.find(expectedExif), std::string::npos) << "the Exif segment otherwise kept byte for byte";
    EXPECT_EQ(imaging::recordedOrientation(result), on ? Orientation::Normal : GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(AllEight, CameraOrientation,
                         ::testing::Values(Orientation::Normal, Orientation::MirrorHorizontal, Orientation::Rotate180,
                                           Orientation::MirrorVertical, Orientation::Transpose, Orientation::Rotate90,
                                           Orientation::Transverse, Orientation::Rotate270),
                         [](const ::testing::TestParamInfo<Orientation>& value) { return nameOf(value.param); });

}  // namespace
}  // namespace lumora
