/*
 * Runs the file panel's commands on images: it decides whether they may run, builds their
 * confirmation texts, and renames, auto-renames, deletes or recycles files. Every step that moves
 * or removes an image keeps its filter file and the thumbnail cache in step with it. A rename
 * carries the filter file only after the image has moved, and then tells the cache the new name. A
 * removal takes the filter file and drops the cache entry only after the image itself is gone.
 * Auto rename takes its names from findRenameTarget.
 */
#include "files/file_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>

#include "common/line_file.h"
#include "enhance/filter_file.h"
#include "files/auto_rename.h"
#include "files/file_transfer.h"
#include "files/thumbnail_cache.h"
#include "files/user_paths.h"

namespace lumora::files {

namespace fs = std::filesystem;

bool fileCommandsEnabled(const std::vector<std::string>& selectedFiles, const std::vector<std::string>& queueFiles) {
  // With nothing selected, the commands are disabled.
  if (selectedFiles.empty()) return false;
  std::vector<std::string> queued;
  queued.reserve(queueFiles.size());
  // Names are compared by bare file name in ASCII upper case, so a selected "/a/IMG.jpg" and a
  // queued "/b/img.JPG" match, and that disables the commands.
  for (const std::string& file : queueFiles) queued.push_back(toUpperAscii(fs::path(file).filename().string()));
  for (const std::string& file : selectedFiles) {
    const std::string name = toUpperAscii(fs::path(file).filename().string());
    for (const std::string& inQueue : queued) {
      if (inQueue == name) return false;
    }
  }
  return true;
}

std::string deleteQuestion(int count) {
  return "Are you sure you want to delete " + std::to_string(count) + "\nimage(s)?";
}

std::string recycleQuestion(int count) {
  return "Are you sure you want to send " + std::to_string(count) + "\nimage(s) to the recycle bin?";
}

std::string autoRenameQuestion(int count) {
  return "Are you sure you want to auto-rename " + std::to_string(count) + "\nselected image(s)?";
}

std::string renamePromptLabel(std::string_view name) {
  return "Rename " + std::string(name) + " to:";
}

std::string renamedName(std::string_view oldName, std::string_view typed) {
  const std::string_view oldExtension = fileExtension(oldName);
  std::string name(typed);
  // The extension comparison is case-sensitive: for "IMG.jpg", typing "beach.jpg" is kept as it
  // is, but "beach.JPG" becomes "beach.JPG.jpg".
  if (fileExtension(typed) == oldExtension) return name;
  // Typing "beach" or "beach." both give "beach.jpg", with no doubled dot; an empty entry gives
  // ".jpg".
  if (name.empty() || name.back() != '.') name += '.';
  return name + std::string(oldExtension);
}

RenameResult renameImage(const fs::path& file, std::string_view newName, const ThumbnailCache& cache) {
  const std::string oldName = file.filename().string();
  // The comparison ignores case, so a case-only change such as "IMG.JPG" to "img.jpg" leaves the
  // file untouched.
  if (toUpperAscii(oldName) == toUpperAscii(newName)) return RenameResult::Unchanged;
  // A bare name only: the file stays in its folder.
  if (newName.empty() || newName.find('/') != std::string_view::npos || newName == "." || newName == "..") {
    return RenameResult::Failed;
  }
  const fs::path target = file.parent_path() / std::string(newName);
  std::error_code error;
  // symlink_status makes a dangling link at the target count as present; if the status cannot be
  // read, the move is still attempted.
  if (fs::exists(fs::symlink_status(target, error))) return RenameResult::TargetExists;
  const Status moved = transferFile(file, target, TransferMode::Move, false);
  if (!moved.ok())
    return fs::exists(fs::symlink_status(target, error)) ? RenameResult::TargetExists : RenameResult::Failed;
  carryFilterFile(file, target, TransferMode::Move);
  cache.imageRenamed(file.string(), target.string());
  return RenameResult::Renamed;
}

int autoRenameInPlace(const std::vector<fs::path>& files, std::string_view renameTemplate, const ThumbnailCache& cache,
                      imaging::ImageCodec* codec) {
  int renamed = 0;
  for (const fs::path& file : files) {
    // A name taken between the look and the rename (by another program)
    // sends the file on to the next free number.
    fs::path target;
    TransferStatus moved;
    // Each attempt probes the folder afresh, so a name taken since the last probe moves on to a
    // later free number; there are at most 100 tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
      target = autoRenameTarget(file, file.parent_path(), renameTemplate, codec);
      if (target.empty()) break;
      moved = transferFile(file, target, TransferMode::Move, false);
      if (!moved.targetTaken) break;
    }
    // A file with no target or a failed move stays where it is and is not counted.
    if (target.empty() || !moved.ok()) continue;
    carryFilterFile(file, target, TransferMode::Move);
    cache.imageRenamed(file.string(), target.string());
    ++renamed;
  }
  return renamed;
}

namespace {

// An image leaves with its filter file (left behind, the filter would apply
// to the next picture of that name) and its cached thumbnail; `takeAway`
// deletes or recycles one file. A failure leaves all three where they were.
Status removeWithFilter(const fs::path& file, const ThumbnailCache& cache,
                        const std::function<Status(const fs::path&)>& takeAway) {
  Status gone = takeAway(file);
  // If the image itself cannot be removed, the filter file and the cache entry are left untouched.
  if (!gone.ok()) return gone;
  const fs::path filter = enhance::filterFileOf(file.string());
  std::error_code error;
  // The filter file's own result is ignored, because the image is already gone.
  if (fs::exists(filter, error)) (void)takeAway(filter);
  cache.imageDeleted(file.string());
  return gone;
}

}  // namespace

bool deleteImage(const fs::path& file, const ThumbnailCache& cache) {
  return removeWithFilter(file, cache,
                          [](const fs::path& one) {
                            // The failure message is strerror's text for the errno that remove
                            // set.
                            return ::remove(one.c_str()) == 0 ? Status{} : Status::failure(std::strerror(errno));
                          })
      .ok();
}

Status recycleImage(const fs::path& file, const fs::path& trash, const ThumbnailCache& cache, std::time_t now) {
  // Restored together, the picture comes back with its filter.
  return removeWithFilter(file, cache, [&](const fs::path& one) { return moveToTrash(one, trash, now); });
}

std::string recycleFailedText(int count, std::string_view firstCause) {
  std::string text =
      std::to_string(count) + " image(s) could not be sent to the recycle bin and are still in the folder.";
  // The first cause, when given, follows the count on a line of its own.
  if (!firstCause.empty()) text += "\n" + std::string(firstCause);
  return text;
}

}  // namespace lumora::files
