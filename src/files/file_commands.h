#pragma once

// The file commands of the file grid and names list, without windows: the
// rule that enables them, the texts they show, the new name of "Rename
// Images", renaming and deleting with the thumbnail cache kept in step, and
// auto-renaming in place.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace lumora::imaging {
class ImageCodec;
}

namespace lumora::files {

class ThumbnailCache;

// Shown (OK/Cancel) before every pop-up command but adding, when the queue
// holds an entry.
inline constexpr std::string_view kQueueNote =
    "Operations performed here will affect ONLY\nthumbnails/files from the top window.\n"
    "Images in the queue (bottom) will not be affected.";
inline constexpr std::string_view kNotAllTransferred = "Not all files were copied/moved.";
inline constexpr std::string_view kOverwriteQuestion = "Overwrite existing files?";
inline constexpr std::string_view kTargetExists = "ERROR - target already exists.";
inline constexpr std::string_view kReadWriteError = "ERROR - File read/write error.";

// The six file commands are enabled exactly when a file is selected and no
// selected file has the file name (case ignored, folder not compared) of a
// queue entry's file.
[[nodiscard]] bool fileCommandsEnabled(const std::vector<std::string>& selectedFiles,
                                       const std::vector<std::string>& queueFiles);

// "Are you sure you want to delete N\nimage(s)?", "... send N\nimage(s) to
// the recycle bin?", "... auto-rename N\nselected image(s)?".
[[nodiscard]] std::string deleteQuestion(int count);
[[nodiscard]] std::string recycleQuestion(int count);
[[nodiscard]] std::string autoRenameQuestion(int count);
// "Rename NAME to:"
[[nodiscard]] std::string renamePromptLabel(std::string_view name);

// The new bare name for `oldName` from the text typed: when the text's
// extension (after its last ".") differs from the old one (with case), the
// old extension is added, after the text when it ends in "." and after a
// new "." otherwise. photo1.jpg: "photo" -> photo.jpg, "photo.png" ->
// photo.png.jpg, "photo.JPG" -> photo.JPG.jpg.
[[nodiscard]] std::string renamedName(std::string_view oldName, std::string_view typed);

enum class RenameResult {
  Renamed,
  Unchanged,     // the new name is the old one, case ignored
  TargetExists,  // a file of the new name exists
  Failed,        // the rename itself failed (or the name is no bare name)
};

// Renames `file` to `newName` in its own folder, never over another file,
// and renames its cached thumbnail along.
[[nodiscard]] RenameResult renameImage(const std::filesystem::path& file, std::string_view newName,
                                       const ThumbnailCache& cache);

// Auto-renames each file in its own folder (autoRenameTarget, dated with
// `codec` when given), in order; a file that cannot be renamed keeps its
// name. The cached thumbnail follows. Returns how many were renamed.
int autoRenameInPlace(const std::vector<std::filesystem::path>& files, std::string_view renameTemplate,
                      const ThumbnailCache& cache, imaging::ImageCodec* codec = nullptr);

// Deletes an image, its filter file and its cached thumbnail (all three stay
// when the image cannot be deleted); the result is
// not reported to the user (the refilled grid shows what is there).
bool deleteImage(const std::filesystem::path& file, const ThumbnailCache& cache);

// Sends an image and its filter file to the user's `trash` (moveToTrash),
// where the desktop can restore both, and forgets its cached thumbnail. A
// failure leaves the image, its filter and its thumbnail where they were.
[[nodiscard]] Status recycleImage(const std::filesystem::path& file, const std::filesystem::path& trash,
                                  const ThumbnailCache& cache, std::time_t now);

// "N image(s) could not be sent to the recycle bin and are still in the
// folder." followed by the first cause.
[[nodiscard]] std::string recycleFailedText(int count, std::string_view firstCause);

}  // namespace lumora::files
