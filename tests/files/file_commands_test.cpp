/*
 * Tests the commands that rename, auto-rename and delete an image together with its companion
 * files: the thumbnail cache entry found by cacheFileOf and the filter file found by filterFileOf
 * follow a rename and go with a delete. It also checks how a typed name gets its extension and
 * when file commands are enabled given the files in the queue.
 */
#include "files/file_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "enhance/filter_file.h"
#include "files/thumbnail_cache.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace lumora::files {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::writeFile;

struct RenameCase {
  const char* typed;
  const char* name;
};

// The old extension ".jpg" is appended unless the typed name ends in exactly that text, with case
// counting ("photo.JPG" still gets ".jpg"); a trailing dot is not doubled, and an empty typed name
// gives ".jpg".
TEST(RenamedName, TheOldExtensionIsAddedWhenTheTypedOneDiffers) {
  const RenameCase cases[] = {
      {"photo", "photo.jpg"},  {"photo.png", "photo.png.jpg"}, {"photo.JPG", "photo.JPG.jpg"},
      {"photo.", "photo.jpg"}, {"photo.jpg", "photo.jpg"},     {"", ".jpg"},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(renamedName("photo1.jpg", c.typed), c.name);
  }
}

TEST(FileCommandsEnabled, NeedASelectionAndNoFileNameOfTheQueue) {
  // The second list holds the queue's files; a selected file whose name matches one of them,
  // ignoring folder and case, disables the commands.
  EXPECT_FALSE(fileCommandsEnabled({}, {}));
  EXPECT_TRUE(fileCommandsEnabled({"/a/x.jpg"}, {"/a/y.jpg"}));
  // The same name from any folder, any case, disables them.
  EXPECT_FALSE(fileCommandsEnabled({"/a/x.jpg", "/a/z.jpg"}, {"/other/Z.JPG"}));
}

TEST(RenameImage, RenamesWithTheThumbnailAndRefusesExistingNames) {
  TempDir folder;
  TempDir thumbs;
  const ThumbnailCache cache(thumbs.path());
  writeFile(folder.path() / "IMG1.JPG", "one");
  writeFile(folder.path() / "IMG2.JPG", "two");
  writeFile(cache.cacheFileOf((folder.path() / "IMG1.JPG").string()), "thumb");
  writeFile(enhance::filterFileOf((folder.path() / "IMG1.JPG").string()), "filter");
  // A name differing only in case counts as Unchanged rather than TargetExists, and a name leading
  // out of the folder fails.
  EXPECT_EQ(renameImage(folder.path() / "IMG1.JPG", "img1.JPG", cache), RenameResult::Unchanged);
  EXPECT_EQ(renameImage(folder.path() / "IMG1.JPG", "IMG2.JPG", cache), RenameResult::TargetExists);
  EXPECT_EQ(renameImage(folder.path() / "IMG1.JPG", "../x.JPG", cache), RenameResult::Failed);
  EXPECT_EQ(renameImage(folder.path() / "IMG1.JPG", "beach.JPG", cache), RenameResult::Renamed);
  EXPECT_EQ(test_support::readFile(folder.path() / "beach.JPG"), "one");
  // IMG2.JPG still holds its three bytes "two": the refused rename left it alone.
  EXPECT_EQ(fs::file_size(folder.path() / "IMG2.JPG"), 3U);
  EXPECT_TRUE(fs::exists(cache.cacheFileOf((folder.path() / "beach.JPG").string())));
  EXPECT_FALSE(fs::exists(cache.cacheFileOf((folder.path() / "IMG1.JPG").string())));
  // The filter keeps to its image.
  EXPECT_EQ(test_support::readFile(enhance::filterFileOf((folder.path() / "beach.JPG").string())), "filter");
  EXPECT_FALSE(fs::exists(enhance::filterFileOf((folder.path() / "IMG1.JPG").string())));
}

TEST(AutoRenameInPlace, OldNameTemplateGivesTheFirstSuffix) {
  TempDir folder;
  TempDir thumbs;
  const ThumbnailCache cache(thumbs.path());
  writeFile(folder.path() / "photo.jpg", "p");
  writeFile(cache.cacheFileOf((folder.path() / "photo.jpg").string()), "thumb");
  // The count returned is the number of files renamed; "?o" gives the file's own name, so the
  // in-place rule moves it to (0001), and its cached thumbnail follows.
  EXPECT_EQ(autoRenameInPlace({folder.path() / "photo.jpg"}, "?o", cache), 1);
  EXPECT_TRUE(fs::exists(folder.path() / "photo(0001).jpg"));
  EXPECT_FALSE(fs::exists(folder.path() / "photo.jpg"));
  EXPECT_TRUE(fs::exists(cache.cacheFileOf((folder.path() / "photo(0001).jpg").string())));
}

TEST(DeleteImage, TheCachedThumbnailAndTheFilterGoToo) {
  TempDir folder;
  TempDir thumbs;
  const ThumbnailCache cache(thumbs.path());
  writeFile(folder.path() / "a.jpg", "a");
  writeFile(enhance::filterFileOf((folder.path() / "a.jpg").string()), "v5.5\r\n");
  writeFile(cache.cacheFileOf((folder.path() / "a.jpg").string()), "thumb");
  EXPECT_TRUE(deleteImage(folder.path() / "a.jpg", cache));
  EXPECT_FALSE(fs::exists(folder.path() / "a.jpg"));
  EXPECT_FALSE(fs::exists(enhance::filterFileOf((folder.path() / "a.jpg").string())));
  EXPECT_FALSE(fs::exists(cache.cacheFileOf((folder.path() / "a.jpg").string())));
  // An image that could not be deleted keeps its filter.
  writeFile(enhance::filterFileOf((folder.path() / "gone.jpg").string()), "v5.5\r\n");
  // Deleting a missing image returns false and touches none of its companions.
  EXPECT_FALSE(deleteImage(folder.path() / "gone.jpg", cache));
  EXPECT_TRUE(fs::exists(enhance::filterFileOf((folder.path() / "gone.jpg").string())));
}

}  // namespace
}  // namespace lumora::files
