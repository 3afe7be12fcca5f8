/*
 * Tests the settings file, which has two parts: `settingsLines` writes a `Settings` as 81 fixed
 * lines, and `settingsExtraLines` writes named "Key=value" lines that follow them. `parseSettings`
 * reads that text back against a start folder, and `writeSettings` and `readSettings` keep the
 * file in a folder on disk. Each test starts from `defaultSettings` and moves some fields away
 * from their defaults. It then checks that the values survive the text or the disk, and that
 * short, earlier-form or damaged input keeps the defaults past the point where it stops being
 * readable. The last tests make writes fail part way and check that the earlier file is still
 * there and no temporary file is left behind.
 */
#include "persist/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "common/line_file.h"
#include "persist/layout_file.h"
#include "queue/units.h"
#include "support/temp_dir.h"

namespace lumora::persist {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Appends CR LF after every line, the last one included, as the file itself does. Built text can
// then be compared byte for byte with what `writeSettings` puts on disk, and an empty vector gives
// an empty string.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) content += line + "\r\n";
  return content;
}

// Binary mode stops any translation of line ends or NUL bytes. The stream is a temporary, so it is
// flushed and closed at the end of the statement, before the caller reads the folder again.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(Settings, AFirstRunWritesTheDefaults) {
  const std::vector<std::string> lines = settingsLines(defaultSettings("/home/ann/photos"));
  // ASSERT rather than EXPECT, because the indexing loop below must not run on a shorter vector.
  ASSERT_EQ(lines.size(), 81u);
  // Each pair is a one-based file line and its exact text, hence `lines[number - 1]` below. Lines
  // not listed here are not checked by this test.
  const std::vector<std::pair<int, std::string>> expected{
      {1, "/home/ann/photos/"},
      {2, " 4.00"},
      {3, " 6.00"},
      {4, "Portrait"},
      {5, "Rotate Image"},
      {6, "FALSE"},
      {7, " 1.00000000000000E+0000"},
      {8, "Center"},
      {9, " 0.00"},
      {11, "xdg-open"},
      {12, "All Images"},
      {13, "TRUE"},
      {14, "TRUE"},
      {15, " 1.33000000000000E+0000"},
      {20, "*.jpg"},
      {23, "0"},
      {25, " 8.00000000000000E+0000"},
      {26, " 1.00000000000000E+0001"},
      {41, " 3.00000000000000E+0000"},
      {42, " 2.00000000000000E+0000"},
      {43, "1"},
      {44, "160"},
      {45, "Small Fonts"},
      {46, "7"},
      {47, "normal"},
      {48, " 0.00000000000000E+0000"},
      {61, "<not used>"},
      {64, "?y-?m-?d ?h.?n.?s"},
      {65, "0"},
      {66, "TRUE"},
      {73, "TRUE"},
      {74, "FALSE"},
      {79, "5"},
      {81, "FALSE"},
  };
  for (const auto& [number, text] : expected) {
    // Names the file line, so a failing comparison says which line of the file differs.
    SCOPED_TRACE(number);
    EXPECT_EQ(lines[number - 1], text);
  }
}

// Moves most fields away from their defaults while the unit stays at the default, so the bounds
// are written as inches and come back exactly.
TEST(Settings, EveryValueRoundTrips) {
  Settings settings = defaultSettings("/data/");
  settings.browseFolder = "/data/holiday/";
  settings.boundX = 5;
  settings.boundY = 7.5;
  settings.orientation = queue::Orientation::Landscape;
  settings.fitMode = queue::FitMode::CropImage;
  settings.printInformation = true;
  settings.monitorGamma = 1.8;
  settings.layoutMode = queue::LayoutMode::Optimize;
  settings.manualX = 1.25;
  settings.manualY = 0.75;
  settings.fileManager = "/usr/bin/nautilus";
  settings.pageEditorDisplay = "Selected Image";
  settings.thumbnailView = false;
  settings.screenAspect = 1.78;
  settings.slideShowImages = false;
  settings.saveThumbnails = false;
  settings.flashFrom = "/media/card/DCIM/";
  settings.flashTo = "/data/in/";
  settings.flashPattern = "*.*";
  settings.mainWindow = {10, 20, 1024, 700};
  settings.dropSizes[8] = {2.5, 3.5};
  settings.interpolationFilter = InterpolationFilter::Mitchell;
  settings.interpolationThreshold = 0;
  settings.printerFont = {"DejaVu Sans", 9, true};
  settings.marginLeft = 0.25;
  settings.marginRight = 0.5;
  settings.marginTop = 0.125;
  settings.marginBottom = 1;
  settings.thumbnailFont = {"Sans", 8, false};
  settings.printPrescaling = true;
  settings.pageEditorWindow = {1, 2, 3, 4};
  settings.globalFilter = true;
  settings.infoWindowTop = 5;
  settings.infoWindowLeft = 6;
  settings.renameTemplate = "?y?m?d-?c";
  settings.filePanelHeight = 321;
  settings.typeFilters[3] = false;
  settings.slideShowFullScreen = true;
  settings.stampSlideNumber = false;
  settings.stampDateTime = true;
  settings.userAdvance = false;
  settings.nextSlideOrder = false;
  settings.displayForText = "12";
  settings.showSlideShowOptions = false;
  settings.hairlineBorder = true;

  // A full 81-line text is not the earlier short form, so `earlierForm` must be false and every
  // field must compare equal.
  const SettingsRead read = parseSettings(joinLines(settingsLines(settings)), "/data/");
  EXPECT_FALSE(read.earlierForm);
  EXPECT_EQ(read.settings, settings);

  // Metric keeps the bounds in inches through the millimetre text.
  settings.unit = queue::Unit::Metric;
  // In Metric, 4 inches is 101.6 mm and is written as the whole millimetre "  102" in a
  // five-character field. It reads back as 102 / 25.4, about 4.0157 inches, which is why the check
  // is NEAR to that value and not equality with 4.
  settings.boundX = 4;
  const std::vector<std::string> metricLines = settingsLines(settings);
  EXPECT_EQ(metricLines[1], "  102");
  EXPECT_NEAR(parseSettings(joinLines(metricLines), "/data/").settings.boundX, 102 / 25.4, 1e-12);
}

// Every value away from its default, in Metric: each line of the file but
// the unused line 61 differs from a first run's, and the file reads back to
// the same values and the same bytes.
TEST(Settings, EveryFieldRoundTripsThroughTheFile) {
  TempDir dir;
  // The browse folder must exist: a read replaces a browse folder that has gone with the start
  // folder, as `MissingFileShiftAndAVanishedBrowseFolder` shows.
  fs::create_directory(dir.path() / "holiday");
  Settings s = defaultSettings(dir.path());
  s.browseFolder = (dir.path() / "holiday").string() + "/";
  s.boundX = 5;
  s.boundY = 7.5;
  s.orientation = queue::Orientation::Landscape;
  s.fitMode = queue::FitMode::RotateBounds;
  s.printInformation = true;
  s.monitorGamma = 2.2;
  s.layoutMode = queue::LayoutMode::Freehand;
  s.manualX = 1.25;
  s.manualY = 2.5;
  s.fileManager = "/usr/bin/thunar";
  s.pageEditorDisplay = "Templates Only";
  s.thumbnailView = false;
  s.unit = queue::Unit::Metric;
  s.screenAspect = 1.6;
  s.slideShowImages = false;
  s.saveThumbnails = false;
  s.flashFrom = "/media/card/";
  s.flashTo = "/data/in/";
  s.flashPattern = "*.JPG";
  s.mainWindow = {11, 12, 800, 600};
  // Nine drop sizes, from {11.0, 21.5} at i = 0 to {19.0, 29.5} at i = 8, so each one's line
  // changes.
  for (int i = 0; i < 9; ++i) s.dropSizes[static_cast<size_t>(i)] = {11.0 + i, 21.5 + i};
  s.interpolationFilter = InterpolationFilter::Mitchell;
  s.interpolationThreshold = 300;
  s.printerFont = {"DejaVu Sans", 9, true};
  s.marginLeft = 0.25;
  s.marginRight = 0.5;
  s.marginTop = 0.75;
  s.marginBottom = 1;
  s.thumbnailFont = {"Sans", 8, true};
  s.printPrescaling = true;
  s.pageEditorWindow = {1, 2, 3, 4};
  s.globalFilter = true;
  s.infoWindowTop = 5;
  s.infoWindowLeft = 6;
  s.renameTemplate = "?o-?y";
  s.filePanelHeight = 222;
  // Every one of the eight type filters is switched off.
  s.typeFilters.fill(false);
  s.slideShowFullScreen = true;
  s.stampSlideNumber = false;
  s.stampDateTime = true;
  s.userAdvance = false;
  s.nextSlideOrder = false;
  s.displayForText = "9";
  s.showSlideShowOptions = false;
  s.hairlineBorder = true;
  s.cameraOrientation = false;
  // The five newer type filters default to on, so all of them are switched off here.
  s.newTypeFilters.fill(false);
  s.finishing = {true, 0.25, 0.125};
  s.printSharpening = {true, SharpeningPaper::Matte, SharpeningStrength::High};
  s.copiesFollowFrame = false;

  const Settings first = defaultSettings(dir.path());
  const std::vector<std::string> lines = settingsLines(s);
  const std::vector<std::string> firstLines = settingsLines(first);
  ASSERT_EQ(lines.size(), firstLines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    if (i + 1 != 61) {
      EXPECT_NE(lines[i], firstLines[i]);
    }
  }
  const std::vector<std::string> extra = settingsExtraLines(s);
  const std::vector<std::string> firstExtra = settingsExtraLines(first);
  ASSERT_EQ(extra.size(), firstExtra.size());
  // The named lines after the 81 must each change too, and both lists must have the same number of
  // entries.
  for (size_t i = 0; i < extra.size(); ++i) EXPECT_NE(extra[i], firstExtra[i]) << extra[i];

  ASSERT_TRUE(writeSettings(dir.path(), s).ok());
  // `false` asks for a normal start, not the safe start that switches thumbnails off.
  const SettingsRead read = readSettings(dir.path(), false);
  // The bounds go through the millimetre boxes: whole millimetres.
  EXPECT_NEAR(read.settings.boundX, 5, 0.5 / 25.4);
  EXPECT_NEAR(read.settings.boundY, 7.5, 0.5 / 25.4);
  // Takes the bounds as they were read, so the equality still checks every other field exactly.
  Settings expected = s;
  expected.boundX = read.settings.boundX;
  expected.boundY = read.settings.boundY;
  EXPECT_EQ(read.settings, expected);
  // Writing what was read again would give the same bytes, fixed lines first and then the named
  // lines.
  EXPECT_EQ(readWholeFile(dir.path() / kSettingsFileName),
            joinLines(settingsLines(read.settings)) + joinLines(settingsExtraLines(read.settings)));
}

// Lines 2-6 and 8 hold the page options as a layout file writes them; the
// manual position boxes (9, 10) are five characters wide there.
TEST(Settings, PageOptionsAreTheLayoutFilesLines) {
  Settings s = defaultSettings("/p/");
  s.boundX = 5;
  s.boundY = 7;
  s.orientation = queue::Orientation::Landscape;
  s.fitMode = queue::FitMode::CropImage;
  s.printInformation = true;
  s.layoutMode = queue::LayoutMode::Template;
  s.manualX = 1.25;
  s.manualY = 0.5;
  s.unit = queue::Unit::Metric;
  const std::vector<std::string> lines = settingsLines(s);
  EXPECT_EQ(joinLines({lines[1], lines[2], lines[3], lines[4], lines[5], lines[7], "1.25", "0.50"}),
            layoutFileContent(layoutLinesOf(layoutStateOf(s))));
  EXPECT_EQ(lines[1], "  127");
  // In the settings file, the same manual values take five characters each, with a leading space.
  EXPECT_EQ(lines[8], " 1.25");
  EXPECT_EQ(lines[9], " 0.50");
}

TEST(Settings, ShortEarlierAndDamagedFiles) {
  struct Case {
    const char* name;
    const char* content;
    double boundX;
    double boundY;
    queue::Orientation orientation;
    bool earlier;
  };
  // The first two cases are the earlier three-line form. In that form bound Y comes out as 4
  // rather than the default 6, and an unknown orientation word falls back to Portrait. A zero or
  // unreadable bound X reads as 0.2. The empty file keeps the 4 by 6 defaults.
  const Case cases[] = {
      {"earlier form", "C:\\PHOTOS\r\n5\r\nLandscape\r\n", 5, 4, queue::Orientation::Landscape, true},
      {"earlier form, bad orientation", "/p/\r\n5\r\nSideways\r\n", 5, 4, queue::Orientation::Portrait, true},
      {"two lines", "/p/\r\n5\r\n", 5, 6, queue::Orientation::Portrait, false},
      {"zero bound raised", "/p/\r\n0\r\n6\r\nLandscape\r\n", 0.2, 6, queue::Orientation::Landscape, false},
      {"unreadable bound", "/p/\r\nabc\r\n7\r\n", 0.2, 7, queue::Orientation::Portrait, false},
      {"empty file", "", 4, 6, queue::Orientation::Portrait, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is read against the same start folder.
    const SettingsRead read = parseSettings(c.content, "/start/");
    EXPECT_DOUBLE_EQ(read.settings.boundX, c.boundX);
    EXPECT_DOUBLE_EQ(read.settings.boundY, c.boundY);
    EXPECT_EQ(read.settings.orientation, c.orientation);
    EXPECT_EQ(read.earlierForm, c.earlier);
    // Everything past the end keeps its default.
    EXPECT_EQ(read.settings.interpolationThreshold, 160);
    EXPECT_EQ(read.settings.dropSizes, kDefaultDropSizes);
  }
}

TEST(Settings, LineRulesOfSingleValues) {
  std::vector<std::string> lines = settingsLines(defaultSettings("/p/"));
  // Each assignment writes a zero-based index, which is one less than the file line named in its
  // comment.
  lines[5] = "true";             // line 6 is compared in upper case
  lines[12] = "true";            // other flags are not
  lines[4] = "Rotate Sideways";  // no such fit mode
  lines[7] = "Mosaic";           // no such layout mode
  lines[11] = "Huge";            // no such page editor display
  lines[13] = "FALSE";           // Metric: bounds are millimetres
  lines[1] = "102";
  lines[2] = "152";
  lines[64] = "  250 pixels";  // a number token and the rest of the line
  lines[42] = "7";             // any filter but 1 is Mitchell
  lines[46] = "Bold";          // only "bold" is bold
  // Both bounds are now millimetres, 102 and 152, which read back as about 4.016 by 5.984 inches.
  const Settings s = parseSettings(joinLines(lines), "/p/").settings;
  EXPECT_TRUE(s.printInformation);
  EXPECT_FALSE(s.thumbnailView);
  // The unknown fit mode, layout mode and page editor display each keep the first run's value:
  // Rotate Image, Center and All Images.
  EXPECT_EQ(s.fitMode, queue::FitMode::RotateImage);
  EXPECT_EQ(s.layoutMode, queue::LayoutMode::Center);
  EXPECT_EQ(s.pageEditorDisplay, "All Images");
  EXPECT_EQ(s.unit, queue::Unit::Metric);
  EXPECT_NEAR(s.boundX, 102 / 25.4, 1e-12);
  // At these bounds, `confirmedSizeText` gives "Custom".
  EXPECT_EQ(queue::confirmedSizeText(s.boundX, s.boundY, s.unit), "Custom");
  EXPECT_EQ(s.filePanelHeight, 250);
  EXPECT_EQ(s.interpolationFilter, InterpolationFilter::Mitchell);
  EXPECT_FALSE(s.printerFont.bold);
}

TEST(Settings, TypeFiltersOfTodaysFilesAreKeptApartFromTheEight) {
  TempDir dir;
  Settings saved = defaultSettings(dir.path());
  saved.newTypeFilters = {true, false, true, false, false};
  saved.typeFilters[2] = false;
  ASSERT_TRUE(writeSettings(dir.path(), saved).ok());
  // `.value()` is used because `readWholeFile` returns something that may hold no text; here the
  // write has just succeeded.
  const std::string written = readWholeFile(dir.path() / kSettingsFileName).value();
  // The 81 lines are as an earlier version writes them.
  EXPECT_EQ(written.substr(0, joinLines(settingsLines(saved)).size()), joinLines(settingsLines(saved)));
  EXPECT_NE(written.find("TypeFilter_heic=FALSE\r\n"), std::string::npos);
  EXPECT_EQ(readSettings(dir.path(), false).settings.newTypeFilters, saved.newTypeFilters);
  // The eight older filters still round trip through their own fixed lines, apart from the five
  // newer ones.
  EXPECT_FALSE(readSettings(dir.path(), false).settings.typeFilters[2]);

  // An earlier version's file shows every type; a value that is no flag
  // keeps its default.
  const std::string earlier = joinLines(settingsLines(defaultSettings("/p/")));
  // An 81-line file with no TypeFilter lines turns on all five newer filters.
  EXPECT_EQ(parseSettings(earlier, "/p/").settings.newTypeFilters, (std::array<bool, 5>{true, true, true, true, true}));
  // "TypeFilter_raw=FALSE" turns off the fifth flag. "no" is not a flag, so avif keeps its default
  // of on.
  EXPECT_EQ(parseSettings(earlier + "TypeFilter_raw=FALSE\r\nTypeFilter_avif=no\r\n", "/p/").settings.newTypeFilters,
            (std::array<bool, 5>{true, true, true, true, false}));
}

TEST(Settings, ValuesBeyondTheEightyOneLinesAreNamedLinesAfterThem) {
  TempDir dir;
  Settings saved = defaultSettings(dir.path());
  saved.cameraOrientation = false;
  ASSERT_TRUE(writeSettings(dir.path(), saved).ok());
  const std::string written = readWholeFile(dir.path() / kSettingsFileName).value();
  const std::vector<std::string> lines = settingsLines(saved);
  EXPECT_EQ(written, joinLines(lines) + joinLines(settingsExtraLines(saved)));
  // CameraOrientation is the first named line that is written.
  EXPECT_EQ(settingsExtraLines(saved).front(), "CameraOrientation=FALSE");
  EXPECT_FALSE(readSettings(dir.path(), false).settings.cameraOrientation);

  // A file of 81 lines (an earlier version's) keeps the default; lines
  // after the 81 are taken by name, others passed over.
  struct Case {
    const char* extra;
    bool expected;
  };
  // The key must match exactly and in case, and the value must be TRUE or FALSE. Unknown keys and
  // lines with no "=" are skipped, and reading goes on after them.
  const Case cases[] = {{"", true},
                        {"CameraOrientation=FALSE\r\n", false},
                        {"SomethingNewer=7\r\nno equals sign\r\nCameraOrientation=FALSE\r\n", false},
                        {"CameraOrientation=maybe\r\n", true},
                        {"cameraorientation=FALSE\r\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const Settings read = parseSettings(joinLines(settingsLines(defaultSettings("/p/"))) + c.extra, "/p/").settings;
    EXPECT_EQ(read.cameraOrientation, c.expected);
    // The 81 values are read as before.
    EXPECT_EQ(read, [&] {
      Settings expected = defaultSettings("/p/");
      expected.cameraOrientation = c.expected;
      return expected;
    }());
  }
}

// Print sharpening and the cut marks, gutter and bleed are named lines
// after the 81: a file without them (an earlier version's) prints as it
// always did, and a value that cannot be read keeps the default.
TEST(Settings, SharpeningAndCutMarksAreNamedLinesThatEarlierFilesLack) {
  Settings saved = defaultSettings("/p/");
  saved.finishing = {true, 0.2, 0.1};
  saved.printSharpening = {true, SharpeningPaper::Glossy, SharpeningStrength::Standard};
  const std::vector<std::string> extra = settingsExtraLines(saved);
  // Lengths use the same scientific form as the fixed lines: 0.2 becomes "
  // 2.00000000000000E-0001". Sharpening is written as paper and strength joined by ":".
  for (const char* line : {"CutMarks=TRUE", "Gutter= 2.00000000000000E-0001", "Bleed= 1.00000000000000E-0001",
                           "PrintSharpening=Glossy:Standard"}) {
    EXPECT_NE(std::find(extra.begin(), extra.end(), line), extra.end()) << line;
  }
  const std::string lines = joinLines(settingsLines(defaultSettings("/p/")));
  // The 81 lines are the defaults, so equality with `saved` shows that finishing and sharpening
  // are read only from the named lines.
  EXPECT_EQ(parseSettings(lines + joinLines(extra), "/p/").settings, saved);
  // The layout state the document takes carries the page option.
  EXPECT_EQ(layoutStateOf(saved).finishing, saved.finishing);

  struct Case {
    const char* extra;
    queue::Finishing finishing;
    SharpeningChoice sharpening;
  };
  // Lower-case "matte:low" is accepted. An unknown strength like "Extra" leaves the whole
  // sharpening choice at its default, and "yes" is not a flag for CutMarks. Gutter 9 is held at
  // `kMaxGutter` and Bleed -1 is raised to 0.
  const Case cases[] = {
      {"", {}, {}},
      {"CameraOrientation=TRUE\r\n", {}, {}},
      {"PrintSharpening=matte:low\r\nCutMarks=TRUE\r\n",
       {true, 0, 0},
       {true, SharpeningPaper::Matte, SharpeningStrength::Low}},
      {"PrintSharpening=Glossy:Extra\r\nCutMarks=yes\r\n", {}, {}},
      // Lengths are held to their ranges; what is no number reads 0.
      {"Gutter=9\r\nBleed=-1\r\n", {false, queue::kMaxGutter, 0}, {}},
      {"Gutter=wide\r\nBleed=0.0625\r\n", {false, 0, 0.0625}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const Settings read = parseSettings(lines + c.extra, "/p/").settings;
    EXPECT_EQ(read.finishing, c.finishing);
    EXPECT_EQ(read.printSharpening, c.sharpening);
  }
}

// "All copies of this photo at this size follow" is a named line after
// the 81: on for a file without it (an earlier version's, or one of the
// earlier three-line form) and for a value that is no flag.
TEST(Settings, CopiesFollowFrameIsANamedLineOnUnlessItSaysFalse) {
  TempDir dir;
  Settings saved = defaultSettings(dir.path());
  saved.copiesFollowFrame = false;
  ASSERT_TRUE(writeSettings(dir.path(), saved).ok());
  const std::string written = readWholeFile(dir.path() / kSettingsFileName).value();
  EXPECT_EQ(written.substr(0, joinLines(settingsLines(saved)).size()), joinLines(settingsLines(saved)));
  // The leading CR LF makes the match a whole line of its own and not the tail of some longer key.
  EXPECT_NE(written.find("\r\nCopiesFollowFrame=FALSE\r\n"), std::string::npos);
  EXPECT_FALSE(readSettings(dir.path(), false).settings.copiesFollowFrame);

  const std::string lines = joinLines(settingsLines(defaultSettings("/p/")));
  struct Case {
    std::string content;
    bool expected;
  };
  // Each of these keeps the flag on: "no", an empty value, a key with no "=" and no line end, and
  // the earlier three-line form.
  const Case cases[] = {{lines, true},
                        {lines + "CopiesFollowFrame=FALSE\r\n", false},
                        {lines + "CopiesFollowFrame=no\r\nPrintSharpening=Off\r\n", true},
                        {lines + "CopiesFollowFrame=\r\n", true},
                        {lines + "CopiesFollowFrame", true},
                        {"/photos/\r\n5\r\nLandscape\r\n", true}};
  for (const Case& c : cases) {
    // Traces only the text after the 81 lines. `std::min` keeps `substr` in range for the
    // earlier-form case, whose text is shorter than `lines`.
    SCOPED_TRACE(c.content.substr(std::min(c.content.size(), lines.size())));
    EXPECT_EQ(parseSettings(c.content, "/p/").settings.copiesFollowFrame, c.expected);
  }
}

TEST(ReadSettings, MissingFileShiftAndAVanishedBrowseFolder) {
  TempDir dir;
  // With no file in the folder, `fileFound` is false and the result is exactly the defaults for
  // that folder.
  const SettingsRead none = readSettings(dir.path(), false);
  EXPECT_FALSE(none.fileFound);
  EXPECT_EQ(none.settings, defaultSettings(dir.path()));

  Settings saved = defaultSettings(dir.path());
  saved.browseFolder = (dir.path() / "gone").string() + "/";
  ASSERT_TRUE(writeSettings(dir.path(), saved).ok());
  // A printer setup file of 104 NUL bytes. The test only checks whether a read is asked for, not
  // what the file holds.
  writeText(dir.path() / kPrinterSetupFileName, std::string(104, '\0'));

  const SettingsRead normal = readSettings(dir.path(), false);
  EXPECT_TRUE(normal.fileFound);
  // The saved browse folder no longer exists, so the read falls back to the start folder, with a
  // trailing slash.
  EXPECT_EQ(normal.settings.browseFolder, dir.path().string() + "/");
  EXPECT_TRUE(normal.settings.thumbnailView);
  EXPECT_TRUE(shouldReadPrinterSetup(dir.path(), normal));

  // `true` asks for the safe start. That switches thumbnails off and tells
  // `shouldReadPrinterSetup` to skip the printer setup file.
  const SettingsRead shifted = readSettings(dir.path(), true);
  EXPECT_TRUE(shifted.safeStart);
  EXPECT_FALSE(shifted.settings.thumbnailView);
  EXPECT_FALSE(shouldReadPrinterSetup(dir.path(), shifted));
}

TEST(WriteSettings, AnInterruptedWriteLeavesThePreviousFileIntact) {
  TempDir dir;
  Settings first = defaultSettings(dir.path());
  first.boundX = 5;
  ASSERT_TRUE(writeSettings(dir.path(), first).ok());
  const std::string before = readWholeFile(dir.path() / kSettingsFileName).value();

  Settings second = first;
  second.boundX = 7;
  // A folder that refuses new files: the temporary file cannot be made. As
  // root permissions do not stop writes, a full file system is simulated by
  // a settings path that is a folder of the same name instead.
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0500);
    EXPECT_FALSE(writeSettings(dir.path(), second).ok());
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(readWholeFile(dir.path() / kSettingsFileName), before);
  }
  TempDir blocked;
  // A folder with a child in it sits where the settings file would go, so replacing it must fail.
  // The check on "keep" shows the folder was not removed.
  fs::create_directory(blocked.path() / kSettingsFileName);
  fs::create_directory(blocked.path() / kSettingsFileName / "keep");
  EXPECT_FALSE(writeSettings(blocked.path(), second).ok());
  EXPECT_TRUE(fs::is_directory(blocked.path() / kSettingsFileName / "keep"));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(blocked.path()), fs::directory_iterator()), 1);
  // The failures in `blocked` did not touch the file in `dir`.
  EXPECT_EQ(readWholeFile(dir.path() / kSettingsFileName), before);
}

TEST(WriteSettings, AFullDiskDuringTheWriteLeavesThePreviousFileIntact) {
  TempDir dir;
  Settings first = defaultSettings(dir.path());
  ASSERT_TRUE(writeSettings(dir.path(), first).ok());
  const std::string before = readWholeFile(dir.path() / kSettingsFileName).value();

  // A file size limit makes the write fail part way, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past `RLIMIT_FSIZE` raises SIGXFSZ, which would end the test process by default.
  // Ignoring it makes the write fail with an error instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // 200 bytes is less than one settings file, so the write stops part way.
  small.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Settings second = first;
  second.boundX = 7;
  const Status status = writeSettings(dir.path(), second);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(status.ok());
  // The error message names the settings file.
  EXPECT_NE(status.message().find("lumora.ini"), std::string::npos);
  EXPECT_EQ(readWholeFile(dir.path() / kSettingsFileName), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReadSettings, TwoStartFoldersKeepTwoFiles) {
  TempDir a;
  TempDir b;
  Settings inA = defaultSettings(a.path());
  inA.boundX = 5;
  ASSERT_TRUE(writeSettings(a.path(), inA).ok());
  EXPECT_DOUBLE_EQ(readSettings(a.path(), false).settings.boundX, 5);
  // Each start folder has its own file: `b` has none, so it reads the default bound of 4.
  EXPECT_DOUBLE_EQ(readSettings(b.path(), false).settings.boundX, 4);
}

}  // namespace
}  // namespace lumora::persist
