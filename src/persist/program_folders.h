#pragma once

// Where the program keeps its own files. On a desktop they follow the XDG
// base directories, so nothing of ours lands among the photos or in the
// folder the program happens to start in; a start folder that already holds
// a settings file keeps everything there (portable use).

#include <filesystem>
#include <string>

#include "common/status.h"

namespace lumora::persist {

struct ProgramFolders {
  // The settings file, the printer setup, the colour choices, the global filter.
  std::filesystem::path settings;
  // The thumbnail cache.
  std::filesystem::path thumbnails;
  // The queue kept for recovery after a crash.
  std::filesystem::path state;
  // All three are the start folder (it held a settings file).
  bool portable = false;
};

// The environment values the choice depends on; empty when unset.
struct UserFolderVariables {
  std::string home;
  std::string configHome;  // XDG_CONFIG_HOME
  std::string cacheHome;   // XDG_CACHE_HOME
  std::string stateHome;   // XDG_STATE_HOME
};
[[nodiscard]] UserFolderVariables userFolderVariables();

// A start folder holding "lumora.ini" is portable: everything stays there.
// Otherwise $XDG_CONFIG_HOME/lumora, $XDG_CACHE_HOME/lumora/thumbs and
// $XDG_STATE_HOME/lumora, each variable used only when it holds an absolute
// path (else ~/.config, ~/.cache and ~/.local/state). Without a home folder
// the start folder serves, as portable use does.
[[nodiscard]] ProgramFolders programFolders(const std::filesystem::path& startFolder,
                                            const UserFolderVariables& variables);

// The folders made where they are missing, readable by the user only. The
// failure names the folder that could not be made.
[[nodiscard]] Status makeProgramFolders(const ProgramFolders& folders);

}  // namespace lumora::persist
