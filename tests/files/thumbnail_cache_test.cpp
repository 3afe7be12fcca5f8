#include "files/thumbnail_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "enhance/fake_codec.h"
#include "files/thumbnail_jobs.h"
#include "imaging/bmp_file.h"
#include "support/exif_fixture.h"
#include "support/file_contents.h"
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

// A folder of pretend images for the thumbnail workers: the fake codec of
// each worker "decodes" picture i as a pattern of its own; file names are
// real files, so the cache can stamp and validate its thumbnails.
class JobsFolder {
 public:
  // Adds image i of w x h pixels; an unreadable one has a file but no picture.
  void add(int32_t width, int32_t height, bool readable = true) {
    const auto index = static_cast<int>(files.size());
    const std::string path = (m_dir.path() / "photos" / ("p" + std::to_string(index) + ".bmp")).string();
    fs::create_directories(m_dir.path() / "photos");
    std::ofstream(path) << "pretend image " << index;
    touch(path, 1'600'000'000 + index);
    files.push_back(path);
    if (!readable) return;
    Image picture(width, height);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        picture.setPixel(
            x, y, {static_cast<uint8_t>(x * 7 + index), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(index * 40)});
      }
    }
    m_pictures.emplace(path, std::move(picture));
  }
  [[nodiscard]] std::unique_ptr<imaging::ImageCodec> codec() const {
    auto codec = std::make_unique<test_support::FakeCodec>();
    for (const auto& [path, picture] : m_pictures) codec->add(path, picture.clone());
    return codec;
  }
  [[nodiscard]] fs::path cacheFolder(const char* name) const { return m_dir.path() / name; }

  std::vector<std::string> files;

 private:
  TempDir m_dir;
  std::map<std::string, Image> m_pictures;
};

// What the workers did: every decode (in the order they began, any number
// held at a gate), what they handed over, when a visit settled.
class JobsWatch {
 public:
  // The loader a visit gives each worker, through that worker's codec.
  std::function<PictureLoader(imaging::ImageCodec&)> loaders() {
    return [this](imaging::ImageCodec& codec) {
      PictureLoader inner = filteredPictureLoader(codec, 1.0, enhance::GlobalFilter{});
      return [this, inner](const std::string& path, int32_t w, int32_t h) {
        {
          std::unique_lock lock(m_mutex);
          decodes.push_back(path);
          m_changed.notify_all();
          m_changed.wait(lock, [this] { return m_open; });
        }
        return inner(path, w, h);
      };
    };
  }
  ThumbnailJobs::Delivery delivery() {
    return [this](MadeThumbnail made) {
      std::lock_guard lock(m_mutex);
      handed.push_back(std::move(made));
      m_changed.notify_all();
    };
  }
  ThumbnailJobs::Settled settling() {
    return [this](uint64_t visit) {
      std::lock_guard lock(m_mutex);
      settled.insert(visit);
      m_changed.notify_all();
    };
  }
  void hold(bool held) {
    std::lock_guard lock(m_mutex);
    m_open = !held;
    m_changed.notify_all();
  }
  // Waits (at most half a minute) until `done` holds; false if it never did.
  bool waitFor(const std::function<bool()>& done) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), done);
  }
  bool waitSettled(uint64_t visit) {
    return waitFor([&] { return settled.count(visit) != 0; });
  }
  [[nodiscard]] int decodesOf(const std::string& path) {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count(decodes.begin(), decodes.end(), path));
  }

  std::vector<std::string> decodes;
  std::vector<MadeThumbnail> handed;
  std::set<uint64_t> settled;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = true;
};

ThumbnailVisit visitOf(const JobsFolder& folder, JobsWatch& watch, bool save = true, bool refresh = false) {
  return ThumbnailVisit{folder.files, 68, 50, refresh, save, true, watch.loaders()};
}

bool samePixels(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int32_t y = 0; y < a.height(); ++y) {
    if (!std::equal(a.row(y), a.row(y) + 3 * static_cast<size_t>(a.width()), b.row(y))) return false;
  }
  return true;
}

TEST(ThumbnailJobs, EveryCellShowsWhatTheSerialGridShowsAndNoPictureIsDecodedTwice) {
  // Large pictures, two small ones (never cached) and an unreadable one.
  JobsFolder folder;
  for (int i = 0; i < 20; ++i) {
    if (i == 3 || i == 15) {
      folder.add(150, 100);
    } else {
      folder.add(300 + i, 200, i != 7);
    }
  }
  // The grid as it was: one file after another, on one codec.
  const ThumbnailCache serialCache(folder.cacheFolder("serial"));
  const std::unique_ptr<imaging::ImageCodec> serialCodec = folder.codec();
  const PictureLoader serialLoader = filteredPictureLoader(*serialCodec, 1.0, enhance::GlobalFilter{});
  std::vector<std::optional<Image>> serial;
  for (const std::string& file : folder.files)
    serial.push_back(thumbnailFor(serialCache, file, 68, 50, false, true, serialLoader));

  JobsWatch watch;
  const ThumbnailCache parallelCache(folder.cacheFolder("parallel"));
  std::vector<std::optional<Image>> shown(folder.files.size());
  {
    ThumbnailJobs jobs(
        parallelCache.folder(), 2, [&] { return folder.codec(); }, watch.delivery(), watch.settling());
    const uint64_t visit = jobs.start(visitOf(folder, watch), 4, 8);
    ASSERT_TRUE(watch.waitSettled(visit));
    // The cells of the files the workers left, as the grid fills them:
    // from the cache, else asked for when painted.
    std::set<int32_t> handed;
    for (const MadeThumbnail& made : watch.handed) {
      EXPECT_EQ(made.visit, visit);
      if (made.picture) shown[made.file] = made.picture->clone();
      if (made.picture || made.unreadable) handed.insert(made.file);
    }
    for (int32_t file = 0; file < static_cast<int32_t>(folder.files.size()); ++file) {
      if (handed.count(file) != 0) continue;
      if (std::optional<Image> cached = cachedCellThumbnail(parallelCache, folder.files[file], 68, 50)) {
        shown[file] = std::move(cached);
      } else {
        jobs.want(visit, file);
        ASSERT_TRUE(watch.waitFor([&] {
          return std::any_of(watch.handed.begin(), watch.handed.end(), [&](const MadeThumbnail& made) {
            return made.file == file && (made.picture || made.unreadable);
          });
        })) << file;
      }
    }
    for (const MadeThumbnail& made : watch.handed) {
      if (made.picture && !shown[made.file]) shown[made.file] = made.picture->clone();
    }
  }
  for (size_t file = 0; file < folder.files.size(); ++file) {
    SCOPED_TRACE(folder.files[file]);
    EXPECT_EQ(watch.decodesOf(folder.files[file]), 1);
    ASSERT_EQ(shown[file].has_value(), serial[file].has_value());
    if (serial[file]) {
      EXPECT_TRUE(samePixels(*shown[file], *serial[file]));
    }
    // The same cache files, byte for byte, where the serial grid made one.
    const bool cachedSerially = fs::exists(serialCache.cacheFileOf(folder.files[file]));
    EXPECT_EQ(fs::exists(parallelCache.cacheFileOf(folder.files[file])), cachedSerially);
    if (cachedSerially) {
      EXPECT_EQ(test_support::readFile(parallelCache.cacheFileOf(folder.files[file])),
                test_support::readFile(serialCache.cacheFileOf(folder.files[file])));
    }
  }
  EXPECT_FALSE(shown[7].has_value());  // the unreadable file costs its own cell only
}

TEST(ThumbnailJobs, TheScreenComesFirstInOrderThenTheFilesOnFromItThenBack) {
  JobsFolder folder;
  for (int i = 0; i < 12; ++i) folder.add(400, 300);
  JobsWatch watch;
  ThumbnailJobs jobs(
      folder.cacheFolder("thumbs"), 1, [&] { return folder.codec(); }, watch.delivery(), watch.settling());
  const uint64_t visit = jobs.start(visitOf(folder, watch), 8, 11);
  ASSERT_TRUE(watch.waitSettled(visit));
  std::vector<std::string> shownOrder;
  std::vector<std::string> aheadOrder;
  for (const std::string& path : watch.decodes) {
    const auto file = std::find(folder.files.begin(), folder.files.end(), path) - folder.files.begin();
    (file >= 8 && file < 11 ? shownOrder : aheadOrder).push_back(path);
  }
  const auto& f = folder.files;
  EXPECT_EQ(shownOrder, (std::vector<std::string>{f[8], f[9], f[10]}));
  EXPECT_EQ(aheadOrder, (std::vector<std::string>{f[11], f[7], f[6], f[5], f[4], f[3], f[2], f[1], f[0]}));
  // Nothing ahead began before the screen's last file was taken.
  ASSERT_GE(watch.decodes.size(), 2u);
  EXPECT_EQ(watch.decodes[0], f[8]);
  EXPECT_EQ(watch.decodes[1], f[9]);
  // Ahead of the user nothing is handed over but the news that it is cached.
  for (const MadeThumbnail& made : watch.handed) {
    EXPECT_EQ(made.picture.has_value(), made.file >= 8 && made.file < 11) << made.file;
    EXPECT_TRUE(made.cached);
  }
}

TEST(ThumbnailJobs, WithoutSavingOnlyTheScreenIsMadeAndARefreshRemakesEachFileOnce) {
  JobsFolder folder;
  for (int i = 0; i < 8; ++i) folder.add(400, 300);
  JobsWatch watch;
  ThumbnailJobs jobs(
      folder.cacheFolder("thumbs"), 2, [&] { return folder.codec(); }, watch.delivery(), watch.settling());
  const uint64_t unsaved = jobs.start(visitOf(folder, watch, false), 0, 3);
  ASSERT_TRUE(watch.waitSettled(unsaved));
  EXPECT_EQ(watch.decodes.size(), 3u);
  EXPECT_FALSE(fs::exists(folder.cacheFolder("thumbs")));

  // Every file cached, then "Refresh Thumbs": each is made from its image
  // again, once, and a cell asking again is served what the refresh cached.
  const uint64_t saved = jobs.start(visitOf(folder, watch), 0, 3);
  ASSERT_TRUE(watch.waitSettled(saved));
  watch.decodes.clear();
  const uint64_t refresh = jobs.start(visitOf(folder, watch, true, true), 0, 3);
  ASSERT_TRUE(watch.waitSettled(refresh));
  jobs.want(refresh, 1, true);
  ASSERT_TRUE(watch.waitFor([&] {
    return std::count_if(watch.handed.begin(), watch.handed.end(),
                         [&](const MadeThumbnail& made) { return made.visit == refresh && made.file == 1; }) == 2;
  }));
  for (const std::string& file : folder.files) EXPECT_EQ(watch.decodesOf(file), 1) << file;
}

TEST(ThumbnailJobs, ANewFolderStopsTheOldOneAtOnce) {
  JobsFolder old;
  for (int i = 0; i < 10; ++i) old.add(400, 300);
  JobsFolder next;
  for (int i = 0; i < 3; ++i) next.add(400, 300);
  JobsWatch watch;
  // Both folders' pictures in every worker's codec.
  const auto codec = [&] {
    auto both = std::make_unique<test_support::FakeCodec>();
    for (const JobsFolder* folder : {&old, &next}) {
      const std::unique_ptr<imaging::ImageCodec> own = folder->codec();
      for (const std::string& file : folder->files) {
        imaging::ReadResult read = own->readImage(file);
        both->add(file, std::move(read.image));
      }
    }
    return std::unique_ptr<imaging::ImageCodec>(std::move(both));
  };
  const fs::path cacheFolder = old.cacheFolder("thumbs");
  ThumbnailJobs jobs(cacheFolder, 1, codec, watch.delivery(), watch.settling());
  // The old folder's first picture is being decoded when the new one opens.
  watch.hold(true);
  const uint64_t first = jobs.start(visitOf(old, watch), 0, 4);
  ASSERT_TRUE(watch.waitFor([&] { return !watch.decodes.empty(); }));
  const uint64_t second = jobs.start(visitOf(next, watch), 0, 3);
  watch.hold(false);
  ASSERT_TRUE(watch.waitSettled(second));
  // The decode under way finished unseen: nothing handed over or cached
  // for the old folder, and none of its other files begun.
  EXPECT_EQ(watch.decodes.size(), 4u);
  EXPECT_EQ(watch.decodesOf(old.files[0]), 1);
  for (const MadeThumbnail& made : watch.handed) EXPECT_EQ(made.visit, second);
  for (const std::string& file : old.files)
    EXPECT_FALSE(fs::exists(ThumbnailCache(cacheFolder).cacheFileOf(file))) << file;
  for (const std::string& file : next.files)
    EXPECT_TRUE(fs::exists(ThumbnailCache(cacheFolder).cacheFileOf(file))) << file;
  EXPECT_EQ(watch.settled.count(first), 0u);
}

}  // namespace
}  // namespace lumora::files
