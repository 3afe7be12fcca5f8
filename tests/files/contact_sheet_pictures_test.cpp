// A contact sheet's pictures: from the thumbnail cache when the cached
// thumbnail is large enough for the cell, else decoded reduced from the
// photo; the cache is never written.

#include "files/contact_sheet_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "enhance/fake_codec.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace lumora::files {
namespace {

namespace fs = std::filesystem;

// The photo is blue, its cached thumbnail (made another day) red: the
// picture drawn tells where it came from.
constexpr imaging::Image::Bgr kPhotoColour{200, 40, 40};
constexpr imaging::Image::Bgr kThumbnailColour{40, 40, 200};

// Resampling a flat colour may move it by a level.
bool near(imaging::Image::Bgr got, imaging::Image::Bgr want) {
  return std::abs(got.b - want.b) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.r - want.r) <= 2;
}

class ContactSheetPictures : public ::testing::Test {
 protected:
  ContactSheetPictures() : cache(folder.path() / "thumbs") {
    photo = (folder.path() / "photo.jpg").string();
    std::ofstream(photo) << "a photo's bytes; the codec here is a fake";
    codec.add(photo, test_support::filledImage(800, 600, kPhotoColour), "JPEG");
  }

  std::optional<print::ContactPicture> pictureFor(PixelSize box) {
    const print::ContactSheetSource source = contactSheetSource(cache, codec, {}, nullptr, 300, 300);
    return source.picture(photo, box);
  }

  test_support::TempDir folder;
  test_support::FakeCodec codec;
  ThumbnailCache cache;
  std::string photo;
};

TEST_F(ContactSheetPictures, ALargeEnoughThumbnailServesAndNothingIsDecoded) {
  ASSERT_TRUE(cache.save(photo, test_support::filledImage(200, 150, kThumbnailColour)));
  const auto cacheFile = fs::last_write_time(cache.cacheFileOf(photo));
  for (const PixelSize box : {PixelSize{200, 200}, PixelSize{100, 100}}) {
    const std::optional<print::ContactPicture> got = pictureFor(box);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->fromThumbnail);
    // Brought down to the size drawn when it is larger.
    EXPECT_EQ(got->picture.width(), box.width);
    EXPECT_EQ(got->picture.height(), box.width * 3 / 4);
    EXPECT_TRUE(near(got->picture.pixel(10, 10), kThumbnailColour));
  }
  EXPECT_TRUE(codec.decodeScales.empty());
  EXPECT_EQ(fs::last_write_time(cache.cacheFileOf(photo)), cacheFile);
}

TEST_F(ContactSheetPictures, ASmallerThumbnailOrNoneMeansAReducedDecode) {
  for (const bool cached : {true, false}) {
    SCOPED_TRACE(cached);
    std::error_code ignored;
    fs::remove_all(cache.folder(), ignored);
    if (cached) {
      ASSERT_TRUE(cache.save(photo, test_support::filledImage(80, 60, kThumbnailColour)));
    }
    codec.decodeScales.clear();
    const std::optional<print::ContactPicture> got = pictureFor({100, 100});
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->fromThumbnail);
    // 800 x 600 at 1/8 is the 100 x 75 the cell shows: no larger decode.
    EXPECT_EQ(codec.decodeScales, std::vector<int>{8});
    EXPECT_EQ(got->picture.width(), 100);
    EXPECT_EQ(got->picture.height(), 75);
    EXPECT_TRUE(near(got->picture.pixel(50, 30), kPhotoColour));
    // The cache holds what it held: the sheet made nothing for it.
    EXPECT_EQ(fs::exists(cache.cacheFileOf(photo)), cached);
  }
}

TEST_F(ContactSheetPictures, AnUnreadablePhotoHasNoPicture) {
  const print::ContactSheetSource source = contactSheetSource(cache, codec, {}, nullptr, 300, 300);
  EXPECT_FALSE(source.picture((folder.path() / "gone.jpg").string(), {100, 100}));
  EXPECT_EQ(source.dateTaken(photo), "");
}

}  // namespace
}  // namespace lumora::files
