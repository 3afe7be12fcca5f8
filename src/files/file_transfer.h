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
// - The target is looked at when the photo is put in place, in the same
//   system call: a file that appears under its name meanwhile (another
//   transfer into the same folder, say) is never replaced unless replacing
//   was asked for that very file; the transfer fails instead.
// - A source and target that are one and the same file are refused.
// - A symbolic link is transferred as the file it points to: a copy copies
//   that file; a move copies it and removes the link (never the file it
//   points to) only once the copy is in place, so no link is left pointing
//   nowhere. A link to anything but a file is not transferred.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/status.h"

namespace lumora::imaging {
class ImageCodec;
}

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

// A transfer's outcome: the message names the file and the cause.
struct TransferStatus : Status {
  TransferStatus() = default;
  TransferStatus(Status status, bool taken = false) : Status(std::move(status)), targetTaken(taken) {}
  bool targetTaken = false;  // failed because a file of the target's name exists
};

// Copies or moves `source` to `target` (a full path). With `replace` an
// existing target is replaced (atomically; a copy keeps the replaced file's
// owner, group and mode, and is refused where another user's file would
// change hands); without it an existing target, or one that appears before
// the photo is in place, fails the transfer.
[[nodiscard]] TransferStatus transferFile(const std::filesystem::path& source, const std::filesystem::path& target,
                                          TransferMode mode, bool replace, const TransferSeam& seam = {});

// Which files already in the target folder a batch transfer may replace:
// those the user agreed to replace ("Overwrite existing files?" answered
// Yes while they were there), by bare name. A file that arrives later is
// never among them.
struct OverwriteConsent {
  std::vector<std::string> names;
  [[nodiscard]] bool allows(const std::string& name) const;
};

// The bare names of `sources` that are taken in `folder` now: what
// "Overwrite existing files?" asks about.
[[nodiscard]] std::vector<std::string> takenTargetNames(const std::vector<std::filesystem::path>& sources,
                                                        const std::filesystem::path& folder);

// Every entry of `folder` whose name matches `pattern` (matchesPattern), of
// any kind, sorted without regard to case: files, links, and the folders
// and other entries that a transfer reports as not transferred.
[[nodiscard]] std::vector<std::filesystem::path> transferSources(const std::filesystem::path& folder,
                                                                 std::string_view pattern);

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
// file goes to its findRenameTarget (dated with `codec` when given), never
// over a file: should that name be
// taken before the photo is in place, the next free number is taken.
// Without one it keeps its name and replaces a file of that name only with
// `consent` for it. Files of 0 bytes, and entries that are not files or
// links to files, are not transferred and count as failed, with the reason.
[[nodiscard]] TransferRun transferFiles(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& folder, TransferMode mode,
                                        const std::string* renameTemplate, const OverwriteConsent& consent,
                                        const TransferProgress& progress, const TransferSeam& seam = {},
                                        imaging::ImageCodec* codec = nullptr);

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

// What a stopped or partly failed run did: "3 of 40 file(s) copied, 37 not
// copied.", then how many could not be transferred and how many a stop
// left as they were.
[[nodiscard]] std::string transferShortfallText(const TransferRun& run, TransferMode mode);

// A transfer command as the user runs it: the flash card window's "Copy"
// and "Move", and the grid's "Copy Images" and "Move Images".

// The texts a command shows at its checks; "%1" stands for the target
// folder as the command names it (TransferCommand::targetShown).
struct TransferCheckTexts {
  std::string_view sourceInvalid;  // empty: the source is not checked
  std::string_view sameFolders;
  std::string_view createQuestion;  // Yes/No
  std::string_view createFailed;
};

inline constexpr TransferCheckTexts kFlashCardCheckTexts{
    "The \"from\" folder is invalid.",
    "The \"from\" and \"to\" folders are the same.",
    "Create a new folder named %1?",
    "Cannot create the directory: %1.",
};
// The source of the grid's commands is the folder being browsed.
inline constexpr TransferCheckTexts kFileCommandCheckTexts{
    "",
    "ERROR - target and destination are the same.",
    "Create a new folder: %1?",
    "ERROR - could not create folder.",
};

inline constexpr std::string_view kUpdatingThumbnailsText = "Updating thumbnail locations...";

// What a transfer command asks of its user and tells them; a window
// answers with message boxes and a status line.
class TransferDialogue {
 public:
  virtual ~TransferDialogue() = default;
  virtual void showError(const std::string& text) = 0;
  // A Yes/No question: true for Yes.
  [[nodiscard]] virtual bool confirm(const std::string& question) = 0;
  // The command's two questions, so that a dialogue that answers without
  // asking (the command line) need not tell them apart by their text. By
  // default each is put to confirm().
  // Whether to make the missing target folder; `question` is the texts'
  // createQuestion naming it.
  [[nodiscard]] virtual bool confirmCreate(const std::string& question);
  // "Overwrite existing files?", `taken` naming the files in the way (bare
  // names, never empty).
  [[nodiscard]] virtual bool confirmOverwrite(const std::vector<std::string>& taken);
  // The target folder has just been made.
  virtual void targetCreated(const std::filesystem::path& folder) { (void)folder; }
  // Around the run, once the checks have passed: the files go in between.
  virtual void runStarts() {}
  virtual void runEnds() {}
  virtual void showStatus(const std::string& text) = 0;
  // After each file, its progress shown: lets the user act; false stops the
  // run before the next file.
  [[nodiscard]] virtual bool keepGoing() = 0;
};

struct TransferCommand {
  TransferMode mode = TransferMode::Copy;
  std::filesystem::path sourceFolder;
  std::filesystem::path targetFolder;  // made, when missing, if the user agrees
  std::string targetShown;             // how the questions name the target
  TransferCheckTexts texts = kFlashCardCheckTexts;
  // The files to transfer; with `pattern` set, every entry of sourceFolder
  // matching it (transferSources), listed once the folders passed.
  std::vector<std::filesystem::path> files;
  std::optional<std::string> pattern;
  // Each file named by the template, never over a file; without one, files
  // keep their names and replace only those the user agreed to.
  std::optional<std::string> renameTemplate;
  // Reads the date the template names HEIF and camera raw files by, when
  // set (fileDateText).
  imaging::ImageCodec* codec = nullptr;
  // The cache whose thumbnails go along with the files, when set.
  const ThumbnailCache* thumbnails = nullptr;
};

struct TransferCommandResult {
  bool ran = false;  // false: a check failed or the user said No; nothing was touched
  TransferRun run;
};

// Runs a transfer command, stopping at the first check that fails:
// 1. the source folder is a folder (when the texts name the error);
// 2. source and target are not one folder;
// 3. a missing target folder is made once the user agrees;
// 4. without a rename template, files whose names are taken in the target
//    are replaced only once the user agrees ("Overwrite existing files?");
// 5. the files go in order, the status showing "3/10 files copied..." after
//    each and keepGoing() deciding whether the next one goes;
// 6. the thumbnails go along (the status saying so), and the status shows
//    transferCompleteText.
// What the user sees of a shortfall is the caller's.
[[nodiscard]] TransferCommandResult runTransferCommand(const TransferCommand& command, TransferDialogue& dialogue,
                                                       const TransferSeam& seam = {});

}  // namespace lumora::files
