/*
 * Tests how programFolders chooses the settings, thumbnail and state folders from the home and XDG
 * variables or the start folder, and how makeProgramFolders creates them. Absolute XDG paths get
 * "lumora" appended, relative ones fall back to the defaults under home, and with no home
 * everything goes in the start folder. A lumora.ini in the start folder marks the setup portable
 * and keeps the folders there whatever the variables say.
 */
#include "persist/program_folders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace lumora::persist {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

TEST(ProgramFolders, FollowTheUsersFoldersUnlessTheStartFolderHoldsSettings) {
  TempDir scratch;
  const fs::path start = scratch.path() / "photos";
  fs::create_directories(start);
  const std::string home = (scratch.path() / "home").string();
  struct Case {
    const char* name;
    // Variables are given in the order home, config, cache, state, as the cases show.
    UserFolderVariables variables;
    fs::path settings;
    fs::path thumbnails;
    fs::path state;
  };
  const Case cases[] = {
      {"defaults under home",
       {home, "", "", ""},
       fs::path(home) / ".config/lumora",
       fs::path(home) / ".cache/lumora/thumbs",
       fs::path(home) / ".local/state/lumora"},
      {"XDG variables",
       {home, "/x/config", "/x/cache", "/x/state"},
       "/x/config/lumora",
       "/x/cache/lumora/thumbs",
       "/x/state/lumora"},
      {"relative variables are ignored",
       {home, "config", "cache", "state"},
       fs::path(home) / ".config/lumora",
       fs::path(home) / ".cache/lumora/thumbs",
       fs::path(home) / ".local/state/lumora"},
      {"no home: the start folder", {"", "", "", ""}, start, start / "thumbs", start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramFolders folders = programFolders(start, c.variables);
    EXPECT_EQ(folders.settings, c.settings);
    EXPECT_EQ(folders.thumbnails, c.thumbnails);
    EXPECT_EQ(folders.state, c.state);
  }
  // A settings file in the start folder keeps everything there.
  std::ofstream(start / "lumora.ini") << "\r\n";
  const ProgramFolders portable = programFolders(start, {home, "/x/config", "/x/cache", "/x/state"});
  EXPECT_TRUE(portable.portable);
  EXPECT_EQ(portable.settings, start);
  EXPECT_EQ(portable.thumbnails, start / "thumbs");
}

TEST(ProgramFolders, AreMadeForTheUserAloneAndAFailureNamesTheFolder) {
  TempDir scratch;
  const ProgramFolders folders = programFolders(scratch.path(), {(scratch.path() / "home").string(), "", "", ""});
  ASSERT_TRUE(makeProgramFolders(folders).ok());
  for (const fs::path& folder : {folders.settings, folders.thumbnails, folders.state}) {
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    // Each folder must allow only its owner to read, write and enter it, with no group or other
    // bits.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
  // A file where the cache folder should go.
  ProgramFolders blocked = folders;
  std::ofstream(scratch.path() / "file") << "x";
  // A regular file sits where a parent folder must go, so creating the thumbnail folder fails. The
  // message must begin with that folder's path.
  blocked.thumbnails = scratch.path() / "file" / "thumbs";
  const Status made = makeProgramFolders(blocked);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.message().rfind((scratch.path() / "file" / "thumbs").string() + " could not be made: ", 0), 0u)
      << made.message();
}

}  // namespace
}  // namespace lumora::persist
