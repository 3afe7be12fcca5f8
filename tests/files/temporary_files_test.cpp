#include "files/temporary_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/line_file.h"
#include "support/temp_dir.h"

namespace lumora::files {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

struct LeftoverCase {
  const char* name;
  std::chrono::minutes age;
  bool ours;
  bool removed;
};

TEST(AbandonedTemporaryFiles, OnlyOurOwnOldOnesGo) {
  const LeftoverCase cases[] = {
      {"IMG_0001.JPG.tmp-4242-123456", 61min, true, true},
      {"lumora.ini.tmp-7-0", 24h, true, true},
      {"{L}a.jpg.tmp-99999-42", 2h, true, true},
      // Too young: a write may still be under way.
      {"IMG_0002.JPG.tmp-4242-7", 59min, true, false},
      {"IMG_0003.JPG.tmp-4242-8", 0min, true, false},
      // Not our pattern, however old.
      {"IMG_0004.JPG", 24h, false, false},
      {"notes.tmp", 24h, false, false},
      {"a.jpg.tmp-", 24h, false, false},
      {"a.jpg.tmp-12", 24h, false, false},
      {"a.jpg.tmp-12-", 24h, false, false},
      {"a.jpg.tmp--12", 24h, false, false},
      {"a.jpg.tmp-0-5", 24h, false, false},
      {"a.jpg.tmp-012-5", 24h, false, false},
      {"a.jpg.tmp-12-05", 24h, false, false},
      {"a.jpg.tmp-12-1234567", 24h, false, false},
      {"a.jpg.tmp-12-34.bak", 24h, false, false},
      {"a.jpg.tmp-1x-34", 24h, false, false},
      {".tmp-12-34", 24h, false, false},
      {"a.jpg.TMP-12-34", 24h, false, false},
  };
  TempDir dir;
  const fs::file_time_type now = fs::file_time_type::clock::now();
  for (const LeftoverCase& c : cases) {
    std::ofstream(dir.path() / c.name) << "partial";
    fs::last_write_time(dir.path() / c.name, now - c.age);
  }
  // A folder and a link of our pattern are never ours to remove.
  fs::create_directory(dir.path() / "old.jpg.tmp-5-5");
  fs::create_symlink(dir.path() / "IMG_0004.JPG", dir.path() / "link.jpg.tmp-5-6");
  fs::last_write_time(dir.path() / "old.jpg.tmp-5-5", now - 24h);

  EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path(), now), 3);
  for (const LeftoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isOwnTemporaryName(c.name), c.ours);
    EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed);
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "old.jpg.tmp-5-5"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.jpg.tmp-5-6"));
  EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path() / "missing", now), 0);
}

TEST(AbandonedTemporaryFiles, AFreshAtomicWriteIsNeverTouched) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.path() / "kept.txt", "whole").ok());
  std::ofstream(dir.path() / "kept.txt.tmp-1-1") << "a write under way";
  EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path()), 0);
  EXPECT_EQ(readWholeFile(dir.path() / "kept.txt"), "whole");
  EXPECT_TRUE(fs::exists(dir.path() / "kept.txt.tmp-1-1"));
}

}  // namespace
}  // namespace lumora::files
