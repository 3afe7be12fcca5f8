/*
 * Tests the recognition of temporary names of the form name.tmp-PID-NUMBER and the sweep that
 * deletes abandoned ones. A temporary file counts as abandoned only when its name has this form,
 * it is a regular file, and the process it names is no longer running; its age never matters.
 * endedProcess supplies the number of a process known to have ended.
 */
#include "files/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/line_file.h"
#include "support/temp_dir.h"

namespace lumora::files {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

// The number of a process that has ended (and been reaped).
pid_t endedProcess() {
  // The child exits at once, and waitpid reaps it, so the returned number no longer names a
  // running process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(TemporaryNames, OnlyOurOwnFormCounts) {
  struct Case {
    const char* name;
    bool ours;
  };
  // The rows pin the form: a nonempty name before ".tmp-" in lower case; a nonzero process number
  // without leading zeros; then a second number of at most six digits without a leading zero, and
  // nothing after it.
  const Case cases[] = {
      {"IMG_0001.JPG.tmp-4242-123456", true},
      {"lumora.ini.tmp-7-0", true},
      {"{L}a.jpg.tmp-99999-42", true},
      {"IMG_0004.JPG", false},
      {"notes.tmp", false},
      {"a.jpg.tmp-", false},
      {"a.jpg.tmp-12", false},
      {"a.jpg.tmp-12-", false},
      {"a.jpg.tmp--12", false},
      {"a.jpg.tmp-0-5", false},
      {"a.jpg.tmp-012-5", false},
      {"a.jpg.tmp-12-05", false},
      {"a.jpg.tmp-12-1234567", false},
      {"a.jpg.tmp-12-34.bak", false},
      {"a.jpg.tmp-1x-34", false},
      {".tmp-12-34", false},
      {"a.jpg.TMP-12-34", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isOwnTemporaryName(c.name), c.ours);
  }
  // A temporary name made for the longest file name is still ours.
  EXPECT_TRUE(isOwnTemporaryName(temporaryPathBeside(std::string(255, 'n')).filename().string()));
  EXPECT_LE(temporaryPathBeside(std::string(255, 'n')).filename().string().size(), 255U);
}

// A file is abandoned when the process named in it is gone, however young;
// a running process's file stays, however old its time.
TEST(AbandonedTemporaryFiles, OnlyThoseOfEndedProcessesGo) {
  const std::string live = std::to_string(::getpid());
  const std::string ended = std::to_string(endedProcess());
  struct Case {
    std::string name;
    std::chrono::hours age;
    bool removed;
  };
  // Three are removed: the two of the ended process, and the one naming 9999999999, which names no
  // running process. The age column shows that age makes no difference either way.
  const Case cases[] = {
      {"IMG_0001.JPG.tmp-" + ended + "-12", 0h, true},    {"IMG_0002.JPG.tmp-" + ended + "-13", 24h, true},
      {"IMG_0003.JPG.tmp-" + live + "-14", 0h, false},    {"IMG_0004.JPG.tmp-" + live + "-15", 24h * 365 * 10, false},
      {"IMG_0005.JPG.tmp-9999999999-1", 0h, true},        {"IMG_0006.JPG", 24h, false},
      {"IMG_0007.JPG.tmp-" + ended + "-012", 24h, false},
  };
  TempDir dir;
  const fs::file_time_type now = fs::file_time_type::clock::now();
  for (const Case& c : cases) {
    std::ofstream(dir.path() / c.name) << "partial";
    fs::last_write_time(dir.path() / c.name, now - c.age);
  }
  // A folder and a link of our form are never ours to remove.
  fs::create_directory(dir.path() / ("old.jpg.tmp-" + ended + "-5"));
  fs::create_symlink(dir.path() / "IMG_0006.JPG", dir.path() / ("link.jpg.tmp-" + ended + "-6"));

  // Folders and links in this form are not counted, even when they name the ended process.
  EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path()), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed);
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / ("old.jpg.tmp-" + ended + "-5")));
  EXPECT_TRUE(fs::is_symlink(dir.path() / ("link.jpg.tmp-" + ended + "-6")));
  // A missing folder counts as nothing removed.
  EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path() / "missing"), 0);
}

TEST(AbandonedTemporaryFiles, AFreshAtomicWriteIsNeverTouched) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.path() / "kept.txt", "whole").ok());
  // Process 1 is always running on a Unix system, so this file counts as live and stays.
  std::ofstream(dir.path() / "kept.txt.tmp-1-1") << "a write under way";
  EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path()), 0);
  EXPECT_EQ(readWholeFile(dir.path() / "kept.txt"), "whole");
  EXPECT_TRUE(fs::exists(dir.path() / "kept.txt.tmp-1-1"));
}

}  // namespace
}  // namespace lumora::files
