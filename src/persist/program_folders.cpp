/*
 * Chooses and creates the folders for the program's settings, thumbnail cache and crash recovery
 * state. programFolders picks them from a start folder and the environment values that
 * userFolderVariables reads, and makeProgramFolders then creates the missing ones. Either a
 * settings file in the start folder or an unusable home folder puts settings and state in the
 * start folder itself and the cache in its "thumbs" subfolder.
 */
#include "persist/program_folders.h"

#include <cstdlib>
#include <system_error>

#include "persist/settings_file.h"

namespace lumora::persist {

namespace fs = std::filesystem;

namespace {

// An unset variable and one set to nothing both give an empty string, so callers cannot tell the
// two apart.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The XDG rule: a relative or empty value is ignored.
fs::path baseFolder(const std::string& value, const fs::path& home, const fs::path& fallback) {
  if (!value.empty() && fs::path(value).is_absolute()) return fs::path(value);
  return home / fallback;
}

}  // namespace

UserFolderVariables userFolderVariables() {
  return {variable("HOME"), variable("XDG_CONFIG_HOME"), variable("XDG_CACHE_HOME"), variable("XDG_STATE_HOME")};
}

ProgramFolders programFolders(const fs::path& startFolder, const UserFolderVariables& variables) {
  std::error_code error;
  // The error code keeps an unreadable or missing start folder from throwing; it then counts as
  // holding no settings file.
  const bool startHoldsSettings = !startFolder.empty() && fs::is_regular_file(startFolder / kSettingsFileName, error);
  const bool homeKnown = !variables.home.empty() && fs::path(variables.home).is_absolute();
  // This also covers a relative HOME such as "home/me", which is treated like no home at all.
  if (startHoldsSettings || !homeKnown) return {startFolder, startFolder / "thumbs", startFolder, true};
  const fs::path home(variables.home);
  ProgramFolders folders;
  folders.settings = baseFolder(variables.configHome, home, ".config") / "lumora";
  folders.thumbnails = baseFolder(variables.cacheHome, home, ".cache") / "lumora" / "thumbs";
  folders.state = baseFolder(variables.stateHome, home, fs::path(".local") / "state") / "lumora";
  return folders;
}

Status makeProgramFolders(const ProgramFolders& folders) {
  for (const fs::path& folder : {folders.settings, folders.thumbnails, folders.state}) {
    std::error_code error;
    // An existing folder is left alone, its permissions included.
    if (fs::is_directory(folder, error)) continue;
    fs::create_directories(folder, error);
    // The first folder that cannot be made ends the loop, and folders made before it stay.
    if (error) return Status::failure(folder.string() + " could not be made: " + error.message() + ".");
    // Only the user's: settings name printers and folders, the cache shows photos.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  }
  return {};
}

}  // namespace lumora::persist
