#include "files/file_transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "enhance/filter_file.h"
#include "files/auto_rename.h"
#include "files/file_grid.h"
#include "files/thumbnail_cache.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace lumora::files {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::setFileTime;
using test_support::TempDir;
using test_support::writeFile;

std::map<std::string, std::string> folderContents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

// A photo-like content of some size, different per seed.
std::string photo(int seed, size_t size = 300'000) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed) * 131) % 251);
  return bytes;
}

struct PatternCase {
  const char* name;
  const char* pattern;
  bool matches;
};

TEST(FilePattern, MatchesWithoutRegardToCase) {
  const PatternCase cases[] = {
      {"DSC0001.JPG", "*.jpg", true},     {"dsc0001.jpg", "*.JPG", true},    {"photo.jpeg", "*.jpg", true},
      {"scan.TIFF", "*.tif", true},       {"photo.jpg.bak", "*.jpg", false}, {"IMG_1.jpg", "img_?.jpg", true},
      {"IMG_12.jpg", "img_?.jpg", false}, {"README", "*.*", true},           {"a.crw", "*.jpg;*.crw", true},
      {"a.png", "*.jpg;*.crw", false},    {"abcabd", "*ab?", true},          {"a.jpg", "", false},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.pattern);
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches);
  }
}

TEST(MatchingFiles, RegularFilesByNameWithoutRegardToCase) {
  TempDir folder;
  writeFile(folder.path() / "DSC0002.JPG", "b");
  writeFile(folder.path() / "dsc0001.jpg", "a");
  writeFile(folder.path() / "notes.txt", "c");
  fs::create_directory(folder.path() / "sub.jpg");
  EXPECT_EQ(matchingFiles(folder.path(), "*.jpg"),
            (std::vector<fs::path>{folder.path() / "dsc0001.jpg", folder.path() / "DSC0002.JPG"}));
}

TEST(TransferFile, CopyKeepsTheSourceAndItsModificationTime) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  ASSERT_TRUE(setFileTime(from.path() / "a.jpg", 994'000'000));
  ASSERT_TRUE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Copy, false).ok());
  EXPECT_EQ(readFile(to.path() / "a.jpg"), photo(1));
  EXPECT_EQ(readFile(from.path() / "a.jpg"), photo(1));
  EXPECT_EQ(fs::last_write_time(to.path() / "a.jpg"), fs::last_write_time(from.path() / "a.jpg"));
  EXPECT_EQ(folderContents(to.path()).size(), 1U);
}

TEST(TransferFile, AnInterruptedCopyOverAFileLeavesTheOldFileWhole) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  writeFile(to.path() / "a.jpg", photo(2));
  for (TransferStep step : {TransferStep::Written, TransferStep::Flushed}) {
    TransferSeam seam;
    seam.failAt = [step](TransferStep at) { return at == step; };
    EXPECT_FALSE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Copy, true, seam).ok());
    EXPECT_EQ(folderContents(to.path()), (std::map<std::string, std::string>{{"a.jpg", photo(2)}}));
  }
  EXPECT_TRUE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Copy, true).ok());
  EXPECT_EQ(folderContents(to.path()), (std::map<std::string, std::string>{{"a.jpg", photo(1)}}));
}

TEST(TransferFile, WithoutReplaceAnExistingTargetIsLeftAlone) {
  TempDir folder;
  writeFile(folder.path() / "a.jpg", photo(1));
  writeFile(folder.path() / "b.jpg", photo(2));
  for (TransferMode mode : {TransferMode::Copy, TransferMode::Move}) {
    EXPECT_FALSE(transferFile(folder.path() / "a.jpg", folder.path() / "b.jpg", mode, false).ok());
  }
  EXPECT_EQ(folderContents(folder.path()),
            (std::map<std::string, std::string>{{"a.jpg", photo(1)}, {"b.jpg", photo(2)}}));
}

TEST(TransferFile, TheSameFileUnderTwoNamesIsRefused) {
  TempDir folder;
  writeFile(folder.path() / "a.jpg", photo(1));
  fs::create_hard_link(folder.path() / "a.jpg", folder.path() / "link.jpg");
  for (TransferMode mode : {TransferMode::Copy, TransferMode::Move}) {
    TransferSeam crossing;
    crossing.crossDevice = true;
    EXPECT_FALSE(transferFile(folder.path() / "a.jpg", folder.path() / "a.jpg", mode, true).ok());
    EXPECT_FALSE(transferFile(folder.path() / "a.jpg", folder.path() / "link.jpg", mode, true, crossing).ok());
  }
  EXPECT_EQ(readFile(folder.path() / "a.jpg"), photo(1));
  EXPECT_EQ(readFile(folder.path() / "link.jpg"), photo(1));
}

TEST(TransferFile, AMoveWithinOneFileSystemIsARename) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  struct stat before {};
  ASSERT_EQ(::stat((from.path() / "a.jpg").c_str(), &before), 0);
  ASSERT_TRUE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Move, false).ok());
  struct stat after {};
  ASSERT_EQ(::stat((to.path() / "a.jpg").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(fs::exists(from.path() / "a.jpg"));
}

TEST(TransferFile, AMoveAcrossFileSystemsCopiesThenDeletesTheSource) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  TransferSeam crossing;
  crossing.crossDevice = true;
  ASSERT_TRUE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Move, false, crossing).ok());
  EXPECT_TRUE(folderContents(from.path()).empty());
  EXPECT_EQ(folderContents(to.path()), (std::map<std::string, std::string>{{"a.jpg", photo(1)}}));
}

// Every photo is whole at the source or at the target, whichever step of a
// move across file systems fails, and nothing else is left behind.
TEST(TransferFiles, AnInterruptedMoveAcrossFileSystemsLosesNoPhoto) {
  for (TransferStep step :
       {TransferStep::Written, TransferStep::Flushed, TransferStep::Verified, TransferStep::Placed}) {
    SCOPED_TRACE(static_cast<int>(step));
    TempDir from;
    TempDir to;
    std::vector<fs::path> sources;
    for (int i = 0; i < 3; ++i) {
      sources.push_back(from.path() / ("DSC000" + std::to_string(i) + ".JPG"));
      writeFile(sources.back(), photo(i));
    }
    // The second photo fails at the step.
    int file = 0;
    TransferSeam perFile;
    perFile.crossDevice = true;
    perFile.failAt = [&file, step](TransferStep at) { return file == 1 && at == step; };
    const TransferRun run = transferFiles(
        sources, to.path(), TransferMode::Move, nullptr,
        [&file](int, int) {
          ++file;
          return true;
        },
        perFile);
    EXPECT_EQ(run.done, 2);
    EXPECT_FALSE(run.files[1].status.ok());
    const auto atSource = folderContents(from.path());
    const auto atTarget = folderContents(to.path());
    EXPECT_EQ(atSource.size() + atTarget.size(), 3U);
    for (int i = 0; i < 3; ++i) {
      const std::string name = "DSC000" + std::to_string(i) + ".JPG";
      const bool whole = (atSource.count(name) && atSource.at(name) == photo(i)) ||
                         (atTarget.count(name) && atTarget.at(name) == photo(i));
      EXPECT_TRUE(whole) << name;
    }
  }
}

TEST(TransferFiles, EmptyFilesFailAndStopEndsAfterTheCurrentFile) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  writeFile(from.path() / "b.jpg", "");
  writeFile(from.path() / "c.jpg", photo(3));
  const std::vector<fs::path> sources = matchingFiles(from.path(), "*.jpg");
  std::vector<std::string> lines;
  const TransferRun all = transferFiles(sources, to.path(), TransferMode::Copy, nullptr, [&](int done, int total) {
    lines.push_back(transferProgressText(done, total, TransferMode::Copy));
    return true;
  });
  EXPECT_EQ(all.total, 3);
  EXPECT_EQ(all.done, 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"1/3 files copied...", "1/3 files copied...", "2/3 files copied..."}));
  EXPECT_EQ(transferCompleteText(all.done, all.total, TransferMode::Move), "2/3 file(s) moved (operation complete).");
  EXPECT_FALSE(fs::exists(to.path() / "b.jpg"));

  TempDir elsewhere;
  const TransferRun stopped =
      transferFiles(sources, elsewhere.path(), TransferMode::Move, nullptr, [](int, int) { return false; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.files.size(), 1U);
  EXPECT_EQ(folderContents(elsewhere.path()).size(), 1U);
}

TEST(TransferFiles, AnImagesFilterFileGoesWithItAndAReplacedImagesFilterGoes) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  writeFile(enhance::filterFileOf((from.path() / "a.jpg").string()), "a's filter");
  writeFile(from.path() / "b.jpg", photo(2));
  // b.jpg replaces a b.jpg whose filter would otherwise apply to it.
  writeFile(to.path() / "b.jpg", photo(9));
  writeFile(enhance::filterFileOf((to.path() / "b.jpg").string()), "old b's filter");
  const TransferRun moved = transferFiles({from.path() / "a.jpg", from.path() / "b.jpg"}, to.path(),
                                          TransferMode::Move, nullptr, {});
  ASSERT_EQ(moved.done, 2);
  EXPECT_EQ(readFile(enhance::filterFileOf((to.path() / "a.jpg").string())), "a's filter");
  EXPECT_FALSE(fs::exists(enhance::filterFileOf((from.path() / "a.jpg").string())));
  EXPECT_FALSE(fs::exists(enhance::filterFileOf((to.path() / "b.jpg").string())));
  // A copy leaves the original's filter where it was.
  TempDir copies;
  ASSERT_EQ(transferFiles({to.path() / "a.jpg"}, copies.path(), TransferMode::Copy, nullptr, {}).done, 1);
  EXPECT_EQ(readFile(enhance::filterFileOf((copies.path() / "a.jpg").string())), "a's filter");
  EXPECT_TRUE(fs::exists(enhance::filterFileOf((to.path() / "a.jpg").string())));
}

TEST(TransferFiles, AutoRenameNeverOverwritesAndCarriesThumbnails) {
  TempDir from;
  TempDir to;
  TempDir thumbs;
  const ThumbnailCache cache(thumbs.path());
  for (const char* name : {"a.jpg", "b.jpg"}) {
    writeFile(from.path() / name, name);
    ASSERT_TRUE(setFileTime(from.path() / name, 994'000'000));
  }
  writeFile(cache.cacheFileOf((from.path() / "a.jpg").string()), "thumbnail");
  const std::string rule = "?y?m?d";
  const std::string day = localDateTimeText(994'000'000).substr(0, 10);
  const std::string stem = day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
  writeFile(to.path() / (stem + ".jpg"), "older");
  const TransferRun run = transferFiles(matchingFiles(from.path(), "*.jpg"), to.path(), TransferMode::Move, &rule, {});
  EXPECT_EQ(run.done, 2);
  EXPECT_EQ(folderContents(to.path()),
            (std::map<std::string, std::string>{
                {stem + ".jpg", "older"}, {stem + "(0001).jpg", "a.jpg"}, {stem + "(0002).jpg", "b.jpg"}}));
  carryThumbnails(cache, run, TransferMode::Move);
  EXPECT_EQ(readFile(cache.cacheFileOf((to.path() / (stem + "(0001).jpg")).string())), "thumbnail");
  EXPECT_FALSE(fs::exists(cache.cacheFileOf((from.path() / "a.jpg").string())));
}

}  // namespace
}  // namespace lumora::files
