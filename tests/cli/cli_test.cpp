// lumora-cli as scripts use it: JSON on standard output, one line on
// standard error and exit status 2 for bad input.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/info_data.h"
#include "cli/json_writer.h"
#include "common/line_file.h"
#include "enhance/filter_file.h"
#include "files/thumbnail_cache.h"
#include "imaging/bmp_file.h"
#include "imaging/codec_backend.h"
#include "persist/settings_file.h"
#include "support/cups_outbox.h"
#include "support/image_fixtures.h"
#include "support/ppm.h"
#include "support/temp_dir.h"

namespace {

using lumora::test_support::TempDir;
namespace fs = std::filesystem;

// What one run of the program gave. status stays -1 when popen fails or when a signal rather than
// an exit ended the program, so a crash can never match an expected 0, 1 or 2. out and err hold
// standard output and standard error whole.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps an argument in single quotes for /bin/sh, so spaces, "$", "?", "*" and a leading "-" reach
// the program unchanged. A single quote inside cannot be escaped within quotes, so each becomes
// '\'' (close, an escaped quote, reopen). Example: it's becomes 'it'\''s', which the shell joins
// back into it's.
std::string quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// `shell` runs first in the same shell (a ulimit, say).
Result runCli(const std::vector<std::string>& args, const std::string& shell = "") {
  // One scratch folder serves every run of the test program, and each run sends standard error to
  // the same file. The "2>" redirection truncates that file each time, and it is read only after
  // pclose, when the program has ended, so each Result holds only its own run's text.
  static TempDir scratch;
  const std::string errFile = (scratch.path() / "stderr").string();
  // `shell` goes in front of the quoted program path with nothing between, so it must end in a
  // space or a separator. Examples: "ulimit -f 32; " for a size limit, "VAR=value " for one
  // variable in this run only, "cd DIR && " for the working folder, "timeout 20 " for a time
  // limit.
  std::string command = shell + quote(LUMORA_CLI_PATH);
  for (const std::string& arg : args) command += " " + quote(arg);
  command += " 2>" + quote(errFile);
  Result result;
  // popen starts the command through the shell and gives its standard output. The loop reads to
  // end of file before pclose, so a program with much output never blocks on a full pipe while
  // this side waits.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), got);
  const int status = ::pclose(pipe);
  // pclose returns the wait status of the shell. WEXITSTATUS is used only when WIFEXITED is true,
  // and a death by signal leaves -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A stderr file that cannot be read counts as empty text rather than stopping the test.
  result.err = lumora::readWholeFile(errFile).value_or("");
  return result;
}

// Every case is the fixed base plus a fit mode: a 1600 x 1200 image, 4 x 6 inch bounds at 300 dpi
// (1200 x 1800 pixels) and a 2400 x 3000 usable area. The answer is an inclusive rectangle, so
// right is the width minus one.
TEST(CliFit, PrintsThePlacementOfEachMode) {
  struct Case {
    std::vector<std::string> args;
    const char* json;
  };
  const std::vector<std::string> base{"fit",   "--size",  "1600x1200", "--bounds", "4x6",
                                      "--dpi", "300x300", "--usable",  "2400x3000"};
  const auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // Worked: "Rotate Image" turns the image to 1200 x 1600, which fits the 1200-pixel width
  // unscaled, so right 1199 and bottom 1599. "Rotate Bounds" turns the bounds to 1800 x 1200, and
  // 1600 x 1200 fits inside unscaled, so 1599 and 1199. "Crop Image" fills all of 1200 x 1800, so
  // 1199 and 1799.
  const Case cases[] = {
      {with({"--fit-mode", "Rotate Image"}), R"({"left":0,"top":0,"right":1199,"bottom":1599})"},
      {with({"--fit-mode", "Rotate Bounds"}), R"({"left":0,"top":0,"right":1599,"bottom":1199})"},
      {with({"--fit-mode", "Crop Image"}), R"({"left":0,"top":0,"right":1199,"bottom":1799})"},
      {with({"--fit-mode", "Rotate Image", "--refit"}), R"({"left":0,"top":0,"right":1199,"bottom":1598})"},
      // A quarter turn gives 1200 x 1600, the crop 1199 x 800: landscape, so
      // the bounds turn to 6 x 4 and the height fills.
      {with({"--fit-mode", "Rotate Bounds", "--rotation", "-90", "--crop", "0,0,1,0.5"}),
       R"({"left":0,"top":0,"right":1797,"bottom":1199})"},
  };
  for (const Case& c : cases) {
    const Result result = runCli(c.args);
    // Any failure in this case then shows the program's standard error beside it.
    SCOPED_TRACE(result.err);
    EXPECT_EQ(result.status, 0);
    // The output is exactly one line of JSON: keys in this order, no spaces, one newline at the
    // end.
    EXPECT_EQ(result.out, std::string(c.json) + "\n");
  }
}

// Every case is input the program must refuse before it prints anything. The cases are: no
// command, an unknown command, an incomplete size, an unknown fit mode, a zero resolution, a
// missing required option, a crop of no width, a session that cannot be read, margins with the
// session, and an unknown option.
TEST(CliErrors, BadInputGivesOneLineOnStandardErrorAndStatus2) {
  const std::vector<std::vector<std::string>> cases{
      {},
      {"nonsense"},
      {"fit", "--size", "1600x", "--bounds", "4x6", "--fit-mode", "Rotate Image", "--dpi", "300x300", "--usable",
       "2400x3000"},
      {"fit", "--size", "1600x1200", "--bounds", "4x6", "--fit-mode", "Sideways", "--dpi", "300x300", "--usable",
       "2400x3000"},
      {"fit", "--size", "1600x1200", "--bounds", "4x6", "--fit-mode", "Rotate Image", "--dpi", "0x300", "--usable",
       "2400x3000"},
      {"fit", "--size", "1600x1200", "--bounds", "4x6", "--fit-mode", "Rotate Image", "--dpi", "300x300"},
      {"fit", "--size", "1600x1200", "--crop", "0.5,0,0.5,1", "--bounds", "4x6", "--fit-mode", "Rotate Image", "--dpi",
       "300x300", "--usable", "2400x3000"},
      {"layout", "--session", "/nonexistent/x.ses", "--dpi", "300x300", "--page", "2400x3150"},
      {"layout", "--session", "/dev/null", "--dpi", "300x300", "--page", "2400x3150", "--margins", "5,5,0,0"},
      {"layout", "--session", "/dev/null", "--dpi", "300x300", "--page", "2400x3150", "--bogus"},
  };
  for (const auto& args : cases) {
    const Result result = runCli(args);
    // A case is named in failures by its last argument, or by "(no arguments)" for the empty one.
    SCOPED_TRACE(args.empty() ? std::string("(no arguments)") : args.back());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // This must be an ASSERT, not an EXPECT. On an empty text, find gives npos and size() - 1
    // wraps to npos too, so the one-line check below would pass on empty output.
    ASSERT_FALSE(result.err.empty());
    // The first newline is the last character, so standard error is exactly one line and that line
    // is ended.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
}

// A three-entry session in its saved form, with CRLF line ends. Eight layout lines come first:
// bounds " 4.00" and " 6.00", the orientation, the fit mode, a flag, the layout style and two
// values. Each entry then takes seven lines: path with size, a note, left, top, right, bottom and
// page. The two 300 lines at the end are the saved resolution.
const char* kSession =
    " 4.00\r\n 6.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n0.00\r\n0.00\r\n"
    "/photos/a.jpg <4.00 x 6.00>\r\n\r\n0\r\n0\r\n1199\r\n1799\r\n1\r\n"
    "/photos/b.jpg <4.00 x 6.00>\r\nnote\r\n0\r\n0\r\n1199\r\n1799\r\n1\r\n"
    "/photos/c.jpg <4.00 x 6.00>\r\n\r\n0\r\n0\r\n1199\r\n1799\r\n1\r\n"
    "300\r\n300\r\n";

// Worked: a and b fill two 1200 x 1800 cells across the 2400-wide page. A third upright cell below
// them would need rows 1800 to 3599 of a 3000-high page. So c is turned to 6 x 4 and placed as
// 1800 x 1200 at rows 1800 to 2999, and its line is rewritten to "<6.00 x 4.00>".
TEST(CliLayout, LaysOutTheSessionAndWritesIt) {
  TempDir dir;
  const auto session = dir.path() / "three.ses";
  std::ofstream(session, std::ios::binary) << kSession;
  const auto written = dir.path() / "out.ses";
  const Result result = runCli({"layout", "--session", session.string(), "--dpi", "300x300", "--page", "2400x3000",
                                "--write", written.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(
      result.out,
      R"({"boundX":4,"boundY":6,"pageCount":1,"status":"1 page in the queue",)"
      R"("template":{"cellWidth":1200,"cellHeight":1800,"cols":2,"rows":2,"gapX":0,"gapY":0},"problems":[],"entries":[)"
      R"({"file":"/photos/a.jpg","line":"/photos/a.jpg <4.00 x 6.00>","left":0,"top":0,"right":1199,"bottom":1799,"page":1},)"
      R"({"file":"/photos/b.jpg","line":"/photos/b.jpg <4.00 x 6.00>","left":1200,"top":0,"right":2399,"bottom":1799,"page":1},)"
      R"({"file":"/photos/c.jpg","line":"/photos/c.jpg <6.00 x 4.00>","left":0,"top":1800,"right":1799,"bottom":2999,"page":1}]})"
      "\n");
  // The written session holds c's new size line, its note, its new placement 0, 1800, 1799, 2999
  // and page 1, with the 300 pair right after. b keeps its "note" line, so notes survive the
  // rewrite.
  const std::string saved = lumora::readWholeFile(written).value_or("");
  EXPECT_NE(saved.find("/photos/c.jpg <6.00 x 4.00>\r\n\r\n0\r\n1800\r\n1799\r\n2999\r\n1\r\n300\r\n300\r\n"),
            std::string::npos);
  EXPECT_NE(saved.find("/photos/b.jpg <4.00 x 6.00>\r\nnote\r\n"), std::string::npos);
}

// Damaged or foreign sessions: every problem on its own line of standard
// error; a file that is not a session at all is bad input and nothing is
// written; what was read is still laid out and written.
TEST(CliLayout, DamagedSessionsAreReportedAndForeignFilesRefused) {
  TempDir dir;
  // Everything before the first "/photos" is the eight layout lines of kSession. Then come 5001
  // copies of one entry, one more than the queue holds, and the resolution pair.
  std::string full = std::string(kSession).substr(0, std::string(kSession).find("/photos"));  // layout lines
  for (int i = 0; i < 5001; ++i) full += "/photos/a.jpg <4.00 x 6.00>\r\n\r\n0\r\n0\r\n1199\r\n1799\r\n1\r\n";
  full += "300\r\n300\r\n";
  std::string random(400, '\0');
  // 7919 is odd, so any 256 positions in a row take every byte value exactly once. The file
  // therefore holds zero bytes and other non-text bytes throughout.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 256);
  std::string utf16 = "\xFF\xFE";
  // Two leading bytes, then each character of kSession followed by a zero byte.
  for (char c : std::string(kSession)) utf16 += std::string{c, '\0'};
  std::string damaged = kSession;
  // The matched "1199" is the right edge of the entry just before /photos/c, which is b's entry.
  // So entry 2 now holds "11x9", which is not a whole number. The other two entries still load,
  // and all three are written.
  damaged.replace(damaged.find("1199\r\n1799\r\n1\r\n/photos/c"), 4, "11x9");
  struct Case {
    const char* name;
    std::string content;
    int status;
    std::vector<std::string> lines;  // standard error, after "lumora-cli layout: FILE"
    size_t entriesWritten;           // 0: nothing is written
  };
  // Expected results: the cap keeps 5000 of 5001 entries, reports the one left out, and still
  // exits 0. A UTF-8 byte order mark before a session is read without a problem. Binary and UTF-16
  // files exit 2, print nothing on standard output and write no file.
  const Case cases[] = {
      {"full.ses",
       full,
       0,
       {": The print queue is full: it holds at most 5000 images. 1 images of the session were not loaded."},
       5000},
      {"marked.ses", "\xEF\xBB\xBF" + std::string(kSession), 0, {}, 3},
      {"damaged.ses",
       damaged,
       0,
       {": Entry 2 (/photos/b.jpg) is damaged: its placement or page is not a whole number."},
       3},
      {"random.ses", random, 2, {" is not a session file: it holds binary data or UTF-16 text, not lines of text."}, 0},
      {"utf16.ses", utf16, 2, {" is not a session file: it is UTF-16 text, not plain 8-bit text."}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto session = dir.path() / c.name;
    std::ofstream(session, std::ios::binary) << c.content;
    const auto written = dir.path() / (std::string("out-") + c.name);
    const Result result = runCli({"layout", "--session", session.string(), "--dpi", "300x300", "--page", "2400x3000",
                                  "--write", written.string()});
    // Both refusal (2) and a damaged but readable session (0) are checked here, since a problem
    // report alone does not change the status.
    EXPECT_EQ(result.status, c.status);
    std::string expected;
    // Each expected line is the command prefix, the session path and the case's text, with one
    // line per problem.
    for (const std::string& line : c.lines) expected += "lumora-cli layout: " + session.string() + line + "\n";
    EXPECT_EQ(result.err, expected);
    // entriesWritten 0 marks a refused file: standard output must be empty and no file may exist
    // at the --write path.
    if (c.entriesWritten == 0) {
      EXPECT_EQ(result.out, "");
      EXPECT_FALSE(fs::exists(written));
      continue;
    }
    EXPECT_NE(result.out.find(R"("boundX":4,"boundY":6)"), std::string::npos);
    // "problems":[] appears exactly when no problem line was expected, so the JSON and standard
    // error report the same problems.
    EXPECT_EQ(result.out.find(R"("problems":[])") == std::string::npos, !c.lines.empty());
    const std::string saved = lumora::readWholeFile(written).value_or("");
    size_t entries = 0;
    // Entries in the written file are counted by " <", which each entry's first line holds between
    // path and size. The layout lines and numbers hold none.
    for (size_t at = saved.find(" <"); at != std::string::npos; at = saved.find(" <", at + 1)) ++entries;
    EXPECT_EQ(entries, c.entriesWritten);
    // rfind from position 0 checks that the written file starts with the bound lines. So even a
    // capped or damaged session is written with its layout first.
    EXPECT_EQ(saved.rfind(" 4.00\r\n 6.00\r\n", 0), 0u);
  }
}

// A session that cannot be written gives the system's reason on one line. A
// parent that is a plain file stands in for a full or read-only disc, which
// a test cannot count on making.
TEST(CliLayout, AFailedWriteGivesItsReasonOnOneLine) {
  TempDir dir;
  const auto session = dir.path() / "three.ses";
  std::ofstream(session, std::ios::binary) << kSession;
  std::ofstream(dir.path() / "plain") << "x";
  // out.ses would go inside "plain", a regular file, so opening it fails with ENOTDIR. The
  // expected line carries that error's text in parentheses after "could not be written".
  const std::string out = (dir.path() / "plain" / "out.ses").string();
  const Result result =
      runCli({"layout", "--session", session.string(), "--dpi", "300x300", "--page", "2400x3000", "--write", out});
  // A write that fails is bad output rather than partial success: status 2 and nothing on standard
  // output.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "lumora-cli layout: " + out + ": could not be written (Not a directory)\n");
}

TEST(CliLayout, MetricBoundsMarginsAndAHigherResolution) {
  TempDir dir;
  const auto session = dir.path() / "metric.ses";
  std::string text = kSession;
  // The first 14 bytes are exactly the two bound lines " 4.00\r\n 6.00\r\n", 7 bytes each. Two
  // 7-byte lines replace them, so the rest of the session stays in place.
  text.replace(0, 14, "  102\r\n  152\r\n");  // millimetres, as a Metric session holds them
  std::ofstream(session, std::ios::binary) << text;
  const Result result = runCli({"layout", "--session", session.string(), "--dpi", "600x600", "--page", "4800x6000",
                                "--metric", "--margins", "1,0,0.5,0"});
  ASSERT_EQ(result.status, 0) << result.err;
  // 102 mm = 4.0157 inches; 600 dpi doubles the saved 300 dpi spans, and the
  // margins move every placement by (600, 300). Two do not fit across 4200.
  EXPECT_NE(result.out.find(R"("boundX":4.015748031496063,)"), std::string::npos) << result.out;
  // Worked: 102 mm is 4.0157 inches, and at 600 dpi that is 2409.4 pixels, 2409 in whole pixels.
  EXPECT_NE(result.out.find(R"("cellWidth":2409,)"), std::string::npos) << result.out;
  // The cell height is 152 mm, 5.984 inches, about 3590 pixels at 600 dpi. It fits once down the
  // 6000-pixel page, and two cells do not fit across, so each entry gets its own page: three
  // pages.
  EXPECT_NE(result.out.find(R"("pageCount":3,)"), std::string::npos) << result.out;
  // Worked: the saved span 0..1199, doubled to 0..2398, plus the left margin of 600 gives
  // 600..2998. The saved 0..1799, doubled, plus 300 gives 300..3898.
  EXPECT_NE(result.out.find(R"("file":"/photos/a.jpg","line":"/photos/a.jpg <4.00 x 6.00>","left":600,"top":300,)"
                            R"("right":2998,"bottom":3898,"page":1},)"),
            std::string::npos)
      << result.out;
}

}  // namespace

namespace {

// old.ini is three lines in the earlier form. The JSON marks it earlierForm and reads bounds 5 x 4
// with Landscape. Its "lines" show the settings in the current form, with " 5.00" and " 4.00"
// after at least one earlier line.
TEST(CliSettings, ReadsAsStartUpDoesAndShowsTheLinesItWouldWrite) {
  TempDir dir;
  const auto old = dir.path() / "old.ini";
  std::ofstream(old, std::ios::binary) << "/nowhere/\r\n5\r\nLandscape\r\n";
  const Result result = runCli({"settings", old.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(R"("earlierForm":true,)"), std::string::npos);
  EXPECT_NE(result.out.find(R"("boundX":5,"boundY":4,"orientation":"Landscape",)"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(R"("lines":[")"), std::string::npos);
  EXPECT_NE(result.out.find(R"(," 5.00"," 4.00","Landscape","Rotate Image","FALSE",)"), std::string::npos);

  const auto fresh = dir.path() / "fresh.ini";
  // --write-defaults creates the file. Its bound lines are the 4 x 6 Portrait defaults, preceded
  // by at least one line (the "\r\n" before " 4.00").
  ASSERT_EQ(runCli({"settings", "--write-defaults", fresh.string()}).status, 0);
  const std::string written = lumora::readWholeFile(fresh).value_or("");
  EXPECT_NE(written.find("\r\n 4.00\r\n 6.00\r\nPortrait\r\n"), std::string::npos);
  // A settings file that does not exist is bad input with status 2, not a quiet fall-back to the
  // defaults.
  EXPECT_EQ(runCli({"settings", (dir.path() / "absent.ini").string()}).status, 2);
}

TEST(CliFilterFile, PrintsTheParsedFilter) {
  TempDir dir;
  // The name has the form --stem gives below for an image's filter file: an underscore before the
  // extension, then ".flt".
  const auto file = dir.path() / "a_.jpg.flt";
  // The filter file's lines in saved form, with CRLF ends. The checks below compare only the JSON
  // fields they name, not every field.
  std::ofstream(file, std::ios::binary)
      << "v5.5\r\n50\r\n100\r\n12\r\n150\r\n0\r\n0\r\n0\r\n0\r\n0\r\n90\r\n"
         " 0.00000000000000E+0000\r\n 0.00000000000000E+0000\r\n 5.00000000000000E-0001\r\n"
         " 1.00000000000000E+"
         "0000\r\nFALSE\r\nFALSE\r\nTRUE\r\nFALSE\r\nAlways\r\n2\r\n10\r\n20\r\n3\r\n30\r\n40\r\n5\r\n"
         "TRUE\r\n";
  const Result result = runCli({"filter-file", file.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(R"("working":{"brightness":128,"contrast":255,"sharpen":9,"red":100,)"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(R"("cropRight":0.5,"cropBottom":1,)"), std::string::npos);
  EXPECT_NE(result.out.find(R"("blemishMode":"Always","blemishCount":2,"blemishes":[[10,20,3],[30,40,5]],)"
                            R"("neutral":false})"),
            std::string::npos)
      << result.out;
  // Worked: --stem of "/photos/img.jpg" gives the stem "/photos/img_.jpg" and the filter file as
  // that stem plus ".flt". No file needs to exist for this, since only the name is computed.
  EXPECT_EQ(runCli({"filter-file", "--stem", "/photos/img.jpg"}).out,
            "{\"stem\":\"/photos/img_.jpg\",\"filterFile\":\"/photos/img_.jpg.flt\"}\n");
  // A filter file that does not exist is bad input, status 2.
  EXPECT_EQ(runCli({"filter-file", (dir.path() / "none.flt").string()}).status, 2);
}

}  // namespace

namespace {

// Photos with camera data. The path ends in "/", so a file name joins by plain concatenation.
const std::string kExif = std::string(LUMORA_FIXTURES_DIR) + "/exif/";

TEST(CliInfo, PrintsTheTwelveCameraTexts) {
  // The whole output is compared, so the order of keys and every value are fixed. Worked: the
  // shutter text "1/32 s" gives 0.03125 seconds.
  const Result result = runCli({"info", kExif + "kodak-dc240.jpg"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Each text a script would take apart has its number beside it.
  EXPECT_EQ(result.out,
            "{\"file\":\"" + kExif + "kodak-dc240.jpg\"," +
                R"("make":"EASTMAN KODAK COMPANY","model":"KODAK DC240 ZOOM DIGITAL CAMERA",)"
                R"("dateTime":"1999:05:25 21:00:09","dateTimeIso":"1999-05-25T21:00:09","flash":"On",)"
                R"("fNumber":"4.0","fNumberValue":4,"shutter":"1/32 s","shutterSeconds":0.03125,)"
                R"("focalLength":"14.0 mm","focalLengthMm":14,)"
                R"("resolution":"640 x 480","widthPx":640,"heightPx":480,"isoSpeed":null,"imageType":"JPEG",)"
                R"("imageSize":"81,901 bytes","imageSizeBytes":81901,"depth":"24 bit","depthBits":24,)"
                R"("name":"kodak-dc240.jpg"})"
                "\n");
  // isoSpeed is read from the resolution text. The Kodak's "640 x 480" has no "(ISO ...)" part, so
  // its isoSpeed is null, while the Nikon's "100 x 66 (ISO 200)" gives 200.
  const Result nikon = runCli({"info", kExif + "Nikon_D70.jpg"});
  EXPECT_NE(nikon.out.find(R"x("resolution":"100 x 66 (ISO 200)","widthPx":100,"heightPx":66,"isoSpeed":200,)x"),
            std::string::npos)
      << nikon.out;
  // Worked: "1/200 s" gives 1 / 200 = 0.005 seconds.
  EXPECT_NE(nikon.out.find(R"("shutter":"1/200 s","shutterSeconds":0.005,)"), std::string::npos) << nikon.out;
  // A clock never set gives no date; a zoom after the length is no part of it.
  const Result e900 = runCli({"info", kExif + "Nikon E900 (1).jpg"});
  EXPECT_NE(e900.out.find(R"("dateTime":"0000:00:00 00:00:00","dateTimeIso":null,)"), std::string::npos) << e900.out;
  EXPECT_NE(e900.out.find(R"x("focalLength":"5.8 mm (1.0x)","focalLengthMm":5.8,)x"), std::string::npos) << e900.out;
  // A photo without exposure data shows "N/A" texts with null numbers, not zeros.
  const Result none = runCli({"info", kExif + "Issue 614.jpg"});
  EXPECT_NE(none.out.find(R"("fNumber":"N/A","fNumberValue":null,"shutter":"N/A","shutterSeconds":null,)"),
            std::string::npos)
      << none.out;
  // A photo that does not exist is bad input, status 2.
  EXPECT_EQ(runCli({"info", kExif + "missing.jpg"}).status, 2);
}

// Every command fails on a file it cannot use in the same way: status 2,
// one line naming the file once, then the reason.
TEST(CliErrors, AFileThatCannotBeUsedIsNamedOnceWithTheReason) {
  TempDir dir;
  // Three unusable inputs: an empty .jpg, a folder named like a photo, and bytes that are no
  // image. There is also an empty filter file.
  const std::string empty = (dir.path() / "empty.jpg").string();
  const std::string random = (dir.path() / "random.jpg").string();
  const std::string emptyFilter = (dir.path() / "empty.flt").string();
  const std::string folder = (dir.path() / "folder.jpg").string();
  std::ofstream(empty, std::ios::binary).flush();
  std::ofstream(emptyFilter, std::ios::binary).flush();
  fs::create_directory(folder);
  std::string bytes(2000, '\0');
  // 251 is prime and 7919 is not a multiple of it, so any 251 positions in a row take each value
  // from 0 to 250 once. Every case expects the codec to refuse these bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
  std::ofstream(random, std::ios::binary) << bytes;
  const std::string out = (dir.path() / "out.bmp").string();
  struct Case {
    std::vector<std::string> args;
    std::string file;
    const char* reason;  // nullptr: the codec's own reason, not empty
    bool record;         // a command of IMAGE... also gives the file's error record
  };
  // Reading a row: {"thumb", empty, ...} must give "lumora-cli thumb: EMPTY: the file is empty" on
  // standard error. Because record is true, it must also give {"file":EMPTY,"error":"EMPTY: the
  // file is empty"} on standard output. The filter and filter-file rows must leave standard output
  // empty.
  const Case cases[] = {
      {{"info", empty}, empty, "the file is empty", true},
      {{"info", random}, random, nullptr, true},
      {{"info", folder}, folder, "is a folder, not a file", true},
      {{"decode", random, "-o", out}, random, nullptr, true},
      {{"decode", empty, "-o", out}, empty, nullptr, true},
      {{"filter", random, "-o", out, "--no-filter"}, random, nullptr, false},
      {{"filter", random, "-o", out}, random, nullptr, false},
      {{"thumb", random, "--cell", "68x50", "-o", out}, random, nullptr, true},
      {{"thumb", empty, "--cell", "68x50", "-o", out}, empty, "the file is empty", true},
      {{"thumb", folder, "--cell", "68x50", "-o", out}, folder, "is a folder, not a file", true},
      {{"check", folder}, folder, "is a folder, not a file", true},
      {{"filter-file", emptyFilter}, emptyFilter, "holds no filter (the file is empty)", false},
  };
  for (const Case& c : cases) {
    const Result result = runCli(c.args);
    SCOPED_TRACE(c.args[0] + " " + c.file + ": " + result.err);
    EXPECT_EQ(result.status, 2);
    const std::string prefix = "lumora-cli " + c.args[0] + ": " + c.file + ": ";
    // These are ASSERTs because the slicing below assumes the prefix is present and the text ends
    // in its single newline. Without them, substr could throw or cut the wrong part.
    ASSERT_EQ(result.err.rfind(prefix, 0), 0u);
    ASSERT_EQ(result.err.find('\n'), result.err.size() - 1);
    // The record holds what standard error says after the command's name.
    const size_t named = ("lumora-cli " + c.args[0] + ": ").size();
    // said is standard error without the command head and the final newline, that is "FILE:
    // reason", the text the error record must carry.
    const std::string said = result.err.substr(named, result.err.size() - named - 1);
    EXPECT_EQ(result.out, c.record ? "{\"file\":" + lumora::cli::jsonString(c.file) +
                                         ",\"error\":" + lumora::cli::jsonString(said) + "}\n"
                                   : "");
    const std::string reason = result.err.substr(prefix.size(), result.err.size() - prefix.size() - 1);
    // The file is named only once, because the reason after the prefix never repeats the path.
    EXPECT_EQ(reason.find(c.file), std::string::npos);
    if (c.reason)
      EXPECT_EQ(reason, c.reason);
    else
      EXPECT_FALSE(reason.empty());
  }
  // None of the failing decode, filter or thumb runs created or left the shared output file.
  EXPECT_FALSE(fs::exists(out));
}

TEST(CliImaging, DecodeTransformAndCheck) {
  TempDir dir;
  const std::string source = (dir.path() / "photo.jpg").string();
  // The test works on a copy, because --overwrite below replaces the photo in place.
  fs::copy_file(kExif + "Nikon E900 (1).jpg", source);

  // Worked: this photo is 1280 x 960 (rot90 below gives 960 x 1280), and --scale 8 gives 1280 / 8
  // = 160 by 960 / 8 = 120.
  const Result decoded = runCli({"decode", source, "-o", (dir.path() / "small.bmp").string(), "--scale", "8"});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, "{\"file\":\"" + source + "\",\"width\":160,\"height\":120,\"output\":\"" +
                             (dir.path() / "small.bmp").string() + "\"}\n");
  // --scale takes 8 above but refuses 3 with status 2.
  EXPECT_EQ(runCli({"decode", source, "-o", "x.bmp", "--scale", "3"}).status, 2);

  const Result turned = runCli({"xform", source, "-o", (dir.path() / "turned.jpg").string(), "--op", "rot90"});
  ASSERT_EQ(turned.status, 0) << turned.err;
  // rot90 swaps the sides, so info on the new file reads 960 x 1280.
  EXPECT_NE(runCli({"info", (dir.path() / "turned.jpg").string()}).out.find(R"("resolution":"960 x 1280")"),
            std::string::npos);

  // Without -o, --overwrite makes xform replace the named file itself. The report names that file
  // with "overwritten":true, and no "{L}photo.jpg" is made.
  const Result replaced = runCli({"xform", source, "--op", "rot270", "--overwrite"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(replaced.out, "{\"output\":\"" + source + "\",\"overwritten\":true}\n");
  EXPECT_FALSE(fs::exists(dir.path() / "{L}photo.jpg"));
  // An unknown operation is bad input, status 2.
  EXPECT_EQ(runCli({"xform", source, "--op", "sideways", "-o", "x.jpg"}).status, 2);

  EXPECT_EQ(runCli({"check", source}).out, "{\"file\":\"" + source + "\",\"displayable\":true,\"reason\":\"shown\"}\n");
  const std::string empty = (dir.path() / "empty.png").string();
  // Constructing the ofstream creates the file, and its destructor at the end of the line closes
  // it, leaving zero bytes.
  std::ofstream{empty};
  // check reports "displayable":false with a reason rather than an error record, so an empty file
  // is a finding, not a failure.
  EXPECT_EQ(runCli({"check", empty}).out,
            "{\"file\":\"" + empty + "\",\"displayable\":false,\"reason\":\"zero bytes in length\"}\n");
}

}  // namespace

namespace {

TEST(CliThumb, MakesTheGridsThumbnailAndCachesLargeImages) {
  TempDir dir;
  const std::string photo = (dir.path() / "photo.jpg").string();
  fs::copy_file(kExif + "kodak-dc240.jpg", photo);
  const std::string cacheDir = (dir.path() / "thumbs").string();
  const Result made =
      runCli({"thumb", photo, "--cell", "68x50", "-o", (dir.path() / "t.bmp").string(), "--cache-dir", cacheDir});
  ASSERT_EQ(made.status, 0) << made.err;
  // 640 x 480 in a 68 x 50 cell: 67 x 50, cached under the path's name.
  EXPECT_EQ(made.out, "{\"file\":\"" + photo + "\",\"width\":67,\"height\":50,\"cached\":true,\"cacheFile\":\"" +
                          cacheDir + "/" + lumora::files::thumbnailName(photo) + "\",\"output\":\"" +
                          (dir.path() / "t.bmp").string() + "\"}\n");
  const std::string uncachedFile = (dir.path() / "u.bmp").string();
  const Result uncached = runCli({"thumb", photo, "--cell", "68x50", "-o", uncachedFile});
  // Without --cache-dir nothing is cached: "cached":false and an empty cacheFile, still with the
  // same 67 x 50 picture.
  EXPECT_EQ(uncached.out, "{\"file\":\"" + photo +
                              "\",\"width\":67,\"height\":50,\"cached\":false,\"cacheFile\":\"\"," + "\"output\":\"" +
                              uncachedFile + "\"}\n");
  // A zero-width cell is bad input, status 2.
  EXPECT_EQ(runCli({"thumb", photo, "--cell", "0x50", "-o", "x.bmp"}).status, 2);
}

TEST(CliThumb, AnOverwritingTransformDropsTheThumbnailInTheProgramsCache) {
  TempDir dir;
  const std::string photo = (dir.path() / "photo.jpg").string();
  fs::copy_file(kExif + "kodak-dc240.jpg", photo);
  const fs::path cacheHome = dir.path() / "cache";
  // The thumbnail goes where the xform run below, given XDG_CACHE_HOME=cacheHome, looks for the
  // program's own cache: cacheHome/lumora/thumbs.
  const std::string cacheDir = (cacheHome / "lumora" / "thumbs").string();
  fs::create_directories(cacheDir);
  ASSERT_EQ(runCli({"thumb", photo, "--cell", "68x50", "-o", (dir.path() / "t.bmp").string(), "--cache-dir", cacheDir})
                .status,
            0);
  const fs::path cacheFile = fs::path(cacheDir) / lumora::files::thumbnailName(photo);
  ASSERT_TRUE(fs::exists(cacheFile));
  // Run from the photo's folder, naming it relatively.
  const fs::path before = fs::current_path();
  // The shell that popen starts inherits this working folder, so "photo.jpg" below is a relative
  // name. The cache entry was named from the absolute path, so the program must resolve the
  // relative name before it finds that entry.
  fs::current_path(dir.path());
  const Result turned =
      runCli({"xform", "photo.jpg", "--op", "rot90", "--overwrite"}, "XDG_CACHE_HOME=" + quote(cacheHome) + " ");
  // The folder is restored before the next ASSERT could return from the test, so later tests keep
  // the folder they started in.
  fs::current_path(before);
  ASSERT_EQ(turned.status, 0) << turned.err;
  // Replacing the photo in place removed its thumbnail from the program's cache, so a stale
  // picture cannot be shown.
  EXPECT_FALSE(fs::exists(cacheFile));
}

}  // namespace

namespace {

using lumora::imaging::Image;

// Every pixel holds its own coordinates: blue = x, green = y and red = 10x + y, in Bgr order. In
// the 6 x 4 pictures used here every pixel differs, so a mirror or turn shows in where a value
// lands. Coordinates above 255 would wrap around.
Image positional(int32_t width, int32_t height) {
  Image image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      image.setPixel(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(10 * x + y)});
    }
  }
  return image;
}

// One colour everywhere, for results that any resampling, crop or turn must leave unchanged.
Image flat(int32_t width, int32_t height, Image::Bgr value) {
  Image image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.setPixel(x, y, value);
  }
  return image;
}

void writeBmp(const fs::path& file, const Image& image) {
  std::ofstream(file, std::ios::binary) << lumora::imaging::encodeBmp(image);
}

std::optional<Image> readBmp(const fs::path& file) {
  // A file that cannot be read is passed on as empty text, and the decoder decides the result.
  return lumora::imaging::decodeBmp(lumora::readWholeFile(file).value_or(""));
}

// Exact comparison with no tolerance. It returns false on a size difference before it looks at any
// pixel.
bool samePixels(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) {
      if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    }
  }
  return true;
}

TEST(CliFilter, AppliesTheImagesFilterOrTheOneGivenOrNone) {
  TempDir dir;
  const std::string image = (dir.path() / "photo.bmp").string();
  writeBmp(image, positional(6, 4));
  lumora::enhance::FilterParams mirror;
  mirror.mirror = true;
  lumora::enhance::parseFilterParams(mirror);
  // The mirror goes into the image's own filter file (filterFileOf), which filter uses unless told
  // otherwise. turn.flt, by contrast, is used only through --filter.
  ASSERT_TRUE(lumora::enhance::writeFilterFile(lumora::enhance::filterFileOf(image), mirror));
  lumora::enhance::FilterParams turn;
  turn.texts.rotation = "90";
  lumora::enhance::parseFilterParams(turn);
  const std::string turnFile = (dir.path() / "turn.flt").string();
  ASSERT_TRUE(lumora::enhance::writeFilterFile(turnFile, turn));
  const std::string out = (dir.path() / "out.bmp").string();

  const Result own = runCli({"filter", image, "-o", out});
  ASSERT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(own.out,
            "{\"sourceWidth\":6,\"sourceHeight\":4,\"filtered\":true,\"width\":6,\"height\":4,"
            "\"output\":\"" +
                out + "\"}\n");
  const std::optional<Image> mirrored = readBmp(out);
  ASSERT_TRUE(mirrored);
  // Worked: after mirroring, the top-left pixel holds what was at x = 5 of the 6-wide original,
  // and the bottom-right pixel holds what was at x = 0.
  EXPECT_EQ(mirrored->pixel(0, 0), positional(6, 4).pixel(5, 0));
  EXPECT_EQ(mirrored->pixel(5, 3), positional(6, 4).pixel(0, 3));

  // --no-filter ignores the image's own mirror. --overwrite is needed because out.bmp exists from
  // the run above.
  ASSERT_EQ(runCli({"filter", image, "-o", out, "--no-filter", "--overwrite"}).status, 0);
  EXPECT_TRUE(samePixels(readBmp(out).value(), positional(6, 4)));

  const Result given = runCli({"filter", image, "-o", out, "--filter", turnFile, "--overwrite"});
  ASSERT_EQ(given.status, 0) << given.err;
  // A quarter turn of 6 x 4 is 4 wide, so --filter took the place of the image's own mirror file.
  EXPECT_EQ(readBmp(out).value().width(), 4);

  // PNG and TIFF carry their own signatures; the PNG reads back as written.
  ASSERT_EQ(runCli({"filter", image, "-o", (dir.path() / "out.png").string()}).status, 0);
  // A PNG file has "PNG" at bytes 1 to 3, after its first byte.
  EXPECT_EQ(lumora::readWholeFile(dir.path() / "out.png").value().substr(1, 3), "PNG");
  ASSERT_EQ(runCli({"filter", (dir.path() / "out.png").string(), "-o", out, "--no-filter", "--overwrite"}).status, 0);
  // out.png was written with the image's mirror filter, and reading it back unfiltered gives
  // exactly the mirrored BMP. The PNG therefore kept every pixel.
  EXPECT_TRUE(samePixels(readBmp(out).value(), *mirrored));
  ASSERT_EQ(runCli({"filter", image, "-o", (dir.path() / "out.tif").string()}).status, 0);
  const std::string tiff = lumora::readWholeFile(dir.path() / "out.tif").value().substr(0, 2);
  // A TIFF file starts with "II" or "MM", naming its byte order.
  EXPECT_TRUE(tiff == "II" || tiff == "MM") << tiff;

  // Refused cases: JPEG output, --filter together with --no-filter, a filter file that does not
  // exist, an image that does not exist, no -o, and no image.
  const std::vector<std::vector<std::string>> refused = {
      {"filter", image, "-o", (dir.path() / "out.jpg").string()},
      {"filter", image, "-o", out, "--filter", turnFile, "--no-filter"},
      {"filter", image, "-o", out, "--filter", (dir.path() / "none.flt").string()},
      {"filter", (dir.path() / "missing.bmp").string(), "-o", out},
      {"filter", image},
      {"filter", "-o", out},
  };
  for (const auto& args : refused) {
    const Result result = runCli(args);
    EXPECT_EQ(result.status, 2) << args.back();
    // Each refusal names the command at the start of its error text.
    EXPECT_NE(result.err.find("lumora-cli filter: "), std::string::npos) << result.err;
  }
}

TEST(CliApply, WritesNewImagesBesideEachAndReportsTheFailingOnes) {
  TempDir dir;
  const std::string first = (dir.path() / "one.bmp").string();
  const std::string second = (dir.path() / "two.bmp").string();
  writeBmp(first, positional(6, 4));
  writeBmp(second, positional(4, 6));
  lumora::enhance::FilterParams turn;
  turn.texts.rotation = "90";
  lumora::enhance::parseFilterParams(turn);
  const std::string turnFile = (dir.path() / "turn.flt").string();
  ASSERT_TRUE(lumora::enhance::writeFilterFile(turnFile, turn));

  // apply writes "{L}" plus the source name, with the .tif extension, beside each source, and
  // lists them in the order given.
  const Result made = runCli({"apply", first, second, "--filter", turnFile, "--tif"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string newFirst = (dir.path() / "{L}one.tif").string();
  const std::string newSecond = (dir.path() / "{L}two.tif").string();
  EXPECT_EQ(made.out, "{\"written\":[\"" + newFirst + "\",\"" + newSecond + "\"],\"failed\":0}\n");
  const Result turned = runCli({"filter", newFirst, "-o", (dir.path() / "check.bmp").string(), "--no-filter"});
  ASSERT_EQ(turned.status, 0) << turned.err;
  // The first output, read back unfiltered, is 4 wide, so the 6 x 4 source was turned.
  EXPECT_EQ(readBmp(dir.path() / "check.bmp").value().width(), 4);

  // A second run never writes over the first one's files; a missing image
  // is reported and the others are still made.
  const Result again = runCli({"apply", (dir.path() / "none.bmp").string(), first, "--filter", turnFile, "--tif"});
  // Status 1 means some images failed while others were still written. Status 2 is kept for bad
  // input, such as the missing --filter below.
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("none.bmp"), std::string::npos) << again.err;
  // "{L}one.tif" exists from the first run, so the new file takes "{L}one (2).tif".
  EXPECT_NE(again.out.find("{L}one (2).tif"), std::string::npos) << again.out;
  EXPECT_EQ(runCli({"apply", first}).status, 2);
}

TEST(CliResample, ResizesWithEitherFilter) {
  TempDir dir;
  const std::string in = (dir.path() / "in.bmp").string();
  const std::string out = (dir.path() / "out.bmp").string();
  // A flat picture resized must come out flat and exact, so any weight of either filter that does
  // not add up shows in some pixel.
  writeBmp(in, flat(5, 4, {20, 120, 220}));
  for (const char* filter : {"bicubic", "mitchell"}) {
    const Result result = runCli({"resample", in, "-o", out, "--size", "13x9", "--filter", filter, "--overwrite"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "{\"width\":13,\"height\":9,\"output\":\"" + out + "\"}\n");
    EXPECT_TRUE(samePixels(readBmp(out).value(), flat(13, 9, {20, 120, 220})));
  }
  // Refused cases: a zero side, an unknown filter name, and no --size at all.
  EXPECT_EQ(runCli({"resample", in, "-o", out, "--size", "0x9"}).status, 2);
  EXPECT_EQ(runCli({"resample", in, "-o", out, "--size", "13x9", "--filter", "lanczos"}).status, 2);
  EXPECT_EQ(runCli({"resample", in, "-o", out}).status, 2);
}

TEST(CliPrepare, TurnsCropsInterpolatesAndPrescales) {
  TempDir dir;
  const std::string out = (dir.path() / "out.bmp").string();
  struct Case {
    const char* name;
    Image image;
    std::vector<std::string> options;
    const char* json;
  };
  // Worked: 640 x 480 over 10 x 7.5 inches is 64 pixels per inch, and interpolated to 1600 x 1200
  // it is 160 per inch; with --threshold 0 it stays 640 x 480. The square crop keeps all 200 rows
  // of 300 x 200, giving 200 x 200. The last case turns 600 x 400 upright for the 800 x 1000
  // placement and prescales it to exactly that size.
  const Case cases[] = {
      {"640 x 480 on 10 x 7.5 in at 300 dpi",
       flat(640, 480, {1, 2, 3}),
       {"--placement", "0,0,3000,2250", "--dpi", "300x300"},
       R"("turned":false,"cropped":false,"interpolated":true,"prescaled":false,"width":1600,"height":1200,)"},
      {"threshold 0",
       flat(640, 480, {1, 2, 3}),
       {"--placement", "0,0,3000,2250", "--dpi", "300x300", "--threshold", "0"},
       R"("turned":false,"cropped":false,"interpolated":false,"prescaled":false,"width":640,"height":480,)"},
      {"crop to a square",
       flat(300, 200, {1, 2, 3}),
       {"--placement", "0,0,99,99", "--dpi", "100x100", "--fit-mode", "Crop Image", "--threshold", "0"},
       R"("turned":false,"cropped":true,"interpolated":false,"prescaled":false,"width":200,"height":200,)"},
      {"turned, then prescaled to the picture",
       flat(600, 400, {1, 2, 3}),
       {"--placement", "0,0,799,999", "--dpi", "100x100", "--threshold", "0", "--prescale", "--filter", "mitchell"},
       R"("turned":true,"cropped":false,"interpolated":false,"prescaled":true,"width":800,"height":1000,)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = (dir.path() / "photo.bmp").string();
    writeBmp(image, c.image);
    // --overwrite is needed because every case writes the same out.bmp.
    std::vector<std::string> args{"prepare", image, "-o", out, "--overwrite"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result result = runCli(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(c.json), std::string::npos) << result.out;
    const std::optional<Image> written = readBmp(out);
    ASSERT_TRUE(written);
    // The centre pixel keeps the flat colour through every turn, crop and resize, so no step
    // shifted or blended the picture.
    EXPECT_EQ(written->pixel(written->width() / 2, written->height() / 2), (Image::Bgr{1, 2, 3}));
  }
  const std::string image = (dir.path() / "photo.bmp").string();
  // Refused cases: a left edge past the right, a coordinate that is not whole, no --dpi, and an
  // unknown fit mode.
  EXPECT_EQ(runCli({"prepare", image, "-o", out, "--placement", "10,0,5,5", "--dpi", "300x300"}).status, 2);
  EXPECT_EQ(runCli({"prepare", image, "-o", out, "--placement", "0,0,5.5,5", "--dpi", "300x300"}).status, 2);
  EXPECT_EQ(runCli({"prepare", image, "-o", out, "--placement", "0,0,50,50"}).status, 2);
  EXPECT_EQ(
      runCli({"prepare", image, "-o", out, "--placement", "0,0,50,50", "--dpi", "300x300", "--fit-mode", "Sideways"})
          .status,
      2);
}

}  // namespace

namespace {

using lumora::test_support::near;
using lumora::test_support::Ppm;
using lumora::test_support::readPpm;

TEST(CliPrint, APrintedSessionShowsEachPhotoInItsPlacementAndItsCaption) {
  TempDir dir;
  // Three flat photos: red, green, blue (BMP, blue-green-red bytes).
  const std::pair<const char*, lumora::imaging::Image::Bgr> photos[] = {
      {"red.bmp", {30, 30, 220}}, {"green.bmp", {30, 200, 30}}, {"blue.bmp", {220, 30, 30}}};
  std::string entries;
  for (const auto& [name, colour] : photos) {
    lumora::imaging::Image image(200, 200);
    for (int32_t y = 0; y < 200; ++y) {
      for (int32_t x = 0; x < 200; ++x) image.setPixel(x, y, colour);
    }
    const std::string path = (dir.path() / name).string();
    std::ofstream(path, std::ios::binary) << lumora::imaging::encodeBmp(image);
    // 2 x 2 inches at 300 dpi.
    entries += path + " <2.00 x 2.00>\r\n\r\n0\r\n0\r\n599\r\n599\r\n1\r\n";
  }
  const auto session = dir.path() / "job.ses";
  // The fifth layout line is TRUE here, unlike kSession. The text check below expects each photo's
  // name printed on the page.
  std::ofstream(session, std::ios::binary) << " 2.00\r\n 2.00\r\nPortrait\r\nRotate Image\r\nTRUE\r\nCompact\r\n"
                                              "0.00\r\n0.00\r\n"
                                           << entries << "300\r\n300\r\n";
  const auto pdf = dir.path() / "job.pdf";
  // --threshold 0 keeps the 200-pixel photos unenlarged.
  const Result printed = runCli({"print", session.string(), "--pdf", pdf.string(), "--dpi", "300", "--threshold", "0"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.out.find(R"("pages":1,"status":"Finished Printing")"), std::string::npos) << printed.out;

  const std::string prefix = (dir.path() / "page").string();
  // pdftoppm renders the page at 300 dpi into prefix + ".ppm"; -singlefile leaves no page number
  // in the name. 2550 x 3300 is 8.5 x 11 inches at 300 dpi.
  ASSERT_EQ(std::system(("pdftoppm -r 300 -singlefile " + quote(pdf.string()) + " " + quote(prefix)).c_str()), 0);
  const Ppm page = readPpm(lumora::readWholeFile(prefix + ".ppm").value_or(""));
  ASSERT_EQ(page.width, 2550);
  ASSERT_EQ(page.height, 3300);
  // Compact: the three 600 x 600 placements side by side from the corner;
  // the caption band takes the bottom and right of each.
  const std::array<int, 3> colours[] = {{220, 30, 30}, {30, 200, 30}, {30, 30, 220}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Worked: photo i starts at x = 600i, so (600i + 250, 250) lies inside its 600 x 600 placement
    // and clear of the caption band at its bottom and right.
    EXPECT_TRUE(near(page.at(600 * i + 250, 250), colours[i]));
  }
  // Right of and below the three placements, and under the first one, the page is white.
  EXPECT_TRUE(near(page.at(2400, 3000), {255, 255, 255}));
  EXPECT_TRUE(near(page.at(300, 1200), {255, 255, 255}));

  ASSERT_EQ(std::system(("pdftotext " + quote(pdf.string()) + " " + quote(prefix + ".txt")).c_str()), 0);
  const std::string text = lumora::readWholeFile(prefix + ".txt").value_or("");
  EXPECT_NE(text.find("red.bmp"), std::string::npos) << text;
  EXPECT_NE(text.find("blue.bmp"), std::string::npos) << text;

  // The paper name "Tabloid" is refused with status 2, and so is a session that does not exist.
  EXPECT_EQ(runCli({"print", session.string(), "--pdf", pdf.string(), "--paper", "Tabloid"}).status, 2);
  EXPECT_EQ(runCli({"print", (dir.path() / "none.ses").string(), "--pdf", pdf.string()}).status, 2);
}

}  // namespace

namespace {

TEST(CliPrint, ThroughARealCupsQueue) {
  // Skipped where nobody set up the test queue; in CI its absence fails.
  const bool required = lumora::test_support::cupsRequired();
  // lpstat exits with a non-zero status when no printer of that name exists. Then the test is
  // skipped, or fails where cupsRequired() says the queue must be there.
  if (std::system("lpstat -p LumoraPDF > /dev/null 2>&1") != 0) {
    ASSERT_FALSE(required) << "no LumoraPDF queue, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "no LumoraPDF queue";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr) {
    ASSERT_FALSE(required) << "no HOME for the queue's output, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "no HOME for the queue's output";
  }
  // The queue's output is looked for in ~/PDF of the user running the test.
  const fs::path outbox = fs::path(home) / "PDF";
  TempDir dir;
  lumora::imaging::Image green(200, 200);
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 200; ++x) green.setPixel(x, y, {30, 200, 30});
  }
  const std::string photo = (dir.path() / "green.bmp").string();
  std::ofstream(photo, std::ios::binary) << lumora::imaging::encodeBmp(green);
  const auto session = dir.path() / "queued.ses";
  std::ofstream(session, std::ios::binary)
      << " 2.00\r\n 2.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n"
         "0.00\r\n0.00\r\n"
      << photo << " <2.00 x 2.00>\r\n\r\n0\r\n0\r\n599\r\n599\r\n1\r\n300\r\n300\r\n";
  const lumora::test_support::CupsOutbox jobs(outbox);
  const Result printed = runCli({"print", session.string(), "--printer", "LumoraPDF", "--threshold", "0"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  // The queue writes the job as a PDF file in the printing user's ~/PDF.
  // The job is titled by the session's name.
  const std::optional<fs::path> job = jobs.waitForNewJob(
      [] { ::usleep(200000); }, [](const std::string& name) { return name.find("queued") != std::string::npos; });
  // A queue that takes jobs but writes nowhere this test can see (another
  // output folder, a confined spooler) is the machine's, not the program's.
  if (!job) {
    ASSERT_FALSE(required) << "the queue wrote no PDF to " << outbox << ", and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "the queue wrote no PDF to " << outbox;
  }
  const fs::path newest = *job;
  const std::string prefix = (dir.path() / "queued").string();
  ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile " + quote(newest.string()) + " " + quote(prefix)).c_str()), 0);
  const Ppm page = readPpm(lumora::readWholeFile(prefix + ".ppm").value_or(""));
  ASSERT_GT(page.width, 0);
  // The 2 x 2 inch green photo at the printable area's corner, white beside it.
  const std::array<int, 3> centre = page.at(page.width / 8, page.width / 8);
  EXPECT_GT(centre[1], 120);
  EXPECT_LT(centre[0], 120);
  EXPECT_TRUE(near(page.at(page.width / 2, page.height / 2), {255, 255, 255}));
  std::error_code error;
  // Removal uses an error_code, so a failed delete of the job file does not throw after the checks
  // have passed.
  fs::remove(newest, error);
}

}  // namespace

namespace {

// Counts newline characters, which is the number of ended lines.
size_t lineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CliImaging, TransformingAFileThatIsNoJpegNamesItAndItsFirstBytes) {
  TempDir dir;
  const std::string gif = (dir.path() / "picture.jpg").string();
  // The file has a .jpg name but GIF content. xform must judge by the content, exit with status 2,
  // and write no output.
  std::ofstream(gif, std::ios::binary) << "GIF89a" << std::string(200, '\x5B');
  const Result turned = runCli({"xform", gif, "-o", (dir.path() / "out.jpg").string(), "--op", "rot90"});
  EXPECT_EQ(turned.status, 2);
  EXPECT_EQ(turned.err,
            "lumora-cli xform: " + gif + ": not a JPEG file, start of image marker doesn't match (was 0x474946)\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out.jpg"));
}

// A write past the file-size limit neither ends the program by signal nor
// leaves a temporary file: it fails with one line naming the file.
TEST(CliWrites, AFileSizeLimitFailsTheWriteWithOneLineAndLeavesNoTemporaryFile) {
  TempDir dir;
  Image noise(200, 200);
  uint32_t state = 7;
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      // A linear congruential step with its top three bytes per pixel. The noise keeps any
      // format's compression from bringing the file under the size limit.
      state = state * 1664525u + 1013904223u;
      noise.setPixel(
          x, y,
          {static_cast<uint8_t>(state >> 24), static_cast<uint8_t>(state >> 16), static_cast<uint8_t>(state >> 8)});
    }
  }
  const std::string input = (dir.path() / "noise.bmp").string();
  writeBmp(input, noise);
  for (const char* name : {"out.bmp", "out.png", "out.tif"}) {
    SCOPED_TRACE(name);
    const std::string output = (dir.path() / name).string();
    // Past the limit the kernel raises SIGXFSZ, which by default ends a process. Then runCli's -1
    // would fail the check, so status 2 and one line show the program caught the failed write.
    const Result result = runCli({"filter", input, "-o", output, "--no-filter"}, "ulimit -f 32; ");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "lumora-cli filter: " + output + ": could not be written (file too large)\n");
    std::vector<std::string> left;
    // After each attempt the folder holds only the input: no output and no temporary file.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>{input});
  }
}

// A JPEG cut short decodes as far as it goes; every command that reads it
// says so on one line of standard error and the thumbnail is not cached.
TEST(CliDamaged, ATruncatedJpegIsWarnedAboutByEveryCommandThatReadsIt) {
  TempDir dir;
  const std::string whole = lumora::readWholeFile(kExif + "kodak-dc240.jpg").value();
  const std::string cut = (dir.path() / "cut.jpg").string();
  // The first half of the photo's bytes, so decoding runs out of data part way.
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
  const std::string cacheDir = (dir.path() / "thumbs").string();
  const auto session = dir.path() / "job.ses";
  std::ofstream(session, std::ios::binary)
      << " 2.00\r\n 2.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n"
         "0.00\r\n0.00\r\n"
      << cut << " <2.00 x 2.00>\r\n\r\n0\r\n0\r\n599\r\n599\r\n1\r\n300\r\n300\r\n";
  struct Case {
    const char* command;
    std::vector<std::string> args;
    const char* inOutput;  // what standard output shows of the damage
  };
  // For filter the expected text is empty, and find("") always gives 0, so only its standard error
  // is checked.
  const Case cases[] = {
      {"decode", {"decode", cut, "-o", (dir.path() / "d.bmp").string()}, R"("warning":)"},
      {"filter", {"filter", cut, "-o", (dir.path() / "f.bmp").string()}, ""},
      {"thumb",
       {"thumb", cut, "--cell", "68x50", "-o", (dir.path() / "t.bmp").string(), "--cache-dir", cacheDir},
       R"("cached":false)"},
      {"print", {"print", session.string(), "--pdf", (dir.path() / "job.pdf").string()}, R"("damaged":[")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Result result = runCli(c.args);
    ASSERT_EQ(result.status, 0) << result.err;
    // Standard error starts with "lumora-cli CMD: warning: " and the cut file's path. The next
    // check makes it the only line.
    EXPECT_EQ(result.err.rfind(std::string("lumora-cli ") + c.command + ": warning: " + cut, 0), 0u) << result.err;
    EXPECT_EQ(lineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.out.find(c.inOutput), std::string::npos) << result.out;
  }
  // The partly decoded thumbnail was kept out of the cache, so a later full read is not shadowed
  // by it.
  EXPECT_FALSE(fs::exists(fs::path(cacheDir) / lumora::files::thumbnailName(cut)));
}

TEST(CliPrint, ASessionWithNothingReadableSaysSoAndWritesNoPdf) {
  TempDir dir;
  const std::string missing = (dir.path() / "gone.jpg").string();
  const std::string garbage = (dir.path() / "garbage.jpg").string();
  // 4000 identical bytes that no codec reads as a picture, beside a file that does not exist.
  std::ofstream(garbage, std::ios::binary) << std::string(4000, '\x17');
  const auto session = dir.path() / "job.ses";
  std::ofstream(session, std::ios::binary) << " 2.00\r\n 2.00\r\nPortrait\r\nRotate Image\r\nTRUE\r\nCompact\r\n"
                                              "0.00\r\n0.00\r\n"
                                           << missing << " <2.00 x 2.00>\r\n\r\n0\r\n0\r\n599\r\n599\r\n1\r\n"
                                           << garbage << " <2.00 x 2.00>\r\n\r\n600\r\n0\r\n1199\r\n599\r\n1\r\n"
                                           << "300\r\n300\r\n";
  const auto pdf = dir.path() / "job.pdf";
  const Result printed = runCli({"print", session.string(), "--pdf", pdf.string()});
  // Status 1 and one line naming both unreadable files in session order. Standard output stays
  // empty and no PDF is left.
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.err, "lumora-cli print: nothing could be printed: no picture could be read (" + missing + ", " +
                             garbage + ")\n");
  EXPECT_EQ(printed.out, "");
  EXPECT_FALSE(fs::exists(pdf));
}

TEST(CliRename, SampleAndTheNameAPictureWouldTake) {
  const Result sample = runCli({"rename-sample", "?o_?x"});
  EXPECT_EQ(sample.status, 0);
  // The template is valid, and with no file the sample is built without camera data.
  EXPECT_EQ(sample.out, R"({"template":"?o_?x","valid":true,"sample":"oldname_"})"
                        "\n");
  const Result error = runCli({"rename-sample", "a??b"});
  // An invalid template is reported on standard output with "valid":false and "Formatting error"
  // as its sample, not as an error line.
  EXPECT_EQ(error.out, R"({"template":"a??b","valid":false,"sample":"Formatting error"})"
                       "\n");
  const Result camera =
      runCli({"rename-sample", "?y-?m-?d ?h.?n.?s", std::string(LUMORA_FIXTURES_DIR) + "/exif/kodak-dc240.jpg"});
  EXPECT_EQ(camera.status, 0);
  EXPECT_NE(camera.out.find(R"("date":"1999:05:25 21:00:09","name":"1999-05-25 21.00.09.jpg")"), std::string::npos)
      << camera.out;
}

TEST(CliTransfer, CopiesWithAutoRenameAndMovesWithoutLosingAFile) {
  TempDir card;
  TempDir album;
  const fs::path camera = fs::path(LUMORA_FIXTURES_DIR) / "exif" / "kodak-dc240.jpg";
  fs::copy_file(camera, card.path() / "DCP0001.JPG");
  fs::copy_file(camera, card.path() / "DCP0002.JPG");
  const std::string from = card.path().string();
  const std::string to = (album.path() / "new").string();
  // Worked: both card files carry the same camera date, so "?y?m?d" names the first 19990525.JPG
  // and the second 19990525(0001).JPG. The pattern "*.jpg" matched the ".JPG" names.
  const Result copied =
      runCli({"transfer", "--copy", "--pattern", "*.jpg", "--from", from, "--to", to, "--rename", "?y?m?d"});
  SCOPED_TRACE(copied.err);
  EXPECT_EQ(copied.status, 0);
  EXPECT_NE(copied.out.find(R"("total":2,"done":2,"status":"2/2 file(s) copied (operation complete).")"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(album.path() / "new" / "19990525.JPG"));
  EXPECT_TRUE(fs::exists(album.path() / "new" / "19990525(0001).JPG"));

  // Same names in the target: refused without --overwrite, nothing moved.
  fs::copy_file(camera, album.path() / "new" / "DCP0001.JPG");
  // DCP0001.JPG now exists in the target, so the move without --overwrite is refused with status 2
  // and DCP0001.JPG stays on the card.
  const Result refused = runCli({"transfer", "--move", "--pattern", "*.JPG", "--from", from, "--to", to});
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(fs::exists(card.path() / "DCP0001.JPG"));
  const Result moved = runCli({"transfer", "--move", "--pattern", "*.JPG", "--from", from, "--to", to, "--overwrite"});
  EXPECT_EQ(moved.status, 0);
  // With --overwrite both files move and the card is empty. DCP0002.JPG arrives whole, with the
  // same size as the fixture.
  EXPECT_TRUE(fs::is_empty(card.path()));
  EXPECT_EQ(fs::file_size(album.path() / "new" / "DCP0002.JPG"), fs::file_size(camera));
}

TEST(CliTransfer, BadInputAndAnEmptyFile) {
  TempDir card;
  TempDir album;
  const std::string from = card.path().string();
  const std::string to = album.path().string();
  // Refused cases: neither --copy nor --move, a source that does not exist, a source equal to its
  // target, a bad template, rename-sample with no template, and a photo that does not exist.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"transfer", "--pattern", "*.jpg", "--from", from, "--to", to},
           {"transfer", "--copy", "--pattern", "*.jpg", "--from", "/nonexistent/card", "--to", to},
           {"transfer", "--copy", "--pattern", "*.jpg", "--from", from, "--to", from},
           {"transfer", "--copy", "--pattern", "*.jpg", "--from", from, "--to", to, "--rename", "a??b"},
           {"rename-sample"},
           {"rename-sample", "?y", "/nonexistent/x.jpg"}}) {
    const Result result = runCli(args);
    SCOPED_TRACE(args.back());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
  // An empty .jpg matches the pattern, but its copy fails: total 1, done 0, status 1, and the "Not
  // all files" line.
  std::ofstream(card.path() / "empty.jpg").close();
  const Result partial = runCli({"transfer", "--copy", "--pattern", "*.jpg", "--from", from, "--to", to});
  EXPECT_EQ(partial.status, 1);
  EXPECT_NE(partial.out.find(R"("total":1,"done":0)"), std::string::npos);
  EXPECT_NE(partial.err.find("Not all files were copied/moved."), std::string::npos);
}

}  // namespace

namespace {

std::string quadrantJpeg(int32_t width, int32_t height) {
  lumora::imaging::CodecBackend codec;
  // value() throws if encoding fails, which fails the test that called it. As the spots below
  // show, the picture's quarters are red top left, green top right, blue bottom left and yellow
  // bottom right.
  return codec.encodeJpeg(lumora::test_support::quadrantImage(width, height), 95).value();
}

// Unfiltered JPEG files go into the PDF as their own bytes, and the page
// shows what printing their decoded pixels shows: each photo at its
// placement, turned where the layout turns it, cut to the placement in
// "Crop Image".
TEST(CliPrint, UnfilteredJpegsArePlacedAsTheirOwnBytesWhereTheDecodedPicturesPrint) {
  TempDir dir;
  const std::string wide = (dir.path() / "wide.jpg").string();
  const std::string tall = (dir.path() / "tall.jpg").string();
  const std::string wideBytes = quadrantJpeg(400, 300);
  const std::string tallBytes = quadrantJpeg(300, 400);
  std::ofstream(wide, std::ios::binary) << wideBytes;
  std::ofstream(tall, std::ios::binary) << tallBytes;
  // Colours as pdftoppm writes them, red first.
  constexpr std::array<int, 3> red{220, 30, 30}, green{30, 200, 30}, blue{30, 30, 220}, yellow{220, 220, 30};
  struct Case {
    const char* fitMode;
    // What each quadrant of the two 2 x 3 inch placements shows:
    // top left, top right, bottom left, bottom right.
    std::array<std::array<int, 3>, 4> wideShows;
    std::array<std::array<int, 3>, 4> tallShows;
  };
  // Turned a quarter clockwise, the wide photo's bottom left comes to the
  // top left. Cut to 2 : 3, it keeps its middle, where the quadrants meet.
  const Case cases[] = {
      {"Rotate Image", {blue, red, yellow, green}, {red, green, blue, yellow}},
      {"Crop Image", {blue, red, yellow, green}, {red, green, blue, yellow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fitMode);
    const auto session = dir.path() / "job.ses";
    // Two 2 x 3 inch placements side by side at 300 dpi: columns 0..599 and 600..1199, rows
    // 0..899. The fit mode comes from the case.
    std::ofstream(session, std::ios::binary)
        << " 2.00\r\n 3.00\r\nPortrait\r\n"
        << c.fitMode << "\r\nFALSE\r\nCompact\r\n0.00\r\n0.00\r\n"
        << wide << " <2.00 x 3.00>\r\n\r\n0\r\n0\r\n599\r\n899\r\n1\r\n"
        << tall << " <2.00 x 3.00>\r\n\r\n600\r\n0\r\n1199\r\n899\r\n1\r\n300\r\n300\r\n";
    // Three runs: the files as they are (placed as their own data); a
    // threshold of 1000 dpi, so the job enlarges the decoded pixels; and a
    // slight brightening filter, so the decoded pixels print unenlarged
    // and the page turns and cuts them.
    struct Run {
      const char* threshold;
      bool filtered;
    };
    // Threshold and filtering per run: only run 0 can embed the files' own bytes.
    const Run runs[] = {{"160", false}, {"1000", false}, {"160", true}};
    std::array<Ppm, 3> pages;
    for (size_t run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      lumora::enhance::FilterParams brighter;
      brighter.texts.brightness = "3";
      lumora::enhance::parseFilterParams(brighter);
      for (const std::string& photo : {wide, tall}) {
        // filterFileOf names the filter file each photo uses by itself. Writing it makes the print
        // filter the photo. Removing it leaves the photo unfiltered, and a file that is not there
        // is no error.
        const std::string filter = lumora::enhance::filterFileOf(photo);
        if (runs[run].filtered) {
          ASSERT_TRUE(lumora::enhance::writeFilterFile(filter, brighter));
        } else {
          fs::remove(filter);
        }
      }
      const auto pdf = dir.path() / ("job-" + std::to_string(run) + ".pdf");
      const Result printed =
          runCli({"print", session.string(), "--pdf", pdf.string(), "--overwrite", "--threshold", runs[run].threshold});
      ASSERT_EQ(printed.status, 0) << printed.err;
      const std::string bytes = lumora::readWholeFile(pdf).value_or("");
      // Each JPEG's own bytes are in the PDF in run 0 only. The enlarged and the filtered runs
      // print decoded pixels.
      EXPECT_EQ(bytes.find(wideBytes) != std::string::npos, run == 0);
      EXPECT_EQ(bytes.find(tallBytes) != std::string::npos, run == 0);
      const std::string prefix = (dir.path() / ("page-" + std::to_string(run))).string();
      ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile " + quote(pdf.string()) + " " + quote(prefix)).c_str()), 0);
      pages[run] = readPpm(lumora::readWholeFile(prefix + ".ppm").value_or(""));
      // 850 columns is 8.5 inches at 100 dpi.
      ASSERT_EQ(pages[run].width, 850);
    }
    // At 100 dpi each placement is 200 x 300; its quadrants' middles.
    for (int photo = 0; photo < 2; ++photo) {
      const auto& shows = photo == 0 ? c.wideShows : c.tallShows;
      for (int quadrant = 0; quadrant < 4; ++quadrant) {
        SCOPED_TRACE(photo * 4 + quadrant);
        // Worked: the tall photo's bottom-right quadrant (3) is checked at x = 200 + 150 = 350 and
        // y = 225.
        const int x = 200 * photo + (quadrant % 2 == 0 ? 50 : 150);
        const int y = quadrant < 2 ? 75 : 225;
        // All three runs must show the expected colour at every spot, however the picture reached
        // the page.
        for (const Ppm& page : pages) EXPECT_TRUE(near(page.at(x, y), shows[quadrant]));
      }
    }
    // Every pixel of the page agrees between the runs, up to the edges the
    // enlargement softens.
    for (size_t run = 1; run < 3; ++run) {
      int differing = 0;
      for (int y = 0; y < pages[0].height; ++y) {
        for (int x = 0; x < pages[0].width; ++x) differing += near(pages[0].at(x, y), pages[run].at(x, y)) ? 0 : 1;
      }
      // Worked: 850 x 1100 / 200 = 4675 pixels, about half a percent of the page, may differ along
      // the softened edges.
      EXPECT_LT(differing, 850 * 1100 / 200) << run;
    }
  }
}

// A picture slid in its "Crop Image" frame prints the part the session
// names, upright or turned, whether the PDF holds the file's own bytes,
// pixels enlarged by the job, or filtered pixels the page turns and cuts;
// two copies of one photo at one size with different cuts print apart.
TEST(CliPrint, PicturesPrintThePartChosenInTheirFrames) {
  TempDir dir;
  const std::string wide = (dir.path() / "wide.jpg").string();
  // A 4 : 1 picture, 3200 x 800, with the same four colour quarters.
  const std::string wideBytes = quadrantJpeg(3200, 800);
  std::ofstream(wide, std::ios::binary) << wideBytes;
  // Frames of 3 x 2 inches keep 1200 of the 4 : 1 photo's 3200 columns; of
  // 2 x 3 inches, turned a quarter clockwise, 1200 of its 3200 rows, the
  // photo's left at the top. Its left edge (x = 0) or its right (x = 1).
  const auto session = dir.path() / "frames.ses";
  // Four placements at 300 dpi: two 900 x 600 frames side by side, then two 600 x 900 frames from
  // row 600. The frame positions follow the second 300 on the last line, one per entry number.
  std::ofstream(session, std::ios::binary)
      << " 3.00\r\n 2.00\r\nPortrait\r\nCrop Image\r\nFALSE\r\nFreehand\r\n0.00\r\n0.00\r\n"
      << wide << " <3.00 x 2.00>\r\n\r\n0\r\n0\r\n899\r\n599\r\n1\r\n"
      << wide << " <3.00 x 2.00>\r\n\r\n900\r\n0\r\n1799\r\n599\r\n1\r\n"
      << wide << " <2.00 x 3.00>\r\n\r\n0\r\n600\r\n599\r\n1499\r\n1\r\n"
      << wide << " <2.00 x 3.00>\r\n\r\n600\r\n600\r\n1199\r\n1499\r\n1\r\n"
      << "300\r\n300 FramePositions 1:0.0000,0.5000 2:1.0000,0.5000 3:0.0000,0.5000 4:1.0000,0.5000\r\n";
  constexpr std::array<int, 3> red{220, 30, 30}, green{30, 200, 30}, blue{30, 30, 220}, yellow{220, 220, 30};
  struct Spot {
    const char* what;
    int x;  // at 100 dpi
    int y;
    std::array<int, 3> colour;
  };
  // Worked: at 100 dpi the top frames are 300 x 200, so x = 150 and 450 are their middles and y =
  // 50 and 150 their upper and lower halves. The turned frames are 200 x 300 from y = 200, and y =
  // 350 is their middle row.
  const Spot spots[] = {
      {"left edge: the top left quarter", 150, 50, red},
      {"left edge: the bottom left quarter", 150, 150, blue},
      {"right edge: the top right quarter", 450, 50, green},
      {"right edge: the bottom right quarter", 450, 150, yellow},
      {"turned, left edge: the bottom left quarter at the left", 50, 350, blue},
      {"turned, left edge: the top left quarter at the right", 150, 350, red},
      {"turned, right edge: the bottom right quarter at the left", 250, 350, yellow},
      {"turned, right edge: the top right quarter at the right", 350, 350, green},
  };
  // The file's own bytes; pixels enlarged to 1000 dpi; filtered pixels.
  struct Run {
    const char* threshold;
    bool filtered;
  };
  const Run runs[] = {{"160", false}, {"1000", false}, {"160", true}};
  for (size_t run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    lumora::enhance::FilterParams brighter;
    brighter.texts.brightness = "3";
    lumora::enhance::parseFilterParams(brighter);
    const std::string filter = lumora::enhance::filterFileOf(wide);
    if (runs[run].filtered) {
      ASSERT_TRUE(lumora::enhance::writeFilterFile(filter, brighter));
    } else {
      fs::remove(filter);
    }
    const auto pdf = dir.path() / ("frames-" + std::to_string(run) + ".pdf");
    const Result printed =
        runCli({"print", session.string(), "--pdf", pdf.string(), "--overwrite", "--threshold", runs[run].threshold});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // The file's own bytes appear in the PDF only in run 0, so the other runs show that the frames
    // hold whether or not the bytes are embedded.
    EXPECT_EQ(lumora::readWholeFile(pdf).value_or("").find(wideBytes) != std::string::npos, run == 0);
    const std::string prefix = (dir.path() / ("frames-" + std::to_string(run))).string();
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile " + quote(pdf.string()) + " " + quote(prefix)).c_str()), 0);
    const Ppm page = readPpm(lumora::readWholeFile(prefix + ".ppm").value_or(""));
    ASSERT_EQ(page.width, 850);
    for (const Spot& spot : spots) {
      const std::array<int, 3> seen = page.at(spot.x, spot.y);
      EXPECT_TRUE(near(seen, spot.colour)) << spot.what << ": " << seen[0] << ", " << seen[1] << ", " << seen[2];
    }
  }
}

}  // namespace

namespace {

// Work on JPEG files loads none of the codec's modules: the general codec
// library, libheif and libraw are opened by the first file that needs each.
TEST(CliCodecModule, JpegWorkLoadsNoModuleAndOtherTypesLoadTheirsAlone) {
  TempDir dir;
  const std::string jpeg = (dir.path() / "photo.jpg").string();
  std::ofstream(jpeg, std::ios::binary) << quadrantJpeg(320, 240);
  const std::string bmp = (dir.path() / "photo.bmp").string();
  const std::string png = (dir.path() / "photo.png").string();
  const std::string heic = std::string(LUMORA_FIXTURES_DIR) + "/new_types/photo.heic";
  // Not a raw file inside: its name alone sends it to the raw reader.
  const std::string raw = (dir.path() / "photo.dng").string();
  // A copy of the JPEG under a .dng name.
  fs::copy_file(jpeg, raw);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    bool magick, heif, raw;
  };
  const Case cases[] = {
      {"thumb of a JPEG",
       {"thumb", jpeg, "--cell", "68x50", "-o", (dir.path() / "t.bmp").string()},
       0,
       false,
       false,
       false},
      {"turn of a JPEG",
       {"xform", jpeg, "-o", (dir.path() / "t.jpg").string(), "--op", "rot90"},
       0,
       false,
       false,
       false},
      {"JPEG to BMP", {"decode", jpeg, "-o", bmp}, 0, false, false, false},
      {"PNG written", {"filter", bmp, "-o", png, "--no-filter"}, 0, true, false, false},
      {"PNG read", {"decode", png, "-o", (dir.path() / "back.bmp").string()}, 0, true, false, false},
      {"thumb of a HEIC",
       {"thumb", heic, "--cell", "68x50", "-o", (dir.path() / "h.bmp").string()},
       0,
       false,
       true,
       false},
      {"raw file's information", {"info", raw}, 2, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dynamic loader lists every library it opens on standard error.
    const Result result = runCli(c.args, "LD_DEBUG=files ");
    // The raw case expects status 2: its reader is loaded by the .dng name and then refuses the
    // JPEG content.
    ASSERT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err.find("liblumora_magick") != std::string::npos, c.magick);
    EXPECT_EQ(result.err.find("libGraphicsMagick") != std::string::npos, c.magick);
    EXPECT_EQ(result.err.find("liblumora_heif") != std::string::npos, c.heif);
    EXPECT_EQ(result.err.find("liblumora_raw") != std::string::npos, c.raw);
    EXPECT_EQ(result.err.find("libraw") != std::string::npos, c.raw);
    // The general codec library reads HEIF files through libheif too.
    if (!c.magick) {
      EXPECT_EQ(result.err.find("libheif") != std::string::npos, c.heif);
    }
  }
}

}  // namespace

namespace {

// The writer keeps the order of the calls, nests as they nest, and always
// gives a document that parses.
TEST(JsonWriter, NestsInCallOrderAndAlwaysParses) {
  // Worked: "z" before "a" shows keys stay in call order, unsorted. 4.0 prints as 4,
  // 4.015748031496063 keeps all its digits, and NaN, which JSON cannot hold, prints as null.
  lumora::cli::JsonWriter json;
  json.beginObject();
  json.key("z").value(1);
  json.key("a").beginArray().value(4.0).value(4.015748031496063).value(std::nan("")).endArray();
  json.key("nested").beginObject().key("ok").value(true).endObject();
  json.key("text").value(std::string_view("tab\there \"quoted\" \xff end"));
  // Text that is already valid UTF-8 passes unchanged.
  json.key("utf8").value(std::string_view("Soci\xC3\xA9t\xC3\xA9"));
  json.endObject();
  // Text that is not UTF-8 is a camera's Latin-1: 0xFF is y with diaeresis.
  EXPECT_EQ(json.text(), R"({"z":1,"a":[4,4.015748031496063,null],"nested":{"ok":true},"text":"tab\there \"quoted\" )"
                         "\xC3\xBF"
                         R"( end","utf8":"Soci)"
                         "\xC3\xA9t\xC3\xA9"
                         R"("})");
  // A newline is escaped as \n, and jsonString adds the surrounding quotes.
  EXPECT_EQ(lumora::cli::jsonString("a\nb"), R"("a\nb")");
  // Worked: the single Latin-1 byte E9 becomes the UTF-8 pair C3 A9.
  EXPECT_EQ(lumora::cli::jsonString("Kodak Soci\xE9t\xE9"), "\"Kodak Soci\xC3\xA9t\xC3\xA9\"");
}

TEST(CliOutput, AWriteErrorOnStandardOutputIsAFailure) {
  // On Linux, /dev/full takes every write with ENOSPC. The program must notice when its output is
  // flushed and exit 1, not 0.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string command = quote(LUMORA_CLI_PATH) +
                              " fit --size 1600x1200 --bounds 4x6 --dpi 300x300 --usable 2400x3000 --fit-mode \"Rotate "
                              "Image\" > /dev/full 2>/dev/null";
  // std::system, not runCli, because runCli's pipe would take the output itself.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace

namespace {

// The PDF is written as the pages finish; a write that fails part way
// leaves neither the file nor its temporary behind and says why.
TEST(CliPrint, APdfThatCannotBeWrittenWholeLeavesNothingBehind) {
  TempDir dir;
  const std::string photo = (dir.path() / "noise.jpg").string();
  // A 400 x 400 noise JPEG at quality 95 is too large to compress under the limit set below.
  std::ofstream(photo, std::ios::binary)
      << lumora::imaging::CodecBackend().encodeJpeg(lumora::test_support::noiseImage(400, 400, 11), 95).value();
  const auto session = dir.path() / "job.ses";
  std::ofstream(session, std::ios::binary)
      << " 2.00\r\n 2.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n"
         "0.00\r\n0.00\r\n"
      << photo << " <2.00 x 2.00>\r\n\r\n0\r\n0\r\n599\r\n599\r\n1\r\n300\r\n300\r\n";
  const std::string pdf = (dir.path() / "job.pdf").string();
  const Result printed = runCli({"print", session.string(), "--pdf", pdf}, "ulimit -f 32; ");
  EXPECT_EQ(printed.status, 2);
  EXPECT_EQ(printed.err, "lumora-cli print: " + pdf + ": could not be written (file too large)\n");
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().string());
  // Sorted, because directory_iterator gives no fixed order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{session.string(), photo}));
}

}  // namespace

namespace {

// 64-bit FNV-1a of a file's bytes: what a photo is, whatever its name.
uint64_t checksum(const std::string& bytes) {
  // The 64-bit FNV-1a offset basis and prime. Each byte is XORed in and then multiplied, wrapping
  // mod 2^64, and the same bytes always give the same value.
  uint64_t hash = 1469598103934665603ULL;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash;
}

// A multiset of contents across the folders: how many files hold each checksum. A lost, doubled or
// damaged photo changes it, while a rename does not.
std::map<uint64_t, int> checksumsIn(const std::vector<fs::path>& folders) {
  std::map<uint64_t, int> sums;
  for (const fs::path& folder : folders) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      ++sums[checksum(lumora::readWholeFile(entry.path()).value_or(""))];
    }
  }
  return sums;
}

// File names only, not paths, sorted so that two folders compare by their contents.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// What the report says of one source: its target and whether it went.
struct Reported {
  bool found = false;
  std::string target;
  bool ok = false;
  std::string error;
};

// Finds the source's record in the transfer report by plain text search. Without the head, found
// stays false; otherwise the target runs from after the head to the next quote.
Reported reportedFile(const std::string& json, const std::string& source) {
  Reported file;
  const std::string head = "{\"source\":\"" + source + "\",\"target\":\"";
  const size_t at = json.find(head);
  if (at == std::string::npos) return file;
  file.found = true;
  const size_t targetEnd = json.find('"', at + head.size());
  file.target = json.substr(at + head.size(), targetEnd - at - head.size());
  // Worked: the 11 characters `","ok":true` must follow the target directly.
  file.ok = json.compare(targetEnd, 11, "\",\"ok\":true") == 0;
  const size_t error = json.find("\"error\":\"", targetEnd);
  const size_t next = json.find("{\"source\"", targetEnd);
  // An error counts only if it comes before the next record starts, so another file's error is not
  // taken. 9 is the length of `"error":"`.
  if (!file.ok && error != std::string::npos && (next == std::string::npos || error < next)) {
    file.error = json.substr(error + 9, json.find('"', error + 9) - error - 9);
  }
  return file;
}

TEST(CliHelp, EveryCommandPrintsItsUsage) {
  // --help prints usage on standard output, starting with the command's own usage line, and exits
  // 0 with nothing on standard error.
  for (const char* command : {"transfer", "apply", "xform", "print", "fit", "settings"}) {
    SCOPED_TRACE(command);
    const Result result = runCli({command, "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind(std::string("usage: lumora-cli ") + command + " ", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

// Two cards with the same file names go into one folder at the same time,
// twenty times over, moved and copied, with and without a rename template:
// every photo is still somewhere, whole, exactly as often as before; a
// clash fails its file (reported, and the photo stays on its card) or
// takes the next number.
TEST(CliTransfer, TwoCardsIntoOneFolderAtOnceLoseNoPhoto) {
  constexpr int kRounds = 20;
  constexpr int kPhotos = 10;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // Worked: rounds 0, 1, 2 and 3 are move, copy, move with rename, copy with rename, and the
    // pattern repeats five times.
    const bool move = round % 2 == 0;
    const bool rename = round % 4 >= 2;
    TempDir root;
    const std::array<fs::path, 2> cards{root.path() / "card1", root.path() / "card2"};
    const fs::path album = root.path() / "album";
    fs::create_directories(album);
    for (size_t card = 0; card < cards.size(); ++card) {
      fs::create_directories(cards[card]);
      for (int photo = 0; photo < kPhotos; ++photo) {
        // Worked: photo sizes run from 150000 to 159000 bytes. Every 97th byte depends on round,
        // card, photo and position. So each of a round's 20 photos has its own content, though
        // both cards use the same ten names.
        std::string bytes(150'000 + photo * 1000, '\0');
        for (size_t i = 0; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(round * 31 + card * 7 + photo + i);
        std::ofstream(cards[card] / ("IMG_000" + std::to_string(photo) + ".JPG"), std::ios::binary) << bytes;
      }
    }
    // before counts each photo once, the reference for what the two transfers may do.
    const std::map<uint64_t, int> before = checksumsIn({cards[0], cards[1]});
    std::map<std::string, uint64_t> photoOf;
    for (const fs::path& card : cards) {
      for (const std::string& name : namesIn(card)) {
        photoOf[(card / name).string()] = checksum(lumora::readWholeFile(card / name).value());
      }
    }
    // Both started together from one shell.
    std::string shell;
    for (size_t card = 0; card < cards.size(); ++card) {
      const std::string out = (root.path() / ("out" + std::to_string(card))).string();
      // Both transfers run as background subshells of one shell, at the same time. Each writes its
      // report, its errors and its exit status (echo $?) to its own files.
      shell += "( " + quote(LUMORA_CLI_PATH) + " transfer " + (move ? "--move" : "--copy") +
               " --pattern '*.JPG' --from " + quote(cards[card].string()) + " --to " + quote(album.string()) +
               (rename ? " --rename '?o'" : "") + " >" + quote(out) + " 2>" + quote(out + ".err") + "; echo $? >" +
               quote(out + ".status") + " ) & ";
    }
    // system returns the status of "wait", 0 once both subshells have ended. The programs' own
    // statuses are read from the files.
    ASSERT_EQ(std::system((shell + "wait").c_str()), 0);

    if (move) {
      // Move: the cards and the album together hold exactly the photos from before, each as often,
      // so none was lost, doubled or damaged.
      EXPECT_EQ(checksumsIn({cards[0], cards[1], album}), before);
    } else {
      // A copy leaves every photo on its card, and adds each at most once.
      EXPECT_EQ(checksumsIn({cards[0], cards[1]}), before);
      // Copy: the cards are unchanged, and the album holds only photos from the cards, each at
      // most once.
      for (const auto& [sum, count] : checksumsIn({album})) EXPECT_TRUE(before.count(sum) && count == 1) << sum;
    }
    int placed = 0;
    for (size_t card = 0; card < cards.size(); ++card) {
      const std::string out = (root.path() / ("out" + std::to_string(card))).string();
      const std::string json = lumora::readWholeFile(out).value_or("");
      const std::string status = lumora::readWholeFile(out + ".status").value_or("");
      bool allOk = true;
      for (int photo = 0; photo < kPhotos; ++photo) {
        const std::string source = (cards[card] / ("IMG_000" + std::to_string(photo) + ".JPG")).string();
        const Reported file = reportedFile(json, source);
        SCOPED_TRACE(source + " " + file.error);
        if (file.ok) {
          ++placed;
          // A photo reported as placed is there, whole: no other replaced it.
          EXPECT_EQ(checksum(lumora::readWholeFile(file.target).value_or("")), photoOf[source]);
          EXPECT_EQ(fs::exists(source), !move);
          continue;
        }
        allOk = false;
        // With a rename template a clash takes the next number, so every failure here is a round
        // without one.
        EXPECT_FALSE(rename) << "a rename template takes the next number";
        // Not placed: refused before the run (the other card's files were
        // there already) or reported, and the photo is on its card.
        EXPECT_EQ(checksum(lumora::readWholeFile(source).value_or("")), photoOf[source]);
        // A photo missing from the report was refused before its run started. A reported failure
        // must be a clash.
        if (file.found) {
          const bool clash = file.error.find("appeared meanwhile") != std::string::npos ||
                             file.error.find("already exists") != std::string::npos;
          EXPECT_TRUE(clash);
        }
      }
      // Worked: if everything was placed the status file reads "0\n". No report at all means the
      // run was refused, "2\n". A report with failures reads "1\n".
      EXPECT_EQ(status, allOk ? "0\n" : (json.empty() ? "2\n" : "1\n"));
    }
    // Each placed photo is its own file in the album and nothing else arrived. With renaming, all
    // 20 are there.
    EXPECT_EQ(placed, static_cast<int>(namesIn(album).size()));
    if (rename) {
      EXPECT_EQ(placed, 2 * kPhotos);
    }
  }
}

TEST(CliTransfer, RenameTemplatesAtTheLimitsOfANameAndStaleTemporaryFiles) {
  TempDir card;
  TempDir album;
  std::ofstream(card.path() / "DCP0001.JPG", std::ios::binary) << std::string(5000, 'p');
  // A temporary file of a transfer killed long ago goes; one of a running
  // process (this test) stays.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const fs::path stale = album.path() / ("a.JPG.tmp-" + std::to_string(ended) + "-1");
  // A temporary name with this test's own id, that of a running process.
  const fs::path live = album.path() / ("b.JPG.tmp-" + std::to_string(::getpid()) + "-2");
  std::ofstream(stale) << "half";
  std::ofstream(live) << "going";
  struct Case {
    std::string renameTemplate;
    int status;
    const char* says;  // on standard error
  };
  // Worked: 251 "n" plus ".JPG" is 255 bytes, the longest name allowed, and is written. 300 gives
  // 304 bytes, and that file fails with status 1. "." is refused as a template with status 2.
  const Case cases[] = {
      {std::string(251, 'n'), 0, ""},
      {std::string(300, 'n'), 1, "is too long (304 bytes, at most 255)"},
      {".", 2, "Formatting error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renameTemplate);
    const Result result = runCli({"transfer", "--copy", "--pattern", "*.jpg", "--from", card.path().string(), "--to",
                                  album.path().string(), "--rename", c.renameTemplate});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
  // Afterwards the stale temporary file is gone, the live one is kept, and the 255-byte name is
  // the only new photo.
  EXPECT_EQ(namesIn(album.path()), (std::vector<std::string>{live.filename(), std::string(251, 'n') + ".JPG"}));
}

// The one rule for every file a command writes: never its own input, never
// an existing file without --overwrite, and with it the file is replaced.
TEST(CliOutputs, EveryCommandThatWritesKeepsOneRule) {
  TempDir dir;
  const std::string jpeg = (dir.path() / "photo.jpg").string();
  const std::string bmp = (dir.path() / "photo.bmp").string();
  fs::copy_file(kExif + "kodak-dc240.jpg", jpeg);
  writeBmp(bmp, flat(40, 30, {1, 2, 3}));
  const std::string session = (dir.path() / "job.ses").string();
  std::ofstream(session, std::ios::binary)
      << " 2.00\r\n 2.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n"
         "0.00\r\n0.00\r\n"
      << jpeg << " <2.00 x 2.00>\r\n\r\n0\r\n0\r\n599\r\n599\r\n1\r\n300\r\n300\r\n";
  using Args = std::vector<std::string>;
  struct Case {
    const char* command;
    std::string source;  // what an output must never replace
    const char* extension;
    std::function<Args(const std::string& out)> args;
  };
  const Case cases[] = {
      {"decode", jpeg, ".bmp",
       [&](const std::string& out) {
         return Args{"decode", jpeg, "-o", out};
       }},
      {"thumb", jpeg, ".bmp",
       [&](const std::string& out) { return Args{"thumb", jpeg, "--cell", "68x50", "-o", out}; }},
      {"xform", jpeg, ".jpg", [&](const std::string& out) { return Args{"xform", jpeg, "-o", out, "--op", "rot90"}; }},
      {"filter", bmp, ".bmp",
       [&](const std::string& out) {
         return Args{"filter", bmp, "-o", out, "--no-filter"};
       }},
      {"resample", bmp, ".bmp",
       [&](const std::string& out) { return Args{"resample", bmp, "-o", out, "--size", "4x3"}; }},
      {"prepare", bmp, ".bmp",
       [&](const std::string& out) {
         return Args{"prepare", bmp, "-o", out, "--placement", "0,0,39,29", "--dpi", "100x100"};
       }},
      {"layout", session, ".ses",
       [&](const std::string& out) {
         return Args{"layout", "--session", session, "--dpi", "300x300", "--page", "2400x3000", "--write", out};
       }},
      {"settings", "", ".ini",
       [&](const std::string& out) {
         return Args{"settings", "--write-defaults", out};
       }},
      {"print", jpeg, ".pdf",
       [&](const std::string& out) {
         return Args{"print", session, "--pdf", out};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A fresh file per command, holding text no command writes, so a replacement shows.
    const std::string taken = (dir.path() / (std::string("taken-") + c.command + c.extension)).string();
    std::ofstream(taken, std::ios::binary) << "an earlier file";
    const Result refused = runCli(c.args(taken));
    EXPECT_EQ(refused.status, 2);
    // Refused with one line naming the file and the --overwrite option, and the file is left
    // untouched.
    EXPECT_EQ(refused.err, std::string("lumora-cli ") + c.command + ": " + taken +
                               ": already exists (give --overwrite to replace it)\n");
    EXPECT_EQ(lumora::readWholeFile(taken), "an earlier file");
    // Writing over the source is tried only where the output's extension can be the source's:
    // xform, filter, resample, prepare and layout. Even with --overwrite the source is refused and
    // kept byte for byte.
    if (!c.source.empty() && fs::path(c.source).extension() == c.extension) {
      const std::string sourceBytes = lumora::readWholeFile(c.source).value();
      Args args = c.args(c.source);
      args.push_back("--overwrite");
      const Result itself = runCli(args);
      EXPECT_EQ(itself.status, 2);
      EXPECT_NE(itself.err.find("an output never replaces its own source"), std::string::npos) << itself.err;
      EXPECT_EQ(lumora::readWholeFile(c.source), sourceBytes);
    }
    Args asked = c.args(taken);
    asked.push_back("--overwrite");
    const Result replaced = runCli(asked);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    // With --overwrite the earlier file is replaced, so it no longer holds the earlier text.
    EXPECT_NE(lumora::readWholeFile(taken), "an earlier file");
  }
  // Nothing else was left behind.
  for (const std::string& name : namesIn(dir.path())) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

// "xform a.jpg -o b.jpg --overwrite" replaces b.jpg with the turned a.jpg
// and leaves a.jpg; "xform IMG --overwrite" leaves an earlier "{L}IMG.jpg".
TEST(CliXform, OverwriteReplacesOnlyTheFileItNames) {
  TempDir dir;
  const std::string a = (dir.path() / "a.jpg").string();
  const std::string b = (dir.path() / "b.jpg").string();
  const std::string earlier = (dir.path() / "{L}a.jpg").string();
  fs::copy_file(kExif + "kodak-dc240.jpg", a);
  std::ofstream(b, std::ios::binary) << quadrantJpeg(60, 40);
  std::ofstream(earlier, std::ios::binary) << "the result of apply";
  const std::string photo = lumora::readWholeFile(a).value();

  const Result named = runCli({"xform", a, "-o", b, "--op", "rot90", "--overwrite"});
  ASSERT_EQ(named.status, 0) << named.err;
  // "overwritten":false: b was replaced, but the source a was not.
  EXPECT_EQ(named.out, "{\"output\":\"" + b + "\",\"overwritten\":false}\n");
  EXPECT_EQ(lumora::readWholeFile(a), photo);
  // The Kodak's 640 x 480, turned a quarter, reads 480 x 640 in b.
  EXPECT_NE(runCli({"info", b}).out.find(R"("resolution":"480 x 640")"), std::string::npos);

  const Result inPlace = runCli({"xform", a, "--op", "rot90", "--overwrite"});
  ASSERT_EQ(inPlace.status, 0) << inPlace.err;
  EXPECT_EQ(inPlace.out, "{\"output\":\"" + a + "\",\"overwritten\":true}\n");
  EXPECT_EQ(lumora::readWholeFile(earlier), "the result of apply");
  // Only the three files remain: no temporary file, and no "{L}a.jpg" was made or changed.
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.jpg", "b.jpg", "{L}a.jpg"}));
}

// "-o -": the picture goes to standard output, byte for byte what the file
// would hold, with no report and no file.
TEST(CliOutputs, StandardOutputTakesThePicture) {
  TempDir dir;
  const std::string jpeg = (dir.path() / "photo.jpg").string();
  fs::copy_file(kExif + "kodak-dc240.jpg", jpeg);
  using Args = std::vector<std::string>;
  // Each command is run twice: once with a file after -o and once with "-" after -o.
  const std::vector<Args> commands{
      {"decode", jpeg, "--scale", "8"}, {"thumb", jpeg, "--cell", "68x50"}, {"xform", jpeg, "--op", "flip-h"}};
  for (const Args& command : commands) {
    SCOPED_TRACE(command[0]);
    Args toFile = command;
    const std::string file = (dir.path() / ("out-" + command[0])).string();
    toFile.insert(toFile.end(), {"-o", file});
    ASSERT_EQ(runCli(toFile).status, 0);
    Args toStream = command;
    toStream.insert(toStream.end(), {"-o", "-"});
    const Result streamed = runCli(toStream);
    EXPECT_EQ(streamed.status, 0) << streamed.err;
    // Standard output holds exactly the file's bytes, with no JSON report before or after.
    EXPECT_EQ(streamed.out, lumora::readWholeFile(file).value());
    fs::remove(file);
  }
  // Only the photo remains: the file outputs were removed, and "-o -" created no file named "-".
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"photo.jpg"});
}

// A named pipe, a device or a folder given where a file is read is bad
// input, said on one line, and never waited on: the time limit turns a
// wait into a failure instead of a hung test.
TEST(CliInputs, APipeADeviceOrAFolderIsRefusedWithoutWaiting) {
  TempDir dir;
  const std::string pipe = (dir.path() / "pipe.jpg").string();
  // Opening a FIFO for reading blocks until a writer opens it, so a command that tried to read it
  // would wait until timeout ended it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string out = (dir.path() / "out.bmp").string();
  using Args = std::vector<std::string>;
  const std::vector<Args> commands{
      {"xform", "FILE", "--op", "rot90", "--overwrite"},
      {"xform", "FILE", "--op", "rot90", "-o", (dir.path() / "out.jpg").string()},
      {"print", "FILE", "--pdf", (dir.path() / "out.pdf").string()},
      {"layout", "--session", "FILE", "--dpi", "300x300", "--page", "2400x3000"},
      {"settings", "FILE"},
      {"decode", "FILE", "-o", out},
      {"thumb", "FILE", "--cell", "68x50", "-o", out},
      {"filter", "FILE", "-o", out},
      {"info", "FILE"},
      {"check", "FILE"},
      {"filter-file", "FILE"},
      {"apply", (dir.path() / "none.jpg").string(), "--filter", "FILE"},
      {"rename-sample", "?y", "FILE"},
  };
  struct Input {
    std::string path;
    const char* says;
  };
  const Input inputs[] = {{pipe, "is a named pipe (FIFO), not a file"},
                          {"/dev/zero", "is a device, not a file"},
                          {dir.path().string(), "is a folder, not a file"}};
  for (const Input& input : inputs) {
    for (Args args : commands) {
      // args is a fresh copy in each pass, so "FILE" is replaced anew for each input.
      std::replace(args.begin(), args.end(), std::string("FILE"), input.path);
      SCOPED_TRACE(args[0] + " " + input.path);
      // timeout ends a run after 20 seconds with status 124, which fails the check below instead
      // of hanging the test.
      const Result result = runCli(args, "timeout 20 ");
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err, "lumora-cli " + args[0] + ": " + input.path + ": " + input.says + "\n");
    }
  }
  // No command left an output or a temporary file for any of the three inputs.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"pipe.jpg"});
}

// The check names a 12-bit JPEG as such instead of a picture of no pixels.
TEST(CliCheck, ATwelveBitJpegIsNamed) {
  TempDir dir;
  std::string bytes = quadrantJpeg(64, 48);
  // FF C0 opens the JPEG baseline frame header. The byte after the marker becomes C1, and frame +
  // 4, after the two-byte length, is the sample precision.
  const size_t frame = bytes.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  bytes[frame + 1] = '\xC1';  // extended sequential
  bytes[frame + 4] = 12;      // bits per sample
  const std::string twelve = (dir.path() / "twelve.jpg").string();
  std::ofstream(twelve, std::ios::binary) << bytes;
  const Result checked = runCli({"check", twelve});
  // A picture that cannot be shown is a finding of check, status 0, with the reason in the record.
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out,
            "{\"file\":\"" + twelve +
                "\",\"displayable\":false,\"reason\":\"a 12-bit JPEG image, which cannot be read (only 8-bit "
                "JPEGs can)\"}\n");
}

// A JPEG broken in its middle is not passed into the PDF as its own bytes:
// it is decoded, and the damage is reported.
TEST(CliPrint, AJpegBrokenInItsMiddleIsDecodedAndReportedDamaged) {
  TempDir dir;
  std::string bytes = quadrantJpeg(400, 300);
  // Sixteen bytes in the middle of the file are replaced, so decoding breaks part way while the
  // end of the file stays whole.
  bytes.replace(bytes.size() / 2, 16, std::string("\xFF\x05", 2) + std::string(14, '\x5A'));
  const std::string broken = (dir.path() / "broken.jpg").string();
  std::ofstream(broken, std::ios::binary) << bytes;
  const auto session = dir.path() / "job.ses";
  std::ofstream(session, std::ios::binary)
      << " 4.00\r\n 3.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n"
         "0.00\r\n0.00\r\n"
      << broken << " <4.00 x 3.00>\r\n\r\n0\r\n0\r\n1199\r\n899\r\n1\r\n300\r\n300\r\n";
  const std::string pdf = (dir.path() / "job.pdf").string();
  const Result printed = runCli({"print", session.string(), "--pdf", pdf});
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.out.find("\"damaged\":[\"" + broken + "\"]"), std::string::npos) << printed.out;
  EXPECT_EQ(printed.err, "lumora-cli print: warning: " + broken + ": damaged, printed as far as it could be decoded\n");
  // The broken file's bytes are not in the PDF, so the picture went in as decoded pixels.
  EXPECT_EQ(lumora::readWholeFile(pdf).value_or("").find(bytes), std::string::npos);
}

// Replacing a photo never gives it to another user: one who may only read
// it is refused, the administrator's rewrite keeps its owner and mode.
TEST(CliXform, OverwritingKeepsThePhotosOwnerOrIsRefused) {
  // Skipped unless run as root with setpriv on the path, since only root can act as another user.
  if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0) {
    GTEST_SKIP() << "needs the administrator, to act as two users";
  }
  TempDir dir;
  // Everyone may write in the folder, so the other user could create a temporary file there. The
  // refusal must come from the photo's owner, not from the folder.
  fs::permissions(dir.path(), fs::perms::all);
  const std::string photo = (dir.path() / "photo.jpg").string();
  fs::copy_file(kExif + "kodak-dc240.jpg", photo);
  // The photo belongs to user and group 4242, neither root nor the user setpriv switches to, and
  // mode 0644 lets that user only read it.
  ASSERT_EQ(::chown(photo.c_str(), 4242, 4242), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0644), 0);
  const std::string before = lumora::readWholeFile(photo).value();

  const Result other =
      runCli({"xform", photo, "--op", "rot90", "--overwrite"}, "setpriv --reuid=65534 --regid=65534 --clear-groups ");
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.err.find("belongs to another user (user id 4242)"), std::string::npos) << other.err;
  EXPECT_EQ(lumora::readWholeFile(photo), before);
  // After the refusal the photo is unchanged and no temporary file is left.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"photo.jpg"});

  // As root, the rewrite succeeds and keeps the owner, the group and the mode checked below.
  const Result administrator = runCli({"xform", photo, "--op", "rot90", "--overwrite"});
  ASSERT_EQ(administrator.status, 0) << administrator.err;
  struct stat info {};
  ASSERT_EQ(::stat(photo.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4242u);
  EXPECT_EQ(info.st_gid, 4242u);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_NE(lumora::readWholeFile(photo), before);
}

}  // namespace

namespace {

// Worked: "a\nb\n" and "a\nb" both give {"a", "b"}. An empty line in between is kept, and "" gives
// no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Run in a folder of photos, one named "-dash.jpg" and one that is no
// image: "--" lets the dash name through, every IMAGE of info, check,
// decode and thumb gets its own line in order (its record, or its error
// record with the same text on standard error), the others are still done,
// and -o with several IMAGEs is a folder in which nothing is replaced.
TEST(CliSeveralFiles, EachFileHasItsLineAndDashNamesFollowTheDoubleDash) {
  TempDir dir;
  fs::copy_file(kExif + "kodak-dc240.jpg", dir.path() / "a.jpg");
  fs::copy_file(kExif + "Nikon_D70.jpg", dir.path() / "-dash.jpg");
  // 600 identical bytes that no codec reads, so each command reports it and goes on.
  std::ofstream(dir.path() / "bad.jpg", std::ios::binary) << std::string(600, '\x5A');
  lumora::enhance::FilterParams mirror;
  mirror.mirror = true;
  lumora::enhance::parseFilterParams(mirror);
  ASSERT_TRUE(lumora::enhance::writeFilterFile(dir.path() / "mirror.flt", mirror));
  // A session whose name starts with "-", for print after "--".
  std::ofstream(dir.path() / "-queue.ses", std::ios::binary)
      << " 4.00\r\n 6.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n0.00\r\n0.00\r\n"
      << (dir.path() / "a.jpg").string() << " <4.00 x 6.00>\r\n\r\n0\r\n0\r\n1199\r\n1799\r\n1\r\n300\r\n300\r\n";
  const std::string a = R"({"file":"a.jpg",)";
  const std::string dash = R"({"file":"-dash.jpg",)";
  // An error record repeats the file inside its error text: "bad.jpg: " followed by the reason.
  const std::string badError = R"({"file":"bad.jpg","error":"bad.jpg: )";
  const std::string thumbA = R"({"file":"a.jpg","width":67,"height":50,"cached":false,"cacheFile":"",)";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;   // how each line of standard output starts
    std::vector<std::string> errors;  // what each line of standard error holds
    std::vector<std::string> inOut;   // the files in out/ afterwards
    const char* kept = nullptr;       // a file in out/ before the run, left as it was
  };
  // Worked: --scale 8 makes a's 640 x 480 into 80 x 60, and the Nikon's 100 x 66 into 13 x 9,
  // since 12.5 and 8.25 are rounded up. The Nikon's thumb fills the 68 columns, and 66 x 68 / 100
  // = 44.9 gives 45 rows.
  const Case cases[] = {
      {"info after --", {"info", "--", "-dash.jpg", "a.jpg"}, 0, {dash + R"("make":"NIKON CORPORATION",)", a}, {}, {}},
      {"a dash name without --",
       {"info", "a.jpg", "-dash.jpg"},
       2,
       {},
       {"lumora-cli info: unknown option '-dash.jpg' (to name a file that starts with '-', put -- before it)"},
       {}},
      {"--help after -- is a file",
       {"info", "--", "--help"},
       2,
       {R"({"file":"--help","error":"--help: no such file"})"},
       {"lumora-cli info: --help: no such file"},
       {}},
      {"standard input", {"info", "a.jpg", "-"}, 2, {}, {"'-' stands for standard input, which is not read here"}, {}},
      {"info, one failing",
       {"info", "a.jpg", "bad.jpg", "--", "-dash.jpg"},
       2,
       {a + R"("make":"EASTMAN KODAK COMPANY",)", badError, dash},
       {"lumora-cli info: bad.jpg: "},
       {}},
      {"check, one missing",
       {"check", "a.jpg", "missing.jpg", "--", "-dash.jpg"},
       2,
       {a + R"("displayable":true,"reason":"shown"})", R"({"file":"missing.jpg","error":"missing.jpg: no such file"})",
        dash + R"("displayable":true,"reason":"shown"})"},
       {"lumora-cli check: missing.jpg: no such file"},
       {}},
      {"decode into a folder, one failing",
       {"decode", "--scale", "8", "-o", "out", "a.jpg", "bad.jpg", "--", "-dash.jpg"},
       2,
       {a + R"("width":80,"height":60,"output":"out/a.bmp"})", badError,
        dash + R"("width":13,"height":9,"output":"out/-dash.bmp"})"},
       {"lumora-cli decode: bad.jpg: "},
       {"-dash.bmp", "a.bmp"}},
      {"thumb into a folder, one failing",
       {"thumb", "--cell", "68x50", "-o", "out/", "bad.jpg", "a.jpg", "--", "-dash.jpg"},
       2,
       {badError, thumbA + R"("output":"out/a.bmp"})", dash + R"("width":68,"height":45,)"},
       {"lumora-cli thumb: bad.jpg: "},
       {"-dash.bmp", "a.bmp"}},
      {"one thumb into a folder",
       {"thumb", "--cell", "68x50", "-o", "out", "a.jpg"},
       0,
       {thumbA + R"("output":"out/a.bmp"})"},
       {},
       {"a.bmp"}},
      {"a file in the folder is never replaced",
       {"decode", "--scale", "8", "-o", "out", "a.jpg", "--", "-dash.jpg"},
       2,
       {R"({"file":"a.jpg","error":"out/a.bmp: already exists; a file in an -o folder is never replaced"})", dash},
       {"lumora-cli decode: out/a.bmp: already exists; a file in an -o folder is never replaced"},
       {"-dash.bmp", "a.bmp"},
       "a.bmp"},
      {"--overwrite does not reach into a folder",
       {"decode", "-o", "out", "--overwrite", "a.jpg"},
       2,
       {},
       {"--overwrite replaces only a file named by -o, never one in the folder out"},
       {}},
      {"several IMAGEs into one file",
       {"decode", "-o", "out/x.bmp", "a.jpg", "--", "-dash.jpg"},
       2,
       {},
       {"-o out/x.bmp: with several IMAGEs, -o names an existing folder to write their pictures in"},
       {}},
      {"several IMAGEs to standard output",
       {"thumb", "--cell", "68x50", "-o", "-", "a.jpg", "--", "-dash.jpg"},
       2,
       {},
       {"-o - takes the picture of one IMAGE; give -o FOLDER for several"},
       {}},
      {"two IMAGEs of one name",
       {"thumb", "--cell", "68x50", "-o", "out", "a.jpg", "./a.jpg"},
       2,
       {},
       {"a.jpg and ./a.jpg would both be written as out/a.bmp; give them in separate runs"},
       {}},
      {"no such folder", {"decode", "-o", "none/", "a.jpg"}, 2, {}, {"-o none/: no such folder"}, {}},
      {"print after --",
       {"print", "--pdf", "out/queue.pdf", "--", "-queue.ses"},
       0,
       {R"({"pages":1,)"},
       {},
       {"queue.pdf"}},
      {"apply after --",
       {"apply", "--filter", "mirror.flt", "--", "-dash.jpg"},
       0,
       {R"({"written":["{L}-dash.jpg"],"failed":0})"},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir.path() / "out";
    // out is emptied before every case, so each case's files are counted alone.
    fs::remove_all(out);
    fs::create_directory(out);
    // The kept file is created before the run, for the case that must not replace it.
    if (c.kept) std::ofstream(out / c.kept, std::ios::binary) << "kept";
    // "cd DIR && " runs the program in the photo folder, so file names in the JSON and on standard
    // error stay relative.
    const Result result = runCli(c.args, "cd " + quote(dir.path().string()) + " && ");
    EXPECT_EQ(result.status, c.status) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    // This is an ASSERT, because the loop below indexes c.lines by position.
    ASSERT_EQ(lines.size(), c.lines.size()) << result.out;
    for (size_t i = 0; i < lines.size(); ++i) {
      // rfind(x, 0) == 0 means the line starts with its expected text. Ending in '}' means the
      // line is one whole record.
      EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
      EXPECT_EQ(lines[i].back(), '}') << lines[i];
    }
    const std::vector<std::string> errors = linesOf(result.err);
    ASSERT_EQ(errors.size(), c.errors.size()) << result.err;
    // Each line of standard error holds its expected text somewhere, because the command name may
    // come before it.
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
    EXPECT_EQ(namesIn(out), c.inOut);
    if (c.kept) {
      EXPECT_EQ(lumora::readWholeFile(out / c.kept).value_or(""), "kept");
    }
  }
  // apply wrote "{L}-dash.jpg" beside its source in the photo folder, not in out.
  EXPECT_TRUE(fs::exists(dir.path() / "{L}-dash.jpg"));
}

// The numbers read from the texts, where the fixtures show no such form.
TEST(CliInfoData, NumbersAreReadOnlyFromTheirWholeTexts) {
  using lumora::cli::isoDateTime;
  // Only a real calendar date is turned into the ISO form: 2024 is a leap year, so 29 February is
  // kept.
  EXPECT_EQ(isoDateTime("2024:07:14 10:21:33"), "2024-07-14T10:21:33");
  EXPECT_EQ(isoDateTime("2024:02:29 23:59:59"), "2024-02-29T23:59:59");
  // Refused: N/A, empty, a clock never set, 29 February of 2023, month 13, hour 24, a trailing
  // space, blanks, and dashes in place of colons.
  for (const char* notADate :
       {"N/A", "", "0000:00:00 00:00:00", "2023:02:29 10:00:00", "2024:13:01 10:00:00", "2024:07:14 24:00:00",
        "2024:07:14 10:21:33 ", "    :  :     :  :  ", "2024-07-14 10:21:33"}) {
    EXPECT_EQ(isoDateTime(notADate), std::nullopt) << notADate;
  }
  struct Shutter {
    const char* text;
    std::optional<double> seconds;
  };
  // Worked: "1/250 s" is 1 / 250 = 0.004 seconds. A zero denominator, a missing " s" and a
  // negative time give none.
  for (const Shutter& c :
       {Shutter{"1/250 s", 0.004}, Shutter{"2.0 s", 2.0}, Shutter{"1/64 s", 1 / 64.0}, Shutter{"N/A", std::nullopt},
        Shutter{"1/0 s", std::nullopt}, Shutter{"1/250", std::nullopt}, Shutter{"-1.0 s", std::nullopt}}) {
    EXPECT_EQ(lumora::cli::shutterSeconds(c.text), c.seconds) << c.text;
  }
  // The number must end at a space or at the end of the text: "8 mm (3.0x)" gives 8, while "2.8mm"
  // and "F2.8" give none.
  EXPECT_EQ(lumora::cli::leadingNumber("8 mm (3.0x)"), 8.0);
  EXPECT_EQ(lumora::cli::leadingNumber("2.8"), 2.8);
  EXPECT_EQ(lumora::cli::leadingNumber("F2.8"), std::nullopt);
  EXPECT_EQ(lumora::cli::leadingNumber("2.8mm"), std::nullopt);
  // The speed comes only from an "(ISO n)" part of the resolution text.
  EXPECT_EQ(lumora::cli::isoSpeed("1600 x 1200 (ISO 100)"), 100.0);
  EXPECT_EQ(lumora::cli::isoSpeed("1600 x 1200"), std::nullopt);
}

// The global filter is found where the program keeps its settings, the
// user's configuration folder, unless the working folder holds settings of
// its own.
TEST(CliFilter, TheGlobalFilterIsFoundWhereTheProgramKeepsItsSettings) {
  TempDir dir;
  const fs::path config = dir.path() / "config" / "lumora";
  const fs::path photos = dir.path() / "photos";
  fs::create_directories(config);
  fs::create_directories(photos);
  // Writes default settings for the folder, with globalFilter set as given, as CRLF lines in the
  // folder's lumora.ini.
  const auto writeSettings = [](const fs::path& folder, bool globalFilter) {
    lumora::persist::Settings settings = lumora::persist::defaultSettings(folder);
    settings.globalFilter = globalFilter;
    std::string content;
    for (const std::string& line : lumora::persist::settingsLines(settings)) content += line + "\r\n";
    std::ofstream(folder / "lumora.ini", std::ios::binary) << content;
  };
  writeSettings(config, true);
  lumora::enhance::FilterParams mirror;
  mirror.mirror = true;
  lumora::enhance::parseFilterParams(mirror);
  // The global mirror filter goes beside the settings in the configuration folder, which is where
  // globalFilterFile(config) names it.
  ASSERT_TRUE(lumora::enhance::writeFilterFile(lumora::enhance::globalFilterFile(config), mirror));
  writeBmp(photos / "photo.bmp", positional(6, 4));
  // The working folder is photos, and XDG_CONFIG_HOME makes dir/config the configuration home, so
  // lumora/lumora.ini there holds the user's settings.
  const std::string shell =
      "cd " + quote(photos.string()) + " && XDG_CONFIG_HOME=" + quote((dir.path() / "config").string()) + " ";

  const Result user = runCli({"filter", "photo.bmp", "-o", "user.bmp"}, shell);
  ASSERT_EQ(user.status, 0) << user.err;
  EXPECT_NE(user.out.find(R"("filtered":true,)"), std::string::npos) << user.out;
  // Worked: user.bmp's top-left pixel is the original's x = 5, so the global mirror was found and
  // used. photo.bmp has no filter file of its own.
  EXPECT_EQ(readBmp(photos / "user.bmp").value().pixel(0, 0), positional(6, 4).pixel(5, 0));

  // Settings in the working folder take the place of the user's, and there globalFilter is off.
  writeSettings(photos, false);
  const Result portable = runCli({"filter", "photo.bmp", "-o", "portable.bmp"}, shell);
  ASSERT_EQ(portable.status, 0) << portable.err;
  EXPECT_NE(portable.out.find(R"("filtered":false,)"), std::string::npos) << portable.out;
}

// Without lp on the path, printing to a printer says that lp is missing.
TEST(CliPrint, WithoutLpThePrinterFailureSaysSo) {
  TempDir dir;
  const std::string photo = (dir.path() / "photo.jpg").string();
  fs::copy_file(kExif + "kodak-dc240.jpg", photo);
  const auto session = dir.path() / "one.ses";
  std::ofstream(session, std::ios::binary)
      << " 4.00\r\n 6.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n"
         "0.00\r\n0.00\r\n"
      << photo << " <4.00 x 6.00>\r\n\r\n0\r\n0\r\n1199\r\n1799\r\n1\r\n300\r\n300\r\n";
  // PATH=/nonexistent applies only to this run, so the shell finds no lp. The result is status 2,
  // one line naming the printer, and no file left in the folder.
  const Result result = runCli({"print", session.string(), "--printer", "Photos"}, "PATH=/nonexistent ");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "lumora-cli print: printer Photos: lp is not installed, so nothing can be sent to a printer (the "
            "cups-client package provides it)\n");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"one.ses", "photo.jpg"}));
}

}  // namespace
