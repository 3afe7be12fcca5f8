#include "viewer/jpeg_transform.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/line_file.h"
#include "files/temporary_files.h"

namespace lumora::viewer {

namespace fs = std::filesystem;

std::vector<std::string> transformSwitches(TransformCode code) {
  switch (code) {
    case TransformCode::RotateRight: return {"-rotate", "90", "-copy", "all"};
    case TransformCode::RotateLeft: return {"-rotate", "270", "-copy", "all"};
    case TransformCode::Rotate180: return {"-rotate", "180", "-copy", "all"};
    case TransformCode::Mirror: return {"-flip", "horizontal", "-copy", "all"};
    case TransformCode::MirrorVertical: return {"-flip", "vertical", "-copy", "all"};
    case TransformCode::ProgressiveEncode: return {"-progressive", "-copy", "all"};
  }
  return {};
}

imaging::JpegTransform jpegTransformOf(TransformCode code) {
  switch (code) {
    case TransformCode::RotateRight: return imaging::JpegTransform::Rotate90;
    case TransformCode::RotateLeft: return imaging::JpegTransform::Rotate270;
    case TransformCode::Rotate180: return imaging::JpegTransform::Rotate180;
    case TransformCode::Mirror: return imaging::JpegTransform::FlipHorizontal;
    case TransformCode::MirrorVertical: return imaging::JpegTransform::FlipVertical;
    case TransformCode::ProgressiveEncode: return imaging::JpegTransform::Progressive;
  }
  return imaging::JpegTransform::Progressive;
}

std::string_view transformMenuText(TransformCode code) {
  switch (code) {
    case TransformCode::RotateRight: return "Rotate right (CW 90)";
    case TransformCode::RotateLeft: return "Rotate left (CCW 90)";
    case TransformCode::Rotate180: return "Rotate 180 degrees";
    case TransformCode::Mirror: return "Mirror";
    case TransformCode::MirrorVertical: return "Mirror vertical";
    case TransformCode::ProgressiveEncode: return "Progressive encode";
  }
  return "";
}

bool countsAsJpeg(std::string_view path) {
  return path.size() >= 4 && toUpperAscii(path.substr(path.size() - 4)) == ".JPG";
}

JpegQueue classifyJpegQueue(const std::vector<std::string>& paths) {
  const auto jpegs = std::count_if(paths.begin(), paths.end(), [](const std::string& p) { return countsAsJpeg(p); });
  if (jpegs == 0) return JpegQueue::None;
  return static_cast<size_t>(jpegs) == paths.size() ? JpegQueue::All : JpegQueue::Some;
}

std::string_view mixedQueueWarning() {
  return "WARNING - Not all images in the queue are in JPEG format.\nLossless xforms will ONLY be applied to JPEG "
         "images.\nContinue?";
}

std::string_view noJpegQueueError() {
  return "ERROR - Transforms cannot be applied.\nLossless xforms ONLY apply to JPEG images and\nthere are no JPEG "
         "images in the queue.";
}

fs::path transformOutputPath(const fs::path& image) {
  return image.parent_path() / ("{L}" + image.stem().string() + ".jpg");
}

TransformOutcome runJpegTransform(imaging::ImageCodec& codec, TransformCode code, const fs::path& source,
                                  const fs::path& output, bool overwrite, const files::ThumbnailCache& cache) {
  TransformOutcome outcome;
  const auto fail = [&](imaging::FailureKind kind, std::string message) {
    outcome.failure = kind;
    outcome.message = std::move(message);
    return outcome;
  };
  const std::optional<std::string> jpeg = readWholeFile(source);
  if (!jpeg) return fail(imaging::FailureKind::Unreadable, source.string() + ": cannot be read");
  imaging::TransformResult transformed = codec.transformJpeg(*jpeg, jpegTransformOf(code));
  if (!transformed.ok()) {
    return fail(transformed.failure, transformed.failure == imaging::FailureKind::Unreadable
                                         ? source.string() + ": " + transformed.message
                                         : transformed.message);
  }
  const Status written = writeFileAtomically(output, transformed.jpeg());
  if (!written.ok()) return fail(imaging::FailureKind::Unreadable, written.message());
  outcome.done = true;
  outcome.written = output;
  (void)files::removeAbandonedTemporaryFiles(output.parent_path().empty() ? fs::path(".") : output.parent_path());
  if (overwrite) {
    // One rename: the source is either the old photo or the new one, never
    // missing. If it cannot be replaced, the result stays beside it.
    std::error_code error;
    fs::permissions(output, fs::status(source, error).permissions(), error);
    error.clear();
    fs::rename(output, source, error);
    if (error) {
      outcome.message = source.string() + " could not be replaced (" + error.message() + "); the result is in " +
                        output.string();
    } else {
      outcome.written = source;
      outcome.overwritten = true;
    }
  }
  cache.imageRewritten(outcome.written.string());
  return outcome;
}

TransformOutcome runJpegTransform(imaging::ImageCodec& codec, TransformCode code, const fs::path& source,
                                  const fs::path& output, bool overwrite) {
  return runJpegTransform(codec, code, source, output, overwrite, files::currentFolderThumbnailCache());
}

}  // namespace lumora::viewer
