/*
 * Keeps one BMP thumbnail per image path in a cache folder, and judges whether a cached thumbnail
 * still belongs to its image. The cache file's name comes from the image path, and save gives that
 * file the image's own times. isValid compares those times at DOS-stamp precision, then checks a
 * fine-time word and a turn word that save writes into unused BMP header fields. thumbnailFor
 * combines these: it uses a valid cached thumbnail that fits the cell, and otherwise loads, scales
 * and saves a new one. The imageCopied, imageMoved and imageRenamed handlers let transfers carry
 * cache files along with their images.
 */
#include "files/thumbnail_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <system_error>

#include "common/line_file.h"
#include "common/numeric.h"
#include "enhance/filter_file.h"
#include "enhance/filtered_pipeline.h"
#include "files/temporary_files.h"
#include "imaging/bmp_file.h"
#include "imaging/exif_data.h"
#include "persist/program_folders.h"

namespace lumora::files {

namespace fs = std::filesystem;

fs::path thumbnailFolder(const fs::path& startupFolder) {
  return startupFolder / "thumbs";
}

namespace {

// Paths the plain form would give a name that another path also gets.
bool needsEscapedName(std::string_view imagePath) {
  // With a backtick or colon in the path, the plain form could give the same name as another path,
  // because it turns '/' into '`'. The same happens when the fourth character from the end is '_',
  // because the plain form turns a '.' there into '_'. For example, "a/b_jpg" and "a/b.jpg" would
  // both become "a`b_jpg.bmp".
  if (imagePath.find_first_of("`:") != std::string_view::npos) return true;
  return imagePath.size() >= 4 && imagePath[imagePath.size() - 4] == '_';
}

}  // namespace

std::string thumbnailName(std::string_view imagePath) {
  std::string name;
  name.reserve(imagePath.size() + 8);
  // The escaped form also percent-encodes '%', so each escaped name stands for one path. Any path
  // ending in ".esc" has a '.' fourth from the end, which the plain form replaces, so a plain name
  // never ends in ".esc.bmp".
  if (needsEscapedName(imagePath)) {
    for (const char c : imagePath) {
      switch (c) {
        case '/': name += '`'; break;
        case '`': name += "%60"; break;
        case ':': name += "%3A"; break;
        case '%': name += "%25"; break;
        default: name += c;
      }
    }
    return name + ".esc.bmp";
  }
  name.assign(imagePath);
  std::replace(name.begin(), name.end(), '/', '`');
  // For example, "/p/a.jpg" becomes "`p`a_jpg.bmp".
  if (name.size() >= 4 && name[name.size() - 4] == '.') name[name.size() - 4] = '_';
  return name + ".bmp";
}

// This is the thumbnail kept beside the image rather than in the cache folder; isValid moves it
// into the cache when it finds one.
fs::path legacyThumbnailPath(std::string_view imagePath) {
  return enhance::filterStem(imagePath) + ".{L}";
}

namespace {

// Packs the local time as date<<16 | time. The date is (years since 1980)<<9 | month<<5 | day, and
// the time is hour<<11 | minute<<5 | second/2. For example, a year offset of 20, month 3 and day 4
// gives a date of 10240+96+4 = 10340.
std::optional<uint32_t> dosStampOf(time_t seconds) {
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return std::nullopt;
  // DOS stamps hold years 1980..2107 and even seconds.
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107) - 1980;
  const uint32_t date = static_cast<uint32_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  const uint32_t time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return (date << 16) | time;
}

std::optional<struct stat> statOf(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return info;
}

// The BMP file header's two reserved fields, read as one little-endian word.
constexpr size_t kReservedOffset = 6;
// The nanoseconds are below 1,000,000,000, which is under 2^30, so they fit beneath these two flag
// bits.
constexpr uint32_t kFineTimePresent = 0x80000000u;
constexpr uint32_t kOddSecond = 0x40000000u;
// The info header's count of important colours: how the picture was turned.
constexpr size_t kTurnOffset = 50;
// The top 16 bits mark a turn word; bits 4..7 hold the recorded orientation tag and bits 0..3 the
// applied one.
constexpr uint32_t kTurnMark = 0x4F520000u;

uint32_t turnWord(ThumbnailTurn turn) {
  return kTurnMark | (uint32_t{imaging::tagOf(turn.recorded)} << 4) | imaging::tagOf(turn.applied);
}

// A word without the mark, or with a tag that names no orientation, gives std::nullopt, and
// isValid then decides by the image's recorded orientation instead.
std::optional<ThumbnailTurn> turnOf(uint32_t word) {
  if ((word & 0xFFFF0000u) != kTurnMark) return std::nullopt;
  const std::optional<imaging::Orientation> recorded = imaging::orientationOfTag((word >> 4) & 0xF);
  const std::optional<imaging::Orientation> applied = imaging::orientationOfTag(word & 0xF);
  if (!recorded || !applied) return std::nullopt;
  return ThumbnailTurn{*recorded, *applied};
}

// Writes little-endian; `at` + 4 must not exceed the size, which save checks before calling.
void putWord(std::string& bytes, size_t at, uint32_t word) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
}

// The word that carries what the DOS stamp of a modification time drops.
uint32_t fineTimeWord(const struct stat& image) {
  // The DOS stamp halves the seconds, so the odd-second bit restores the dropped second; the
  // nanoseconds fill the low bits.
  const auto nanoseconds = static_cast<uint32_t>(std::clamp<long>(image.st_mtim.tv_nsec, 0, 999'999'999));
  return kFineTimePresent | ((image.st_mtim.tv_sec & 1) != 0 ? kOddSecond : 0u) | nanoseconds;
}

// The words a cache file keeps in its headers: the reserved word (std::nullopt
// when the file is too short to be a bitmap or cannot be read) and the turn
// word (0 when the headers are too short to hold it).
struct HeaderWords {
  std::optional<uint32_t> reserved;
  uint32_t turn = 0;
};

HeaderWords headerWords(const fs::path& file) {
  HeaderWords words;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return words;
  // The buffer covers both header words. A short read leaves the reserved word unset below 10
  // bytes, and leaves the turn word 0 below the full 54.
  unsigned char header[kTurnOffset + 4] = {};
  const ssize_t got = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  const auto word = [&](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(header[at + i]) << (8 * i);
    return value;
  };
  if (got >= static_cast<ssize_t>(kReservedOffset + 4)) words.reserved = word(kReservedOffset);
  if (got == static_cast<ssize_t>(sizeof header)) words.turn = word(kTurnOffset);
  return words;
}

// Gives `target` the access and modification times of `source`, to the
// nanosecond where the file systems keep them; false when either cannot be
// reached.
bool copyFileTimes(const struct stat& source, const fs::path& target) {
  // Index 0 sets the access time and index 1 the modification time; flags 0 follow a symbolic link
  // at the target.
  const timespec times[2] = {source.st_atim, source.st_mtim};
  return ::utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
}

bool copyModificationTime(const fs::path& source, const fs::path& target) {
  const std::optional<struct stat> info = statOf(source);
  return info && copyFileTimes(*info, target);
}

}  // namespace

std::optional<uint32_t> dosTimeStamp(const fs::path& file) {
  const std::optional<struct stat> info = statOf(file);
  if (!info) return std::nullopt;
  return dosStampOf(info->st_mtime);
}

fs::path ThumbnailCache::cacheFileOf(std::string_view imagePath) const {
  return m_folder / thumbnailName(imagePath);
}

bool ThumbnailCache::isValid(std::string_view imagePath) const {
  std::error_code error;
  const fs::path cached = cacheFileOf(imagePath);
  const fs::path legacy = legacyThumbnailPath(imagePath);
  // When both files exist, the cache copy wins and the one beside the image is dropped.
  if (fs::exists(legacy, error)) {
    if (fs::exists(cached, error)) {
      fs::remove(legacy, error);
    } else {
      fs::create_directories(m_folder, error);
      fs::rename(legacy, cached, error);
      // rename fails across file systems. copy_file does not carry the time, so it is set
      // afterwards, because validity rests on it.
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
  // The cache file's own modification time must match the image's, at two-second precision. This
  // holds because save copies the image's times onto the file it writes.
  const std::optional<struct stat> image = statOf(fs::path(imagePath));
  const std::optional<uint32_t> cachedTime = dosTimeStamp(cached);
  if (!image || !cachedTime || dosStampOf(image->st_mtime) != cachedTime) return false;
  // Saved with the fine time: it must match exactly, so a photo rewritten
  // within the same two seconds gets a new thumbnail.
  const HeaderWords words = headerWords(cached);
  // A file without the fine-time flag is judged by the stamp alone.
  if (words.reserved && (*words.reserved & kFineTimePresent) != 0 && *words.reserved != fineTimeWord(*image)) {
    return false;
  }
  // Turned as pictures are turned now.
  if (const std::optional<ThumbnailTurn> turn = turnOf(words.turn)) {
    // With camera orientation on, the thumbnail must have been turned as the image records; with
    // it off, it must be unturned.
    return turn->applied == (m_cameraOrientation ? turn->recorded : imaging::Orientation::Normal);
  }
  // Without a turn word, the file is valid only when turning cannot matter.
  return !m_cameraOrientation ||
         imaging::recordedOrientationOfFile(fs::path(imagePath)) == imaging::Orientation::Normal;
}

std::optional<imaging::Image> ThumbnailCache::load(std::string_view imagePath) const {
  const std::optional<std::string> bytes = readWholeFile(cacheFileOf(imagePath));
  if (!bytes) return std::nullopt;
  return imaging::decodeBmp(*bytes);
}

bool ThumbnailCache::save(std::string_view imagePath, const imaging::Image& thumbnail, ThumbnailTurn turn) const {
  if (thumbnail.empty()) return false;
  std::error_code error;
  fs::create_directories(m_folder, error);
  if (!fs::is_directory(m_folder, error)) return false;
  // The abandoned temporary files are swept once per cache object, on its first save.
  if (!m_temporariesCleared) {
    m_temporariesCleared = true;
    (void)removeAbandonedTemporaryFiles(m_folder);
  }
  const std::optional<struct stat> image = statOf(fs::path(imagePath));
  if (!image) return false;
  std::string bytes = imaging::encodeBmp(thumbnail);
  // Both header words must fit inside the encoded bitmap before they are written.
  if (bytes.size() < kTurnOffset + 4) return false;
  putWord(bytes, kReservedOffset, fineTimeWord(*image));
  putWord(bytes, kTurnOffset, turnWord(turn));
  const fs::path cached = cacheFileOf(imagePath);
  if (!writeFileAtomically(cached, bytes).ok()) return false;
  // The time copy comes last because writing the file gives it the current time. If the copy
  // fails, save reports failure.
  return copyFileTimes(*image, cached);
}

void ThumbnailCache::imageDeleted(std::string_view imagePath) const {
  std::error_code error;
  fs::remove(cacheFileOf(imagePath), error);
}

void ThumbnailCache::imageRewritten(std::string_view imagePath) const {
  std::error_code error;
  fs::remove(cacheFileOf(imagePath), error);
  const fs::path absolute = fs::absolute(fs::path(imagePath), error).lexically_normal();
  // The same image may be cached under the path as given and under its absolute, normalized form,
  // so both are removed.
  if (!error && absolute.string() != imagePath) fs::remove(cacheFileOf(absolute.string()), error);
}

ThumbnailCache programThumbnailCache() {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  // When the current folder cannot be read, an empty path is passed instead.
  return ThumbnailCache(persist::programFolders(error ? fs::path() : here, persist::userFolderVariables()).thumbnails);
}

void ThumbnailCache::imageRenamed(std::string_view from, std::string_view to) const {
  imageMoved(from, to);
}

void ThumbnailCache::imageCopied(std::string_view from, std::string_view to) const {
  std::error_code error;
  const fs::path source = cacheFileOf(from);
  const fs::path target = cacheFileOf(to);
  // This never overwrites a cache file already there. The copy keeps the cache file's time, and a
  // transfer copy keeps the image's time, so the copied thumbnail stays valid.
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

// Fits the picture inside the cell, keeping its proportions. For example, 400x300 in a 100x100
// cell: 100*300 = 30000 <= 400*100 = 40000, so the result is 100 wide and round(300*100/400) = 75
// high. Any size of 0 or below gives the default ThumbnailSize.
ThumbnailSize thumbnailSize(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth, int32_t cellHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || cellWidth <= 0 || cellHeight <= 0) return {};
  // cellWidth / cellHeight <= w / h, compared without dividing.
  if (int64_t{cellWidth} * pictureHeight <= int64_t{pictureWidth} * cellHeight) {
    return {cellWidth, std::max(1, roundToInt(static_cast<long double>(pictureHeight) * cellWidth / pictureWidth))};
  }
  return {std::max(1, roundToInt(static_cast<long double>(pictureWidth) * cellHeight / pictureHeight)), cellHeight};
}

CachedFit cachedThumbnailFit(int32_t thumbnailWidth, int32_t thumbnailHeight, int32_t cellWidth, int32_t cellHeight) {
  const ThumbnailSize fitted = thumbnailSize(thumbnailWidth, thumbnailHeight, cellWidth, cellHeight);
  // A thumbnail that cannot be fitted is used as it is.
  if (fitted.width <= 0) return CachedFit::Fits;
  if (thumbnailWidth == fitted.width && thumbnailHeight == fitted.height) return CachedFit::Fits;
  // Made for this cell, the thumbnail touches two opposite sides of it; one
  // pixel short is the rounding of the cached picture's own proportions.
  if (thumbnailWidth > cellWidth || thumbnailHeight > cellHeight) return CachedFit::Larger;
  // For example, 119x89 fits 120x120 as 120x90, and 119 >= 119, 89 >= 89 gives Fits. A 100x75
  // thumbnail fits as 120x90 and is Smaller.
  if (thumbnailWidth >= fitted.width - 1 && thumbnailHeight >= fitted.height - 1) return CachedFit::Fits;
  return CachedFit::Smaller;
}

imaging::Image scaleToThumbnail(const imaging::Image& picture, int32_t cellWidth, int32_t cellHeight) {
  const ThumbnailSize size = thumbnailSize(picture.width(), picture.height(), cellWidth, cellHeight);
  if (size.width <= 0 || size.height <= 0) return {};
  imaging::Image thumbnail(size.width, size.height);
  const int64_t w = picture.width();
  const int64_t h = picture.height();
  // Only when the picture exceeds twice the cell in both directions is it sampled by nearest
  // pixel. Otherwise it is interpolated.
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
    // Maps each output pixel centre to source coordinates. The clamp keeps the edges inside the
    // picture, and y1 and x1 never pass the last row or column.
    const double fy =
        std::clamp((y + 0.5) * static_cast<double>(h) / size.height - 0.5, 0.0, static_cast<double>(h - 1));
    const auto y0 = static_cast<int32_t>(fy);
    const int32_t y1 = std::min<int32_t>(y0 + 1, static_cast<int32_t>(h - 1));
    const double ty = fy - y0;
    for (int32_t x = 0; x < size.width; ++x) {
      const double fx =
          std::clamp((x + 0.5) * static_cast<double>(w) / size.width - 0.5, 0.0, static_cast<double>(w - 1));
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
        // The blend of values from 0 to 255 stays within 0..255, so the cast cannot wrap.
        out[k] = static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
      }
    }
  }
  return thumbnail;
}

PictureLoader displayPictureLoader(imaging::ImageCodec& codec, DisplayLoader display) {
  // The loader keeps `codec` by reference, so the codec must outlive it.
  return [&codec, display = std::move(display)](const std::string& path, int32_t cellWidth,
                                                int32_t cellHeight) -> std::optional<LoadedPicture> {
    const imaging::ImageFileInfo info = codec.readFileInfo(path);
    if (info.width <= 0 || info.height <= 0) return std::nullopt;
    enhance::DisplayImage shown = display(path, {cellWidth, cellHeight});
    if (!shown.ok() || shown.picture.empty()) return std::nullopt;
    // A display warning gives 0 image pixels, which thumbnailFor passes to worthCaching.
    return LoadedPicture{std::move(shown.picture), shown.warning.empty() ? int64_t{info.width} * info.height : 0,
                         ThumbnailTurn{info.recordedOrientation, info.orientation}, info.width, info.height};
  };
}

PictureLoader filteredPictureLoader(imaging::ImageCodec& codec, double monitorGamma,
                                    const enhance::GlobalFilter& global) {
  return displayPictureLoader(codec, [&codec, monitorGamma, global](const std::string& path, queue::ImageSize wanted) {
    return enhance::loadDisplayImage(codec, path, wanted, true, monitorGamma, global);
  });
}

namespace {

// A thumbnail made smaller to fit a cell, each pixel the mean of the pixels
// it covers, so fine detail does not turn into sampling noise.
imaging::Image shrinkToCell(const imaging::Image& thumbnail, int32_t cellWidth, int32_t cellHeight) {
  // Averages boxes of source pixels. For example, 200 rows shrunk to 100 make output row y the
  // mean of rows 2y and 2y+1.
  const ThumbnailSize size = thumbnailSize(thumbnail.width(), thumbnail.height(), cellWidth, cellHeight);
  if (size.width <= 0 || size.height <= 0) return {};
  imaging::Image shrunk(size.width, size.height);
  const int64_t w = thumbnail.width();
  const int64_t h = thumbnail.height();
  for (int32_t y = 0; y < size.height; ++y) {
    const auto top = static_cast<int32_t>(h * y / size.height);
    // Each box spans at least one row and one column, so count is never 0.
    const auto bottom = std::max(top + 1, static_cast<int32_t>(h * (y + 1) / size.height));
    for (int32_t x = 0; x < size.width; ++x) {
      const auto left = static_cast<int32_t>(w * x / size.width);
      const auto right = std::max(left + 1, static_cast<int32_t>(w * (x + 1) / size.width));
      uint32_t sum[3] = {0, 0, 0};
      for (int32_t sy = top; sy < bottom; ++sy) {
        const uint8_t* p = thumbnail.row(sy) + 3 * static_cast<size_t>(left);
        for (int32_t sx = left; sx < right; ++sx, p += 3) {
          for (int k = 0; k < 3; ++k) sum[k] += p[k];
        }
      }
      const auto count = static_cast<uint32_t>((bottom - top) * (right - left));
      uint8_t* out = shrunk.row(y) + 3 * static_cast<size_t>(x);
      // Adding count/2 before dividing rounds the mean to the nearest value.
      for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>((sum[k] + count / 2) / count);
    }
  }
  return shrunk;
}

}  // namespace

std::optional<imaging::Image> thumbnailFor(const ThumbnailCache& cache, const std::string& imagePath, int32_t cellWidth,
                                           int32_t cellHeight, bool refresh, bool saveThumbnails,
                                           const PictureLoader& loader) {
  // A thumbnail cached for another cell size: one larger than this cell is
  // drawn to fit it; a smaller one is made again at this size (and cached
  // so), as it would look coarse enlarged.
  std::optional<imaging::Image> smaller;
  // With `refresh`, the cache is neither read nor consulted, and a new thumbnail is always made.
  if (!refresh && cache.isValid(imagePath)) {
    if (std::optional<imaging::Image> cached = cache.load(imagePath)) {
      switch (cachedThumbnailFit(cached->width(), cached->height(), cellWidth, cellHeight)) {
        case CachedFit::Fits: return cached;
        case CachedFit::Larger: return shrinkToCell(*cached, cellWidth, cellHeight);
        case CachedFit::Smaller: smaller = std::move(cached); break;
      }
    }
  }
  std::optional<LoadedPicture> loaded = loader(imagePath, cellWidth, cellHeight);
  if (!loaded || loaded->picture.empty()) {
    // The image cannot be read now: what the cache holds is still its picture.
    if (smaller) return scaleToThumbnail(*smaller, cellWidth, cellHeight);
    return std::nullopt;
  }
  imaging::Image thumbnail = scaleToThumbnail(loaded->picture, cellWidth, cellHeight);
  // The turn saved is the one the loader reports, so isValid can later compare it with the camera
  // orientation setting.
  if (saveThumbnails && worthCaching(loaded->imagePixels)) (void)cache.save(imagePath, thumbnail, loaded->turn);
  return thumbnail;
}

}  // namespace lumora::files
