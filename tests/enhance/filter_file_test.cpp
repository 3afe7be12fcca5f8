/*
 * Tests the .flt filter file: the name derived from an image path, the CRLF line layout written by
 * filterFileContent, and reading it back through LineReader and readFilterLines. It also covers
 * percent parsing and clamping in parseFilterParams, the lookup order (own file, then the global
 * filter), writing, and the queue marks that follow the files. Tests fill FilterParams texts and
 * call parseFilterParams so the working values match before anything is written or compared.
 */
#include "enhance/filter_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace lumora::enhance {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Counts CRLF pairs, which equals the line count when every line, the last one too, ends in CRLF.
int lineCount(const std::string& text) {
  int lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

// Splits content the way the reader does, so two files can be compared line by line.
std::vector<std::string> linesOf(const std::string& content) {
  std::vector<std::string> lines;
  LineReader reader(content);
  for (std::string line; reader.readText(line);) lines.push_back(line);
  return lines;
}

TEST(FilterStem, InsertsAnUnderscoreBeforeTheLastDotOfThePath) {
  // The underscore goes before the last dot of the whole path, even a dot in a folder name, or at
  // the end when there is no dot; filterFileOf then appends .flt.
  EXPECT_EQ(filterStem("/photos/img_0001.jpg"), "/photos/img_0001_.jpg");
  EXPECT_EQ(filterFileOf("photo.jpg"), "photo_.jpg.flt");
  EXPECT_EQ(filterFileOf("README"), "README_.flt");
  EXPECT_EQ(filterFileOf("/a.b/noext"), "/a_.b/noext.flt");
  EXPECT_EQ(filterFileOf("/photos/x.tar.gz"), "/photos/x.tar_.gz.flt");
}

// parseFilterParams runs last so the working values match the texts.
FilterParams sampleFilter() {
  FilterParams params;
  params.texts.brightness = "50";
  params.texts.contrast = "-30";
  params.texts.sharpen = "3";
  params.texts.red = "10";
  params.texts.cyan = "-5";
  params.texts.rotation = "-90";
  params.cropLeft = 0.5;
  params.cropTop = 0.1;
  params.cropRight = 0.9;
  params.cropBottom = 1;
  params.highIsoNoiseFilter = true;
  params.mirror = true;
  params.exposureCorrection = true;
  parseFilterParams(params);
  return params;
}

TEST(FilterFile, WithoutBlemishesItIsTwentyLines) {
  const std::string content = filterFileContent(sampleFilter());
  EXPECT_EQ(lineCount(content), 20);
  // Layout: a version line, then ten texts with brightness, contrast, sharpen and red first and
  // cyan and rotation last, then four crop fractions in a fixed scientific form. Five flags
  // follow: dark current, high ISO, corrector, mirror, exposure.
  EXPECT_EQ(content,
            "v5.5\r\n50\r\n-30\r\n3\r\n10\r\n0\r\n0\r\n0\r\n0\r\n-5\r\n-90\r\n"
            " 5.00000000000000E-0001\r\n 1.00000000000000E-0001\r\n 9.00000000000000E-0001\r\n"
            " 1.00000000000000E+0000\r\nFALSE\r\nTRUE\r\nFALSE\r\nTRUE\r\nTRUE\r\n");
}

TEST(FilterFile, TwoSpotsMakeTwentyEightLinesAndRoundTrip) {
  FilterParams params = sampleFilter();
  params.blemishCorrector = true;
  params.blemishMode = "Only when bad";
  // Only the two rows before the empty one are in force and written: 20 lines plus mode, count and
  // three lines per spot, 20 + 2 + 6 = 28.
  params.blemishes = {{"10", "20", "3"}, {"400", "300", "12"}, {"", "", ""}, {"9", "9", "9"}};
  parseFilterParams(params);
  EXPECT_EQ(params.spotCount, 2);
  const std::string content = filterFileContent(params);
  EXPECT_EQ(lineCount(content), 28);

  LineReader reader(content);
  FilterParams read;
  // The spot after the gap does not come back, since it was never written.
  readFilterLines(reader, read);
  EXPECT_EQ(read.texts, params.texts);
  EXPECT_EQ(read.working, params.working);
  EXPECT_EQ(read.blemishMode, "Only when bad");
  EXPECT_EQ(read.blemishes, (std::vector<BlemishSpot>{{"10", "20", "3"}, {"400", "300", "12"}}));
  EXPECT_EQ(read.blemishCount(), 2);
  EXPECT_TRUE(read.exposureCorrection);
  // appliedFilterOf gives what the filter does, so equal snapshots mean the round trip kept the
  // effect.
  EXPECT_EQ(appliedFilterOf(read), appliedFilterOf(params));
}

// Every field away from its default: each of its lines differs from the
// neutral filter's, and reading gives every field back.
TEST(FilterFile, EveryFieldRoundTrips) {
  FilterParams params;
  params.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  params.cropLeft = 0.125;
  params.cropTop = 0.25;
  params.cropRight = 0.75;
  params.cropBottom = 0.875;
  params.darkCurrentFix = params.highIsoNoiseFilter = params.blemishCorrector = true;
  params.mirror = params.exposureCorrection = true;
  params.blemishMode = std::string(kBlemishOnlyWhenBad);
  params.blemishes = {{"10", "20", "3"}};
  parseFilterParams(params);
  FilterParams neutral;
  clearFilterParams(neutral);

  const std::string content = filterFileContent(params);
  const std::vector<std::string> mine = linesOf(content);
  const std::vector<std::string> plain = linesOf(filterFileContent(neutral));
  // Lines 2-19 and the exposure correction (last); the blemish mode and
  // spots, which the neutral filter has not, are compared once read.
  for (size_t line = 2; line <= 19; ++line) {
    SCOPED_TRACE(line);
    // The line numbers count from 1, while the vector counts from 0.
    EXPECT_NE(mine[line - 1], plain[line - 1]);
  }
  EXPECT_NE(mine.back(), plain.back());

  LineReader reader(content);
  FilterParams read;
  readFilterLines(reader, read);
  EXPECT_EQ(read.texts, params.texts);
  EXPECT_EQ(appliedFilterOf(read), appliedFilterOf(params));
  EXPECT_EQ(read.blemishMode, params.blemishMode);
  EXPECT_EQ(read.blemishes, params.blemishes);
  // Writing what was read gives back the same bytes.
  EXPECT_EQ(filterFileContent(read), content);
}

TEST(FilterFile, ShortAndDamagedFiles) {
  // Version, brightness 50 and thirteen zero lines: fifteen lines, ending with the last crop line.
  const std::string head = "v5.5\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
  struct Case {
    const char* name;
    std::string content;
    bool exposure;
    size_t spots;
    bool corrector;
  };
  // Each case names its expected exposure flag, spot count and corrector flag. Reading stops at
  // the first incomplete spot, a negative count reads as no spots with the next line taken as
  // exposure, and flags not written as upper-case TRUE read as false.
  const Case cases[] = {
      {"19 lines", head + "FALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\n", false, 0, false},
      {"line 20 is exposure", head + "FALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nTRUE\r\n", true, 0, false},
      {"spot list", head + "FALSE\r\nFALSE\r\nTRUE\r\nFALSE\r\nOnly when bad\r\n1\r\n5\r\n6\r\n7\r\nTRUE\r\n", true, 1,
       true},
      // Ends inside the second spot: the complete first spot is kept.
      {"cut inside the list", head + "FALSE\r\nFALSE\r\nTRUE\r\nFALSE\r\nAlways\r\n3\r\n5\r\n6\r\n7\r\n8\r\n9\r\n",
       false, 1, true},
      {"huge count", head + "FALSE\r\nFALSE\r\nTRUE\r\nFALSE\r\nAlways\r\n2147483647\r\n1\r\n2\r\n3\r\n", false, 1,
       true},
      {"negative count", head + "FALSE\r\nFALSE\r\nTRUE\r\nFALSE\r\nAlways\r\n-4\r\nTRUE\r\n", true, 0, true},
      {"lower-case flags", head + "true\r\nFALSE\r\ntrue\r\nFALSE\r\ntrue\r\n", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineReader reader(c.content);
    FilterParams params;
    readFilterLines(reader, params);
    // Brightness 50 percent reads as 128 in every case, so the head is read whatever follows it.
    EXPECT_EQ(params.working.brightness, 128);
    EXPECT_EQ(params.exposureCorrection, c.exposure);
    EXPECT_EQ(params.blemishes.size(), c.spots);
    EXPECT_EQ(params.blemishCorrector, c.corrector);
  }
}

TEST(FilterFile, MissingLinesKeepTheirValuesButCropAndSwitchesReset) {
  FilterParams params = sampleFilter();
  LineReader reader("v5.5\r\n20\r\n");
  // Reads into params that already hold the sample filter, to show which fields survive.
  readFilterLines(reader, params);
  EXPECT_EQ(params.texts.brightness, "20");
  EXPECT_EQ(params.texts.contrast, "-30");  // kept
  EXPECT_FALSE(params.cropInForce());       // reset
  EXPECT_FALSE(params.mirror);
  EXPECT_FALSE(params.exposureCorrection);
}

TEST(ParseFilterParams, ConvertsPercentagesAndClamps) {
  struct Case {
    const char* text;
    int working;
  };
  // Percents scale by 255/100 with halves going to the even neighbour (127.5 gives 128, 76.5 gives
  // 76, 25.5 gives 26) and clamp at 255 either way. Only the leading integer is read (12abc is 12,
  // giving 30.6, so 31), and no number gives 0.
  const Case percents[] = {{"50", 128},  {"30", 76},    {"10", 26},    {"100", 255}, {"-100", -255},
                           {"150", 255}, {"-50", -128}, {"12abc", 31}, {"abc", 0},   {"", 0}};
  for (const Case& c : percents) {
    SCOPED_TRACE(c.text);
    FilterParams params;
    params.texts.contrast = c.text;
    parseFilterParams(params);
    EXPECT_EQ(params.working.contrast, c.working);
  }
  FilterParams params;
  params.texts.sharpen = "12";
  params.texts.red = "150";
  params.texts.magenta = "-101";
  params.texts.rotation = "725";
  parseFilterParams(params);
  // Sharpen stops at 9 and the channels at 100 either way; rotation has no limit.
  EXPECT_EQ(params.working.sharpen, 9);
  EXPECT_EQ(params.working.red, 100);
  EXPECT_EQ(params.working.magenta, -100);
  EXPECT_EQ(params.working.rotation, 725);
}

TEST(Neutral, OnlyAFilterThatChangesNothing) {
  FilterParams params;
  clearFilterParams(params);
  EXPECT_TRUE(isNeutral(params));
  const auto changed = [](auto change) {
    FilterParams p;
    change(p);
    parseFilterParams(p);
    return isNeutral(p);
  };
  EXPECT_FALSE(changed([](FilterParams& p) { p.texts.rotation = "180"; }));
  EXPECT_FALSE(changed([](FilterParams& p) { p.cropRight = 0.5; }));
  EXPECT_FALSE(changed([](FilterParams& p) { p.exposureCorrection = true; }));
  EXPECT_FALSE(changed([](FilterParams& p) { p.texts.yellow = "1"; }));
  EXPECT_TRUE(changed([](FilterParams& p) { p.cropLeft = p.cropRight = 0.3; }));  // no crop in force
  // Only the leading integer counts, so 0.4 is 0 and changes nothing.
  EXPECT_TRUE(changed([](FilterParams& p) { p.texts.brightness = "0.4"; }));
}

TEST(ReadFilterFile, OwnFileThenGlobalFilterThenNothing) {
  TempDir dir;
  const fs::path image = dir.path() / "a.jpg";
  const GlobalFilter global{true, globalFilterFile(dir.path())};
  FilterParams globalParams;
  globalParams.texts.brightness = "40";
  ASSERT_TRUE(writeFilterFile(global.file, globalParams));

  FilterParams params;
  AppliedFilter snapshot;
  // No own file exists yet, so the global one is read; the snapshot takes its working brightness,
  // 40 percent giving 102.
  EXPECT_TRUE(readFilterFile(filterFileOf(image.string()), params, global, snapshot));
  EXPECT_EQ(params.texts.brightness, "40");
  EXPECT_EQ(snapshot.working.brightness, 102);

  FilterParams own = sampleFilter();
  ASSERT_TRUE(writeFilterFile(filterFileOf(image.string()), own));
  // Once an own file exists it wins over the global filter.
  EXPECT_TRUE(readFilterFile(filterFileOf(image.string()), params, global, snapshot));
  EXPECT_EQ(params.texts.brightness, "50");

  FilterParams untouched = sampleFilter();
  const GlobalFilter off{false, global.file};
  // With the global filter off and no own file, the call gives false and the params stay as they
  // were, while the snapshot is taken from them.
  EXPECT_FALSE(readFilterFile(dir.path() / "other_.jpg.flt", untouched, off, snapshot));
  EXPECT_EQ(untouched.texts, sampleFilter().texts);
  EXPECT_EQ(snapshot, appliedFilterOf(sampleFilter()));

  // Geometry comes from the image's own file: rotation -90 and left crop 0.5 from the sample
  // filter.
  const std::optional<queue::FilterGeometry> geometry = filterGeometryFor(image.string(), off);
  ASSERT_TRUE(geometry.has_value());
  EXPECT_EQ(geometry->rotationDegrees, -90);
  EXPECT_EQ(geometry->crop.left, 0.5);
  // b.jpg has no own file and the global filter is off, so there is no geometry.
  EXPECT_FALSE(filterGeometryFor((dir.path() / "b.jpg").string(), off).has_value());
}

TEST(WriteFilterFile, FailsWholeAndLeavesNoPartialFile) {
  TempDir dir;
  const fs::path target = dir.path() / "missing folder" / "a_.jpg.flt";
  // The folder does not exist: the write fails and leaves no file behind.
  EXPECT_FALSE(writeFilterFile(target, sampleFilter()));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(filterSaveFailedMessage("a.jpg"), "a.jpg could not be saved.\nWrite access denied.");
}

TEST(QueueMarks, FollowTheFilterFilesAndDeleteFiltersRemovesThem) {
  TempDir dir;
  const std::string a = (dir.path() / "a.jpg").string();
  const std::string b = (dir.path() / "b.jpg").string();
  ASSERT_TRUE(writeFilterFile(filterFileOf(a), sampleFilter()));
  ASSERT_TRUE(writeFilterFile(filterFileOf(b), sampleFilter()));
  const GlobalFilter global{true, globalFilterFile(dir.path())};
  ASSERT_TRUE(writeFilterFile(global.file, sampleFilter()));

  queue::PrintQueue queue;
  for (const std::string& name : {a, b}) {
    queue::QueueEntry entry;
    entry.fileName = name;
    entry.line = name + " <1.00 x 1.00>";
    // Placement spans 0 to 299 and 0 to 599 pixels, which at 300 per inch the line shows as 1.00 x
    // 2.00.
    entry.placement = {0, 0, 299, 599};
    ASSERT_TRUE(queue.addEntry(0, entry).ok());
  }
  remarkQueueLines(queue, 300, 300, queue::Unit::English);
  EXPECT_EQ(queue.entry(1).line, a + " <1.00 x 2.00 - filtered>");

  queue.entry(2).selected = true;
  // Only b is selected, so only b's filter file goes; a's file and the global file stay, and the
  // result here is empty.
  EXPECT_TRUE(deleteSelectedFilters(queue, 300, 300, queue::Unit::English, global).empty());
  EXPECT_TRUE(fs::exists(filterFileOf(a)));
  EXPECT_FALSE(fs::exists(filterFileOf(b)));
  EXPECT_TRUE(fs::exists(global.file));
  EXPECT_EQ(queue.entry(1).line, a + " <1.00 x 2.00 - filtered>");
  EXPECT_EQ(queue.entry(2).line, b + " <1.00 x 2.00>");
}

}  // namespace
}  // namespace lumora::enhance
