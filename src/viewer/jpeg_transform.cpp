/*
 * Applies lossless JPEG transforms (turns, mirrors and progressive encoding) through the codec.
 * The result goes over the original, beside it under a "{L}" name, or to a chosen output path.
 * transformedJpeg does the byte work: it reads the source, folds any recorded camera orientation
 * into the requested turn, and carries data that follows the image along unchanged.
 * runJpegTransform and runJpegTransformTo write those bytes to a temporary file and move it into
 * place, then call finish, which sweeps abandoned temporary files and tells the thumbnail cache
 * which file changed. The switch functions map each TransformCode to command switches, codec
 * transforms, orientations and menu text.
 */
#include "viewer/jpeg_transform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "common/file_safety.h"
#include "common/line_file.h"
#include "files/temporary_files.h"
#include "imaging/exif_data.h"
#include "imaging/jpeg_frame.h"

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
  // Reached only for a value outside the named codes. It gives an empty list.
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

imaging::Orientation orientationOf(TransformCode code) {
  switch (code) {
    case TransformCode::RotateRight: return imaging::Orientation::Rotate90;
    case TransformCode::RotateLeft: return imaging::Orientation::Rotate270;
    case TransformCode::Rotate180: return imaging::Orientation::Rotate180;
    case TransformCode::Mirror: return imaging::Orientation::MirrorHorizontal;
    case TransformCode::MirrorVertical: return imaging::Orientation::MirrorVertical;
    case TransformCode::ProgressiveEncode: return imaging::Orientation::Normal;
  }
  return imaging::Orientation::Normal;
}

imaging::JpegTransform jpegTransformOf(imaging::Orientation turn) {
  switch (turn) {
    // transformedJpeg handles a composed turn of Normal without the codec, so this case is not
    // reached from there.
    case imaging::Orientation::Normal: return imaging::JpegTransform::Progressive;
    case imaging::Orientation::MirrorHorizontal: return imaging::JpegTransform::FlipHorizontal;
    case imaging::Orientation::Rotate180: return imaging::JpegTransform::Rotate180;
    case imaging::Orientation::MirrorVertical: return imaging::JpegTransform::FlipVertical;
    // Transpose and Transverse come only from composing a recorded orientation with a code; no
    // TransformCode maps to them directly.
    case imaging::Orientation::Transpose: return imaging::JpegTransform::Transpose;
    case imaging::Orientation::Rotate90: return imaging::JpegTransform::Rotate90;
    case imaging::Orientation::Transverse: return imaging::JpegTransform::Transverse;
    case imaging::Orientation::Rotate270: return imaging::JpegTransform::Rotate270;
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
  // Only the last four characters count, in any case: "a.JPG" counts, but "a.jpeg" does not.
  return path.size() >= 4 && toUpperAscii(path.substr(path.size() - 4)) == ".JPG";
}

JpegQueue classifyJpegQueue(const std::vector<std::string>& paths) {
  const auto jpegs = std::count_if(paths.begin(), paths.end(), [](const std::string& p) { return countsAsJpeg(p); });
  if (jpegs == 0) return JpegQueue::None;
  // For example, three paths of which two end in ".jpg" give Some.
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
  // "dir/photo.JPG" gives "dir/{L}photo.jpg". The result always stays in the source's folder.
  return image.parent_path() / ("{L}" + image.stem().string() + ".jpg");
}

namespace {

TransformOutcome failure(imaging::FailureKind kind, std::string message) {
  TransformOutcome outcome;
  outcome.failure = kind;
  outcome.message = std::move(message);
  return outcome;
}

// A file of ours beside its target, removed unless it was put in place.
class TemporaryResult {
 public:
  TemporaryResult() = default;
  ~TemporaryResult() {
    // Until placed() clears the path, the temporary file is unlinked on every exit, including
    // early failure returns.
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  TemporaryResult(const TemporaryResult&) = delete;
  TemporaryResult& operator=(const TemporaryResult&) = delete;

  // Writes `bytes` whole and flushed under a new temporary name beside
  // `target`; the message names the target on failure.
  Status write(const fs::path& target, std::string_view bytes, mode_t mode) {
    // createTemporaryBeside names the file through m_path. On failure the path is cleared, so the
    // destructor unlinks nothing.
    const int fd = createTemporaryBeside(target, mode, m_path);
    if (fd < 0) {
      m_path.clear();
      return Status::failure(target.string() + ": could not be written (" + describeErrno(errno) + ")");
    }
    // The creation mask must not narrow or widen what the source allowed.
    (void)::fchmod(fd, mode);
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close can change it. The message uses close's errno only when writing
    // and syncing succeeded. On either failure the file stays named in m_path and the destructor
    // removes it.
    const int error = errno;
    if (::close(fd) != 0 || !written) {
      return Status::failure(target.string() + ": could not be written (" + describeErrno(written ? errno : error) +
                             ")");
    }
    return {};
  }
  [[nodiscard]] const fs::path& path() const { return m_path; }
  void placed() { m_path.clear(); }

 private:
  fs::path m_path;
};

mode_t modeOf(const fs::path& file) {
  struct stat info {};
  // Only the permission bits are kept; 0644 is used when stat fails.
  return ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0644;
}

// The result beside the source at the first free "{L}" name.
std::optional<fs::path> placeAsNewFile(TemporaryResult& result, const fs::path& source, std::string& error) {
  // placed() is called whether or not this succeeds. placeNewFile has then either moved the
  // temporary or left error set.
  std::optional<fs::path> placed = placeNewFile(result.path(), transformOutputPath(source), error);
  // Placed or removed either way.
  result.placed();
  return placed;
}

void finish(TransformOutcome& outcome, const files::ThumbnailCache& cache) {
  outcome.done = true;
  const fs::path folder = outcome.written.parent_path();
  (void)files::removeAbandonedTemporaryFiles(folder.empty() ? fs::path(".") : folder);
  cache.imageRewritten(outcome.written.string());
}

}  // namespace

std::optional<std::string> transformedJpeg(imaging::ImageCodec& codec, TransformCode code, const fs::path& source,
                                           TransformOutcome& outcome) {
  // Anything that is not a regular file is refused before a byte is read.
  if (const std::optional<std::string> problem = notARegularFile(source)) {
    outcome = failure(imaging::FailureKind::Unreadable, source.string() + ": " + *problem);
    return std::nullopt;
  }
  const std::optional<std::string> jpeg = readWholeFile(source);
  if (!jpeg) {
    outcome = failure(imaging::FailureKind::Unreadable, source.string() + ": cannot be read");
    return std::nullopt;
  }
  const auto failed = [&](const imaging::TransformResult& transformed) {
    // Messages of the Unreadable kind get the source path in front; other failures keep the
    // codec's message as it is.
    outcome = failure(transformed.failure, transformed.failure == imaging::FailureKind::Unreadable
                                               ? source.string() + ": " + transformed.message
                                               : transformed.message);
  };
  std::string result;
  const imaging::Orientation recorded =
      codec.cameraOrientation() ? imaging::recordedOrientation(*jpeg) : imaging::Orientation::Normal;
  if (recorded == imaging::Orientation::Normal) {
    imaging::TransformResult transformed = codec.transformJpeg(*jpeg, jpegTransformOf(code));
    if (!transformed.ok()) {
      failed(transformed);
      return std::nullopt;
    }
    result = transformed.jpeg();
  } else {
    // The user sees the stored picture turned upright: the transform turns
    // that, and the pixels are stored as the result shows, marked upright,
    // so every program shows the file the same.
    const imaging::Orientation turn = imaging::compose(recorded, orientationOf(code));
    if (turn == imaging::Orientation::Normal) {
      // When the two turns cancel, the pixels already stand as shown. The image part up to
      // imageEnd is kept without re-encoding, or the whole file if the layout found no end.
      result = std::string_view(*jpeg).substr(0, imaging::jpegLayout(*jpeg).imageEnd);
      if (result.empty()) result = *jpeg;
    } else {
      imaging::TransformResult transformed = codec.transformJpeg(*jpeg, jpegTransformOf(turn));
      if (!transformed.ok()) {
        failed(transformed);
        return std::nullopt;
      }
      result = transformed.jpeg();
    }
    // orientationOf(ProgressiveEncode) is Normal, so the turn above only stands the pixels
    // upright. The progressive encoding is a second pass.
    if (code == TransformCode::ProgressiveEncode) {
      imaging::TransformResult progressive = codec.transformJpeg(result, imaging::JpegTransform::Progressive);
      if (!progressive.ok()) {
        failed(progressive);
        return std::nullopt;
      }
      result = progressive.jpeg();
    }
    (void)imaging::markJpegUpright(result);
  }
  // What follows the image (a motion photo's video, say) goes along as it
  // is: the transformer keeps the image alone.
  const imaging::JpegLayout layout = imaging::jpegLayout(*jpeg);
  // Everything from imageEnd onward is appended. Nothing is appended when imageEnd is 0 or equals
  // the file's size; in the first case the whole file was already taken at 931.
  if (layout.imageEnd > 0 && layout.imageEnd < jpeg->size()) result.append(*jpeg, layout.imageEnd);
  return result;
}

TransformOutcome runJpegTransform(imaging::ImageCodec& codec, TransformCode code, const fs::path& source,
                                  TransformTarget target, const files::ThumbnailCache& cache) {
  // The original of a link is the file it points to: that is rewritten, and
  // the link keeps pointing at it.
  fs::path original = source;
  // The error_code forms never throw. A failed check or a failed canonical leaves original as
  // source.
  if (std::error_code error; target == TransformTarget::Original && fs::is_symlink(source, error)) {
    fs::path resolved = fs::canonical(source, error);
    if (!error) original = std::move(resolved);
  }
  if (target == TransformTarget::Original) {
    // A file that would change hands is not rewritten at all.
    struct stat info {};
    // Only overwriting is checked for ownership. If stat fails, the check is skipped.
    if (::stat(original.c_str(), &info) == 0) {
      if (const std::optional<std::string> change = ownershipChange(info.st_uid, info.st_gid)) {
        return failure(
            imaging::FailureKind::Unreadable,
            source.string() + ": " + *change + "; overwriting it would take it over, so it is left as it was");
      }
    }
  }
  TransformOutcome outcome;
  // When no bytes come back, transformedJpeg has already put the failure into outcome.
  const std::optional<std::string> bytes = transformedJpeg(codec, code, source, outcome);
  if (!bytes) return outcome;
  TemporaryResult result;
  // The temporary file is written in the folder of its final name, the resolved original or the
  // "{L}" file, so placing it does not cross folders.
  const fs::path beside = target == TransformTarget::Original ? original : transformOutputPath(source);
  // stat follows a link, so the mode is the resolved file's mode.
  if (const Status written = result.write(beside, *bytes, modeOf(source)); !written.ok()) {
    return failure(imaging::FailureKind::Unreadable, written.message());
  }
  std::string error;
  if (target == TransformTarget::Original) {
    // One rename: the source is either the old photo or the new one.
    if (placeFile(result.path(), original, true, &error) == Placement::Placed) {
      result.placed();
      // The caller sees the queued path as written. The cache is told separately about the link's
      // target when it differs.
      outcome.written = source;
      outcome.overwritten = true;
      if (original != source) cache.imageRewritten(original.string());
      finish(outcome, cache);
      return outcome;
    }
    // If replacing fails, the result is kept under a new "{L}" name. The first reason is saved for
    // the message, and error is cleared for the second try.
    const std::string why = error;
    error.clear();
    const std::optional<fs::path> placed = placeAsNewFile(result, source, error);
    if (!placed) return failure(imaging::FailureKind::Unreadable, why + "; " + error);
    outcome.written = *placed;
    // This counts as done: finish runs and the file is recorded as written, but overwritten stays
    // false and the message says where the result went.
    outcome.message = source.string() + " could not be replaced (" + why + "); the result is in " + placed->string();
    finish(outcome, cache);
    return outcome;
  }
  const std::optional<fs::path> placed = placeAsNewFile(result, source, error);
  if (!placed) return failure(imaging::FailureKind::Unreadable, error);
  outcome.written = *placed;
  finish(outcome, cache);
  return outcome;
}

TransformOutcome runJpegTransformTo(imaging::ImageCodec& codec, TransformCode code, const fs::path& source,
                                    const fs::path& output, bool replace, const files::ThumbnailCache& cache) {
  // The output is checked against the source and the replace choice before any work is done.
  if (const std::optional<OutputRefusal> refusal = outputRefusal(output, {source}, replace)) {
    return failure(imaging::FailureKind::Unreadable, refusal->message);
  }
  TransformOutcome outcome;
  const std::optional<std::string> bytes = transformedJpeg(codec, code, source, outcome);
  if (!bytes) return outcome;
  TemporaryResult result;
  if (const Status written = result.write(output, *bytes, modeOf(source)); !written.ok()) {
    return failure(imaging::FailureKind::Unreadable, written.message());
  }
  std::string error;
  switch (placeFile(result.path(), output, replace, &error)) {
    case Placement::Placed: break;
    case Placement::TargetExists:
      // TargetExists means a file took the output's name after the check at 1014.
      return failure(imaging::FailureKind::Unreadable, output.string() + ": a file of this name appeared meanwhile");
    case Placement::Refused:
    case Placement::Failed: return failure(imaging::FailureKind::Unreadable, error);
  }
  // This is reached only after Placed. Every other case returns earlier, and the temporary file is
  // then unlinked by the destructor.
  result.placed();
  outcome.written = output;
  finish(outcome, cache);
  return outcome;
}

}  // namespace lumora::viewer
