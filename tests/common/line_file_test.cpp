/*
 * Tests the line-based file format: LineReader hands out one line per call and parses it as text,
 * flag, integer or real, LineWriter writes the same encodings with each line ending in CR LF, and
 * writeFileAtomically and readWholeFile move whole files. The reader tests read past the end on
 * purpose, to show that a failed read returns false and leaves the target as it was. The file
 * tests then look at the folder and the file's permissions afterwards, so a leftover temporary or
 * a lost mode shows.
 */
#include "common/line_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

using test_support::TempDir;

TEST(LineReader, ReadsEachEncodingAndKeepsValuesPastTheEnd) {
  // Each line uses an encoding LineWriter produces; "-42x" shows that readInt still succeeds and
  // keeps only the leading number.
  LineReader reader("some text\r\nTRUE\r\n-42x\r\n 1.50000000000000E+0000\r\n");
  std::string text = "default";
  bool flag = false;
  int32_t number = 7;
  double real = 9.0;
  ASSERT_TRUE(reader.readText(text));
  ASSERT_TRUE(reader.readFlag(flag));
  ASSERT_TRUE(reader.readInt(number));
  ASSERT_TRUE(reader.readReal(real));
  EXPECT_EQ(text, "some text");
  EXPECT_TRUE(flag);
  EXPECT_EQ(number, -42);
  EXPECT_DOUBLE_EQ(real, 1.5);
  // atEnd holds after four reads because the closing CR LF ends the fourth line and does not start
  // a fifth.
  EXPECT_TRUE(reader.atEnd());

  // Missing lines keep the previous values.
  EXPECT_FALSE(reader.readText(text));
  EXPECT_FALSE(reader.readInt(number));
  EXPECT_EQ(text, "some text");
  EXPECT_EQ(number, -42);
  // Failed reads are not counted: six calls, two of them past the end, leave linesRead at 4.
  EXPECT_EQ(reader.linesRead(), 4);
}

TEST(LineReader, SplitsOnCrLfLfAndCrAndReadsAnUnterminatedLastLine) {
  // Any of the three terminators ends a line, and "d", with none, is still a line.
  LineReader reader("a\r\nb\nc\rd");
  std::string a, b, c, d;
  EXPECT_TRUE(reader.readText(a));
  EXPECT_TRUE(reader.readText(b));
  EXPECT_TRUE(reader.readText(c));
  EXPECT_TRUE(reader.readText(d));
  EXPECT_EQ(a + b + c + d, "abcd");
  EXPECT_TRUE(reader.atEnd());
}

TEST(LineReader, EmptyLinesAreLinesButAFinalTerminatorIsNot) {
  // Two CR LF pairs make two empty lines; the third read fails because a final terminator opens no
  // further line.
  LineReader reader("\r\n\r\n");
  std::string line = "x";
  EXPECT_TRUE(reader.readText(line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(reader.readText(line));
  EXPECT_FALSE(reader.readText(line));
}

TEST(LineReader, FlagsAreCaseSensitiveUnlessAsked) {
  LineReader reader("true\r\ntrue\r\nTRUE \r\n");
  bool strict = true;
  bool lenient = false;
  bool spaced = true;
  // strict starts true and ends false: a line that is not "TRUE" stores false rather than leaving
  // the old value.
  reader.readFlag(strict);
  reader.readFlag(lenient, /*ignoreCase=*/true);
  // The trailing space makes "TRUE " a non-match, so spaced becomes false.
  reader.readFlag(spaced);
  EXPECT_FALSE(strict);
  EXPECT_TRUE(lenient);
  EXPECT_FALSE(spaced);
}

TEST(LineWriter, WritesCrLfLines) {
  LineWriter writer;
  writer.text("C:/photos/a.jpg <4.00 x 6.00>");
  writer.flag(true);
  writer.flag(false);
  writer.integer(-300);
  writer.real(4.0);
  EXPECT_EQ(writer.content(), "C:/photos/a.jpg <4.00 x 6.00>\r\nTRUE\r\nFALSE\r\n-300\r\n 4.00000000000000E+0000\r\n");
}

TEST(WriteFileAtomically, ReplacesTheFileWholeAndLeavesNoTemporary) {
  TempDir dir;
  const fs::path file = dir.path() / "lumora.ini";
  ASSERT_TRUE(writeFileAtomically(file, "old\r\n").ok());
  ASSERT_TRUE(writeFileAtomically(file, "new\r\n").ok());
  EXPECT_EQ(readWholeFile(file), "new\r\n");
  // Exactly one entry remains in the folder, the target itself, so nothing temporary survives the
  // two writes.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomically, AFailedWriteKeepsThePreviousFile) {
  if (::geteuid() == 0) {
    // root writes through directory permissions; a missing folder fails for all.
    TempDir dir;
    const fs::path file = dir.path() / "missing" / "x.lay";
    const Status status = writeFileAtomically(file, "data");
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("x.lay"), std::string::npos);
    EXPECT_FALSE(fs::exists(file));
    return;
  }
  TempDir dir;
  const fs::path file = dir.path() / "keep.lay";
  ASSERT_TRUE(writeFileAtomically(file, "previous").ok());
  // Taking write permission off the folder makes any new file in it fail, while the existing file
  // can still be read afterwards.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(writeFileAtomically(file, "replacement").ok());
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_EQ(readWholeFile(file), "previous");
}

TEST(WriteFileAtomically, AFileWrittenAgainKeepsItsPermissions) {
  TempDir dir;
  const fs::path kept = dir.path() / "private.ses";
  ASSERT_TRUE(writeFileAtomically(kept, "first").ok());
  // Mode 0600 is set between the writes, so the check below shows that the rewrite carried it
  // over.
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(writeFileAtomically(kept, "second").ok());
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readWholeFile(kept), "second");
}

TEST(ReadWholeFile, RefusesMissingFilesAndFolders) {
  TempDir dir;
  EXPECT_FALSE(readWholeFile(dir.path() / "absent").has_value());
  // A folder is refused just like a missing path, rather than read as empty.
  EXPECT_FALSE(readWholeFile(dir.path()).has_value());
  EXPECT_FALSE(LineReader::open(dir.path() / "absent").has_value());
}

}  // namespace
}  // namespace lumora
