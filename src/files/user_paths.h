#pragma once

// Folders as the desktop user knows them: paths typed with "~" or "$HOME",
// and the user's own trash, where recycled photos go and from where the
// desktop's file manager restores them.

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace lumora::files {

// Another user's home folder by login name; empty when there is no such user.
using UserHomeLookup = std::function<std::string(std::string_view user)>;

// A path as a desktop user types it, with the home folder written out:
//   "~" and "~/x"              -> home, home + "/x"
//   "~name" and "~name/x"      -> that user's home (+ "/x")
//   "$HOME", "${HOME}", "$HOME/x", "${HOME}/x" -> home (+ "/x")
// Surrounding blanks are dropped. Anything else comes back as typed (less
// the blanks): a "~" inside a name, "$HOMEWORK", an unknown user, or a home
// that is not known (empty).
[[nodiscard]] std::string expandUserPath(std::string_view typed, std::string_view home, const UserHomeLookup& userHome);
// ... with the home folder of $HOME and other users' from the user database.
[[nodiscard]] std::string expandUserPath(std::string_view typed);

// The user's trash: $XDG_DATA_HOME/Trash when that variable holds an
// absolute path, else $HOME/.local/share/Trash; empty when neither is known.
// Null pointers stand for unset variables.
[[nodiscard]] std::filesystem::path homeTrashFolder(const char* xdgDataHome, const char* home);
// ... from the environment.
[[nodiscard]] std::filesystem::path homeTrashFolder();

// Makes `trash` with its "files" and "info" folders where they are missing,
// and any missing folder above it, each made readable only by the user (as
// the data folder and the trash should be). False when they cannot be made.
[[nodiscard]] bool ensureTrashFolder(const std::filesystem::path& trash);

// Moves `file` into `trash` (which has its "files" and "info" folders) the
// way desktop trashes keep files: first "info/NAME.trashinfo", created under
// a name no trashed file has yet, holding the file's absolute path (escaped
// as in URLs) and `deletedAt` in local time; then the file moved to
// "files/NAME", never over another file: renamed on the same file system,
// else copied, verified and only then removed (transferFile). On failure the
// information is removed again and the file stays where it was. The message
// names the file and the cause.
[[nodiscard]] Status moveToTrash(const std::filesystem::path& file, const std::filesystem::path& trash,
                                 std::time_t deletedAt);

}  // namespace lumora::files
