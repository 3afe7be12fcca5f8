#pragma once

// Carrying the filter designed in the editor out to files: associating it
// with images (their filter files written, or deleted for the neutral
// filter), writing new enhanced images beside them, storing it as the
// global filter, or running a lossless JPEG transform over them.
//
// The run asks its caller through events: it reports each item before the
// work ("i/n" and the action text), asks what to do after a failure
// (continue or stop) and whether the user pressed Stop. The events are
// called on the calling thread only; "Create new images" over all images
// makes the pictures on `workers` threads (one image per thread) and puts
// each in place in queue order, after the decision about every earlier
// image, so a stop leaves every later image untouched.
//
// It is an enhancement feature (namespace enhance) that sits with the
// document because it spans the layers below: filters, files and their
// thumbnails, and the lossless transforms.
//
// New files never replace an existing file: when "{L}b.jpg" exists, the
// picture goes to "{L}b (2).jpg", "{L}b (3).jpg" ..., the first free name.
// Each new file is written whole under a temporary name beside it and only
// then takes its name.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "enhance/filter_params.h"
#include "files/thumbnail_cache.h"
#include "imaging/image_codec.h"
#include "viewer/jpeg_transform.h"

namespace lumora::enhance {

enum class ApplyScope { Displayed, All };
enum class ApplyAction { Associate, CreateNewImages, GlobalFilter };
enum class SaveFormat { Jpeg, Tiff };

struct ApplicationChoice {
  ApplyScope scope = ApplyScope::Displayed;
  ApplyAction action = ApplyAction::Associate;
  SaveFormat format = SaveFormat::Jpeg;
  // "JPG quality (0-100)": read as its leading digits (0 without), then
  // held to 0..100.
  std::string qualityText = "50";
  // Transform mode: the lossless transform instead of the filter choices.
  std::optional<viewer::TransformCode> transform;
  bool overwriteOriginals = false;  // transform mode: "Overwrite originals"
};

// The JPEG quality a typed text gives: leading digits, held to 0..100.
[[nodiscard]] int jpegQualityFromText(std::string_view text);

// "Create new images": the image's folder + "{L}" + its name without
// extension + ".jpg" or ".tif" (/a/b.jpg as TIF: /a/{L}b.tif).
[[nodiscard]] std::filesystem::path newImagePath(const std::filesystem::path& image, SaveFormat format);

// The status bar's action text: "Applying filter to " + path, or
// "Deleting filter for " + path for the neutral filter (not in transform
// mode).
[[nodiscard]] std::string applicationActionText(const std::string& path, bool deleting);

// What the run needs from its caller.
struct ApplicationContext {
  std::vector<std::string> images;  // the queue's files, in queue order
  int displayed = 0;                // 0-based index of the image shown
  FilterParams params;              // the editor's values, parsed
  std::filesystem::path startupFolder;
  const files::ThumbnailCache* cache = nullptr;  // thumbnails of changed images go
  imaging::ImageCodec* codec = nullptr;          // for work on the calling thread
  imaging::CodecFactory makeCodec;               // one codec per worker for "Create new images"
  int workers = 2;
};

struct ApplicationEvents {
  // Before each item: i (from 1), n, the action text.
  std::function<void(int index, int count, const std::string& action)> progress;
  // After a failure: the message for the error box; `canCancel` in the
  // all-images run. Returns true to go on (OK), false to stop (Cancel).
  std::function<bool(const std::string& message, bool canCancel)> failed;
  // Checked before each item; true stops the run there.
  std::function<bool()> stopRequested;
};

struct ApplicationRun {
  int succeeded = 0;
  int failures = 0;
  bool stopped = false;            // Cancel after a failure, or Stop
  bool folderViewRefresh = false;  // files were written or legacy thumbnails deleted
  bool globalFilterOn = false;     // "Global Filter" written: the option goes on
  bool originalsOverwritten = false;
  std::vector<std::filesystem::path> written;  // new or rewritten image files
};

// The files an all-images run visits: each distinct path once, in queue
// order (a queue may hold copies of one image; a transform over the
// original must not turn it once per copy).
[[nodiscard]] std::vector<std::string> distinctImages(const std::vector<std::string>& images);

// Runs the choice. The displayed image only: one item, the error box with
// OK alone. All images: each distinct image in queue order; the error box
// offers Cancel, which stops before the next image. "Global Filter" writes
// "{L}global.flt" in the start-up folder, neutral or not.
ApplicationRun runFilterApplication(const ApplicationContext& context, const ApplicationChoice& choice,
                                    const ApplicationEvents& events);

}  // namespace lumora::enhance
