#pragma once

// Copying and moving photos between folders so that none is ever lost.
//
// - Every copy writes a temporary file beside the target
//   ("<target>.tmp-<pid>-<number>", the form temporary_files.h knows) and
//   renames it into place, so an interrupted copy never leaves a half file
//   under a photo's name, nor spoils the file it replaces. The copy keeps
//   the source's modification time (the thumbnail cache relies on it).
// - A move within one file system is a rename.
// - A move across file systems copies to the temporary file, flushes it to
//   the disk, verifies its size and content against the source, renames it
//   into place, flushes the folder, and only then deletes the source. A
//   failure at any step before the deletion removes what was written and
//   keeps the source; so at every moment each photo is whole at the source,
//   at the target, or both.
// - A target chosen as a free name is never overwritten: should a file of
//   that name appear meanwhile, the transfer fails instead.
// - A source and target that are one and the same file are refused.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace lumora::files {

class ThumbnailCache;

enum class TransferMode { Copy, Move };

// The steps of a transfer at which a failure can strike, in order.
enum class TransferStep {
  Written,   // the temporary file holds the data
  Flushed,   // ... and is on the disk
  Verified,  // ... and equals the source
  Placed,    // the target holds the photo; the source is still there
};

// Test seam: `crossDevice` takes every move for one across file systems;
// `failAt` is asked after each step and fails the transfer there, as an I/O
// error would, when it returns true.
struct TransferSeam {
  bool crossDevice = false;
  std::function<bool(TransferStep)> failAt;
};

// Copies or moves `source` to `target` (a full path). With `replace` an
// existing target is replaced (atomically); without it an existing target
// fails the transfer. The message names the file and the cause.
[[nodiscard]] Status transferFile(const std::filesystem::path& source, const std::filesystem::path& target,
                                  TransferMode mode, bool replace, const TransferSeam& seam = {});

// One file of a batch transfer.
struct TransferredFile {
  std::filesystem::path source;
  std::filesystem::path target;  // empty when no target could be named
  Status status;
};

struct TransferRun {
  int total = 0;
  int done = 0;
  bool stopped = false;
  std::vector<TransferredFile> files;  // those tried, in order
};

// After each file; returning false stops the run before the next one.
using TransferProgress = std::function<bool(int done, int total)>;

// Transfers `sources` into `folder`, in order. With a rename template each
// file goes to autoRenameTarget (never over a file); without one it keeps
// its name and replaces a file of that name. Files of 0 bytes, and files
// that are not regular files, are not transferred and count as failed.
[[nodiscard]] TransferRun transferFiles(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& folder, TransferMode mode,
                                        const std::string* renameTemplate, const TransferProgress& progress,
                                        const TransferSeam& seam = {});

// The status line after each file and at the end:
// "3/10 files copied..." and "10/10 file(s) moved (operation complete).".
[[nodiscard]] std::string transferProgressText(int done, int total, TransferMode mode);
[[nodiscard]] std::string transferCompleteText(int done, int total, TransferMode mode);

// An image's filter file goes where the image went: copied or moved with
// it (over a filter file already there). When the image has none, a filter
// file at the target, left by the image just replaced, is removed.
void carryFilterFile(const std::filesystem::path& source, const std::filesystem::path& target, TransferMode mode);

// Carries the cached thumbnails of the files that were transferred along
// to their new paths (last to first), never over a cache file.
void carryThumbnails(const ThumbnailCache& cache, const TransferRun& run, TransferMode mode);

}  // namespace lumora::files
