/*
 * Tests the layout and session file formats end to end. layoutLinesOf turns a LayoutState into
 * lines, layoutFileContent and sessionFileContent render them with CRLF endings, and
 * writeLayoutFile and writeSessionFile put them on disk. parseLayout, parseSession, readLayoutFile
 * and readSessionFile read them back into optional fields, which applyLayout copies only where
 * present. loadSessionEntries fills a PrintQueue, scaling placements from the saved resolution
 * pair to the printer's. Foreign, damaged, truncated and out-of-range input is either refused with
 * a message or read with problems listed, keeping the good entries.
 */
#include "persist/layout_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/line_file.h"
#include "common/numeric.h"
#include "queue/units.h"
#include "support/temp_dir.h"

namespace lumora::persist {
namespace {

using namespace lumora::queue;
using test_support::TempDir;

// Builds a printer with the whole page usable, 8 by 10 times the resolution; at 300 dpi that is
// 2400 by 3000.
PrinterMetrics metricsAt(int32_t dpi) {
  PrinterMetrics metrics;
  metrics.dpiX = metrics.dpiY = dpi;
  metrics.pageWidth = metrics.usableWidth = 8 * dpi;
  metrics.pageHeight = metrics.usableHeight = 10 * dpi;
  return metrics;
}

// Position 0 appends, since later tests find a as entry 1 and b as entry 2. Entry a has an
// annotation and page 1; b has a space in its name, no annotation and a negative page.
PrintQueue twoEntries() {
  PrintQueue queue;
  QueueEntry a;
  a.fileName = "/photos/a.jpg";
  a.line = "/photos/a.jpg <4.00 x 6.00>";
  a.annotation = "Grandma's birthday";
  a.placement = {10, 20, 1209, 1819};
  a.page = 1;
  QueueEntry b;
  b.fileName = "/photos/b c.tif";
  b.line = "/photos/b c.tif <2.00 x 2.00 - filtered>";
  b.placement = {0, 0, 599, 599};
  b.page = -2;
  EXPECT_TRUE(queue.addEntry(0, a).ok());
  EXPECT_TRUE(queue.addEntry(0, b).ok());
  return queue;
}

// Bounds are written padded with a leading space and two decimals, the three modes as words, print
// information as TRUE, and the manual offsets with two decimals and no padding.
TEST(LayoutFile, WritesTheEightLinesAndReadsThemBack) {
  LayoutState state;
  state.boundX = 5;
  state.boundY = 7;
  state.orientation = Orientation::Landscape;
  state.fitMode = FitMode::CropImage;
  state.printInformation = true;
  state.layoutMode = LayoutMode::Template;
  state.manualX = 1.25;
  state.manualY = 0.5;
  // The state's fields map one to one onto the eight lines, in the order checked below.
  const LayoutLines lines = layoutLinesOf(state);
  EXPECT_EQ(layoutFileContent(lines),
            " 5.00\r\n 7.00\r\nLandscape\r\nCrop Image\r\nTRUE\r\nTemplate\r\n1.25\r\n0.50\r\n");

  TempDir dir;
  const auto path = dir.path() / "favourite.lay";
  ASSERT_TRUE(writeLayoutFile(path, lines).ok());
  const std::optional<LayoutFileRead> read = readLayoutFile(path);
  ASSERT_TRUE(read.has_value());
  ASSERT_FALSE(read->refusal.has_value());
  LayoutState loaded;
  applyLayout(read->layout, loaded);
  EXPECT_DOUBLE_EQ(loaded.boundX, 5);
  EXPECT_DOUBLE_EQ(loaded.boundY, 7);
  EXPECT_EQ(loaded.orientation, Orientation::Landscape);
  EXPECT_EQ(loaded.fitMode, FitMode::CropImage);
  EXPECT_TRUE(loaded.printInformation);
  EXPECT_EQ(loaded.layoutMode, LayoutMode::Template);
  EXPECT_DOUBLE_EQ(loaded.manualX, 1.25);
  EXPECT_DOUBLE_EQ(loaded.manualY, 0.5);
  EXPECT_EQ(standardSizeAfterLoad(read->layout), "Custom");  // 5 x 7 is not "7 x 5"
}

// Only the bounds and orientation are present, so applyLayout must leave fit mode, layout mode and
// the manual offsets at whatever the state already held.
TEST(LayoutFile, AShortFileChangesOnlyTheLinesItHolds) {
  LineReader reader(" 4.00\r\n 6.00\r\nLandscape\r\n");
  const LayoutRead read = readLayoutLines(reader);
  LayoutState state;
  state.fitMode = FitMode::RotateBounds;
  state.layoutMode = LayoutMode::Compact;
  state.manualX = 2;
  applyLayout(read, state);
  EXPECT_EQ(state.orientation, Orientation::Landscape);
  EXPECT_EQ(state.fitMode, FitMode::RotateBounds);
  EXPECT_EQ(state.layoutMode, LayoutMode::Compact);
  EXPECT_DOUBLE_EQ(state.manualX, 2);
  EXPECT_EQ(standardSizeAfterLoad(read), "4 x 6");
}

TEST(LayoutFile, BoundNumbersAreInTheDisplayUnit) {
  LineReader english(" 4.00\r\n 6.00\r\n");
  const LayoutRead read = readLayoutLines(english);
  LayoutState metric;
  metric.unit = Unit::Metric;
  applyLayout(read, metric);
  // 4 mm and 6 mm: the first is raised to the minimum by the template step.
  EXPECT_NEAR(metric.boundX, 4 / 25.4, 1e-12);
  EXPECT_NEAR(metric.boundY, 6 / 25.4, 1e-12);
  // limitBound raises that 0.157 inch width to 0.2.
  EXPECT_DOUBLE_EQ(limitBound(metric.boundX, 2400, 300), 0.2);

  // Bounds written without decimals, as 102 and 152, are not matched to a standard size even
  // though they are the millimetre form of 4 x 6.
  LineReader millimetres("  102\r\n  152\r\n");
  const LayoutRead mm = readLayoutLines(millimetres);
  EXPECT_EQ(standardSizeAfterLoad(mm), "Custom");
}

// A lowercase "true" still counts, and a file that does not exist reads as nullopt rather than as
// a refusal.
TEST(LayoutFile, PrintInformationIsComparedInUpperCaseAndAMissingFileIsNothing) {
  LineReader reader("1\r\n2\r\nPortrait\r\nRotate Image\r\ntrue\r\n");
  const LayoutRead read = readLayoutLines(reader);
  EXPECT_EQ(read.printInformation, true);
  TempDir dir;
  EXPECT_FALSE(readLayoutFile(dir.path() / "absent.lay").has_value());
}

// The folder does not exist, so opening fails and the message is the path followed by the two
// fixed lines checked below.
TEST(LayoutFile, AnUnwritableFileGivesTheSaveMessage) {
  TempDir dir;
  const auto path = dir.path() / "no such folder" / "x.lay";
  const Status status = writeLayoutFile(path, layoutLinesOf(LayoutState{}));
  EXPECT_EQ(status.message(), path.string() + " could not be saved.\nWrite access denied.");
  EXPECT_FALSE(writeSessionFile(path, layoutLinesOf(LayoutState{}), twoEntries(), 300, 300).ok());
}

// Loading onto the same 300 dpi printer leaves each placement unscaled, so every field must match
// the saved queue and no problem is reported.
TEST(SessionFile, RoundTripsEntriesAnnotationsAndPageBreaks) {
  TempDir dir;
  const auto path = dir.path() / "job.ses";
  const PrintQueue saved = twoEntries();
  ASSERT_TRUE(writeSessionFile(path, layoutLinesOf(LayoutState{}), saved, 300, 300).ok());
  const std::optional<SessionRead> session = readSessionFile(path);
  ASSERT_TRUE(session.has_value());
  EXPECT_TRUE(session->problems.empty());
  EXPECT_EQ(session->savedDpiX, 300);

  PrintQueue loaded;
  EXPECT_TRUE(loadSessionEntries(*session, loaded, metricsAt(300)).empty());
  ASSERT_EQ(loaded.entryCount(), 2);
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loaded.entry(i).fileName, saved.entry(i).fileName);
    EXPECT_EQ(loaded.entry(i).line, saved.entry(i).line);
    EXPECT_EQ(loaded.entry(i).annotation, saved.entry(i).annotation);
    EXPECT_EQ(loaded.entry(i).placement, saved.entry(i).placement);
    EXPECT_EQ(loaded.entry(i).page, saved.entry(i).page);
  }
}

// Cut marks, gutter and bleed follow the described lines of both files,
// only when set: files without them read as they always did, and a file
// of a page without them turns them off.
TEST(LayoutFile, CutMarksGutterAndBleedFollowTheDescribedLines) {
  // Finishing holds cut marks, gutter and bleed, and the layout file gains three key=value lines
  // after the eight, with gutter and bleed in exponent form.
  LayoutState state;
  state.finishing = {true, 0.25, 0.125};
  const LayoutLines lines = layoutLinesOf(state);
  const std::string finishing = "CutMarks=TRUE\r\nGutter= 2.50000000000000E-0001\r\nBleed= 1.25000000000000E-0001\r\n";
  EXPECT_EQ(layoutFileContent(lines), layoutFileContent(layoutLinesOf(LayoutState{})) + finishing);
  // A session keeps them on its horizontal resolution line: its last two
  // lines stay the resolution pair, whose numbers read as ever.
  const std::string session = sessionFileContent(lines, twoEntries(), 300, 300);
  // In a session the same values follow the horizontal resolution number, separated by spaces and
  // in plain decimal form.
  const std::string onResolution = "300 CutMarks=TRUE Gutter=0.25 Bleed=0.125\r\n300\r\n";
  EXPECT_EQ(session.substr(session.size() - onResolution.size()), onResolution);
  // readLeadingInt stops at the first space, so a reader that knows only the number still gets
  // 300.
  EXPECT_EQ(readLeadingInt("300 CutMarks=TRUE Gutter=0.25 Bleed=0.125"), 300);

  struct Case {
    const char* name;
    LayoutRead read;
    queue::Finishing expected;
  };
  // In the last case the appended Gutter=5 replaces 0.25 and is cut to kMaxGutter, while
  // CutMarks=maybe is not a valid value and leaves TRUE.
  const Case cases[] = {
      {"layout", parseLayout(layoutFileContent(lines)).layout, state.finishing},
      {"session", parseSession(session).layout, state.finishing},

      {"layout without the lines", parseLayout(layoutFileContent(layoutLinesOf(LayoutState{}))).layout, {}},
      {"session without the lines",
       parseSession(sessionFileContent(layoutLinesOf(LayoutState{}), twoEntries(), 300, 300)).layout,
       {}},
      {"held to the ranges",
       parseLayout(layoutFileContent(lines) + "Gutter=5\r\nCutMarks=maybe\r\n").layout,
       {true, queue::kMaxGutter, 0.125}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutState loaded;
    // Starting from everything on proves that files without the lines turn finishing off, giving
    // the default {}.
    loaded.finishing = {true, 1, 0.5};
    applyLayout(c.read, loaded);
    EXPECT_EQ(loaded.finishing, c.expected);
  }
  // The session's entries and resolution are read as without the lines.
  const SessionRead read = parseSession(session);
  EXPECT_TRUE(read.problems.empty());
  EXPECT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.savedDpiY, 300);
}

// Saved at 300 and loaded at 600, each coordinate doubles: {10, 20, 1209, 1819} becomes {20, 40,
// 2418, 3638}. The page number is not scaled.
TEST(SessionFile, PlacementsFollowTheResolutionOfThePrinter) {
  const std::string content = sessionFileContent(layoutLinesOf(LayoutState{}), twoEntries(), 300, 300);
  PrintQueue queue;
  (void)loadSessionEntries(parseSession(content), queue, metricsAt(600));
  EXPECT_EQ(queue.entry(1).placement, (Placement{20, 40, 2418, 3638}));
  EXPECT_EQ(queue.entry(2).page, -2);
}

// With no entries, the resolution pair comes straight after the layout lines. Loading that session
// empties a queue that already held two entries.
TEST(SessionFile, AnEmptyQueueIsTheLayoutAndTheResolutionPair) {
  const std::string content = sessionFileContent(layoutLinesOf(LayoutState{}), PrintQueue{}, 300, 600);
  EXPECT_EQ(content.substr(content.size() - 10), "300\r\n600\r\n");
  PrintQueue queue = twoEntries();
  const SessionRead session = parseSession(content);
  EXPECT_EQ(session.savedDpiY, 600);
  (void)loadSessionEntries(session, queue, metricsAt(300));
  EXPECT_TRUE(queue.empty());
}

TEST(SessionFile, DamagedFilesLoadWhatIsThere) {
  const std::string layout = layoutFileContent(layoutLinesOf(LayoutState{}));
  struct Case {
    const char* name;
    std::string entries;
    size_t count;
    Placement last;
    bool rescaled;
  };
  const Case cases[] = {
      // The resolution pair reads 0: placements are kept as saved.
      {"zero resolution",
       "/a.jpg <1 x 1>\r\n\r\n10\r\n20\r\n309\r\n319\r\n1\r\n0\r\n0\r\n",
       1,
       {10, 20, 309, 319},
       false},
      // Cut inside an entry: the values present, the rest 0 (held non-inverted).
      {"cut after left", "/a.jpg <1 x 1>\r\nnote\r\n10\r\n", 1, {10, 0, 10, 0}, false},
      // Cut right after an entry's queue line: still an entry, not the pair.
      {"cut after line",
       "/a.jpg <1 x 1>\r\n\r\n10\r\n20\r\n309\r\n319\r\n1\r\n/b.jpg <2 x 2>\r\n",
       2,
       {0, 0, 0, 0},
       false},
      {"cut after annotation", "/a.jpg <1 x 1>\r\nnote\r\n", 1, {0, 0, 0, 0}, false},
  };
  // Every damaged case reports a problem. Even when the page line is missing and reads 0, the last
  // entry's pageNumber is at least 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The damaged entry text follows a sound layout, so only the entry reader is tested.
    const SessionRead session = parseSession(layout + c.entries);
    EXPECT_FALSE(session.problems.empty());
    PrintQueue queue;
    (void)loadSessionEntries(session, queue, metricsAt(600));
    ASSERT_EQ(static_cast<size_t>(queue.entryCount()), c.count);
    EXPECT_EQ(queue.entry(queue.entryCount()).placement, c.last);
    EXPECT_GE(queue.entry(queue.entryCount()).pageNumber(), 1);
  }
}

// The resolution pair is 1 and 1, so a 1200 dpi printer multiplies each coordinate by 1200. The
// huge left and right values and the page of -2147483648 must be held in range instead of
// wrapping.
TEST(SessionFile, HostileNumbersAreHeldInRange) {
  const std::string layout = layoutFileContent(layoutLinesOf(LayoutState{}));
  const SessionRead session = parseSession(
      layout + "/a.jpg <1 x 1>\r\n\r\n-99999999999\r\n5\r\n99999999999\r\n-4\r\n-2147483648\r\n1\r\n1\r\n");
  PrintQueue queue;
  (void)loadSessionEntries(session, queue, metricsAt(1200));
  const QueueEntry& entry = queue.entry(1);
  EXPECT_LT(entry.placement.left, 0);
  EXPECT_GE(entry.placement.right, entry.placement.left);
  EXPECT_GE(entry.placement.bottom, entry.placement.top);
  EXPECT_LT(entry.page, 0);
  // The page of -2147483648 stays negative, and taking its magnitude for pageNumber must still
  // give a positive number.
  EXPECT_GT(entry.pageNumber(), 0);  // no overflow taking the magnitude
}

TEST(SessionFile, EntriesPastTheCapacityAreReported) {
  std::string content = layoutFileContent(layoutLinesOf(LayoutState{}));
  // Each entry is seven lines: queue line, empty annotation, left, top, right, bottom and page.
  for (int i = 0; i < PrintQueue::kCapacity + 2; ++i) content += "/a.jpg <1 x 1>\r\n\r\n0\r\n0\r\n9\r\n9\r\n1\r\n";
  content += "300\r\n300\r\n";
  PrintQueue queue;
  // The two entries past kCapacity are dropped and named in a single problem.
  const std::vector<std::string> problems = loadSessionEntries(parseSession(content), queue, metricsAt(300));
  EXPECT_EQ(queue.entryCount(), PrintQueue::kCapacity);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("2 images"), std::string::npos);
}

// Damaged and foreign files: what the reader says, and what it keeps.
TEST(SessionFile, DamagedFilesAreReportedAndGoodEntriesKept) {
  // A sound eight-line layout with 4 x 6 bounds, shared by every case that gets read.
  const std::string layout = " 4.00\r\n 6.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCenter\r\n1.00\r\n0.50\r\n";
  const std::string a = "/p/a.jpg <4 x 6>\r\n\r\n0\r\n0\r\n1199\r\n1799\r\n1\r\n";
  const std::string c = "/p/c.jpg <2 x 2>\r\nnote\r\n10\r\n10\r\n609\r\n609\r\n-2\r\n";
  // A fixed byte pattern, so the "binary data" case is the same on every run.
  std::string random(300, '\0');
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 256);
  // Little-endian UTF-16 with its mark, made by following each byte of the text with a zero byte.
  std::string utf16 = "\xFF\xFE";
  for (char ch : layout + a) utf16 += std::string{ch, '\0'};
  std::string sevenBad;
  // Seven entries whose left coordinate is the word "left", so each is damaged.
  for (int i = 0; i < 7; ++i) sevenBad += "/p/x.jpg <1 x 1>\r\n\r\nleft\r\n0\r\n9\r\n9\r\n1\r\n";
  struct Case {
    const char* name;
    std::string content;
    const char* refusal;            // nullptr: read
    std::vector<std::string> said;  // each problem holds its text, in order
    size_t entries;
  };
  // Refusals are matched as prefixes. In "many damaged" only the first five bad entries are named,
  // and the remaining two are summed up. Damaged entries are still counted, so a plus seven gives
  // 8. In "number not whole" the placement holds a letter O, not a zero.
  const Case cases[] = {
      {"sound", layout + a + c + "300\r\n300\r\n", nullptr, {}, 2},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF" + layout + a + c + "300\r\n300\r\n", nullptr, {}, 2},
      {"random bytes", random, "f.ses is not a session file: it holds binary data", {}, 0},
      {"UTF-16", utf16, "f.ses is not a session file: it is UTF-16 text", {}, 0},
      {"UTF-16 without mark", utf16.substr(2), "f.ses is not a session file: it holds binary data", {}, 0},
      {"prose", "Shopping list\r\neggs\r\nmilk <2>\r\n", "f.ses is not a session file: its first lines", {}, 0},
      {"empty", "", "f.ses is not a session file: it is empty.", {}, 0},
      {"a layout file", layout, "f.ses is not a session file: it holds page options but no print queue", {}, 0},
      {"number not whole",
       layout + a + "/p/b.jpg <1 x 1>\r\n\r\n1O\r\n0\r\n9\r\n9\r\n1\r\n" + c + "300\r\n300\r\n",
       nullptr,
       {"Entry 2 (/p/b.jpg) is damaged: its placement or page is not a whole number."},
       3},
      {"stray line",
       layout + a + "junk\r\n\r\n0\r\n0\r\n9\r\n9\r\n1\r\n" + c + "300\r\n300\r\n",
       nullptr,
       {"Entry 2 is damaged: \"junk\" is not a file name followed by its size."},
       3},
      {"no resolution pair", layout + a + c, nullptr, {"ends without the printer resolution"}, 2},
      {"many damaged",
       layout + a + sevenBad + "300\r\n300\r\n",
       nullptr,
       {"Entry 2 (", "Entry 3 (", "Entry 4 (", "Entry 5 (", "Entry 6 (", "2 more damaged entries"},
       8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const SessionRead session = parseSession(k.content, "f.ses");
    if (k.refusal) {
      ASSERT_TRUE(session.refusal.has_value());
      // rfind from position 0 matches only at the start, which makes this a prefix test.
      EXPECT_EQ(session.refusal->rfind(k.refusal, 0), 0u) << *session.refusal;
      EXPECT_TRUE(session.entries.empty());
      // A refused file yields no layout either, so nothing from it can be applied.
      EXPECT_FALSE(session.layout.boundXText.has_value());
      continue;
    }
    ASSERT_FALSE(session.refusal.has_value()) << *session.refusal;
    ASSERT_EQ(session.problems.size(), k.said.size());
    for (size_t i = 0; i < k.said.size(); ++i) EXPECT_NE(session.problems[i].find(k.said[i]), std::string::npos);
    ASSERT_EQ(session.entries.size(), k.entries);
    // The good entries come through whole, the bounds unharmed by any mark.
    LayoutState state;
    applyLayout(session.layout, state);
    EXPECT_DOUBLE_EQ(state.boundX, 4.0);
    EXPECT_EQ(session.entries.front().line, "/p/a.jpg <4 x 6>");
    EXPECT_EQ(session.entries.front().placement, (Placement{0, 0, 1199, 1799}));
    // When c was read, it is the last entry and keeps its annotation. The last of the seven bad
    // entries has none.
    if (k.entries > 2 || k.name == std::string("no resolution pair")) {
      EXPECT_EQ(session.entries.back().annotation, k.name == std::string("many damaged") ? "" : "note");
    }
    // Without the resolution pair, the saved resolution reads 0.
    EXPECT_EQ(session.savedDpiX, k.name == std::string("no resolution pair") ? 0 : 300);
  }
}

// Where "Crop Image" pictures sit in their frames rides on the line of the
// vertical resolution, after a blank: the file keeps exactly the described
// lines, and a reader that knows only them reads that line's number (up to
// the first character that cannot continue it) and every entry as ever.
TEST(SessionFile, PicturesSlidInTheirFramesRideOnTheResolutionLine) {
  // The third entry is a copy of the first, so the two positions below differ only in entry
  // number.
  PrintQueue saved = twoEntries();
  ASSERT_TRUE(saved.addEntry(0, saved.entry(1)).ok());
  saved.entry(1).framePosition = {0.25, 0.5};
  saved.entry(3).framePosition = {1, 0};
  LayoutState state;
  // With cut marks on, the horizontal line carries all three finishing keys, writing Gutter=0 and
  // Bleed=0.
  state.finishing.cutMarks = true;  // on the horizontal resolution line
  const std::string content = sessionFileContent(layoutLinesOf(state), saved, 300, 300);
  // Only entries off the centre are listed, by entry number with four decimals; entry 2 keeps the
  // default and is left out.
  const std::string positions = " FramePositions 1:0.2500,0.5000 3:1.0000,0.0000";
  const size_t at = content.find("\r\n300 CutMarks=TRUE Gutter=0 Bleed=0\r\n300" + positions + "\r\n");
  ASSERT_NE(at, std::string::npos) << content;

  // Without its positions the file is, to the byte, that of the same queue
  // with every picture in the middle.
  PrintQueue centred = saved;
  // Resetting to the default position is what the test counts as centred.
  for (int i = 1; i <= centred.entryCount(); ++i) centred.entry(i).framePosition = {};
  std::string described = content;
  described.erase(content.find(positions), positions.size());
  EXPECT_EQ(described, sessionFileContent(layoutLinesOf(state), centred, 300, 300));
  EXPECT_EQ(readLeadingInt("300" + positions), 300);

  const SessionRead read = parseSession(content);
  const SessionRead readDescribed = parseSession(described);
  EXPECT_TRUE(read.problems.empty());
  EXPECT_TRUE(readDescribed.problems.empty());
  EXPECT_EQ(read.savedDpiY, 300);
  EXPECT_TRUE(read.layout.finishing.has_value());
  ASSERT_EQ(read.entries.size(), 3u);
  ASSERT_EQ(readDescribed.entries.size(), 3u);
  PrintQueue loaded;
  PrintQueue loadedDescribed;
  EXPECT_TRUE(loadSessionEntries(read, loaded, metricsAt(300)).empty());
  EXPECT_TRUE(loadSessionEntries(readDescribed, loadedDescribed, metricsAt(300)).empty());
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    // Whole-entry equality covers the frame position along with every other field.
    EXPECT_EQ(loaded.entry(i), saved.entry(i));
    EXPECT_EQ(loadedDescribed.entry(i), centred.entry(i));
  }
}

TEST(SessionFile, DamagedFramePositionsAreReportedAndThosePicturesCentred) {
  const std::string lines = sessionFileContent(layoutLinesOf(LayoutState{}), twoEntries(), 300, 300);
  const std::string content =
      lines.substr(0, lines.size() - 2) + " FramePositions 2:0.75,0.5 1:0.5 3:0.1,0.1 1:x,0.3 1:0.2,1.5\r\n";
  const SessionRead read = parseSession(content);
  EXPECT_EQ(read.savedDpiY, 300);
  // The four bad positions are reported together as one problem, not one each.
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_EQ(read.problems.front(),
            "The session holds 4 damaged places of pictures in their frames; those pictures keep the middle of the "
            "photo.");
  ASSERT_EQ(read.entries.size(), 2u);
  // Entry 1 had only bad positions, so it keeps the default.
  EXPECT_EQ(read.entries[0].framePosition, FramePosition{});
  EXPECT_EQ(read.entries[1].framePosition, (FramePosition{0.75, 0.5}));
  // Other words after the resolution are not ours: passed over in silence.
  EXPECT_TRUE(parseSession(lines.substr(0, lines.size() - 2) + " dpi\r\n").problems.empty());
}

TEST(LayoutFile, ForeignFilesAreRefusedAndAMarkIsIgnored) {
  const std::string layout = " 4.00\r\n 6.00\r\nLandscape\r\n";
  // A leading UTF-8 byte order mark is skipped before the lines are read.
  const LayoutFileRead marked = parseLayout("\xEF\xBB\xBF" + layout, "f.lay");
  ASSERT_FALSE(marked.refusal.has_value());
  LayoutState state;
  applyLayout(marked.layout, state);
  EXPECT_DOUBLE_EQ(state.boundX, 4.0);
  EXPECT_EQ(state.orientation, Orientation::Landscape);
  for (const std::string& foreign :
       {std::string("\x89PNG\r\n\x1a\n\0\0", 10), std::string("\xFF\xFE 4\0"), std::string("[section]\r\nkey=1\r\n")}) {
    const LayoutFileRead read = parseLayout(foreign, "f.lay");
    ASSERT_TRUE(read.refusal.has_value());
    EXPECT_EQ(read.refusal->rfind("f.lay is not a layout file: ", 0), 0u);
    // A refused layout sets no field at all.
    EXPECT_FALSE(read.layout.orientation.has_value());
  }
}

}  // namespace
}  // namespace lumora::persist
