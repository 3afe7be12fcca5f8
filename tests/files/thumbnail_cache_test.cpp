#include "files/thumbnail_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "imaging/bmp_file.h"
#include "support/exif_fixture.h"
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

struct NameCase {
  const char* path;
  const char* name;
};

TEST(ThumbnailName, OrdinaryPathsKeepTheirNamesAndNoTwoPathsShareOne) {
  const NameCase cases[] = {
      // Plain names, as caches have always had them.
      {"/photos/IMG_0001.JPG", "`photos`IMG_0001_JPG.bmp"},
      {"/x/A.TIFF", "`x`A.TIFF.bmp"},
      {"/col/a/b.jpg", "`col`a`b_jpg.bmp"},
      {"relative.png", "relative_png.bmp"},
      {"/a%b/c.jpg", "`a%b`c_jpg.bmp"},
      {"/x/A.JPG", "`x`A_JPG.bmp"},
      // Paths the plain form would give one of the names above.
      {"/col/a`b.jpg", "`col`a%60b.jpg.esc.bmp"},
      {"/col/a:b.jpg", "`col`a%3Ab.jpg.esc.bmp"},
      {"/col`a`b.jpg", "`col%60a%60b.jpg.esc.bmp"},
      {"/x/A_JPG", "`x`A_JPG.esc.bmp"},
      {"/p/100%`.jpg", "`p`100%25%60.jpg.esc.bmp"},
      {"/p/100%60.jpg`", "`p`100%2560.jpg%60.esc.bmp"},
  };
  std::set<std::string> names;
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(thumbnailName(c.path), c.name);
    EXPECT_TRUE(names.insert(thumbnailName(c.path)).second) << "shared name";
  }
  // An escaped stem ends in ".esc", a "." fourth from its end, which no plain
  // name has: not even a path that itself ends that way.
  EXPECT_EQ(thumbnailName("/x/a.esc"), "`x`a_esc.bmp");
  EXPECT_EQ(legacyThumbnailPath("/p/a.jpg"), fs::path("/p/a_.jpg.{L}"));
}

TEST(ThumbnailName, CollidingImagesKeepTheirOwnPictures) {
  TempDir dir;
  fs::create_directories(dir.path() / "col" / "a");
  const std::string backtick = (dir.path() / "col" / "a`b.jpg").string();
  const std::string nested = (dir.path() / "col" / "a" / "b.jpg").string();
  for (const std::string& image : {backtick, nested}) std::ofstream(image) << "pretend image";
  const ThumbnailCache cache(dir.path() / "thumbs");
  ASSERT_TRUE(cache.save(backtick, Image(5, 5)));
  ASSERT_TRUE(cache.save(nested, Image(7, 7)));
  EXPECT_EQ(cache.load(backtick)->width(), 5);
  EXPECT_EQ(cache.load(nested)->width(), 7);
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

void touchExactly(const fs::path& file, time_t seconds, long nanoseconds) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

struct TimeCase {
  const char* what;
  bool savedHere;  // false: an older cache file, stamped by its file time only
  time_t seconds;  // the image's time after saving (saved at 1'600'000'000.5)
  long nanoseconds;
  bool valid;
};

TEST_F(CacheTest, FineTimesMatchExactlyAndOlderCachesByTwoSeconds) {
  const TimeCase cases[] = {
      {"unchanged", true, 1'600'000'000, 500'000'000, true},
      {"rewritten within the same second", true, 1'600'000'000, 500'000'001, false},
      {"rewritten a second later", true, 1'600'000'001, 500'000'000, false},
      {"rewritten much later", true, 1'600'000'100, 500'000'000, false},
      {"older cache, unchanged", false, 1'600'000'000, 500'000'000, true},
      {"older cache, same two seconds", false, 1'600'000'001, 0, true},
      {"older cache, much later", false, 1'600'000'100, 0, false},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.what);
    touchExactly(image, 1'600'000'000, 500'000'000);
    if (c.savedHere) {
      ASSERT_TRUE(cache.save(image, colourImage(20, 10)));
    } else {
      fs::create_directories(cache.folder());
      std::ofstream(cache.cacheFileOf(image), std::ios::binary | std::ios::trunc)
          << imaging::encodeBmp(colourImage(20, 10));
      touch(cache.cacheFileOf(image), 1'600'000'000);
    }
    EXPECT_TRUE(cache.isValid(image));
    touchExactly(image, c.seconds, c.nanoseconds);
    EXPECT_EQ(cache.isValid(image), c.valid);
  }
  // The fine time travels in the file: a copy of image and cache file with
  // times kept stays valid.
  touchExactly(image, 1'600'000'000, 123'456'789);
  ASSERT_TRUE(cache.save(image, colourImage(20, 10)));
  const std::string copy = (dir.path() / "photos" / "b.jpg").string();
  fs::copy_file(image, copy, fs::copy_options::overwrite_existing);
  touchExactly(copy, 1'600'000'000, 123'456'789);
  cache.imageCopied(image, copy);
  EXPECT_TRUE(cache.isValid(copy));
  EXPECT_EQ(cache.load(copy)->pixel(3, 4), colourImage(20, 10).pixel(3, 4));
}

TEST_F(CacheTest, ARewrittenImageLosesItsThumbnailByEitherName) {
  ASSERT_TRUE(cache.save(image, colourImage(20, 10)));
  ASSERT_TRUE(cache.isValid(image));
  cache.imageRewritten(image);
  EXPECT_FALSE(fs::exists(cache.cacheFileOf(image)));

  // Named relative to the current folder, as on a command line.
  ASSERT_TRUE(cache.save(image, colourImage(20, 10)));
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  cache.imageRewritten("photos/./a.jpg");
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(cache.cacheFileOf(image)));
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

TEST_F(CacheTest, AThumbnailServesOnlyWhileItShowsThePictureAsPicturesAreTurnedNow) {
  using imaging::Orientation;
  struct Case {
    const char* what;
    bool tagged;                         // the image records a quarter turn
    std::optional<ThumbnailTurn> saved;  // std::nullopt: a cache file made before turns were kept
    bool validTurning;
    bool validNotTurning;
  };
  const Case cases[] = {
      {"turned upright", true, ThumbnailTurn{Orientation::Rotate90, Orientation::Rotate90}, true, false},
      {"made as stored", true, ThumbnailTurn{Orientation::Rotate90, Orientation::Normal}, false, true},
      {"older file of a turned image", true, std::nullopt, false, true},
      {"nothing to turn", false, ThumbnailTurn{}, true, true},
      {"older file, nothing to turn", false, std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string header = c.tagged ? test_support::exifSegment({6}) : std::string();
    std::ofstream(image, std::ios::binary | std::ios::trunc) << "\xFF\xD8" << header << "\xFF\xDA";
    touch(image, 1'600'000'000);
    if (c.saved) {
      ASSERT_TRUE(cache.save(image, colourImage(20, 10), *c.saved));
    } else {
      std::ofstream(cache.cacheFileOf(image), std::ios::binary | std::ios::trunc)
          << imaging::encodeBmp(colourImage(20, 10));
      touch(cache.cacheFileOf(image), 1'600'000'000);
    }
    // Still a bitmap any reader reads.
    EXPECT_EQ(cache.load(image)->pixel(3, 4), colourImage(20, 10).pixel(3, 4));
    cache.setCameraOrientation(true);
    EXPECT_EQ(cache.isValid(image), c.validTurning);
    cache.setCameraOrientation(false);
    EXPECT_EQ(cache.isValid(image), c.validNotTurning);
  }
}

TEST_F(CacheTest, ThumbnailsAreMadeCachedOnlyWhenLargeAndNeverBreakTheGrid) {
  int loads = 0;
  const auto loaderOf = [&](int32_t w, int32_t h) {
    return [&, w, h](const std::string&, int32_t, int32_t) -> std::optional<LoadedPicture> {
      ++loads;
      return LoadedPicture{colourImage(w, h), int64_t{w} * h, {}};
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
  EXPECT_FALSE(thumbnailFor(cache, image, 68, 50, true, true, [](const std::string&, int32_t, int32_t) {
                 return std::optional<LoadedPicture>{};
               }).has_value());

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

TEST_F(CacheTest, AThumbnailCachedForAnotherCellSizeNeverOverflowsTheCell) {
  int loads = 0;
  const PictureLoader loader = [&](const std::string&, int32_t, int32_t) -> std::optional<LoadedPicture> {
    ++loads;
    Image flat(3000, 2000);
    for (int32_t y = 0; y < 2000; ++y) {
      for (int32_t x = 0; x < 3000; ++x) flat.setPixel(x, y, {10, 20, 200});
    }
    return LoadedPicture{std::move(flat), int64_t{3000} * 2000, {}};
  };
  const auto cachedSize = [&] {
    const std::optional<Image> cached = cache.load(image);
    return cached ? ThumbnailSize{cached->width(), cached->height()} : ThumbnailSize{};
  };
  // Made in a large cell (a maximised window), then asked for a small one:
  // drawn to fit from the cache, its colour kept, without reading the image.
  ASSERT_TRUE(thumbnailFor(cache, image, 118, 87, false, true, loader).has_value());
  EXPECT_EQ(cachedSize(), (ThumbnailSize{118, 79}));
  const std::optional<Image> small = thumbnailFor(cache, image, 47, 35, false, true, loader);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ((ThumbnailSize{small->width(), small->height()}), (ThumbnailSize{47, 31}));
  EXPECT_EQ(small->pixel(23, 15), (Image::Bgr{10, 20, 200}));
  EXPECT_EQ(loads, 1);
  // Asked for a larger cell again, a small cached one is made anew at the
  // new size and cached so.
  ASSERT_TRUE(thumbnailFor(cache, image, 47, 35, true, true, loader).has_value());
  EXPECT_EQ(cachedSize(), (ThumbnailSize{47, 31}));
  const std::optional<Image> large = thumbnailFor(cache, image, 118, 87, false, true, loader);
  ASSERT_TRUE(large.has_value());
  EXPECT_EQ((ThumbnailSize{large->width(), large->height()}), (ThumbnailSize{118, 79}));
  EXPECT_EQ(cachedSize(), (ThumbnailSize{118, 79}));
  EXPECT_EQ(loads, 3);
  // ... unless the image cannot be read now: the cached picture, fitted.
  ASSERT_TRUE(thumbnailFor(cache, image, 47, 35, true, true, loader).has_value());
  const std::optional<Image> kept =
      thumbnailFor(cache, image, 118, 87, false, true,
                   [](const std::string&, int32_t, int32_t) { return std::optional<LoadedPicture>{}; });
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->width(), 118);
  EXPECT_LE(kept->height(), 87);
}

TEST(CachedThumbnailFit, OnePixelOfRoundingStillFits) {
  EXPECT_EQ(cachedThumbnailFit(68, 45, 68, 50), CachedFit::Fits);
  EXPECT_EQ(cachedThumbnailFit(67, 45, 68, 50), CachedFit::Fits);
  EXPECT_EQ(cachedThumbnailFit(118, 79, 68, 50), CachedFit::Larger);
  EXPECT_EQ(cachedThumbnailFit(60, 51, 68, 50), CachedFit::Larger);  // too tall only
  EXPECT_EQ(cachedThumbnailFit(47, 31, 68, 50), CachedFit::Smaller);
}

}  // namespace
}  // namespace lumora::files
