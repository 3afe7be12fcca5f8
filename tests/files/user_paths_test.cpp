/*
 * Checks how typed folder paths are expanded against a given home and a user lookup, how the trash
 * location is chosen, and how files are moved into that trash. The expansion cases run as one
 * parameterised test, with each case's typed text shown in failure output. TrashTest gives each
 * test its own temporary folder holding a photo folder and a trash path under a pretend home,
 * which is not made until ensureTrashFolder is called. Each trash test calls ensureTrashFolder
 * before moveToTrash, then inspects the files/ and info/ folders it made.
 */
#include "files/user_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/line_file.h"
#include "support/temp_dir.h"

namespace lumora::files {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

struct ExpandCase {
  const char* typed;
  const char* expanded;
};

// googletest finds this by argument-dependent lookup and prints the typed text when a
// parameterised case fails.
void PrintTo(const ExpandCase& c, std::ostream* out) {
  *out << '"' << c.typed << '"';
}

class ExpandUserPath : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandUserPath, AsADesktopUserTypesIt) {
  // Only "ann" is known; the empty string this returns for any other user is what leaves
  // "~nobody/x" untouched.
  const UserHomeLookup users = [](std::string_view user) {
    return user == "ann" ? std::string("/home/ann") : std::string();
  };
  EXPECT_EQ(expandUserPath(GetParam().typed, "/home/me", users), GetParam().expanded);
}

// Only a leading "~" or an exact "$HOME" or "${HOME}" word is replaced, after outer blanks are
// trimmed: "$HOMEWORK/x", "photos~" and an inner "~tmp" stay as typed.
INSTANTIATE_TEST_SUITE_P(Paths, ExpandUserPath,
                         ::testing::Values(ExpandCase{"~", "/home/me"}, ExpandCase{"~/", "/home/me/"},
                                           ExpandCase{"~/Pictures/2026", "/home/me/Pictures/2026"},
                                           ExpandCase{"  ~/x  ", "/home/me/x"}, ExpandCase{"$HOME", "/home/me"},
                                           ExpandCase{"$HOME/x", "/home/me/x"}, ExpandCase{"${HOME}/x", "/home/me/x"},
                                           ExpandCase{"~ann/cards", "/home/ann/cards"}, ExpandCase{"~ann", "/home/ann"},
                                           // Left as typed: no home meant, or none known.
                                           ExpandCase{"~nobody/x", "~nobody/x"},
                                           ExpandCase{"$HOMEWORK/x", "$HOMEWORK/x"},
                                           ExpandCase{"/media/card/~tmp", "/media/card/~tmp"},
                                           ExpandCase{"photos~", "photos~"}, ExpandCase{"album", "album"},
                                           ExpandCase{"", ""}));

// The lookup here is an empty std::function, so a user home must be refused without calling it,
// since calling it would throw.
TEST(ExpandUserPath, AnUnknownHomeLeavesTheTextAlone) {
  EXPECT_EQ(expandUserPath("~/x", "", {}), "~/x");
  EXPECT_EQ(expandUserPath("$HOME/x", "", {}), "$HOME/x");
  EXPECT_EQ(expandUserPath("~ann/x", "/home/me", {}), "~ann/x");
}

TEST(HomeTrashFolder, FromXdgDataHomeElseHome) {
  EXPECT_EQ(homeTrashFolder("/data", "/home/me"), fs::path("/data/Trash"));
  // A null data home falls back to ".local/share/Trash" under the home.
  EXPECT_EQ(homeTrashFolder(nullptr, "/home/me"), fs::path("/home/me/.local/share/Trash"));
  // A relative value counts as unset.
  EXPECT_EQ(homeTrashFolder("data", "/home/me"), fs::path("/home/me/.local/share/Trash"));
  // With neither value known the result is an empty path.
  EXPECT_EQ(homeTrashFolder(nullptr, nullptr), fs::path());
}

class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    photos = dir.path() / "photo folder";
    trash = dir.path() / "home" / ".local" / "share" / "Trash";
    fs::create_directories(photos);
  }
  void photo(const char* name, const std::string& content) { std::ofstream(photos / name) << content; }
  TempDir dir;
  fs::path photos;
  fs::path trash;
};

TEST_F(TrashTest, AMissingTrashIsMadeForTheUserOnly) {
  ASSERT_TRUE(ensureTrashFolder(trash));
  // The grandparent of the trash is ".local", so every level made on the way, not only the trash
  // itself, is checked.
  for (const fs::path& folder : {trash.parent_path().parent_path(), trash, trash / "files", trash / "info"}) {
    SCOPED_TRACE(folder.string());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // No group or other permission bits may be set on any folder made.
    EXPECT_EQ(info.st_mode & 077, 0u);
  }
  EXPECT_TRUE(ensureTrashFolder(trash));  // already there
  EXPECT_FALSE(ensureTrashFolder("relative/Trash"));
  std::ofstream(dir.path() / "blocker") << "a file where a folder should be";
  // A regular file standing where a folder is needed makes creation fail, and the failure comes
  // back as false.
  EXPECT_FALSE(ensureTrashFolder(dir.path() / "blocker" / "Trash"));
}

TEST_F(TrashTest, TrashedFilesKeepTheirPathAndNeverReplaceEachOther) {
  ASSERT_TRUE(ensureTrashFolder(trash));
  photo("IMG 1.JPG", "first");
  // A fixed time lets the expected DeletionDate be built below with localtime_r and strftime, so
  // the check holds in any time zone.
  const std::time_t when = 1'700'000'000;
  ASSERT_TRUE(moveToTrash(photos / "IMG 1.JPG", trash, when).ok());
  EXPECT_FALSE(fs::exists(photos / "IMG 1.JPG"));
  EXPECT_EQ(readWholeFile(trash / "files" / "IMG 1.JPG").value_or(""), "first");
  const std::string info = readWholeFile(trash / "info" / "IMG 1.JPG.trashinfo").value_or("");
  std::tm local{};
  ASSERT_NE(::localtime_r(&when, &local), nullptr);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  // The path escaped as in URLs, the blanks as %20.
  EXPECT_EQ(info,
            "[Trash Info]\nPath=" + dir.path().string() + "/photo%20folder/IMG%201.JPG\nDeletionDate=" + date + "\n");
  // A second photo of the same name takes a name of its own.
  photo("IMG 1.JPG", "second");
  ASSERT_TRUE(moveToTrash(photos / "IMG 1.JPG", trash, when).ok());
  EXPECT_EQ(readWholeFile(trash / "files" / "IMG 1.JPG").value_or(""), "first");
  // The counter goes before the extension: "IMG 1.JPG" becomes "IMG 1 (2).JPG", and both stay
  // readable.
  EXPECT_EQ(readWholeFile(trash / "files" / "IMG 1 (2).JPG").value_or(""), "second");
  EXPECT_TRUE(fs::exists(trash / "info" / "IMG 1 (2).JPG.trashinfo"));
  // A stray file in files/ without its information is not overwritten.
  std::ofstream(trash / "files" / "b.jpg") << "stray";
  photo("b.jpg", "photo");
  ASSERT_TRUE(moveToTrash(photos / "b.jpg", trash, when).ok());
  EXPECT_EQ(readWholeFile(trash / "files" / "b.jpg").value_or(""), "stray");
  // A name already in files/ counts as taken even without an info record, and no info record is
  // written for it.
  EXPECT_EQ(readWholeFile(trash / "files" / "b (2).jpg").value_or(""), "photo");
  EXPECT_FALSE(fs::exists(trash / "info" / "b.jpg.trashinfo"));
}

TEST_F(TrashTest, AFileThatCannotGoStaysAndLeavesNoInformation) {
  // Nothing to trash.
  ASSERT_TRUE(ensureTrashFolder(trash));
  const Status missing = moveToTrash(photos / "gone.jpg", trash, 0);
  EXPECT_FALSE(missing.ok());
  // The failure message must name the missing file.
  EXPECT_NE(missing.message().find("gone.jpg"), std::string::npos) << missing.message();
  // A trash without its files folder.
  photo("c.jpg", "photo");
  fs::remove(trash / "files");
  EXPECT_FALSE(moveToTrash(photos / "c.jpg", trash, 0).ok());
  EXPECT_TRUE(fs::exists(photos / "c.jpg"));
  // When the move fails the photo stays in place and info/ stays empty, so no record is left for a
  // file that never arrived.
  EXPECT_TRUE(fs::is_empty(trash / "info"));
}

}  // namespace
}  // namespace lumora::files
