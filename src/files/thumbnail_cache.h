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

#include "common/pixel_size.h"
#include "enhance/filter_file.h"
#include "enhance/filtered_pipeline.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"

namespace lumora::files {

// "thumbs" in the start-up folder.
[[nodiscard]] std::filesystem::path thumbnailFolder(const std::filesystem::path& startupFolder);

// The cache file name of an image. Every name is made so that no two paths
// share one, while the names of ordinary paths stay what they have always
// been (caches made before keep working):
//
// Plain form, for a path holding no "`" and no ":" and whose fourth
// character from the end is not "_": every "/" becomes "`", a "." that is
// the fourth character from the end becomes "_", then ".bmp".
//   "/photos/IMG_0001.JPG" -> "`photos`IMG_0001_JPG.bmp"
//   "/x/A.TIFF"            -> "`x`A.TIFF.bmp"
// Among such paths this is one-to-one: a "`" in the name can only have been
// a "/", and a "_" fourth from the end of the stem only a ".".
//
// Escaped form, for every other path (those the plain form would mix up with
// an ordinary one: "/col/a`b.jpg" with "/col/a/b.jpg", "/col/a:b.jpg" with
// "/col/a/b.jpg", "/x/A_JPG" with "/x/A.JPG"): "/" becomes "`", and "`", ":"
// and "%" become "%60", "%3A" and "%25"; nothing else changes (no "." is
// replaced); then ".esc.bmp".
//   "/col/a`b.jpg" -> "`col`a%60b.jpg.esc.bmp"
// The escaping can be undone, so escaped names never meet each other; and
// their stem (the name without ".bmp") has a "." fourth from its end, which
// the plain form never leaves there, so they never meet a plain name either.
[[nodiscard]] std::string thumbnailName(std::string_view imagePath);

// The image's older thumbnail beside it: its filter stem + ".{L}".
[[nodiscard]] std::filesystem::path legacyThumbnailPath(std::string_view imagePath);

// A file's modification time as a local DOS date-time stamp (two-second
// resolution); std::nullopt when the file cannot be read.
[[nodiscard]] std::optional<uint32_t> dosTimeStamp(const std::filesystem::path& file);

// How a thumbnail's picture was turned: the orientation its image records
// and the one applied to make it (Normal when pictures were not turned).
struct ThumbnailTurn {
  imaging::Orientation recorded = imaging::Orientation::Normal;
  imaging::Orientation applied = imaging::Orientation::Normal;
  friend bool operator==(const ThumbnailTurn&, const ThumbnailTurn&) = default;
};

class ThumbnailCache {
 public:
  explicit ThumbnailCache(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  // Whether pictures are turned upright as their camera was held (the
  // codec's camera orientation); a thumbnail is valid only when it was
  // made the way pictures are made now. On unless turned off.
  void setCameraOrientation(bool on) { m_cameraOrientation = on; }

  [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }
  [[nodiscard]] std::filesystem::path cacheFileOf(std::string_view imagePath) const;

  // Moves a legacy thumbnail into the cache (or deletes it when the cache
  // already has the image), then answers whether the cache file exists and
  // carries the image's modification time. A cache file saved here carries
  // that time to the nanosecond and must match it exactly; one that carries
  // only the file's own time stamp (made by earlier versions, or a legacy
  // thumbnail) matches by the two-second DOS stamp.
  //
  // It must also show the picture as it is shown now: turned upright by
  // the orientation its image records while pictures are turned, not
  // turned otherwise. A cache file saved here says how it was turned (see
  // save), so the image is not opened; one made before that (never turned)
  // stays valid while turning is off or its image records no turn, which
  // only the image's own header tells.
  [[nodiscard]] bool isValid(std::string_view imagePath) const;

  // The cached picture; std::nullopt when missing or unreadable.
  [[nodiscard]] std::optional<imaging::Image> load(std::string_view imagePath) const;

  // Saves a thumbnail and stamps it with the image's time. Any failure
  // (folder cannot be made, file cannot be written) just leaves it unsaved.
  // The first save of this cache object also clears abandoned temporary
  // files out of the cache folder.
  //
  // The time is kept in two places. The file's own modification time is set
  // to the image's (which is all older cache files have). The two reserved
  // 16-bit fields of the BMP file header (bytes 6..9), which readers ignore,
  // hold the rest as one little-endian 32-bit word: bit 31 says the word is
  // there, bit 30 is the lowest bit of the image's seconds (the DOS stamp of
  // the file time drops it), bits 0..29 its nanoseconds (below 2^30). Kept in
  // the file's bytes, the fine time survives copies, backups and cache
  // folders on file systems with coarse times or no extended attributes.
  //
  // How the picture was turned is kept in the info header's count of
  // important colours (bytes 50..53), which readers of 24-bit files ignore:
  // one little-endian word, 0x4F52 in its upper half, the recorded
  // orientation in bits 4..7 and the applied one in bits 0..3.
  bool save(std::string_view imagePath, const imaging::Image& thumbnail, ThumbnailTurn turn = {}) const;

  // The image's content was replaced by one of our commands (a lossless
  // transform over the original, a filtered image written in place): its
  // cache file goes, whether it looked current or not, so a new thumbnail is
  // made. Both the path as given and its absolute form are forgotten, as a
  // command-line run may name the image relative to the current folder.
  void imageRewritten(std::string_view imagePath) const;

  // Keeping the cache in step with file commands; each touches the cache
  // only when the image has a cache file, and never overwrites one.
  void imageDeleted(std::string_view imagePath) const;
  void imageRenamed(std::string_view from, std::string_view to) const;
  void imageCopied(std::string_view from, std::string_view to) const;
  void imageMoved(std::string_view from, std::string_view to) const;

 private:
  std::filesystem::path m_folder;
  bool m_cameraOrientation = true;
  mutable bool m_temporariesCleared = false;
};

// The cache a command-line run uses when it is given no cache folder: the
// program's own, where the window keeps it too (never among the photos).
[[nodiscard]] ThumbnailCache programThumbnailCache();

// Size of the thumbnail of a w x h picture in a cell: the cell's width when
// the cell is relatively narrower (or equal), else its height.
using ThumbnailSize = PixelSize;
[[nodiscard]] ThumbnailSize thumbnailSize(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth,
                                          int32_t cellHeight);

// How a cached thumbnail meets the cell it is to be drawn in: made for it
// (its fitted size, give or take the one pixel of rounding), larger than
// the cell one way or the other, or smaller than what the cell shows.
enum class CachedFit { Fits, Larger, Smaller };
[[nodiscard]] CachedFit cachedThumbnailFit(int32_t thumbnailWidth, int32_t thumbnailHeight, int32_t cellWidth,
                                           int32_t cellHeight);

// Pictures larger than twice the cell both ways are sampled by nearest
// pixel: (x, y) takes (trunc(w * x / tw), trunc(h * y / th)). Smaller ones
// are stretched (bilinear here).
[[nodiscard]] imaging::Image scaleToThumbnail(const imaging::Image& picture, int32_t cellWidth, int32_t cellHeight);

// Images of 40000 pixels or fewer load fast enough: they are never cached.
[[nodiscard]] inline bool worthCaching(int64_t imagePixels) {
  return !imaging::isSmallImage(imagePixels);
}

// What the thumbnail maker needs from the picture loader: the picture
// (filtered, possibly reduced) and the image's full pixel count.
struct LoadedPicture {
  imaging::Image picture;
  int64_t imagePixels = 0;
  ThumbnailTurn turn;  // as the codec turned the picture
  // The image's size as its header gives it (0 x 0 when not known).
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
};
using PictureLoader =
    std::function<std::optional<LoadedPicture>(const std::string& imagePath, int32_t cellWidth, int32_t cellHeight)>;

// Gives the display form of an image at about the wanted size.
using DisplayLoader = std::function<enhance::DisplayImage(const std::string& imagePath, queue::ImageSize wanted)>;

// Loads pictures for thumbnails through `display`, the cell being the wanted
// size; the image's size comes from its header, and a damaged picture (the
// decoder warned) is given as not worth caching.
[[nodiscard]] PictureLoader displayPictureLoader(imaging::ImageCodec& codec, DisplayLoader display);

// displayPictureLoader through the filtered image pipeline in its display
// form: JPEG files decode at a reduced scale, the filter (or the global
// filter) and the monitor gamma apply.
[[nodiscard]] PictureLoader filteredPictureLoader(imaging::ImageCodec& codec, double monitorGamma,
                                                  const enhance::GlobalFilter& global);

// The grid's thumbnail of an image for a cell, never larger than the cell:
// from the cache when valid and no refresh is pending (drawn to fit when it
// was cached for a larger cell), else made from the image (and saved when
// `saveThumbnails` and the image is large enough); a thumbnail cached for a
// smaller cell is made again. std::nullopt when the image cannot be read
// and the cache holds nothing for it.
[[nodiscard]] std::optional<imaging::Image> thumbnailFor(const ThumbnailCache& cache, const std::string& imagePath,
                                                         int32_t cellWidth, int32_t cellHeight, bool refresh,
                                                         bool saveThumbnails, const PictureLoader& loader);

}  // namespace lumora::files
