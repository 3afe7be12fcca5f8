#include "document/filter_application.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <future>
#include <set>
#include <system_error>

#include "common/file_safety.h"
#include "common/line_file.h"
#include "common/numeric.h"
#include "enhance/filter_file.h"
#include "enhance/filtered_pipeline.h"
#include "imaging/exif_data.h"

namespace lumora::enhance {

namespace fs = std::filesystem;

int jpegQualityFromText(std::string_view text) {
  return std::clamp(readLeadingInt(text), 0, 100);
}

fs::path newImagePath(const fs::path& image, SaveFormat format) {
  return image.parent_path() / ("{L}" + image.stem().string() + (format == SaveFormat::Jpeg ? ".jpg" : ".tif"));
}

std::string applicationActionText(const std::string& path, bool deleting) {
  return (deleting ? "Deleting filter for " : "Applying filter to ") + path;
}

std::vector<std::string> distinctImages(const std::vector<std::string>& images) {
  std::vector<std::string> distinct;
  std::set<std::string> seen;
  for (const std::string& image : images) {
    if (seen.insert(image).second) distinct.push_back(image);
  }
  return distinct;
}

namespace {

struct FileResult {
  bool ok = true;
  std::string message;
  std::optional<fs::path> written;
  bool folderChanged = false;
  bool overwritten = false;
};

FileResult failure(std::string message) {
  FileResult result;
  result.ok = false;
  result.message = std::move(message);
  return result;
}

// The legacy thumbnail beside the image goes with a changed filter.
bool deleteLegacyThumbnail(const std::string& image) {
  std::error_code error;
  return fs::remove(files::legacyThumbnailPath(image), error);
}

FileResult associate(const std::string& image, const FilterParams& params) {
  FileResult result;
  const fs::path filterFile = filterFileOf(image);
  if (isNeutral(params)) {
    std::error_code error;
    fs::remove(filterFile, error);
    if (error) return failure(filterFile.string() + " could not be deleted.\n" + error.message());
  } else if (!writeFilterFile(filterFile, params)) {
    return failure(filterSaveFailedMessage(image));
  }
  result.folderChanged = deleteLegacyThumbnail(image);
  return result;
}

// The new picture written whole under a temporary name beside its final
// one; the name is taken later (placeNewFile), in queue order.
struct MadePicture {
  bool ok = false;
  std::string message;
  fs::path temporary;
};

// A new JPEG keeps the camera data and colour profile of a JPEG source, so
// its date and the camera's facts go along. Without them it is still the
// picture: a source that cannot be read again leaves it as written.
void keepCameraData(const imaging::ImageCodec& codec, const std::string& image, const fs::path& made,
                    const imaging::Image& picture) {
  const std::optional<std::string> source = readWholeFile(image);
  if (!source || (!imaging::jpegExifBlock(*source) && imaging::jpegMetadata(*source).icc.empty())) return;
  const std::optional<std::string> written = readWholeFile(made);
  if (!written) return;
  const std::string kept =
      imaging::withSourceMetadata(*written, *source, static_cast<uint32_t>(picture.width()),
                                  static_cast<uint32_t>(picture.height()), codec.cameraOrientation());
  if (kept.size() != written->size()) (void)writeFileAtomically(made, kept);
}

MadePicture makeNewImageOrThrow(imaging::ImageCodec& codec, const std::string& image, const FilterParams& params,
                                const ApplicationChoice& choice) {
  MadePicture made;
  FilteredImage filtered = loadFilteredDib(codec, image, params);
  if (!filtered.ok()) {
    made.message = filtered.message.empty() ? image + " could not be read." : filtered.message;
    return made;
  }
  made.temporary = temporaryPathBeside(newImagePath(image, choice.format));
  const imaging::CodecResult written =
      choice.format == SaveFormat::Jpeg
          ? codec.writeJpeg(made.temporary, filtered.image, jpegQualityFromText(choice.qualityText))
          : codec.writeTiff(made.temporary, filtered.image);
  if (!written.ok()) {
    std::error_code ignored;
    fs::remove(made.temporary, ignored);
    made.message = newImagePath(image, choice.format).string() + " could not be saved.\n" + written.message;
    return made;
  }
  if (choice.format == SaveFormat::Jpeg) keepCameraData(codec, image, made.temporary, filtered.image);
  made.ok = true;
  return made;
}

// A picture that cannot be held in memory fails this image, not the run.
MadePicture makeNewImage(imaging::ImageCodec& codec, const std::string& image, const FilterParams& params,
                         const ApplicationChoice& choice) {
  try {
    return makeNewImageOrThrow(codec, image, params, choice);
  } catch (const std::exception& error) {
    MadePicture failed;
    failed.message = image + " could not be filtered: " + error.what();
    return failed;
  }
}

FileResult placeMade(const std::string& image, MadePicture made, const ApplicationChoice& choice) {
  if (!made.ok) return failure(std::move(made.message));
  FileResult result;
  std::string error;
  const std::optional<fs::path> placed = placeNewFile(made.temporary, newImagePath(image, choice.format), error);
  if (!placed) return failure(newImagePath(image, choice.format).string() + " could not be saved.\n" + error);
  result.written = *placed;
  result.folderChanged = true;
  return result;
}

FileResult transform(const ApplicationContext& context, const std::string& image, viewer::TransformCode code,
                     bool overwrite) {
  FileResult result;
  // Other files of the queue are passed over without a word.
  if (!viewer::countsAsJpeg(image)) return result;
  // The "{L}" file goes to a free name: an earlier result there stays.
  const viewer::TransformTarget target =
      overwrite ? viewer::TransformTarget::Original : viewer::TransformTarget::NewFile;
  const viewer::TransformOutcome outcome =
      context.cache ? viewer::runJpegTransform(*context.codec, code, image, target, *context.cache)
                    : viewer::runJpegTransform(*context.codec, code, image, target, files::programThumbnailCache());
  if (!outcome.done) return failure(outcome.message);
  // The original stays as it was and the result sits beside it: the user
  // must hear that it was not overwritten.
  if (overwrite && !outcome.overwritten) return failure(outcome.message);
  result.written = outcome.written;
  result.overwritten = outcome.overwritten;
  result.folderChanged = true;
  return result;
}

class Runner {
 public:
  Runner(const ApplicationContext& context, const ApplicationChoice& choice, const ApplicationEvents& events)
      : m_context(context), m_choice(choice), m_events(events) {}

  ApplicationRun run() {
    if (!m_choice.transform && m_choice.action == ApplyAction::GlobalFilter) {
      runGlobal();
      return m_run;
    }
    std::vector<std::string> images;
    if (m_choice.scope == ApplyScope::Displayed) {
      if (m_context.displayed >= 0 && m_context.displayed < static_cast<int>(m_context.images.size())) {
        images.push_back(m_context.images[static_cast<size_t>(m_context.displayed)]);
      }
    } else {
      images = distinctImages(m_context.images);
    }
    const bool parallel = !m_choice.transform && m_choice.action == ApplyAction::CreateNewImages &&
                          m_choice.scope == ApplyScope::All && m_context.makeCodec && m_context.workers > 1;
    if (parallel) {
      runCreateInParallel(images);
    } else {
      runInOrder(images);
    }
    return m_run;
  }

 private:
  [[nodiscard]] bool deleting() const {
    return !m_choice.transform && m_choice.action == ApplyAction::Associate && isNeutral(m_context.params);
  }

  [[nodiscard]] bool stopRequested() const { return m_events.stopRequested && m_events.stopRequested(); }

  void report(int index, int count, const std::string& image) {
    if (m_events.progress) m_events.progress(index, count, applicationActionText(image, deleting()));
  }

  // Records one item's result; false when the run ends here.
  bool settle(const std::string& image, const FileResult& result) {
    if (result.ok) {
      ++m_run.succeeded;
      m_run.folderViewRefresh = m_run.folderViewRefresh || result.folderChanged;
      m_run.originalsOverwritten = m_run.originalsOverwritten || result.overwritten;
      if (result.written) m_run.written.push_back(*result.written);
      if (m_context.cache) {
        m_context.cache->imageRewritten(image);
        if (result.written && *result.written != fs::path(image))
          m_context.cache->imageRewritten(result.written->string());
      }
      return true;
    }
    ++m_run.failures;
    const bool canCancel = m_choice.scope == ApplyScope::All;
    const bool goOn = m_events.failed ? m_events.failed(result.message, canCancel) : true;
    if (canCancel && !goOn) {
      m_run.stopped = true;
      return false;
    }
    return true;
  }

  FileResult applyTo(const std::string& image) {
    if (m_choice.transform) return transform(m_context, image, *m_choice.transform, m_choice.overwriteOriginals);
    if (m_choice.action == ApplyAction::Associate) return associate(image, m_context.params);
    return placeMade(image, makeNewImage(*m_context.codec, image, m_context.params, m_choice), m_choice);
  }

  void runGlobal() {
    const fs::path file = globalFilterFile(m_context.startupFolder);
    if (m_events.progress) m_events.progress(1, 1, applicationActionText(file.string(), isNeutral(m_context.params)));
    // The neutral filter is written too: it turns the global filter off in
    // effect while the option stays on.
    if (writeFilterFile(file, m_context.params)) {
      ++m_run.succeeded;
      m_run.globalFilterOn = true;
      return;
    }
    ++m_run.failures;
    if (m_events.failed) (void)m_events.failed(filterSaveFailedMessage(file.string()), false);
  }

  void runInOrder(const std::vector<std::string>& images) {
    const int count = static_cast<int>(images.size());
    for (int i = 0; i < count; ++i) {
      if (stopRequested()) {
        m_run.stopped = true;
        return;
      }
      const std::string& image = images[static_cast<size_t>(i)];
      report(i + 1, count, image);
      if (!settle(image, applyTo(image))) return;
    }
  }

  // Pictures are made `workers` at a time, each on its own thread with its
  // own codec; each is put in place in queue order once every earlier one
  // is settled.
  void runCreateInParallel(const std::vector<std::string>& images) {
    const int count = static_cast<int>(images.size());
    const size_t workers = static_cast<size_t>(std::max(1, m_context.workers));
    std::vector<std::unique_ptr<imaging::ImageCodec>> codecs;
    for (size_t i = 0; i < workers; ++i) {
      codecs.push_back(m_context.makeCodec());
      // Every worker turns pictures as the run's own codec does.
      if (m_context.codec) codecs.back()->setCameraOrientation(m_context.codec->cameraOrientation());
    }
    std::deque<std::future<MadePicture>> pending;
    int started = 0;
    const auto startNext = [&] {
      if (started >= count) return;
      imaging::ImageCodec& codec = *codecs[static_cast<size_t>(started) % workers];
      const std::string& image = images[static_cast<size_t>(started)];
      pending.push_back(std::async(std::launch::async, [&codec, image, this] {
        return makeNewImage(codec, image, m_context.params, m_choice);
      }));
      ++started;
    };
    // Each codec serves one picture at a time: the picture i uses codec
    // i mod workers, and at most `workers` are in flight.
    while (started < count && pending.size() < workers) startNext();
    for (int i = 0; i < count; ++i) {
      const std::string& image = images[static_cast<size_t>(i)];
      if (stopRequested()) {
        m_run.stopped = true;
        discard(pending);
        return;
      }
      report(i + 1, count, image);
      MadePicture made = pending.front().get();
      pending.pop_front();
      if (!settle(image, placeMade(image, std::move(made), m_choice))) {
        discard(pending);
        return;
      }
      startNext();
    }
  }

  // Pictures made for images after a stop are thrown away unplaced.
  static void discard(std::deque<std::future<MadePicture>>& pending) {
    for (std::future<MadePicture>& made : pending) {
      const MadePicture picture = made.get();
      std::error_code ignored;
      if (picture.ok) fs::remove(picture.temporary, ignored);
    }
    pending.clear();
  }

  const ApplicationContext& m_context;
  const ApplicationChoice& m_choice;
  const ApplicationEvents& m_events;
  ApplicationRun m_run;
};

}  // namespace

ApplicationRun runFilterApplication(const ApplicationContext& context, const ApplicationChoice& choice,
                                    const ApplicationEvents& events) {
  return Runner(context, choice, events).run();
}

}  // namespace lumora::enhance
