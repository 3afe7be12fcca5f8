#pragma once

// The thumbnail cache: one 24-bit BMP per image in the "thumbs" folder of the
// start-up folder, named from the image's whole path and stamped with the
// image's own modification time, so a later visit draws it from the cache.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/image.h"
#include "enhance/filter_file.h"
#include "imaging/image_codec.h"

namespace lumora::files {

// "thumbs" in the start-up folder.
[[nodiscard]] std::filesystem::path thumbnailFolder(const std::filesystem::path& startupFolder);

// The cache file name of an image: every "/" and ":" becomes "`", a "." that
// is the fourth character from the end becomes "_", then ".bmp".
// "/photos/IMG_0001.JPG" -> "`photos`IMG_0001_JPG.bmp".
[[nodiscard]] std::string thumbnailName(std::string_view imagePath);

// The image's older thumbnail beside it: its filter stem + ".{L}".
[[nodiscard]] std::filesystem::path legacyThumbnailPath(std::string_view imagePath);

// A file's modification time as a local DOS date-time stamp (two-second
// resolution); std::nullopt when the file cannot be read.
[[nodiscard]] std::optional<uint32_t> dosTimeStamp(const std::filesystem::path& file);

class ThumbnailCache {
 public:
  explicit ThumbnailCache(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }
  [[nodiscard]] std::filesystem::path cacheFileOf(std::string_view imagePath) const;

  // Moves a legacy thumbnail into the cache (or deletes it when the cache
  // already has the image), then answers whether the cache file exists and
  // carries the image's modification time.
  [[nodiscard]] bool isValid(std::string_view imagePath) const;

  // The cached picture; std::nullopt when missing or unreadable.
  [[nodiscard]] std::optional<imaging::Image> load(std::string_view imagePath) const;

  // Saves a thumbnail and stamps it with the image's time. Any failure
  // (folder cannot be made, file cannot be written) just leaves it unsaved.
  bool save(std::string_view imagePath, const imaging::Image& thumbnail) const;

  // Keeping the cache in step with file commands; each touches the cache
  // only when the image has a cache file, and never overwrites one.
  void imageDeleted(std::string_view imagePath) const;
  void imageRenamed(std::string_view from, std::string_view to) const;
  void imageCopied(std::string_view from, std::string_view to) const;
  void imageMoved(std::string_view from, std::string_view to) const;

 private:
  std::filesystem::path m_folder;
};

// Size of the thumbnail of a w x h picture in a cell: the cell's width when
// the cell is relatively narrower (or equal), else its height.
struct ThumbnailSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ThumbnailSize&, const ThumbnailSize&) = default;
};
[[nodiscard]] ThumbnailSize thumbnailSize(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth,
                                          int32_t cellHeight);

// Pictures larger than twice the cell both ways are sampled by nearest
// pixel: (x, y) takes (trunc(w * x / tw), trunc(h * y / th)). Smaller ones
// are stretched (bilinear here).
[[nodiscard]] imaging::Image scaleToThumbnail(const imaging::Image& picture, int32_t cellWidth, int32_t cellHeight);

// Images of 40000 pixels or fewer load fast enough: they are never cached.
[[nodiscard]] inline bool worthCaching(int64_t imagePixels) { return !imaging::isSmallImage(imagePixels); }

// What the thumbnail maker needs from the picture loader: the picture
// (filtered, possibly reduced) and the image's full pixel count.
struct LoadedPicture {
  imaging::Image picture;
  int64_t imagePixels = 0;
};
using PictureLoader = std::function<std::optional<LoadedPicture>(const std::string& imagePath, int32_t cellWidth,
                                                                   int32_t cellHeight)>;

// Loads pictures for thumbnails through the filtered image pipeline in its
// display form, the cell being the wanted size: JPEG files decode at a
// reduced scale, the filter (or the global filter) and the monitor gamma
// apply.
[[nodiscard]] PictureLoader filteredPictureLoader(imaging::ImageCodec& codec, double monitorGamma,
                                                  const enhance::GlobalFilter& global);

// The grid's thumbnail of an image: from the cache when valid and no refresh
// is pending, else made from the image (and saved when `saveThumbnails` and
// the image is large enough). std::nullopt when the image cannot be read.
[[nodiscard]] std::optional<imaging::Image> thumbnailFor(const ThumbnailCache& cache, const std::string& imagePath,
                                                         int32_t cellWidth, int32_t cellHeight, bool refresh,
                                                         bool saveThumbnails, const PictureLoader& loader);

}  // namespace lumora::files
