/*
 * Tests the rename-template helpers: expanding ?-codes from a date text and an old name, checking
 * templates, previewing a sample, and choosing a free target path in a folder with numbered
 * suffixes. Camera pictures are made by patching the date text inside a fixture JPEG, so the Exif
 * date read back is the one each test wants. Files without a usable Exif date are named from their
 * modification time, which the tests set with setFileTime. findRenameTarget gives either a path or
 * a problem text naming the file; autoRenameTarget gives only the path, empty when there is none.
 */
#include "files/auto_rename.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace lumora::files {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::setFileTime;
using test_support::TempDir;
using test_support::writeFile;

// A camera JPEG whose Exif date says `date` (the Kodak fixture, its date
// bytes replaced), written as `target`.
void writeCameraPicture(const fs::path& target, const std::string& date) {
  std::string data = readFile(fs::path(LUMORA_FIXTURES_DIR) / "exif" / "kodak-dc240.jpg");
  const std::string stored = "1999:05:25 21:00:09";
  // Each copy of the stored date is replaced, so every date field in the file reads the new one;
  // the dates given here are 19 characters like the stored one, so the bytes around them keep
  // their offsets.
  for (size_t at = data.find(stored); at != std::string::npos; at = data.find(stored, at + 1)) {
    data.replace(at, stored.size(), date);
  }
  writeFile(target, data);
}

struct ExpandCase {
  const char* renameTemplate;
  const char* expected;
};

TEST(RenameTemplate, ExpandsCodesOfEitherCaseAndDropsUnknownOnes) {
  const ExpandCase cases[] = {
      {"?y-?m-?d ?h.?n.?s", "2001-06-30 14.05.09"},
      {"?Y?M?D_?H?N?S", "20010630_140509"},
      {"?o_?x", "DSC00012_"},
      {"a?b", "a"},
      {"trip ?o?", "trip DSC00012"},
      {"??", ""},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.renameTemplate);
    EXPECT_EQ(expandRenameTemplate(c.renameTemplate, "2001:06:30 14:05:09", "DSC00012"), c.expected);
  }
}

TEST(RenameTemplate, ForbiddenCharactersDoubleQuestionMarkAndEmptyAreFormattingErrors) {
  // Rejected are a doubled ?, path separators, the characters : * < > |, the empty template and
  // any template starting with a dot; renameSample gives "Formatting error" for each.
  for (const char* bad : {"a??b", "a/b", "a\\b", "?y:?m", "*", "<", ">", "a|b", "", ".", ".?y"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(isValidRenameTemplate(bad));
    EXPECT_EQ(renameSample(bad, 0), "Formatting error");
  }
  EXPECT_TRUE(isValidRenameTemplate("a?b"));
  EXPECT_TRUE(isValidRenameTemplate("?o_?x"));
}

TEST(RenameTemplate, SampleUsesTheMomentGivenAndOldname) {
  const std::time_t moment = 1'000'000'000;
  // The date text is 19 characters, "YYYY:MM:DD hh:mm:ss", so substr(0, 4) is the year and
  // substr(17, 2) the seconds; in a sample ?o becomes the literal "oldname".
  const std::string now = localDateTimeText(moment);
  ASSERT_EQ(now.size(), 19U);
  EXPECT_EQ(renameSample("?o ?y?s", moment), "oldname " + now.substr(0, 4) + now.substr(17, 2));
  EXPECT_EQ(renameSample(std::string(kDefaultRenameTemplate), moment),
            expandRenameTemplate(kDefaultRenameTemplate, now, "x"));
}

TEST(AutoRenameTarget, CameraDateNamesTheFileAndTheSameSecondGetsASuffix) {
  TempDir from;
  TempDir to;
  writeCameraPicture(from.path() / "DSC00012.JPG", "2001:06:30 14:05:09");
  writeCameraPicture(from.path() / "DSC00013.JPG", "2001:06:30 14:05:09");
  const std::string rule(kDefaultRenameTemplate);
  // The first file gets the bare date name and keeps its extension as written (.JPG); once that
  // file exists, the second file with the same second gets the suffix (0001).
  const fs::path first = autoRenameTarget(from.path() / "DSC00012.JPG", to.path(), rule);
  EXPECT_EQ(first, to.path() / "2001-06-30 14.05.09.JPG");
  fs::copy_file(from.path() / "DSC00012.JPG", first);
  EXPECT_EQ(autoRenameTarget(from.path() / "DSC00013.JPG", to.path(), rule),
            to.path() / "2001-06-30 14.05.09(0001).JPG");
  EXPECT_EQ(autoRenameTarget(from.path() / "DSC00012.JPG", to.path(), "?o_?x"), to.path() / "DSC00012_.JPG");
}

TEST(AutoRenameTarget, InPlaceTheFileItselfIsInUse) {
  TempDir folder;
  writeFile(folder.path() / "photo.jpg", "x");
  // "?o" yields the file's own name, and in place that name counts as taken, so the first suffix
  // is used.
  EXPECT_EQ(autoRenameTarget(folder.path() / "photo.jpg", folder.path(), "?o"), folder.path() / "photo(0001).jpg");
}

TEST(AutoRenameTarget, WithoutCameraDateTheModificationTimeNamesIt) {
  TempDir folder;
  const fs::path file = folder.path() / "scan.png";
  writeFile(file, "not a camera file");
  const std::time_t when = 994'000'000;
  ASSERT_TRUE(setFileTime(file, when));
  // The expected name is built from the same local-time text, so the test holds in any time zone;
  // offsets 0, 5, 8, 11, 14 and 17 pick year, month, day, hour, minute and second.
  const std::string date = localDateTimeText(when);
  EXPECT_EQ(fileDateText(file), date);
  EXPECT_EQ(autoRenameTarget(file, folder.path(), "?y?m?d-?h?n?s").filename(),
            date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "-" + date.substr(11, 2) + date.substr(14, 2) +
                date.substr(17, 2) + ".png");
}

TEST(AutoRenameTarget, ACameraDateWithOtherThanDigitsIsNotTrusted) {
  TempDir folder;
  const fs::path file = folder.path() / "evil.jpg";
  // Dots and slashes in the date could put path parts into the name, so this date is ignored in
  // favour of the modification time, and the result stays directly inside the folder.
  writeCameraPicture(file, "..//:06:30 14:05:09");
  const std::time_t when = 994'000'000;
  ASSERT_TRUE(setFileTime(file, when));
  EXPECT_EQ(fileDateText(file), localDateTimeText(when));
  EXPECT_EQ(autoRenameTarget(file, folder.path(), "?y").parent_path(), folder.path());
}

TEST(AutoRenameTarget, NoNameWhenEverySuffixIsTakenOrTheNameIsEmpty) {
  TempDir folder;
  writeFile(folder.path() / "a.jpg", "x");
  EXPECT_TRUE(autoRenameTarget(folder.path() / "a.jpg", folder.path(), "?x").empty());
  EXPECT_TRUE(autoRenameTarget(folder.path() / "a.jpg", folder.path(), "a??").empty());
  for (int k = 1; k <= 9999; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "a(%04d).jpg", k);
    writeFile(folder.path() / name, "");
  }
  // With a.jpg itself in use and a(0001) to a(9999) all present, no name is left: no five-digit
  // suffix is tried.
  EXPECT_TRUE(autoRenameTarget(folder.path() / "a.jpg", folder.path(), "?o").empty());
}

// Each name the template cannot give says why, naming the file.
TEST(FindRenameTarget, SaysWhyThereIsNoName) {
  TempDir folder;
  const fs::path file = folder.path() / "a.jpg";
  writeFile(file, "x");
  struct Case {
    std::string renameTemplate;
    const char* problem;
  };
  const Case cases[] = {
      {std::string(300, 'n'), "too long (304 bytes, at most 255)"},
      {"?x", "empty name"},
      {"?x.", "hidden name (\"..jpg\")"},
      {"a??", "Formatting error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renameTemplate);
    const RenameTarget target = findRenameTarget(file, folder.path(), c.renameTemplate);
    EXPECT_TRUE(target.path.empty());
    EXPECT_NE(target.problem.find(c.problem), std::string::npos) << target.problem;
    // Every problem text starts with the source file's path.
    EXPECT_EQ(target.problem.rfind(file.string(), 0), 0U) << target.problem;
  }
  // The longest name fits; a number would not.
  const std::string longest(251, 'n');
  EXPECT_EQ(findRenameTarget(file, folder.path(), longest).path, folder.path() / (longest + ".jpg"));
  writeFile(folder.path() / (longest + ".jpg"), "taken");
  EXPECT_NE(findRenameTarget(file, folder.path(), longest).problem.find("too long"), std::string::npos);
}

}  // namespace
}  // namespace lumora::files
