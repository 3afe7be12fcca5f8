/*
 * Tests the file-transfer layer: pattern matching, single-file transfers, batch runs, and the
 * command that checks folders and asks the user before a run. Each test builds source and target
 * folders in temporary directories and fills them with photo() content. It then drives
 * transferFile or transferFiles, often with a TransferSeam that forces the cross-device copy path
 * or runs a callback at a named TransferStep, either to fail that step or to change the folder
 * mid-transfer. Whole folders are compared through folderContents, so a leftover temporary file
 * shows up as an extra entry. ScriptedDialogue plays the user and records every error, question
 * and status line.
 */
#include "files/file_transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>

#include "enhance/filter_file.h"
#include "files/auto_rename.h"
#include "files/file_grid.h"
#include "files/temporary_files.h"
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

// Maps each entry's file name to its contents, one level deep. Comparing whole maps catches
// anything left behind, such as a temporary file, and not only the files a test expects.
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
  // Each byte is (i * 7 + seed * 131) % 251. For seed 1, bytes 0 and 1 are 131 and 138; for seed 2
  // they are 11 and 18. Different seeds therefore give different contents of the same size.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed) * 131) % 251);
  return bytes;
}

// One row of the pattern table: a file name, a pattern, and whether they should match.
struct PatternCase {
  const char* name;
  const char* pattern;
  bool matches;
};

TEST(FilePattern, MatchesWithoutRegardToCase) {
  // The rows pin these rules: case is ignored; ".jpeg" matches "*.jpg" and ".TIFF" matches
  // "*.tif"; "?" stands for exactly one character; ";" separates alternatives; "*.*" matches a
  // name without a dot; an empty pattern matches nothing.
  const PatternCase cases[] = {
      {"DSC0001.JPG", "*.jpg", true},     {"dsc0001.jpg", "*.JPG", true},    {"photo.jpeg", "*.jpg", true},
      {"scan.TIFF", "*.tif", true},       {"photo.jpg.bak", "*.jpg", false}, {"IMG_1.jpg", "img_?.jpg", true},
      {"IMG_12.jpg", "img_?.jpg", false}, {"README", "*.*", true},           {"a.crw", "*.jpg;*.crw", true},
      {"a.png", "*.jpg;*.crw", false},    {"abcabd", "*ab?", true},          {"a.jpg", "", false},
  };
  for (const PatternCase& c : cases) {
    // Names the failing row in the test output.
    SCOPED_TRACE(std::string(c.name) + " / " + c.pattern);
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches);
  }
}

TEST(MatchingFiles, RegularFilesByNameWithoutRegardToCase) {
  TempDir folder;
  writeFile(folder.path() / "DSC0002.JPG", "b");
  writeFile(folder.path() / "dsc0001.jpg", "a");
  writeFile(folder.path() / "notes.txt", "c");
  // A folder whose name matches the pattern must not be listed.
  fs::create_directory(folder.path() / "sub.jpg");
  // Byte order would put "DSC0002.JPG" first, because 'D' sorts before 'd'. The expected order
  // therefore shows that results are sorted without regard to case.
  EXPECT_EQ(matchingFiles(folder.path(), "*.jpg"),
            (std::vector<fs::path>{folder.path() / "dsc0001.jpg", folder.path() / "DSC0002.JPG"}));
}

TEST(TransferFile, CopyKeepsTheSourceAndItsModificationTime) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  // A fixed time on the source lets the check on modification time below compare two known values.
  ASSERT_TRUE(setFileTime(from.path() / "a.jpg", 994'000'000));
  // The fourth argument is whether an existing target may be replaced. Here the target does not
  // exist yet.
  ASSERT_TRUE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Copy, false).ok());
  EXPECT_EQ(readFile(to.path() / "a.jpg"), photo(1));
  EXPECT_EQ(readFile(from.path() / "a.jpg"), photo(1));
  EXPECT_EQ(fs::last_write_time(to.path() / "a.jpg"), fs::last_write_time(from.path() / "a.jpg"));
  // Exactly one entry means no temporary file was left beside the copy.
  EXPECT_EQ(folderContents(to.path()).size(), 1U);
}

TEST(TransferFile, AnInterruptedCopyOverAFileLeavesTheOldFileWhole) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  writeFile(to.path() / "a.jpg", photo(2));
  // Fails once after the data is written and once after it is flushed. Each time the old target
  // with photo(2) must survive whole, with no temporary file next to it.
  for (TransferStep step : {TransferStep::Written, TransferStep::Flushed}) {
    TransferSeam seam;
    // Returning true from failAt makes the transfer fail at that step.
    seam.failAt = [step](TransferStep at) { return at == step; };
    EXPECT_FALSE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Copy, true, seam).ok());
    EXPECT_EQ(folderContents(to.path()), (std::map<std::string, std::string>{{"a.jpg", photo(2)}}));
  }
  // Without a seam, the same replacing copy goes through and swaps in photo(1).
  EXPECT_TRUE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Copy, true).ok());
  EXPECT_EQ(folderContents(to.path()), (std::map<std::string, std::string>{{"a.jpg", photo(1)}}));
}

TEST(TransferFile, WithoutReplaceAnExistingTargetIsLeftAlone) {
  TempDir folder;
  writeFile(folder.path() / "a.jpg", photo(1));
  writeFile(folder.path() / "b.jpg", photo(2));
  for (TransferMode mode : {TransferMode::Copy, TransferMode::Move}) {
    // Both modes refuse when replacing is not allowed. The check on folder contents also shows
    // that the refused move kept a.jpg.
    EXPECT_FALSE(transferFile(folder.path() / "a.jpg", folder.path() / "b.jpg", mode, false).ok());
  }
  EXPECT_EQ(folderContents(folder.path()),
            (std::map<std::string, std::string>{{"a.jpg", photo(1)}, {"b.jpg", photo(2)}}));
}

TEST(TransferFile, TheSameFileUnderTwoNamesIsRefused) {
  TempDir folder;
  writeFile(folder.path() / "a.jpg", photo(1));
  // A hard link gives one file a second name, so the check has to compare files and not paths.
  fs::create_hard_link(folder.path() / "a.jpg", folder.path() / "link.jpg");
  for (TransferMode mode : {TransferMode::Copy, TransferMode::Move}) {
    TransferSeam crossing;
    // crossDevice sends the move down the copy path, so the same-file refusal is checked there as
    // well.
    crossing.crossDevice = true;
    EXPECT_FALSE(transferFile(folder.path() / "a.jpg", folder.path() / "a.jpg", mode, true).ok());
    EXPECT_FALSE(transferFile(folder.path() / "a.jpg", folder.path() / "link.jpg", mode, true, crossing).ok());
  }
  // Both names still read photo(1), so neither refused transfer truncated or removed the shared
  // file.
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
  // The same inode number before and after shows the file was renamed, not copied.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(fs::exists(from.path() / "a.jpg"));
}

TEST(TransferFile, AMoveAcrossFileSystemsCopiesThenDeletesTheSource) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  TransferSeam crossing;
  // Both folders are on one file system; crossDevice makes the move copy and then delete anyway.
  crossing.crossDevice = true;
  ASSERT_TRUE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Move, false, crossing).ok());
  EXPECT_TRUE(folderContents(from.path()).empty());
  EXPECT_EQ(folderContents(to.path()), (std::map<std::string, std::string>{{"a.jpg", photo(1)}}));
}

// Every photo is whole at the source or at the target, whichever step of a
// move across file systems fails, and nothing else is left behind.
TEST(TransferFiles, AnInterruptedMoveAcrossFileSystemsLosesNoPhoto) {
  // One fresh pair of folders per step, so a failure at each step is checked on its own.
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
    // The progress callback runs after each file, so file is 1 while the second photo is in
    // flight, and only that photo fails.
    perFile.failAt = [&file, step](TransferStep at) { return file == 1 && at == step; };
    // The arguments are: sources, target folder, mode, rename rule (nullptr for none), overwrite
    // consent, progress callback and seam.
    const TransferRun run = transferFiles(
        sources, to.path(), TransferMode::Move, nullptr, {},
        [&file](int, int) {
          ++file;
          return true;
        },
        perFile);
    // Two of three succeed, so one failed file does not end the run.
    EXPECT_EQ(run.done, 2);
    EXPECT_FALSE(run.files[1].status.ok());
    const auto atSource = folderContents(from.path());
    const auto atTarget = folderContents(to.path());
    // A photo present in both places, or a stray temporary file, would push the count above 3.
    // Together with the checks on whole contents below, this means each photo exists exactly once.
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
  // The progress callback runs after every file, failed ones included.
  const TransferRun all = transferFiles(sources, to.path(), TransferMode::Copy, nullptr, {}, [&](int done, int total) {
    lines.push_back(transferProgressText(done, total, TransferMode::Copy));
    return true;
  });
  EXPECT_EQ(all.total, 3);
  EXPECT_EQ(all.done, 2);
  // b.jpg is empty and fails, so the done count stays at 1 for the second line: the lines read
  // 1/3, 1/3, 2/3.
  EXPECT_EQ(lines, (std::vector<std::string>{"1/3 files copied...", "1/3 files copied...", "2/3 files copied..."}));
  // The wording follows the mode passed to transferCompleteText, not the mode of the run.
  EXPECT_EQ(transferCompleteText(all.done, all.total, TransferMode::Move), "2/3 file(s) moved (operation complete).");
  EXPECT_FALSE(fs::exists(to.path() / "b.jpg"));

  TempDir elsewhere;
  const TransferRun stopped =
      transferFiles(sources, elsewhere.path(), TransferMode::Move, nullptr, {}, [](int, int) { return false; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.files.size(), 1U);
  EXPECT_EQ(folderContents(elsewhere.path()).size(), 1U);
}

TEST(TransferFiles, AnImagesFilterFileGoesWithItAndAReplacedImagesFilterGoes) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  // filterFileOf gives the path of the filter file that belongs to an image.
  writeFile(enhance::filterFileOf((from.path() / "a.jpg").string()), "a's filter");
  writeFile(from.path() / "b.jpg", photo(2));
  // b.jpg replaces a b.jpg whose filter would otherwise apply to it.
  writeFile(to.path() / "b.jpg", photo(9));
  writeFile(enhance::filterFileOf((to.path() / "b.jpg").string()), "old b's filter");
  const TransferRun moved = transferFiles({from.path() / "a.jpg", from.path() / "b.jpg"}, to.path(), TransferMode::Move,
                                          nullptr, OverwriteConsent{{"b.jpg"}}, {});
  ASSERT_EQ(moved.done, 2);
  EXPECT_EQ(readFile(enhance::filterFileOf((to.path() / "a.jpg").string())), "a's filter");
  EXPECT_FALSE(fs::exists(enhance::filterFileOf((from.path() / "a.jpg").string())));
  // The old b.jpg's filter is gone, so it cannot apply to the new b.jpg.
  EXPECT_FALSE(fs::exists(enhance::filterFileOf((to.path() / "b.jpg").string())));
  // A copy leaves the original's filter where it was.
  TempDir copies;
  // A copy brings the filter along and, as the next check shows, keeps the original's filter too.
  ASSERT_EQ(transferFiles({to.path() / "a.jpg"}, copies.path(), TransferMode::Copy, nullptr, {}, {}).done, 1);
  EXPECT_EQ(readFile(enhance::filterFileOf((copies.path() / "a.jpg").string())), "a's filter");
  EXPECT_TRUE(fs::exists(enhance::filterFileOf((to.path() / "a.jpg").string())));
}

TEST(TransferFiles, AutoRenameNeverOverwritesAndCarriesThumbnails) {
  TempDir from;
  TempDir to;
  TempDir thumbs;
  // The thumbnail cache lives in its own folder; cacheFileOf gives a thumbnail's path for an image
  // path.
  const ThumbnailCache cache(thumbs.path());
  for (const char* name : {"a.jpg", "b.jpg"}) {
    writeFile(from.path() / name, name);
    // Both files get the same time, so the "?y?m?d" rule gives both the same stem.
    ASSERT_TRUE(setFileTime(from.path() / name, 994'000'000));
  }
  writeFile(cache.cacheFileOf((from.path() / "a.jpg").string()), "thumbnail");
  const std::string rule = "?y?m?d";
  const std::string day = localDateTimeText(994'000'000).substr(0, 10);
  // The stem joins characters 0–3, 5–6 and 8–9 of the date text, dropping the two separators.
  const std::string stem = day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
  // An existing file under the plain stem forces numbering: a.jpg takes (0001), b.jpg takes
  // (0002), and "older" is left as it was.
  writeFile(to.path() / (stem + ".jpg"), "older");
  const TransferRun run =
      transferFiles(matchingFiles(from.path(), "*.jpg"), to.path(), TransferMode::Move, &rule, {}, {});
  EXPECT_EQ(run.done, 2);
  EXPECT_EQ(folderContents(to.path()),
            (std::map<std::string, std::string>{
                {stem + ".jpg", "older"}, {stem + "(0001).jpg", "a.jpg"}, {stem + "(0002).jpg", "b.jpg"}}));
  // Moves the cached thumbnail from the source image's path to the renamed target's path.
  carryThumbnails(cache, run, TransferMode::Move);
  EXPECT_EQ(readFile(cache.cacheFileOf((to.path() / (stem + "(0001).jpg")).string())), "thumbnail");
  EXPECT_FALSE(fs::exists(cache.cacheFileOf((from.path() / "a.jpg").string())));
}

// The date part of a name the "?y?m?d" template gives a file of this time.
std::string dayStem(std::time_t when) {
  // Uses the same slicing as the test above.
  const std::string day = localDateTimeText(when).substr(0, 10);
  return day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
}

// One case: the printed name, the mode, and whether the "?y?m?d" rule is used.
struct MeanwhileCase {
  const char* name;
  TransferMode mode;
  bool rename;
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const MeanwhileCase& c, std::ostream* out) {
  *out << c.name;
}

class MeanwhileTest : public ::testing::TestWithParam<MeanwhileCase> {};

// Another transfer puts a photo under the target's name while this one
// copies: that photo stays, and this one fails (reported) or, renaming,
// takes the next number.
TEST_P(MeanwhileTest, APhotoThatArrivesMeanwhileIsNeverReplaced) {
  const MeanwhileCase& c = GetParam();
  constexpr std::time_t kTaken = 994'000'000;
  TempDir from;
  TempDir to;
  const fs::path source = from.path() / "DSC0001.JPG";
  writeFile(source, photo(1));
  ASSERT_TRUE(setFileTime(source, kTaken));
  const std::string rule = "?y?m?d";
  const std::string stem = dayStem(kTaken);
  // The name the transfer aims for: the date stem when renaming, otherwise the source's own name.
  const fs::path arrival = to.path() / (c.rename ? stem + ".JPG" : "DSC0001.JPG");
  TransferSeam seam;
  // Forces the copy path, so even a move passes the Written step where the intruding file is
  // planted.
  seam.crossDevice = true;
  seam.failAt = [&](TransferStep step) {
    // Plants the other photo after this copy is written but before it is placed. The exists check
    // plants it only once, even if a renamed attempt passes Written again. Returning false injects
    // no failure.
    if (step == TransferStep::Written && !fs::exists(arrival)) writeFile(arrival, photo(9));
    return false;
  };
  const TransferRun run = transferFiles({source}, to.path(), c.mode, c.rename ? &rule : nullptr, {}, {}, seam);
  ASSERT_EQ(run.files.size(), 1U);
  EXPECT_EQ(readFile(arrival), photo(9));
  std::map<std::string, std::string> expected{{arrival.filename().string(), photo(9)}};
  if (c.rename) {
    EXPECT_TRUE(run.files[0].status.ok()) << run.files[0].status.message();
    // Renaming goes on to the next number instead of replacing the intruder.
    EXPECT_EQ(run.files[0].target, to.path() / (stem + "(0001).JPG"));
    expected[stem + "(0001).JPG"] = photo(1);
  } else {
    EXPECT_FALSE(run.files[0].status.ok());
    // The failure must be reported with a message saying the file appeared meanwhile.
    EXPECT_NE(run.files[0].status.message().find("appeared meanwhile"), std::string::npos)
        << run.files[0].status.message();
  }
  // Nothing else is left in the target folder, and the photo is somewhere.
  EXPECT_EQ(folderContents(to.path()), expected);
  // The source must remain after a copy or a failed move, and must be gone only after a successful
  // move.
  const bool sourceKept = c.mode == TransferMode::Copy || !run.files[0].status.ok();
  EXPECT_EQ(fs::exists(source), sourceKept);
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, MeanwhileTest,
                         ::testing::Values(MeanwhileCase{"Copy", TransferMode::Copy, false},
                                           MeanwhileCase{"Move", TransferMode::Move, false},
                                           MeanwhileCase{"CopyRenamed", TransferMode::Copy, true},
                                           MeanwhileCase{"MoveRenamed", TransferMode::Move, true}),
                         [](const ::testing::TestParamInfo<MeanwhileCase>& param) {
                           // Names each instance after its case, for example
                           // CopyAndMove/MeanwhileTest.Copy/0.
                           return std::string(param.param.name);
                         });

// "Overwrite existing files?" answered Yes covers the files that were there
// when it was asked, not one that arrives during the run.
TEST(TransferFiles, ConsentCoversOnlyTheFilesThereWhenAsked) {
  TempDir from;
  TempDir to;
  const std::vector<fs::path> sources{from.path() / "a.jpg", from.path() / "b.jpg"};
  writeFile(sources[0], photo(1));
  writeFile(sources[1], photo(2));
  writeFile(to.path() / "a.jpg", photo(8));
  OverwriteConsent consent;
  // Lists the source names already taken in the target; here only a.jpg, since b.jpg is not there
  // yet.
  consent.names = takenTargetNames(sources, to.path());
  EXPECT_EQ(consent.names, std::vector<std::string>{"a.jpg"});
  TransferSeam seam;
  seam.failAt = [&](TransferStep step) {
    // b.jpg appears only during the run, after consent was given.
    if (step == TransferStep::Written && !fs::exists(to.path() / "b.jpg")) writeFile(to.path() / "b.jpg", photo(9));
    return false;
  };
  const TransferRun run = transferFiles(sources, to.path(), TransferMode::Copy, nullptr, consent, {}, seam);
  // a.jpg is replaced with consent; b.jpg fails because the name it needs was taken after the
  // question, and the arrival keeps photo(9).
  EXPECT_EQ(run.done, 1);
  EXPECT_EQ(folderContents(to.path()), (std::map<std::string, std::string>{{"a.jpg", photo(1)}, {"b.jpg", photo(9)}}));
}

// One link setup: the case name, where card/link.jpg points, the mode, and the text a failure must
// contain.
struct LinkCase {
  const char* name;
  const char* points;  // relative to the card folder
  TransferMode mode;
  const char* failure;  // nullptr: transferred
};

void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkTest : public ::testing::TestWithParam<LinkCase> {};

// A card folder holding relative links: a link is transferred as the file
// it points to; a move removes the link, never that file; a link to
// anything else is reported.
TEST_P(LinkTest, ALinkIsTransferredAsItsFile) {
  const LinkCase& c = GetParam();
  TempDir root;
  const fs::path card = root.path() / "card";
  const fs::path album = root.path() / "album";
  // A folder named folder.jpg matches "*.jpg", so a link to it is picked up as a source.
  fs::create_directories(card / "originals" / "folder.jpg");
  fs::create_directories(album);
  writeFile(card / "originals" / "photo.jpg", photo(1));
  // The relative target is resolved from card, where the link lives.
  fs::create_symlink(c.points, card / "link.jpg");
  const TransferRun run = transferFiles(transferSources(card, "*.jpg"), album, c.mode, nullptr, {}, {});
  // Only link.jpg is expected as a source; the originals folder is not searched.
  ASSERT_EQ(run.files.size(), 1U);
  EXPECT_EQ(readFile(card / "originals" / "photo.jpg"), photo(1));
  if (c.failure) {
    EXPECT_FALSE(run.files[0].status.ok());
    EXPECT_NE(run.files[0].status.message().find(c.failure), std::string::npos) << run.files[0].status.message();
    EXPECT_TRUE(folderContents(album).empty());
    // A rejected link is left in place.
    EXPECT_TRUE(fs::is_symlink(card / "link.jpg"));
    return;
  }
  ASSERT_TRUE(run.files[0].status.ok()) << run.files[0].status.message();
  EXPECT_FALSE(fs::is_symlink(album / "link.jpg"));
  EXPECT_EQ(readFile(album / "link.jpg"), photo(1));
  // symlink_status does not follow the link, so this checks the link itself: still there after a
  // copy, removed after a move, while photo.jpg stays as the check above shows.
  EXPECT_EQ(fs::is_symlink(fs::symlink_status(card / "link.jpg")), c.mode == TransferMode::Copy);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkTest,
    ::testing::Values(LinkCase{"CopyOfALinkToAFile", "originals/photo.jpg", TransferMode::Copy, nullptr},
                      LinkCase{"MoveOfALinkToAFile", "originals/photo.jpg", TransferMode::Move, nullptr},
                      LinkCase{"LinkToAFolder", "originals/folder.jpg", TransferMode::Move, "is a link to a folder"},
                      LinkCase{"LinkToNothing", "originals/gone.jpg", TransferMode::Copy,
                               "is a link to a file that does not exist"}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

// A name the file system only just allows: the copy's temporary name must
// fit as well.
TEST(TransferFiles, ACopyTakesANameOfTheLongestLength) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  // A rule of 251 characters plus ".jpg" gives a name of 251 + 4 = 255 characters, the usual limit
  // for one name.
  const std::string rule(251, 'n');
  const TransferRun run = transferFiles({from.path() / "a.jpg"}, to.path(), TransferMode::Copy, &rule, {}, {});
  ASSERT_EQ(run.done, 1) << run.files[0].status.message();
  EXPECT_EQ(run.files[0].target.filename().string().size(), 255U);
  EXPECT_EQ(readFile(run.files[0].target), photo(1));
  // One entry means the temporary name fitted and was not left behind.
  EXPECT_EQ(folderContents(to.path()).size(), 1U);
}

// The stale-file cleaning of another window or command in the target folder
// runs while a copy is under way: the copy's temporary file already has the
// photo's old time, yet its process is alive, so it is left alone.
TEST(TransferFile, AnotherSweepSparesTheLiveTemporaryFile) {
  TempDir from;
  TempDir to;
  writeFile(from.path() / "a.jpg", photo(1));
  ASSERT_TRUE(setFileTime(from.path() / "a.jpg", 994'000'000));
  // Starts at -1, so a sweep that never ran fails the check below.
  int removed = -1;
  TransferSeam seam;
  seam.crossDevice = true;
  seam.failAt = [&](TransferStep step) {
    // The sweep runs after the flush, while this process's temporary file sits in the target.
    if (step == TransferStep::Flushed) removed = removeAbandonedTemporaryFiles(to.path());
    return false;
  };
  EXPECT_TRUE(transferFile(from.path() / "a.jpg", to.path() / "a.jpg", TransferMode::Move, false, seam).ok());
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(folderContents(to.path()), (std::map<std::string, std::string>{{"a.jpg", photo(1)}}));
}

// Answers the questions of a transfer command in turn and notes all it is
// told: "error: ..." and "ask: ..." in order, and the status lines.
class ScriptedDialogue : public TransferDialogue {
 public:
  // answers are given to questions in order. stopAfterFiles is the keepGoing call that returns
  // false; -1 never stops.
  explicit ScriptedDialogue(std::vector<bool> answers = {}, int stopAfterFiles = -1)
      : m_answers(std::move(answers)), m_stopAfterFiles(stopAfterFiles) {}

  void showError(const std::string& text) override { said.push_back("error: " + text); }
  // Takes the next scripted answer. A question with no answer left fails the test and is answered
  // No.
  bool confirm(const std::string& question) override {
    said.push_back("ask: " + question);
    if (m_answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << question;
      return false;
    }
    const bool yes = m_answers.front();
    m_answers.erase(m_answers.begin());
    return yes;
  }
  void targetCreated(const fs::path& folder) override { created.push_back(folder); }
  void runStarts() override { ++starts; }
  void runEnds() override { ++ends; }
  void showStatus(const std::string& text) override { statuses.push_back(text); }
  // The counter rises on each call, so with 2 the first call returns true and the second returns
  // false.
  bool keepGoing() override { return ++m_files != m_stopAfterFiles; }

  std::vector<std::string> said;
  std::vector<std::string> statuses;
  std::vector<fs::path> created;
  int starts = 0;
  int ends = 0;

 private:
  std::vector<bool> m_answers;
  int m_stopAfterFiles;
  int m_files = 0;
};

// Each value is one target setup, built in the switch in the test below.
enum class Target { Other, Missing, Same, BlockedByAFile, HoldsTheName };

// One command check: which text set, whether the source exists, the target setup, whether a rename
// template is set, the scripted answers, the expected record, and whether the run went ahead.
struct CheckCase {
  const char* name;
  bool card;  // the flash card window's texts, else the grid's
  bool sourceExists;
  Target target;
  bool rename;
  std::vector<bool> answers;
  std::vector<std::string> said;  // "%1" is the target as shown
  bool ran;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
  *out << c.name;
}

class TransferCommandCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Each check stops the command with its own text, before anything is
// touched; the questions go on only with Yes.
TEST_P(TransferCommandCheckTest, StopsAtTheFirstFailedCheck) {
  const CheckCase& c = GetParam();
  TempDir root;
  const fs::path source = root.path() / "card";
  if (c.sourceExists) fs::create_directories(source);
  const fs::path elsewhere = root.path() / "album";
  fs::path target = elsewhere;
  switch (c.target) {
    case Target::Other: fs::create_directories(target); break;
    case Target::Missing: break;
    // Names the source folder through a different path, so the same-folder check must see through
    // ".".
    case Target::Same: target = source / "."; break;
    case Target::BlockedByAFile:
      writeFile(root.path() / "file", "x");
      // A path below a regular file cannot be created.
      target = root.path() / "file" / "album";
      break;
    case Target::HoldsTheName:
      fs::create_directories(target);
      writeFile(target / "a.jpg", "older");
      break;
  }
  if (c.sourceExists) writeFile(source / "a.jpg", photo(1));
  TransferCommand command;
  command.sourceFolder = source;
  command.targetFolder = target;
  command.targetShown = "the target";
  // Picks the flash card window's wording or the grid's.
  command.texts = c.card ? kFlashCardCheckTexts : kFileCommandCheckTexts;
  if (c.card) {
    command.pattern = "*.jpg";
  } else {
    command.files = {source / "a.jpg"};
  }
  // With a rename template the HoldsTheName case asks nothing, and the older file survives.
  if (c.rename) command.renameTemplate = "?o-1";
  ScriptedDialogue dialogue(c.answers);
  const TransferCommandResult result = runTransferCommand(command, dialogue);

  std::vector<std::string> said;
  for (const std::string& text : c.said) {
    std::string expected = text;
    // Replaces the first "%1" with the shown target text set on the command.
    if (const size_t at = expected.find("%1"); at != std::string::npos) expected.replace(at, 2, "the target");
    said.push_back(expected);
  }
  EXPECT_EQ(dialogue.said, said);
  EXPECT_EQ(result.ran, c.ran);
  EXPECT_EQ(dialogue.starts, c.ran ? 1 : 0);
  EXPECT_EQ(dialogue.ends, dialogue.starts);
  // targetCreated is reported only when a missing folder was made and the run went on.
  EXPECT_EQ(dialogue.created.size(), c.target == Target::Missing && c.ran ? 1U : 0U);
  if (c.target == Target::Missing) {
    EXPECT_EQ(fs::exists(target), c.ran);
  }
  if (c.target == Target::HoldsTheName) {
    // The older file is replaced only when the run went ahead without renaming.
    EXPECT_EQ(readFile(target / "a.jpg"), c.ran && !c.rename ? photo(1) : "older");
  }
}

// clang-format off
const CheckCase kCheckCases[] = {
    {"CardSourceMissing", true, false, Target::Other, false, {}, {"error: The \"from\" folder is invalid."}, false},
    {"CardSameFolders", true, true, Target::Same, false, {},
     {"error: The \"from\" and \"to\" folders are the same."}, false},
    {"CardNewFolderRefused", true, true, Target::Missing, false, {false}, {"ask: Create a new folder named %1?"}, false},
    {"CardNewFolderMade", true, true, Target::Missing, false, {true}, {"ask: Create a new folder named %1?"}, true},
    {"CardNewFolderImpossible", true, true, Target::BlockedByAFile, false, {true},
     {"ask: Create a new folder named %1?", "error: Cannot create the directory: %1."}, false},
    {"GridSourceNotChecked", false, false, Target::Other, false, {}, {}, true},
    {"GridSameFolders", false, true, Target::Same, false, {},
     {"error: ERROR - target and destination are the same."}, false},
    {"GridNewFolderMade", false, true, Target::Missing, false, {true}, {"ask: Create a new folder: %1?"}, true},
    {"GridNewFolderImpossible", false, true, Target::BlockedByAFile, false, {true},
     {"ask: Create a new folder: %1?", "error: ERROR - could not create folder."}, false},
    {"OverwriteRefused", false, true, Target::HoldsTheName, false, {false}, {"ask: Overwrite existing files?"}, false},
    {"OverwriteAgreed", true, true, Target::HoldsTheName, false, {true}, {"ask: Overwrite existing files?"}, true},
    {"RenamingNeverOverwrites", true, true, Target::HoldsTheName, true, {}, {}, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Checks, TransferCommandCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase>& param) {
                           // The rows show that the grid texts skip the check on the source
                           // folder: GridSourceNotChecked runs with no source, and nothing is
                           // said.
                           return std::string(param.param.name);
                         });

// The run: the progress after each file, a stop after the second, the
// thumbnails carried, the end; and what a warning says of the shortfall.
TEST(TransferCommand, RunsWithProgressAndStopsWhenAsked) {
  TempDir from;
  TempDir to;
  TempDir thumbs;
  const ThumbnailCache cache(thumbs.path());
  writeFile(from.path() / "a.jpg", photo(1));
  writeFile(from.path() / "b.jpg", "");
  writeFile(from.path() / "c.jpg", photo(3));
  writeFile(cache.cacheFileOf((from.path() / "a.jpg").string()), "thumbnail");
  TransferCommand command;
  command.mode = TransferMode::Move;
  command.sourceFolder = from.path();
  command.targetFolder = to.path();
  command.texts = kFileCommandCheckTexts;
  command.files = {from.path() / "a.jpg", from.path() / "b.jpg", from.path() / "c.jpg"};
  command.thumbnails = &cache;
  // keepGoing returns false on its second call, so the run stops after b.jpg.
  ScriptedDialogue dialogue({}, 2);
  const TransferCommandResult result = runTransferCommand(command, dialogue);

  EXPECT_TRUE(result.ran);
  EXPECT_TRUE(result.run.stopped);
  // a.jpg moves (1/3); the empty b.jpg fails (still 1/3); then the stop. Thumbnails are updated
  // before the completion line.
  EXPECT_EQ(dialogue.statuses,
            (std::vector<std::string>{"1/3 files moved...", "1/3 files moved...", "Updating thumbnail locations...",
                                      "1/3 file(s) moved (operation complete)."}));
  EXPECT_EQ(folderContents(to.path()), (std::map<std::string, std::string>{{"a.jpg", photo(1)}}));
  EXPECT_TRUE(fs::exists(from.path() / "c.jpg"));
  EXPECT_EQ(readFile(cache.cacheFileOf((to.path() / "a.jpg").string())), "thumbnail");
  EXPECT_EQ(dialogue.starts, 1);
  EXPECT_EQ(dialogue.ends, 1);
  // 1 moved and 2 not: b.jpg failed and c.jpg was left by the stop.
  EXPECT_EQ(transferShortfallText(result.run, TransferMode::Move),
            "1 of 3 file(s) moved, 2 not moved.\n1 file(s) could not be moved.\n"
            "The run was stopped: 1 file(s) were left as they were.");
}

}  // namespace
}  // namespace lumora::files
