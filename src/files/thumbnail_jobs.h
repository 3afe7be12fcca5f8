#pragma once

// Thumbnails of a whole folder made on every core: the grid's cells on the
// screen first, in the order the user reads them, then the rest of the
// folder ahead of the scrolling, into the thumbnail cache.
//
// Two tiers of worker threads, each thread with a codec of its own
// (decoders are not shared between threads):
//   - shown workers, at normal priority, make the files on the screen and
//     those a cell asks for again; they hand each picture over;
//   - ahead workers, at low priority, make the other files into the cache
//     while no shown work waits; they keep no picture (a shown cell later
//     loads the cache file). A file whose thumbnail is never cached (an
//     image of 40000 pixels or fewer, or any file while "Save Thumbnails"
//     is off) is left to the shown workers, for when its cell is shown.
// Each file of a visit is taken by one worker at most once, so no picture
// is decoded twice; only a picture the caller wants again (want with
// `again`) whose thumbnail the cache could not keep is made anew.
//
// A new visit ends the previous one at once: no worker starts a file of it
// afterwards, a picture being decoded for it is thrown away, and no cache
// file is written for it once start() or stop() has returned.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/thumbnail_cache.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"

namespace lumora::files {

// Everything one visit's thumbnails depend on.
struct ThumbnailVisit {
  std::vector<std::string> files;  // full paths, in the grid's order
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  // "Refresh Thumbs": thumbnails are made from their images, the cache is
  // not read (what this visit writes to it is).
  bool refresh = false;
  // Made thumbnails are kept in the cache; without it nothing is made ahead.
  bool saveThumbnails = true;
  bool cameraOrientation = true;  // as ImageCodec::setCameraOrientation
  // The picture loader over one worker's own codec; called on that worker.
  std::function<PictureLoader(imaging::ImageCodec&)> loaderFor;
};

// What a worker hands over for a file of a visit.
struct MadeThumbnail {
  uint64_t visit = 0;
  int32_t file = 0;
  // The cell's picture; std::nullopt when the file cannot be read or the
  // picture was made ahead (then `cached` says the cache holds it).
  std::optional<imaging::Image> picture;
  bool unreadable = false;
  bool cached = false;  // the cache holds a valid thumbnail of the file now
  // The image's size as its header gives it; 0 x 0 when not read.
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
};

// A thumbnail made as the grid makes it (thumbnailFor): the cache's when it
// serves the cell and `refresh` is off, else made from the image through
// `loader`. `save`, called only when the made thumbnail is to be cached,
// writes it (it may decline, and says whether the cache holds it now).
struct ThumbnailOutcome {
  std::optional<imaging::Image> picture;
  bool cached = false;  // served from the cache, or saved there
  // The image's size when it was loaded (0 x 0 when the cache served).
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
};
using ThumbnailSaver = std::function<bool(const imaging::Image& thumbnail, ThumbnailTurn turn)>;
[[nodiscard]] ThumbnailOutcome makeCellThumbnail(const ThumbnailCache& cache, const std::string& imagePath,
                                                 int32_t cellWidth, int32_t cellHeight, bool refresh,
                                                 bool saveThumbnails, const PictureLoader& loader,
                                                 const ThumbnailSaver& save);

// The cell's thumbnail when the cache serves it as thumbnailFor would
// (valid, and made for this cell or a larger one); std::nullopt otherwise.
// Never opens the image beyond what the validity check reads.
[[nodiscard]] std::optional<imaging::Image> cachedCellThumbnail(const ThumbnailCache& cache,
                                                                const std::string& imagePath, int32_t cellWidth,
                                                                int32_t cellHeight);

class ThumbnailJobs {
 public:
  // Called on a worker thread, one call at a time per worker.
  using Delivery = std::function<void(MadeThumbnail made)>;
  // Called on a worker thread when a visit has nothing left to do (until
  // a cell asks for more).
  using Settled = std::function<void(uint64_t visit)>;

  // `workersPerTier` shown and as many ahead workers (at least one each),
  // every one with a codec from `makeCodec`; thumbnails are cached in
  // `cacheFolder`.
  ThumbnailJobs(std::filesystem::path cacheFolder, int workersPerTier, const imaging::CodecFactory& makeCodec,
                Delivery deliver, Settled settled = {});
  // Stops the visit and waits for the workers (at most one picture each).
  ~ThumbnailJobs();
  ThumbnailJobs(const ThumbnailJobs&) = delete;
  ThumbnailJobs& operator=(const ThumbnailJobs&) = delete;

  // The machine's cores, 1 to 4.
  [[nodiscard]] static int defaultWorkersPerTier();

  // Starts a visit, ending the previous one, with the files [shownFirst,
  // shownEnd) on the screen (see show); returns its number (never 0).
  uint64_t start(ThumbnailVisit visit, int32_t shownFirst = 0, int32_t shownEnd = 0);
  // Ends the visit (the folder is no longer shown).
  void stop();
  // The files [first, end) are on the screen: they are made first, in
  // order, and the ahead workers go on from there, forward, then back.
  void show(uint64_t visit, int32_t first, int32_t end);
  // A cell on the screen wants the file's picture: it is made with the
  // shown work (once: a file taken already is not taken again). `again`:
  // its picture was handed over before and is gone, the cache could not
  // keep it; it is made anew.
  void want(uint64_t visit, int32_t file, bool again = false);
  // Whether the workers have nothing to do now (all they made is handed
  // over by then).
  [[nodiscard]] bool idle() const;

 private:
  struct State;
  class Worker;
  std::unique_ptr<State> m_state;
  std::vector<std::unique_ptr<Worker>> m_workers;
};

}  // namespace lumora::files
