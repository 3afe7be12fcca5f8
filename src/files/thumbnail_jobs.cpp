#include "files/thumbnail_jobs.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace lumora::files {

namespace fs = std::filesystem;

ThumbnailOutcome makeCellThumbnail(const ThumbnailCache& cache, const std::string& imagePath, int32_t cellWidth,
                                   int32_t cellHeight, bool refresh, bool saveThumbnails, const PictureLoader& loader,
                                   const ThumbnailSaver& save) {
  // thumbnailFor decides between the cache and the image; what the loader
  // gave tells whether the image was read and whether it may be cached.
  std::optional<LoadedPicture> facts;
  const PictureLoader watched = [&](const std::string& path, int32_t width, int32_t height) {
    std::optional<LoadedPicture> loaded = loader(path, width, height);
    if (loaded && !loaded->picture.empty()) {
      facts =
          LoadedPicture{imaging::Image(), loaded->imagePixels, loaded->turn, loaded->imageWidth, loaded->imageHeight};
    }
    return loaded;
  };
  ThumbnailOutcome outcome;
  outcome.picture = thumbnailFor(cache, imagePath, cellWidth, cellHeight, refresh, false, watched);
  if (!outcome.picture) return outcome;
  if (!facts) {
    // Not loaded: the cache served it.
    outcome.cached = true;
    return outcome;
  }
  outcome.imageWidth = std::max(facts->imageWidth, 0);
  outcome.imageHeight = std::max(facts->imageHeight, 0);
  if (saveThumbnails && worthCaching(facts->imagePixels) && save) {
    outcome.cached = save(*outcome.picture, facts->turn);
  }
  return outcome;
}

std::optional<imaging::Image> cachedCellThumbnail(const ThumbnailCache& cache, const std::string& imagePath,
                                                  int32_t cellWidth, int32_t cellHeight) {
  // thumbnailFor asks its loader only when the cache cannot serve the cell.
  bool missed = false;
  std::optional<imaging::Image> picture =
      thumbnailFor(cache, imagePath, cellWidth, cellHeight, false, false,
                   [&missed](const std::string&, int32_t, int32_t) -> std::optional<LoadedPicture> {
                     missed = true;
                     return std::nullopt;
                   });
  if (missed) return std::nullopt;
  return picture;
}

namespace {

enum class FileState : uint8_t { Waiting, Running, Done };

// A job a worker took: one file of one visit.
struct Job {
  uint64_t visit = 0;
  std::shared_ptr<const ThumbnailVisit> params;
  int32_t file = 0;
  bool shown = false;      // taken by a shown worker: its picture is handed over
  bool fromCache = false;  // made earlier in this visit and cached: refresh no longer applies
};

}  // namespace

struct ThumbnailJobs::State {
  fs::path cacheFolder;
  Delivery deliver;
  Settled settled;

  mutable std::mutex mutex;
  std::condition_variable wake;
  bool ending = false;
  // The visit being worked on (0: none); written under `mutex` and,
  // exclusively, `commit`.
  std::atomic<uint64_t> current{0};
  uint64_t lastVisit = 0;
  // Held shared while a cache file is written, so that a visit that ends
  // writes nothing afterwards.
  std::shared_mutex commit;

  // The current visit's work, under `mutex`.
  std::shared_ptr<const ThumbnailVisit> params;
  std::vector<FileState> files;
  std::vector<uint8_t> aheadPassed;  // the ahead workers leave it to the shown ones
  std::vector<uint8_t> wanted;       // asked for by a cell
  std::vector<uint8_t> saved;        // cached during this visit
  int32_t shownFirst = 0;
  int32_t shownEnd = 0;
  int running = 0;
  bool busy = false;  // work was taken since the visit last settled

  [[nodiscard]] int32_t count() const { return static_cast<int32_t>(files.size()); }

  // The next file for a shown worker: the screen's in order, then any a
  // cell asked for.
  [[nodiscard]] std::optional<int32_t> nextShown() const {
    for (int32_t file = shownFirst; file < shownEnd && file < count(); ++file) {
      if (files[file] == FileState::Waiting) return file;
    }
    for (int32_t file = 0; file < count(); ++file) {
      if (wanted[file] && files[file] == FileState::Waiting) return file;
    }
    return std::nullopt;
  }

  // The next file for an ahead worker: on from the screen, then back from it.
  [[nodiscard]] std::optional<int32_t> nextAhead() const {
    if (!params || !params->saveThumbnails) return std::nullopt;
    const auto free = [&](int32_t file) { return files[file] == FileState::Waiting && !aheadPassed[file]; };
    for (int32_t file = std::max(shownEnd, 0); file < count(); ++file) {
      if (free(file)) return file;
    }
    for (int32_t file = std::min(shownFirst, count()) - 1; file >= 0; --file) {
      if (free(file)) return file;
    }
    return std::nullopt;
  }

  [[nodiscard]] bool idle() const {
    std::lock_guard lock(mutex);
    return current.load() == 0 || (running == 0 && !nextShown() && !nextAhead());
  }

  // Waits for a job for a worker of the tier; std::nullopt when ending.
  std::optional<Job> take(bool shownTier) {
    std::unique_lock lock(mutex);
    for (;;) {
      if (ending) return std::nullopt;
      if (current.load() != 0) {
        std::optional<int32_t> file = nextShown();
        // Ahead work waits while shown work does.
        if (!shownTier) file = file ? std::nullopt : nextAhead();
        if (file) {
          files[*file] = FileState::Running;
          wanted[*file] = 0;
          ++running;
          busy = true;
          return Job{current.load(), params, *file, shownTier, saved[*file] != 0};
        }
      }
      wake.wait(lock);
    }
  }

  // A worker is done with `job`; `made` is handed over unless the visit
  // ended meanwhile. `passed`: an ahead worker left the file to the shown.
  void finish(const Job& job, std::optional<MadeThumbnail> made, bool passed) {
    bool settledNow = false;
    // Handed over before the job counts as done, so that idle() means all
    // is delivered.
    if (made && deliver && job.visit == current.load()) deliver(std::move(*made));
    {
      std::lock_guard lock(mutex);
      if (job.visit != current.load()) return;
      --running;
      files[job.file] = passed ? FileState::Waiting : FileState::Done;
      if (passed) aheadPassed[job.file] = 1;
      if (made && made->cached) saved[job.file] = 1;
      if (running == 0 && busy && !nextShown() && !nextAhead()) {
        busy = false;
        settledNow = true;
      }
    }
    // A file passed to the shown workers, or the shown work done so the
    // ahead workers may go on.
    wake.notify_all();
    if (settledNow && settled) settled(job.visit);
  }

  bool saveIfCurrent(uint64_t visit, const std::function<bool()>& save) {
    std::shared_lock lock(commit);
    if (current.load() != visit) return false;
    return save();
  }

  // Ends the current visit: no worker starts or saves for it from now on.
  void end() {
    std::unique_lock saving(commit);
    current.store(0);
    params.reset();
    files.clear();
  }
};

class ThumbnailJobs::Worker {
 public:
  Worker(State& state, bool shownTier, std::unique_ptr<imaging::ImageCodec> codec)
      : m_state(state), m_shownTier(shownTier), m_codec(std::move(codec)), m_cache(state.cacheFolder) {
    m_thread = std::thread([this] { run(); });
  }
  ~Worker() {
    if (m_thread.joinable()) m_thread.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

 private:
  void run() {
    // Work ahead of the user yields to everything else on the desktop,
    // the window above all. (Raising a thread's priority again needs a
    // privilege, so each tier keeps its own threads.)
    if (!m_shownTier) (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    while (std::optional<Job> job = m_state.take(m_shownTier)) {
      bool passed = false;
      std::optional<MadeThumbnail> made;
      try {
        made = work(*job, passed);
      } catch (const std::exception&) {
        // Out of memory on a huge picture: that file's cell shows it
        // cannot be read, the others go on.
        made = MadeThumbnail();
        made->visit = job->visit;
        made->file = job->file;
        made->unreadable = true;
      }
      m_state.finish(*job, std::move(made), passed);
    }
  }

  std::optional<MadeThumbnail> work(const Job& job, bool& passed) {
    const ThumbnailVisit& visit = *job.params;
    if (job.visit != m_loaderVisit) {
      m_codec->setCameraOrientation(visit.cameraOrientation);
      m_cache.setCameraOrientation(visit.cameraOrientation);
      m_loader = visit.loaderFor ? visit.loaderFor(*m_codec) : PictureLoader();
      m_loaderVisit = job.visit;
    }
    const std::string& path = visit.files[job.file];
    MadeThumbnail made;
    made.visit = job.visit;
    made.file = job.file;
    // Ahead: a file the cache already serves needs nothing, nor does one
    // that would not be cached; a shown cell will ask for either.
    if (!job.shown && !visit.refresh && m_cache.isValid(path)) {
      passed = true;
      return std::nullopt;
    }
    if (!job.shown) {
      const imaging::ImageFileInfo info = m_codec->readFileInfo(path);
      if (info.width <= 0 || info.height <= 0 || !worthCaching(int64_t{info.width} * info.height)) {
        passed = true;
        return std::nullopt;
      }
    }
    if (!m_loader) {
      made.unreadable = true;
      return made;
    }
    if (m_state.current.load() != job.visit) return std::nullopt;
    ThumbnailOutcome outcome = makeCellThumbnail(
        m_cache, path, visit.cellWidth, visit.cellHeight, visit.refresh && !job.fromCache, visit.saveThumbnails,
        m_loader, [&](const imaging::Image& thumbnail, ThumbnailTurn turn) {
          return m_state.saveIfCurrent(job.visit, [&] { return m_cache.save(path, thumbnail, turn); });
        });
    made.unreadable = !outcome.picture;
    made.cached = outcome.cached;
    made.imageWidth = outcome.imageWidth;
    made.imageHeight = outcome.imageHeight;
    // Served from the cache, a shown cell still names its image's size.
    if (job.shown && outcome.picture && made.imageWidth == 0) {
      const imaging::ImageFileInfo info = m_codec->readFileInfo(path);
      made.imageWidth = std::max(info.width, 0);
      made.imageHeight = std::max(info.height, 0);
    }
    // Ahead of the user nothing is kept but the cache file, unless the
    // cache could not take it: then the picture goes to the caller, who
    // may still show it.
    if (job.shown || !outcome.cached) made.picture = std::move(outcome.picture);
    return made;
  }

  State& m_state;
  bool m_shownTier;
  std::unique_ptr<imaging::ImageCodec> m_codec;
  // The worker's own: the cache object remembers what it did.
  ThumbnailCache m_cache;
  uint64_t m_loaderVisit = 0;
  PictureLoader m_loader;
  std::thread m_thread;
};

ThumbnailJobs::ThumbnailJobs(fs::path cacheFolder, int workersPerTier, const imaging::CodecFactory& makeCodec,
                             Delivery deliver, Settled settled)
    : m_state(std::make_unique<State>()) {
  m_state->cacheFolder = std::move(cacheFolder);
  m_state->deliver = std::move(deliver);
  m_state->settled = std::move(settled);
  const int perTier = std::max(workersPerTier, 1);
  for (const bool shownTier : {true, false}) {
    for (int i = 0; i < perTier; ++i) {
      std::unique_ptr<imaging::ImageCodec> codec = makeCodec ? makeCodec() : nullptr;
      if (codec) m_workers.push_back(std::make_unique<Worker>(*m_state, shownTier, std::move(codec)));
    }
  }
}

ThumbnailJobs::~ThumbnailJobs() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->ending = true;
    m_state->end();
  }
  m_state->wake.notify_all();
  m_workers.clear();
}

int ThumbnailJobs::defaultWorkersPerTier() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

uint64_t ThumbnailJobs::start(ThumbnailVisit visit, int32_t shownFirst, int32_t shownEnd) {
  uint64_t id = 0;
  {
    std::lock_guard lock(m_state->mutex);
    m_state->end();
    const auto count = visit.files.size();
    m_state->params = std::make_shared<const ThumbnailVisit>(std::move(visit));
    m_state->files.assign(count, FileState::Waiting);
    m_state->aheadPassed.assign(count, 0);
    m_state->wanted.assign(count, 0);
    m_state->saved.assign(count, 0);
    m_state->shownFirst = std::clamp(shownFirst, 0, m_state->count());
    m_state->shownEnd = std::clamp(shownEnd, m_state->shownFirst, m_state->count());
    m_state->running = 0;
    m_state->busy = false;
    id = ++m_state->lastVisit;
    std::unique_lock saving(m_state->commit);
    m_state->current.store(id);
  }
  m_state->wake.notify_all();
  return id;
}

void ThumbnailJobs::stop() {
  std::lock_guard lock(m_state->mutex);
  m_state->end();
}

void ThumbnailJobs::show(uint64_t visit, int32_t first, int32_t end) {
  {
    std::lock_guard lock(m_state->mutex);
    if (visit != m_state->current.load()) return;
    m_state->shownFirst = std::clamp(first, 0, m_state->count());
    m_state->shownEnd = std::clamp(end, m_state->shownFirst, m_state->count());
  }
  m_state->wake.notify_all();
}

bool ThumbnailJobs::idle() const {
  return m_state->idle();
}

void ThumbnailJobs::want(uint64_t visit, int32_t file, bool again) {
  {
    std::lock_guard lock(m_state->mutex);
    if (visit != m_state->current.load() || file < 0 || file >= m_state->count()) return;
    if (again && m_state->files[file] == FileState::Done) m_state->files[file] = FileState::Waiting;
    m_state->wanted[file] = 1;
  }
  m_state->wake.notify_all();
}

}  // namespace lumora::files
