#include "files/thumbnail_cache.h"

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <system_error>

#include "common/line_file.h"
#include "common/numeric.h"
#include "enhance/filter_file.h"
#include "imaging/bmp_file.h"
#include "enhance/filtered_pipeline.h"

namespace lumora::files {

namespace fs = std::filesystem;

fs::path thumbnailFolder(const fs::path& startupFolder) { return startupFolder / "thumbs"; }

std::string thumbnailName(std::string_view imagePath) {
  std::string name(imagePath);
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == ':'; }, '`');
  if (name.size() >= 4 && name[name.size() - 4] == '.') name[name.size() - 4] = '_';
  return name + ".bmp";
}

fs::path legacyThumbnailPath(std::string_view imagePath) { return enhance::filterStem(imagePath) + ".{L}"; }

std::optional<uint32_t> dosTimeStamp(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  std::tm local{};
  const time_t seconds = info.st_mtime;
  if (!::localtime_r(&seconds, &local)) return std::nullopt;
  // DOS stamps hold years 1980..2107 and even seconds.
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107) - 1980;
  const uint32_t date = static_cast<uint32_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  const uint32_t time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return (date << 16) | time;
}

namespace {

// Gives `target` the modification time of `source`; false when either
// cannot be reached.
bool copyModificationTime(const fs::path& source, const fs::path& target) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) return false;
  const utimbuf times{info.st_atime, info.st_mtime};
  return ::utime(target.c_str(), &times) == 0;
}

}  // namespace

fs::path ThumbnailCache::cacheFileOf(std::string_view imagePath) const { return m_folder / thumbnailName(imagePath); }

bool ThumbnailCache::isValid(std::string_view imagePath) const {
  std::error_code error;
  const fs::path cached = cacheFileOf(imagePath);
  const fs::path legacy = legacyThumbnailPath(imagePath);
  if (fs::exists(legacy, error)) {
    if (fs::exists(cached, error)) {
      fs::remove(legacy, error);
    } else {
      fs::create_directories(m_folder, error);
      fs::rename(legacy, cached, error);
      if (error) {
        // Across file systems: copy keeping the time, then remove.
        error.clear();
        if (fs::copy_file(legacy, cached, error)) {
          (void)copyModificationTime(legacy, cached);
          fs::remove(legacy, error);
        }
      }
    }
  }
  const std::optional<uint32_t> cachedTime = dosTimeStamp(cached);
  const std::optional<uint32_t> imageTime = dosTimeStamp(fs::path(imagePath));
  return cachedTime && imageTime && *cachedTime == *imageTime;
}

std::optional<imaging::Image> ThumbnailCache::load(std::string_view imagePath) const {
  const std::optional<std::string> bytes = readWholeFile(cacheFileOf(imagePath));
  if (!bytes) return std::nullopt;
  return imaging::decodeBmp(*bytes);
}

bool ThumbnailCache::save(std::string_view imagePath, const imaging::Image& thumbnail) const {
  if (thumbnail.empty()) return false;
  std::error_code error;
  fs::create_directories(m_folder, error);
  if (!fs::is_directory(m_folder, error)) return false;
  if (!fs::exists(fs::path(imagePath), error)) return false;
  const fs::path cached = cacheFileOf(imagePath);
  if (!writeFileAtomically(cached, imaging::encodeBmp(thumbnail)).ok()) return false;
  return copyModificationTime(fs::path(imagePath), cached);
}

void ThumbnailCache::imageDeleted(std::string_view imagePath) const {
  std::error_code error;
  fs::remove(cacheFileOf(imagePath), error);
}

void ThumbnailCache::imageRenamed(std::string_view from, std::string_view to) const { imageMoved(from, to); }

void ThumbnailCache::imageCopied(std::string_view from, std::string_view to) const {
  std::error_code error;
  const fs::path source = cacheFileOf(from);
  const fs::path target = cacheFileOf(to);
  if (!fs::exists(source, error) || fs::exists(target, error)) return;
  if (fs::copy_file(source, target, error)) (void)copyModificationTime(source, target);
}

void ThumbnailCache::imageMoved(std::string_view from, std::string_view to) const {
  std::error_code error;
  const fs::path source = cacheFileOf(from);
  const fs::path target = cacheFileOf(to);
  if (!fs::exists(source, error) || fs::exists(target, error)) return;
  fs::rename(source, target, error);
}

ThumbnailSize thumbnailSize(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth, int32_t cellHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || cellWidth <= 0 || cellHeight <= 0) return {};
  // cellWidth / cellHeight <= w / h, compared without dividing.
  if (int64_t{cellWidth} * pictureHeight <= int64_t{pictureWidth} * cellHeight) {
    return {cellWidth, std::max(1, roundToInt(static_cast<long double>(pictureHeight) * cellWidth / pictureWidth))};
  }
  return {std::max(1, roundToInt(static_cast<long double>(pictureWidth) * cellHeight / pictureHeight)), cellHeight};
}

imaging::Image scaleToThumbnail(const imaging::Image& picture, int32_t cellWidth, int32_t cellHeight) {
  const ThumbnailSize size = thumbnailSize(picture.width(), picture.height(), cellWidth, cellHeight);
  if (size.width <= 0 || size.height <= 0) return {};
  imaging::Image thumbnail(size.width, size.height);
  const int64_t w = picture.width();
  const int64_t h = picture.height();
  if (w > 2 * int64_t{cellWidth} && h > 2 * int64_t{cellHeight}) {
    for (int32_t y = 0; y < size.height; ++y) {
      const auto sy = static_cast<int32_t>(h * y / size.height);
      for (int32_t x = 0; x < size.width; ++x) {
        thumbnail.setPixel(x, y, picture.pixel(static_cast<int32_t>(w * x / size.width), sy));
      }
    }
    return thumbnail;
  }
  // Stretch: bilinear over pixel centres.
  for (int32_t y = 0; y < size.height; ++y) {
    const double fy = std::clamp((y + 0.5) * static_cast<double>(h) / size.height - 0.5, 0.0, static_cast<double>(h - 1));
    const auto y0 = static_cast<int32_t>(fy);
    const int32_t y1 = std::min<int32_t>(y0 + 1, static_cast<int32_t>(h - 1));
    const double ty = fy - y0;
    for (int32_t x = 0; x < size.width; ++x) {
      const double fx = std::clamp((x + 0.5) * static_cast<double>(w) / size.width - 0.5, 0.0, static_cast<double>(w - 1));
      const auto x0 = static_cast<int32_t>(fx);
      const int32_t x1 = std::min<int32_t>(x0 + 1, static_cast<int32_t>(w - 1));
      const double tx = fx - x0;
      const uint8_t* a = picture.row(y0) + 3 * x0;
      const uint8_t* b = picture.row(y0) + 3 * x1;
      const uint8_t* c = picture.row(y1) + 3 * x0;
      const uint8_t* d = picture.row(y1) + 3 * x1;
      uint8_t* out = thumbnail.row(y) + 3 * x;
      for (int k = 0; k < 3; ++k) {
        const double top = a[k] + (b[k] - a[k]) * tx;
        const double bottom = c[k] + (d[k] - c[k]) * tx;
        out[k] = static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
      }
    }
  }
  return thumbnail;
}

PictureLoader filteredPictureLoader(imaging::ImageCodec& codec, double monitorGamma,
                                    const enhance::GlobalFilter& global) {
  return [&codec, monitorGamma, global](const std::string& path, int32_t cellWidth,
                                        int32_t cellHeight) -> std::optional<LoadedPicture> {
    const imaging::ImageFileInfo info = codec.readFileInfo(path);
    if (info.width <= 0 || info.height <= 0) return std::nullopt;
    enhance::DisplayImage shown =
        enhance::loadDisplayImage(codec, path, {cellWidth, cellHeight}, true, monitorGamma, global);
    if (!shown.ok() || shown.picture.empty()) return std::nullopt;
    // A damaged picture (the decoder warned) counts as not worth caching.
    return LoadedPicture{std::move(shown.picture), shown.warning.empty() ? int64_t{info.width} * info.height : 0};
  };
}

std::optional<imaging::Image> thumbnailFor(const ThumbnailCache& cache, const std::string& imagePath,
                                           int32_t cellWidth, int32_t cellHeight, bool refresh, bool saveThumbnails,
                                           const PictureLoader& loader) {
  if (!refresh && cache.isValid(imagePath)) {
    if (std::optional<imaging::Image> cached = cache.load(imagePath)) return cached;
  }
  std::optional<LoadedPicture> loaded = loader(imagePath, cellWidth, cellHeight);
  if (!loaded || loaded->picture.empty()) return std::nullopt;
  imaging::Image thumbnail = scaleToThumbnail(loaded->picture, cellWidth, cellHeight);
  if (saveThumbnails && worthCaching(loaded->imagePixels)) (void)cache.save(imagePath, thumbnail);
  return thumbnail;
}

}  // namespace lumora::files
