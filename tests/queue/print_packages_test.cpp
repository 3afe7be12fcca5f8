// Print packages: the file round-trips exactly, a damaged file is read as
// far as it goes with a problem for each line passed over, and adding a
// package puts every size its count of times into the queue.

#include "queue/print_packages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/line_file.h"
#include "support/temp_dir.h"

namespace lumora::queue {
namespace {

namespace fs = std::filesystem;

// Shared three-size package. Its counts 1 + 2 + 8 give 11 prints, so one image added with it takes
// eleven queue entries.
const PrintPackage kPortrait{"Portrait", {{1, 5, 7}, {2, 3.5, 5}, {8, 2.5, 3.5}}};

// Packs a package list into "name:sizeCount," per package. One string comparison then checks both
// which packages survived and how many sizes each kept. For example, {kPortrait} gives
// "Portrait:3,".
std::string names(const std::vector<PrintPackage>& packages) {
  std::string out;
  for (const PrintPackage& package : packages) out += package.name + ":" + std::to_string(package.sizes.size()) + ",";
  return out;
}

TEST(PrintPackagesFile, WritesAndReadsBackExactly) {
  // The millimetre values divided by 25.4 are not exact in binary. Equality after the round trip
  // therefore shows the writer keeps enough digits for each double to come back bit for bit. The
  // second entry uses the accepted extremes: count 999 and sides 0.2 and 100.
  const std::vector<PrintPackage> packages{
      kPortrait,
      // Millimetres typed in the editor, a bracket and letters beyond ASCII
      // in the name.
      {"Klasse 4b [groß]", {{3, 89 / 25.4, 127 / 25.4}, {999, 0.2, 100}}},
  };
  const std::string content = printPackagesContent(packages);
  // Expected text: a bracketed name line, then one "count of width x height" line per size. Every
  // line ends in CRLF, and whole inches are written without decimals.
  EXPECT_NE(content.find("[Portrait]\r\n1 of 5 x 7\r\n2 of 3.5 x 5\r\n8 of 2.5 x 3.5\r\n"), std::string::npos);
  const PackagesRead parsed = parsePrintPackages(content);
  EXPECT_EQ(parsed.packages, packages);
  EXPECT_TRUE(parsed.problems.empty());

  // A fresh folder is used so the single-entry count below can only be met by the packages file
  // itself.
  test_support::TempDir folder;
  const fs::path file = folder.path() / kPrintPackagesFileName;
  ASSERT_TRUE(writePrintPackages(file, packages).ok());
  const PackagesRead read = readPrintPackages(file);
  EXPECT_EQ(read.packages, packages);
  EXPECT_TRUE(read.problems.empty());
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// A path under a folder that does not exist reads as empty with no problem. The directory and pipe
// further down each report one problem.
TEST(PrintPackagesFile, AMissingFileHasNoPackagesAndNoProblem) {
  const PackagesRead read = readPrintPackages("/nonexistent/lumora/" + std::string(kPrintPackagesFileName));
  EXPECT_TRUE(read.packages.empty());
  EXPECT_TRUE(read.problems.empty());
}

// The problem strings are matched as substrings, in order. Their wording may grow, but the number
// of problems must match exactly.
struct DamagedCase {
  const char* name;
  std::string content;
  std::string packages;                   // names(read.packages)
  std::vector<std::string> problemsHave;  // one text each problem holds, in order
};

// Lets gtest report a failing parameter by its name instead of a byte dump of the struct.
void PrintTo(const DamagedCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedPackagesFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPackagesFile, IsReadAsFarAsItGoes) {
  const DamagedCase& c = GetParam();
  const PackagesRead read = parsePrintPackages(c.content);
  EXPECT_EQ(names(read.packages), c.packages);
  // ASSERT rather than EXPECT keeps the loop below from indexing past the end of problems when the
  // counts differ. The printed list shows what was actually reported.
  ASSERT_EQ(read.problems.size(), c.problemsHave.size()) << ::testing::PrintToString(read.problems);
  for (size_t i = 0; i < c.problemsHave.size(); ++i) {
    EXPECT_NE(read.problems[i].find(c.problemsHave[i]), std::string::npos) << read.problems[i];
  }
}

// Problem line numbers count from 1, including heading lines. Counts 1 to 999 and sides 0.2 to 100
// pass, while 0, 1000, 0.1, 101 and nan are each reported. Names compare without letter case, and
// the first package keeps its place. A lone CR ends a line, spacing and case around "of" and "x"
// are loose, and "#" lines are skipped silently. The zero-byte string is built with an explicit
// length of 20 so the NUL survives, and it is read as a blank in the name.
INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedPackagesFile,
    ::testing::Values(
        DamagedCase{"garbage line among sizes",
                    "[A]\r\n1 of 5 x 7\r\nhello\r\n2 of 3.5 x 5\r\n",
                    "A:2,",
                    {"line 3: \"hello\" is no size"}},
        DamagedCase{"counts and sizes out of range",
                    "[A]\n0 of 5 x 7\n1000 of 5 x 7\n1 of 0.1 x 5\n1 of 5 x 101\n1 of nan x 5\n1 of 5 x 7\n",
                    "A:1,",
                    {"line 2", "line 3", "line 4", "line 5", "line 6"}},
        DamagedCase{"a size before any name", "1 of 5 x 7\n[A]\n1 of 4 x 6\n", "A:1,", {"line 1: a size before"}},
        DamagedCase{"a nameless package takes its sizes with it",
                    "[ ]\n1 of 5 x 7\n2 of 4 x 6\n[B]\n1 of 4 x 6\n",
                    "B:1,",
                    {"line 1: a package without a name"}},
        DamagedCase{"a second package of one name, in any letter case",
                    "[Family]\n1 of 5 x 7\n[FAMILY]\n9 of 4 x 6\n",
                    "Family:1,",
                    {"line 3: a second package"}},
        DamagedCase{"a package without sizes", "[A]\n[B]\n1 of 4 x 6\n", "B:1,", {"\"A\" has no size"}},
        DamagedCase{"an unclosed name", "[A\n1 of 4 x 6\n", "", {"line 1: \"[A\" is no package name"}},
        DamagedCase{"cut in the middle of a line", "[A]\r\n1 of 5 x 7\r\n2 of 3.5 x", "A:1,", {"line 3"}},
        DamagedCase{"lone CR line ends and blanks", "  [A]  \r1 OF 5X7\r\r# note\r 2 of 4 x 6 ", "A:2,", {}},
        DamagedCase{"zero bytes and control characters",
                    std::string("[A\0B]\n1 of 5 x 7\n\x01\x02\n", 20),
                    "A B:1,",
                    {"line 3"}}));

// Fifty bad lines give 21 problems: 20 named lines plus one summary line counting the other 50 -
// 20 = 30.
TEST(PrintPackagesFile, ManyBadLinesNameTheFirstFewAndCountTheRest) {
  std::string content = "[A]\n1 of 4 x 6\n";
  for (int i = 0; i < 50; ++i) content += "bad\n";
  const PackagesRead read = parsePrintPackages(content);
  EXPECT_EQ(names(read.packages), "A:1,");
  ASSERT_EQ(read.problems.size(), 21u);
  EXPECT_EQ(read.problems.back(), "... and 30 more lines passed over");
}

// A directory and a FIFO must each give exactly one problem naming the path. No writer ever opens
// the pipe, so a blocking open for reading would hang here instead of failing.
TEST(PrintPackagesFile, WhatIsNoFileOrTooLargeIsNamedNeverWaitedOn) {
  test_support::TempDir folder;
  const fs::path pipe = folder.path() / "pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const fs::path& odd : {folder.path(), pipe}) {
    const PackagesRead read = readPrintPackages(odd);
    EXPECT_TRUE(read.packages.empty());
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_NE(read.problems[0].find(odd.string()), std::string::npos) << read.problems[0];
  }
  const fs::path large = folder.path() / "large.txt";
  {
    std::ofstream out(large, std::ios::binary);
    // 2 << 20 is 2 MiB of '#' on one unterminated line, which puts the file over the one-MiB
    // limit. Cutting it leaves a partial comment line, so the only problem is the size warning.
    // The package in the first bytes still parses.
    out << "[A]\r\n1 of 4 x 6\r\n" << std::string(size_t{2} << 20, '#');
  }
  const PackagesRead read = readPrintPackages(large);
  EXPECT_EQ(names(read.packages), "A:1,");
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_NE(read.problems[0].find("only its first MiB"), std::string::npos);
}

// Each list breaks one rule the parser also enforces. Every write must fail, and the final read
// shows the earlier good file was not replaced or damaged.
TEST(PrintPackagesFile, PackagesThatCannotBeKeptAreRefusedAndTheFileStays) {
  test_support::TempDir folder;
  const fs::path file = folder.path() / kPrintPackagesFileName;
  ASSERT_TRUE(writePrintPackages(file, {kPortrait}).ok());
  // Refused in turn: names differing only in case, an empty name, no sizes, a zero count, a side
  // below 0.2, and a name beginning with a blank.
  const std::vector<std::vector<PrintPackage>> refused{
      {kPortrait, {"portrait", {{1, 4, 6}}}},  // one name twice
      {{"", {{1, 4, 6}}}},
      {{"Empty", {}}},
      {{"Zero", {{0, 4, 6}}}},
      {{"Tiny", {{1, 0.1, 6}}}},
      {{" Blank", {{1, 4, 6}}}},
  };
  for (const std::vector<PrintPackage>& packages : refused) {
    const Status written = writePrintPackages(file, packages);
    EXPECT_FALSE(written.ok()) << names(packages);
  }
  EXPECT_EQ(readPrintPackages(file).packages, std::vector<PrintPackage>{kPortrait});
}

TEST(PrintPackageTexts, SummaryInTheDisplayUnit) {
  // English joins sizes with ", " and puts "in." once at the end. Metric turns 89 / 25.4 by 127 /
  // 25.4 inches back into whole millimetres.
  EXPECT_EQ(packageSummary(kPortrait, Unit::English), "1 of 5 x 7, 2 of 3.5 x 5, 8 of 2.5 x 3.5 in.");
  EXPECT_EQ(packageSummary({"M", {{2, 89 / 25.4, 127 / 25.4}}}, Unit::Metric), "2 of 89 x 127 mm");
  EXPECT_EQ(packagePrintCount(kPortrait), 11);
}

// A US Letter page of 8.5 x 11 inches at 300 dpi is 2550 x 3300 pixels. The whole page is usable,
// so no margin shifts any placement.
PrinterMetrics letterAt300() {
  PrinterMetrics metrics;
  metrics.dpiX = metrics.dpiY = 300;
  metrics.pageWidth = metrics.usableWidth = 2550;
  metrics.pageHeight = metrics.usableHeight = 3300;
  return metrics;
}

TEST(AddPackage, EveryFileGetsEverySizeItsCountOfTimesLargestFirst) {
  PrintQueue queue;
  LayoutState state;
  state.fitMode = FitMode::CropImage;
  const ImageFactsLookup images = [](const std::string& file) -> std::optional<ImageFacts> {
    if (file == "missing") return std::nullopt;
    return ImageFacts{{1600, 1200}, false};
  };
  AddRequest request;
  request.files = {"a", "missing", "b"};
  request.copies = 5;  // not the package's business
  // Listed smallest first: the largest print still comes first.
  const PrintPackage package{"Mixed", {{8, 2.5, 3.5}, {1, 5, 7}, {2, 3.5, 5}}};
  // Two readable files times 11 prints give 22 entries. "missing" is reported as unreadable and
  // skipped, without stopping the files after it.
  const AddOutcome outcome = addPackage(queue, state, letterAt300(), request, package, images);
  EXPECT_EQ(outcome.added, 22);
  EXPECT_TRUE(outcome.appended);
  EXPECT_EQ(outcome.unreadable, std::vector<std::string>{"missing"});
  ASSERT_EQ(queue.entryCount(), 22);
  // Turns a placement into inches at 300 dpi, cut to four characters, such as "5.00".
  const auto inches = [](const QueueEntry& entry) {
    return std::to_string(entry.placement.width() / 300.0).substr(0, 4) + "x" +
           std::to_string(entry.placement.height() / 300.0).substr(0, 4);
  };
  // Entries are 1-based: file "a" fills 1..11 and "b" fills 12..22. Within each run come the 5 x
  // 7, then two 3.5 x 5, then eight 2.5 x 3.5. Crop mode keeps the package's portrait orientation
  // even over the landscape 1600 x 1200 picture.
  for (int file = 0; file < 2; ++file) {
    const int first = 1 + file * 11;
    EXPECT_EQ(queue.entry(first).fileName, file == 0 ? "a" : "b");
    EXPECT_EQ(inches(queue.entry(first)), "5.00x7.00");
    EXPECT_EQ(inches(queue.entry(first + 1)), "3.50x5.00");
    EXPECT_EQ(inches(queue.entry(first + 2)), "3.50x5.00");
    for (int i = first + 3; i < first + 11; ++i) EXPECT_EQ(inches(queue.entry(i)), "2.50x3.50") << i;
  }
  // The bounds the boxes show are not the package's.
  EXPECT_EQ(state.boundX, LayoutState{}.boundX);
  EXPECT_EQ(state.boundY, LayoutState{}.boundY);
}

// Filler entries take all but three places. Only three of kPortrait's eleven prints fit, and the
// outcome names "a" as the file being added when the queue filled.
TEST(AddPackage, AFullQueueStopsItWithItsMessage) {
  PrintQueue queue;
  LayoutState state;
  QueueEntry other;
  other.fileName = "x";
  // Position 0 appends, as the queue tests show, so filling this way never shifts existing
  // entries.
  for (int i = 0; i < PrintQueue::kCapacity - 3; ++i) ASSERT_TRUE(queue.addEntry(0, other).ok());
  AddRequest request;
  request.files = {"a"};
  const AddOutcome outcome = addPackage(queue, state, letterAt300(), request, kPortrait, [](const std::string&) {
    return ImageFacts{{1600, 1200}, false};
  });
  EXPECT_EQ(outcome.added, 3);
  EXPECT_EQ(outcome.stoppedAt, "a");
  EXPECT_EQ(outcome.refusal, queueFullMessage());
  EXPECT_TRUE(queue.full());
}

}  // namespace
}  // namespace lumora::queue
