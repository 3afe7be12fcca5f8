#include "files/thumbnail_cache.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "imaging/bmp_file.h"
#include "support/temp_dir.h"

namespace lumora::files {
namespace {

namespace fs = std::filesystem;
using imaging::Image;
using test_support::TempDir;

void touch(const fs::path& file, time_t when) {
  const utimbuf times{when, when};
  ASSERT_EQ(::utime(file.c_str(), &times), 0);
}

Image colourImage(int32_t width, int32_t height) {
  Image image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.setPixel(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9});
  }
  return image;
}

TEST(ThumbnailName, EncodesTheWholePath) {
  EXPECT_EQ(thumbnailName("/photos/IMG_0001.JPG"), "`photos`IMG_0001_JPG.bmp");
  EXPECT_EQ(thumbnailName("/x/A.TIFF"), "`x`A.TIFF.bmp");
  EXPECT_EQ(thumbnailName("D:/A.JPG"), thumbnailName("D:/A_JPG"));  // the collision the encoding allows
  EXPECT_EQ(legacyThumbnailPath("/p/a.jpg"), fs::path("/p/a_.jpg.{L}"));
}

TEST(ThumbnailSize, FitsTheCell) {
  EXPECT_EQ(thumbnailSize(640, 480, 68, 50), (ThumbnailSize{67, 50}));
  EXPECT_EQ(thumbnailSize(480, 640, 68, 50), (ThumbnailSize{38, 50}));
  EXPECT_EQ(thumbnailSize(1000, 200, 68, 50), (ThumbnailSize{68, 14}));
  EXPECT_EQ(thumbnailSize(0, 10, 68, 50), ThumbnailSize{});
}

TEST(ScaleToThumbnail, NearestPixelForLargePictures) {
  const Image picture = colourImage(200, 150);
  const Image thumbnail = scaleToThumbnail(picture, 68, 50);
  ASSERT_EQ(thumbnail.width(), 67);
  ASSERT_EQ(thumbnail.height(), 50);
  // (x, y) takes (trunc(200 * x / 67), trunc(150 * y / 50)).
  EXPECT_EQ(thumbnail.pixel(10, 7), picture.pixel(29, 21));
  // A small picture is stretched; a flat one stays flat.
  Image flat(80, 60);
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 80; ++x) flat.setPixel(x, y, {10, 20, 30});
  }
  const Image stretched = scaleToThumbnail(flat, 68, 50);
  EXPECT_EQ(stretched.pixel(33, 24), (Image::Bgr{10, 20, 30}));
}

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image = (dir.path() / "photos" / "a.jpg").string();
    fs::create_directories(dir.path() / "photos");
    std::ofstream(image) << "pretend image";
    touch(image, 1'600'000'000);
  }
  TempDir dir;
  std::string image;
  ThumbnailCache cache{dir.path() / "thumbs"};
};

TEST_F(CacheTest, ValidWhileTheImageKeepsItsTime) {
  EXPECT_FALSE(cache.isValid(image));
  ASSERT_TRUE(cache.save(image, colourImage(20, 10)));
  EXPECT_TRUE(cache.isValid(image));
  const std::optional<Image> loaded = cache.load(image);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->pixel(3, 4), colourImage(20, 10).pixel(3, 4));
  touch(image, 1'600'000'001);  // the same two-second stamp
  EXPECT_TRUE(cache.isValid(image));
  touch(image, 1'600'000'100);
  EXPECT_FALSE(cache.isValid(image));

  // Copying image and cache file together keeps the thumbnail valid.
  touch(image, 1'600'000'000);
  const std::string copy = (dir.path() / "photos" / "b.jpg").string();
  fs::copy_file(image, copy, fs::copy_options::overwrite_existing);
  touch(copy, 1'600'000'000);
  cache.imageCopied(image, copy);
  EXPECT_TRUE(cache.isValid(copy));
}

TEST_F(CacheTest, LegacyThumbnailsMoveInOrAreDeleted) {
  const fs::path legacy = legacyThumbnailPath(image);
  ASSERT_TRUE(fs::create_directories(dir.path() / "x") || true);
  std::ofstream(legacy, std::ios::binary) << imaging::encodeBmp(colourImage(8, 8));
  touch(legacy, 1'600'000'000);
  EXPECT_TRUE(cache.isValid(image));
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_TRUE(fs::exists(cache.cacheFileOf(image)));

  std::ofstream(legacy, std::ios::binary) << "old";
  EXPECT_TRUE(cache.isValid(image));
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(cache.load(image)->width(), 8);  // the cache kept its own
}

TEST_F(CacheTest, KeptInStepWithRenameMoveAndDelete) {
  ASSERT_TRUE(cache.save(image, colourImage(20, 10)));
  const std::string renamed = (dir.path() / "photos" / "renamed.jpg").string();
  fs::rename(image, renamed);
  cache.imageRenamed(image, renamed);
  EXPECT_TRUE(cache.isValid(renamed));
  EXPECT_FALSE(fs::exists(cache.cacheFileOf(image)));

  const std::string moved = (dir.path() / "moved.jpg").string();
  fs::rename(renamed, moved);
  cache.imageMoved(renamed, moved);
  EXPECT_TRUE(cache.isValid(moved));
  cache.imageDeleted(moved);
  EXPECT_FALSE(fs::exists(cache.cacheFileOf(moved)));
}

TEST_F(CacheTest, ThumbnailsAreMadeCachedOnlyWhenLargeAndNeverBreakTheGrid) {
  int loads = 0;
  const auto loaderOf = [&](int32_t w, int32_t h) {
    return [&, w, h](const std::string&, int32_t, int32_t) -> std::optional<LoadedPicture> {
      ++loads;
      return LoadedPicture{colourImage(w, h), int64_t{w} * h};
    };
  };
  // 150 x 200: a thumbnail, no cache file.
  ASSERT_TRUE(thumbnailFor(cache, image, 68, 50, false, true, loaderOf(150, 200)).has_value());
  EXPECT_FALSE(fs::exists(cache.cacheFileOf(image)));
  // 201 x 200: both; the next call comes from the cache.
  ASSERT_TRUE(thumbnailFor(cache, image, 68, 50, false, true, loaderOf(201, 200)).has_value());
  EXPECT_TRUE(fs::exists(cache.cacheFileOf(image)));
  const int before = loads;
  ASSERT_TRUE(thumbnailFor(cache, image, 68, 50, false, true, loaderOf(201, 200)).has_value());
  EXPECT_EQ(loads, before);
  // A refresh remakes it; an unreadable image gives none.
  ASSERT_TRUE(thumbnailFor(cache, image, 68, 50, true, true, loaderOf(201, 200)).has_value());
  EXPECT_EQ(loads, before + 1);
  EXPECT_FALSE(thumbnailFor(cache, image, 68, 50, true, true,
                            [](const std::string&, int32_t, int32_t) { return std::optional<LoadedPicture>{}; })
                   .has_value());

  // A cache folder that cannot be made: the thumbnail is still there, unsaved.
  std::ofstream(dir.path() / "blocker") << "a file where the folder should be";
  const ThumbnailCache blocked(dir.path() / "blocker" / "thumbs");
  EXPECT_TRUE(thumbnailFor(blocked, image, 68, 50, false, true, loaderOf(400, 300)).has_value());
  // A corrupt cache file is remade from the image.
  std::ofstream(cache.cacheFileOf(image), std::ios::binary | std::ios::trunc) << "garbage";
  touch(cache.cacheFileOf(image), 1'600'000'000);
  const std::optional<Image> remade = thumbnailFor(cache, image, 68, 50, false, true, loaderOf(201, 200));
  ASSERT_TRUE(remade.has_value());
  EXPECT_EQ(remade->height(), 50);  // a near-square picture fills the cell's height
}

}  // namespace
}  // namespace lumora::files
