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
  std::string message;
};

// Transforms `source` into `output` (written whole or not at all). With
// `overwrite`, the output then replaces the source in one atomic rename; if
// that fails the source stays as it was and the output stays beside it. A
// failure never touches the source.
//
// Whichever image file was written (the source when overwritten, else the
// output, which may have replaced an earlier result) loses its cached
// thumbnail in `cache`, so the grid makes a new one; abandoned temporary
// files of ours are cleared out of the output's folder.
[[nodiscard]] TransformOutcome runJpegTransform(imaging::ImageCodec& codec, TransformCode code,
                                                const std::filesystem::path& source,
                                                const std::filesystem::path& output, bool overwrite,
                                                const files::ThumbnailCache& cache);

// The same for a command-line run, whose cache is the "thumbs" folder of the
// current folder.
[[nodiscard]] TransformOutcome runJpegTransform(imaging::ImageCodec& codec, TransformCode code,
                                                const std::filesystem::path& source,
                                                const std::filesystem::path& output, bool overwrite);

}  // namespace lumora::viewer
