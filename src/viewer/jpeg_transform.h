#pragma once

// Lossless JPEG transforms of queued images: rotate, mirror or re-encode
// progressively without decoding, into a new "{L}" file beside the source,
// or over the source.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/thumbnail_cache.h"
#include "imaging/image_codec.h"

namespace lumora::viewer {

// 1 "Rotate right (CW 90)" ... 6 "Progressive encode".
enum class TransformCode { RotateRight = 1, RotateLeft, Rotate180, Mirror, MirrorVertical, ProgressiveEncode };

// The command-line transformer's switches for a code, in order:
// {"-rotate", "90", "-copy", "all"} and so on.
[[nodiscard]] std::vector<std::string> transformSwitches(TransformCode code);
[[nodiscard]] imaging::JpegTransform jpegTransformOf(TransformCode code);
// What a code does to the picture as an orientation (Normal for
// "Progressive encode"), and the lossless transform that turns a JPEG's
// pixels by an orientation (Normal has none: "Progressive" stands for it).
[[nodiscard]] imaging::Orientation orientationOf(TransformCode code);
[[nodiscard]] imaging::JpegTransform jpegTransformOf(imaging::Orientation turn);
[[nodiscard]] std::string_view transformMenuText(TransformCode code);

// A path counts as JPEG when its last four characters, upper-cased, are
// ".JPG" (".JPEG" does not count).
[[nodiscard]] bool countsAsJpeg(std::string_view path);

// How many queued images count as JPEG: all, some, or none (an empty queue
// has none).
enum class JpegQueue { All, Some, None };
[[nodiscard]] JpegQueue classifyJpegQueue(const std::vector<std::string>& paths);

// The question for a mixed queue (OK goes on) and the error for a queue
// without JPEG images, with their line breaks.
[[nodiscard]] std::string_view mixedQueueWarning();
[[nodiscard]] std::string_view noJpegQueueError();

// folder + "{L}" + name without extension + ".jpg".
[[nodiscard]] std::filesystem::path transformOutputPath(const std::filesystem::path& image);

struct TransformOutcome {
  bool done = false;
  std::filesystem::path written;  // the file that holds the result
  bool overwritten = false;       // the source now holds the result
  imaging::FailureKind failure = imaging::FailureKind::None;
  // Why it failed; when done, what did not go as asked (the source that
  // could not be replaced, with where the result went instead).
  std::string message;
};

// Where a transform's result goes.
enum class TransformTarget {
  // "Create new images": a new file beside the source at the first free
  // name from transformOutputPath ("{L}a.jpg", else "{L}a (2).jpg" ...).
  NewFile,
  // "Overwrite originals": the source itself, in one atomic rename, with
  // its owner, group and mode. The result is written under a temporary name
  // of its own first, so no other file (an earlier "{L}" file) is touched.
  // If the source cannot be replaced the result stays beside it under a new
  // "{L}" name, and the message says why; a source of another user, which
  // would change hands, is refused before anything is written.
  Original,
};

// Transforms `source` losslessly. The result keeps every marker segment
// of the source (Exif, ICC profile, XMP; a quarter turn updates the pixel
// size Exif records) and whatever follows its end-of-image marker (the
// video of a motion photo), byte for byte. A failure never touches the
// source and leaves no file behind.
//
// While the codec turns pictures upright, a source that records a camera
// orientation is transformed as it is shown: its pixels are turned by its
// orientation and the transform together, and the orientation it records
// (in Exif and XMP) becomes Normal, the only bytes changed besides the
// image data. A transform that undoes the orientation changes those alone.
//
// Whichever image file was written (the source when overwritten, else the
// output) loses its cached thumbnail in `cache`, so the grid makes a new
// one; abandoned temporary files of ours are cleared out of its folder.
[[nodiscard]] TransformOutcome runJpegTransform(imaging::ImageCodec& codec, TransformCode code,
                                                const std::filesystem::path& source, TransformTarget target,
                                                const files::ThumbnailCache& cache);

// The same into the file `output` that the caller names (the command
// line's -o): never the source itself, and an existing file only with
// `replace` (keeping its owner, group and mode; another user's is refused).
[[nodiscard]] TransformOutcome runJpegTransformTo(imaging::ImageCodec& codec, TransformCode code,
                                                  const std::filesystem::path& source,
                                                  const std::filesystem::path& output, bool replace,
                                                  const files::ThumbnailCache& cache);

// The result's bytes alone, for standard output; std::nullopt on failure,
// with `outcome` saying why.
[[nodiscard]] std::optional<std::string> transformedJpeg(imaging::ImageCodec& codec, TransformCode code,
                                                         const std::filesystem::path& source,
                                                         TransformOutcome& outcome);

}  // namespace lumora::viewer
