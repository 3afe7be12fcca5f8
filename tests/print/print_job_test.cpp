/*
 * Tests runPrintJob by having it draw into surfaces that record each call, with picture loading,
 * status, date and stop events supplied by the test. The Fixture holds a queue, settings, a
 * recording surface and a loader that counts loads; each test adds entries, runs the job once and
 * checks the drawn documents, the statuses and the returned result. Later tests run the same queue
 * twice, once with every picture loaded on the caller's thread and once through worker readers via
 * PrepareAhead. They then require equal call logs, pixels included, or an identical PDF file.
 * PrepareAhead and informationLine are also tested on their own.
 */
#include "print/print_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "print/decorations.h"
#include "print/pdf_surface.h"
#include "print/prepare_ahead.h"
#include "support/image_fixtures.h"

namespace lumora::print {
namespace {

using imaging::Image;
using queue::Placement;

// Records what the job draws, one list per document.
class RecordingSurface : public PrintSurface {
 public:
  // One drawn picture: the drawn image's pixel size and the rectangle it was placed in.
  struct Picture {
    int32_t width;
    int32_t height;
    Placement rect;
  };
  struct Document {
    std::vector<Picture> pictures;
    std::vector<std::pair<queue::Point, std::string>> texts;
    std::vector<Placement> frames;
  };
  std::vector<Document> documents;
  // Set between beginDocument and endDocument; tests check it is false afterwards, so every begun
  // document was ended.
  bool open = false;

  bool beginDocument() override {
    // A second begin before an end would mean nested documents.
    EXPECT_FALSE(open);
    open = true;
    documents.emplace_back();
    return true;
  }
  void endDocument() override {
    EXPECT_TRUE(open);
    open = false;
  }
  void drawPicture(const Image& picture, const Placement& rect) override {
    documents.back().pictures.push_back({picture.width(), picture.height(), rect});
  }
  void drawText(int32_t x, int32_t y, const std::string& text) override {
    documents.back().texts.push_back({{x, y}, text});
  }
  // Ten pixels per character makes widths easy to work out: a 40-character line measures 400.
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()) * 10; }
  void drawFrame(const Placement& rect) override { documents.back().frames.push_back(rect); }
};

queue::QueueEntry entryOf(const std::string& file, Placement placement, int32_t page, std::string annotation = {}) {
  queue::QueueEntry entry;
  entry.fileName = file;
  entry.line = file;
  entry.placement = placement;
  entry.page = page;
  entry.annotation = std::move(annotation);
  return entry;
}

struct Fixture {
  queue::PrintQueue queue;
  PrintJobSettings settings;
  RecordingSurface surface;
  std::map<std::string, int> loads;
  std::vector<std::string> statuses;
  PrintJobEvents events;

  Fixture() {
    settings.preparation.threshold = 0;  // sizes stay as loaded
    // Counts every load per file, so tests can check that copies reuse one prepared picture.
    events.load = [this](const std::string& file) -> std::optional<LoadedPicture> {
      ++loads[file];
      if (file == "/p/missing.jpg") return std::nullopt;
      // "/p/wide.jpg" is 3000 x 2000; everything else 2000 x 3000.
      const bool wide = file == "/p/wide.jpg";
      // The image is a tenth of the reported size in each direction (200 x 300 against 2000 x
      // 3000), so drawn sizes and the size printed in the information line can be told apart.
      return LoadedPicture{Image(wide ? 300 : 200, wide ? 200 : 300), wide ? 3000 : 2000, wide ? 2000 : 3000, {}};
    };
    events.status = [this](const std::string& text) { statuses.push_back(text); };
    // A fixed date keeps the information line predictable.
    events.fileDate = [](const std::string&) { return std::string("3/4/2024 10:11:12"); };
  }
  void add(const std::string& file, Placement placement, int32_t page, std::string annotation = {}) {
    ASSERT_TRUE(queue.addEntry(0, entryOf(file, placement, page, std::move(annotation))).ok());
  }
  PrintJobResult run() { return runPrintJob(queue, settings, surface, events); }
};

// Placements are inclusive pixel rectangles: 0..1199 by 0..1799 is 1200 wide and 1800 high,
// upright; k6x4 is the same area lying on its side.
const Placement k4x6{0, 0, 1199, 1799};
const Placement k6x4{0, 0, 1799, 1199};

// A page is begun only for a picture: nothing blank reaches the printer,
// and a job with no picture to print says so instead of "Finished Printing".
TEST(PrintJob, PagesWithoutAPictureAreNeverBegun) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int32_t>> entries;  // file, page
    std::vector<size_t> picturesPerDocument;
    const char* finalStatus;
  };
  const Case cases[] = {
      {"an empty queue", {}, {}, "Nothing Printed"},
      {"every picture unreadable", {{"/p/missing.jpg", 1}, {"/p/missing.jpg", 2}}, {}, "Nothing Printed"},
      {"an unreadable page between two",
       {{"/p/a.jpg", 1}, {"/p/missing.jpg", 2}, {"/p/b.jpg", 3}},
       {1, 1},
       "Finished Printing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.settings.captionHeight = 30;
    // Every entry carries a caption, yet a page holding only unreadable pictures gets no document,
    // so a caption alone never begins a page.
    for (const auto& [file, page] : c.entries) f.add(file, k4x6, page, "caption");
    const PrintJobResult result = f.run();
    EXPECT_FALSE(f.surface.open);
    ASSERT_EQ(f.surface.documents.size(), c.picturesPerDocument.size());
    for (size_t i = 0; i < c.picturesPerDocument.size(); ++i) {
      EXPECT_EQ(f.surface.documents[i].pictures.size(), c.picturesPerDocument[i]);
    }
    EXPECT_EQ(result.documents, static_cast<int>(c.picturesPerDocument.size()));
    // nothingPrinted is true exactly when no document was produced.
    EXPECT_EQ(result.nothingPrinted, c.picturesPerDocument.empty());
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.finalStatus, c.finalStatus);
    EXPECT_EQ(f.statuses.back(), c.finalStatus);
  }
}

TEST(PrintJob, ADamagedPictureIsPrintedAndListed) {
  Fixture f;
  // Keeps the fixture's loader so the wrapper can add a warning to one file's result and pass
  // every other result through unchanged.
  const auto plain = f.events.load;
  f.events.load = [&](const std::string& file) {
    std::optional<LoadedPicture> loaded = plain(file);
    if (loaded && file == "/p/cut.jpg") loaded->warning = "/p/cut.jpg: Premature end of JPEG file";
    return loaded;
  };
  f.add("/p/a.jpg", k4x6, 1);
  f.add("/p/cut.jpg", k4x6, 1);
  f.add("/p/missing.jpg", k4x6, 1);
  const PrintJobResult result = f.run();
  // The damaged picture is still drawn, so the page holds a.jpg and cut.jpg; the missing one is
  // reported as unreadable, not damaged.
  EXPECT_EQ(f.surface.documents.at(0).pictures.size(), 2u);
  EXPECT_EQ(result.damaged, (std::vector<std::string>{"/p/cut.jpg"}));
  EXPECT_EQ(result.unreadable, (std::vector<std::string>{"/p/missing.jpg"}));
  EXPECT_EQ(result.finalStatus, "Finished Printing");
}

TEST(PrintJob, APrinterThatCannotStartTheJobStopsIt) {
  struct RefusingSurface : RecordingSurface {
    // Refuses every document, as a printer that cannot start the job would.
    bool beginDocument() override { return false; }
  };
  Fixture f;
  RefusingSurface refusing;
  f.add("/p/a.jpg", k4x6, 1);
  const PrintJobResult result = runPrintJob(f.queue, f.settings, refusing, f.events);
  EXPECT_EQ(result.documents, 0);
  // A refused start is neither a user stop nor an empty job, yet the job still ends with "Printing
  // Stopped".
  EXPECT_FALSE(result.stopped);
  EXPECT_FALSE(result.nothingPrinted);
  EXPECT_EQ(result.finalStatus, "Printing Stopped");
}

TEST(PrintJob, OneDocumentPerPageAndOneLoadPerRunOfCopies) {
  Fixture f;
  f.add("/p/a.jpg", k4x6, 1);
  f.add("/p/a.jpg", k4x6, 1);
  f.add("/p/a.jpg", {1200, 0, 2399, 1799}, -2);  // a page break mark: same page 2 magnitude
  f.add("/p/b.jpg", k4x6, 3);
  f.add("/p/a.jpg", k4x6, 3);
  const PrintJobResult result = f.run();
  // Pages 1, 2 and 3 give three documents; the first holds the two page-1 copies.
  EXPECT_EQ(result.documents, 3);
  ASSERT_EQ(f.surface.documents.size(), 3u);
  EXPECT_EQ(f.surface.documents[0].pictures.size(), 2u);
  // Three copies of a prepared once; a again after b: twice.
  EXPECT_EQ(f.loads["/p/a.jpg"], 2);
  // One picture prepared per run of consecutive entries from the same file: a, b, then a again.
  EXPECT_EQ(result.picturesPrepared, 3);
  // Statuses name the file without its folder, "loading" before "printing".
  EXPECT_EQ(f.statuses[0], "loading a.jpg...");
  EXPECT_EQ(f.statuses[1], "printing a.jpg...");
}

TEST(PrintJob, PicturesTurnToTheirPlacement) {
  Fixture f;
  f.add("/p/wide.jpg", k4x6, 1);                // portrait placement: turned
  f.add("/p/wide.jpg", k6x4, 1);                // landscape: as it is
  f.add("/p/wide.jpg", {0, 0, 1499, 1499}, 1);  // square: never turned
  (void)f.run();
  const auto& pictures = f.surface.documents[0].pictures;
  ASSERT_EQ(pictures.size(), 3u);
  // The 300 x 200 picture is turned to 200 x 300 for the upright placement; the landscape and
  // square ones keep it 300 wide.
  EXPECT_EQ(pictures[0].width, 200);
  EXPECT_EQ(pictures[0].height, 300);
  EXPECT_EQ(pictures[1].width, 300);
  EXPECT_EQ(pictures[2].width, 300);
}

TEST(PrintJob, CaptionsBandAndHairline) {
  Fixture f;
  f.settings.printInformation = true;
  f.settings.hairline = true;
  f.settings.captionHeight = 30;
  f.add("/p/a.jpg", k4x6, 1, "Grandma");
  (void)f.run();
  const RecordingSurface::Document& page = f.surface.documents[0];
  // Two lines: bandH 60, bandW round(60 * 200 / 300) = 40.
  ASSERT_EQ(page.pictures.size(), 1u);
  // The band takes 40 off the width and 60 off the height: 1200 - 40 = 1160 wide (right 1159) and
  // 1800 - 60 = 1740 high (bottom 1739).
  EXPECT_EQ(page.pictures[0].rect, (Placement{0, 0, 1159, 1739}));
  ASSERT_EQ(page.frames.size(), 1u);
  // The hairline frame is drawn around exactly the picture's rectangle.
  EXPECT_EQ(page.frames[0], page.pictures[0].rect);
  ASSERT_EQ(page.texts.size(), 2u);
  // The whole information line, 40 characters of 10 pixels, fits 1199.
  EXPECT_EQ(page.texts[0].second, "/p/a.jpg (2000 x 3000) 3/4/2024 10:11:12");
  // The information line sits 2 pixels below the top of the 60-pixel band: 1799 - 60 + 2.
  EXPECT_EQ(page.texts[0].first.y, 1799 - 60 + 2);
  EXPECT_EQ(page.texts[1].second, "Grandma");
  // The annotation starts one caption height above the bottom edge: 1799 - 30.
  EXPECT_EQ(page.texts[1].first.y, 1799 - 30);
}

TEST(PrintJob, UnreadableImagesPrintTheirCaptionsAndTheJobGoesOn) {
  Fixture f;
  f.settings.captionHeight = 30;
  f.add("/p/missing.jpg", k4x6, 1, "lost");
  f.add("/p/a.jpg", k4x6, 1);
  const PrintJobResult result = f.run();
  EXPECT_EQ(result.unreadable, (std::vector<std::string>{"/p/missing.jpg"}));
  EXPECT_EQ(f.surface.documents[0].pictures.size(), 1u);
  // The caption "lost" is drawn even though its picture could not be read, and the next entry
  // still prints.
  EXPECT_EQ(f.surface.documents[0].texts[0].second, "lost");
}

TEST(PrintJob, StoppingBeforeTheFourthOfFive) {
  Fixture f;
  for (int i = 0; i < 5; ++i) f.add("/p/" + std::to_string(i) + ".jpg", k4x6, 1);
  int checks = 0;
  // Returns true on the fourth call only; with three pictures expected on the page, each of the
  // first three calls lets one entry through.
  f.events.stopRequested = [&] { return ++checks == 4; };
  const PrintJobResult result = f.run();
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(f.surface.documents[0].pictures.size(), 3u);
  EXPECT_FALSE(f.surface.open);  // what was drawn is printed
  EXPECT_EQ(f.statuses.back(), "Printing Stopped");
}

TEST(PrintJob, PrintPageTakesOnlyThatPageInOneDocument) {
  Fixture f;
  f.add("/p/a.jpg", k4x6, 1);
  f.add("/p/b.jpg", k4x6, 1);
  f.add("/p/c.jpg", k4x6, 2);
  f.add("/p/d.jpg", k4x6, 3);
  // With onlyPage set, the job prints page 2 alone; entries on other pages are skipped before
  // loading, so a.jpg is never read.
  f.settings.onlyPage = 2;
  const PrintJobResult result = f.run();
  EXPECT_EQ(result.documents, 1);
  ASSERT_EQ(f.surface.documents[0].pictures.size(), 1u);
  EXPECT_EQ(f.loads.count("/p/a.jpg"), 0u);
}

TEST(PrepareAhead, PreparesInOrderAtMostAheadBeyondTheLastTaken) {
  std::vector<int32_t> prepared;
  std::mutex lock;
  const auto prepare = [&](int32_t index) {
    const std::lock_guard<std::mutex> guard(lock);
    prepared.push_back(index);
    return index * 10;
  };
  // Five items, at most two prepared beyond the last one taken, with two prepare functions; each
  // prepared value is ten times its index.
  PrepareAhead<int32_t> ahead(5, 2, {prepare, prepare});
  ahead.waitUntilIdle();
  // Before anything is taken, items 0 and 1 are being prepared.
  EXPECT_EQ(ahead.started(), 2);
  for (int32_t index = 0; index < 5; ++index) {
    EXPECT_EQ(ahead.take(), index * 10);
    ahead.waitUntilIdle();
    // The one taken is in use; two more at most beyond it.
    EXPECT_EQ(ahead.started(), std::min(5, index + 3));
  }
  // Started in order, one worker each.
  std::sort(prepared.begin(), prepared.end());
  EXPECT_EQ(prepared, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  // Taking beyond the item count is a logic error.
  EXPECT_THROW((void)ahead.take(), std::logic_error);
}

TEST(PrepareAhead, AFailureComesWithItsOwnItemAndStopEndsTheWork) {
  const auto prepare = [](int32_t index) -> int32_t {
    if (index == 1) throw std::runtime_error("item 1 failed");
    return index;
  };
  PrepareAhead<int32_t> ahead(4, 2, {prepare, prepare});
  EXPECT_EQ(ahead.take(), 0);
  // Item 1's exception is rethrown by the take that reaches item 1, and item 2 is still delivered
  // after it.
  EXPECT_THROW((void)ahead.take(), std::runtime_error);
  EXPECT_EQ(ahead.take(), 2);
  ahead.stop();
  // Stop ends the work without starting more than the item count.
  EXPECT_LE(ahead.started(), 4);
  EXPECT_THROW((void)ahead.take(), std::logic_error);
}

// Pixels row by row without the padding, so two drawings compare whole.
std::string pixelsOf(const Image& image) {
  std::string bytes;
  for (int32_t y = 0; y < image.height(); ++y) {
    // Each pixel is taken as three bytes; only width * 3 bytes of each row are copied, so any
    // bytes past them in a row are left out.
    bytes.append(reinterpret_cast<const char*>(image.row(y)), 3 * static_cast<size_t>(image.width()));
  }
  return bytes;
}

std::string rectText(const Placement& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom);
}

// Everything a surface is asked to do, in order, pictures with their
// pixels: two jobs that print alike leave equal logs.
class LoggingSurface : public PrintSurface {
 public:
  // placesJpeg() reports the flag given here, which lets the same logging surface take part both
  // with and without drawJpeg and drawFittedPicture calls.
  explicit LoggingSurface(bool placesJpeg) : m_placesJpeg(placesJpeg) {}
  std::vector<std::string> log;
  bool open = false;

  bool beginDocument() override {
    open = true;
    log.emplace_back("begin");
    return true;
  }
  void endDocument() override {
    open = false;
    log.emplace_back("end");
  }
  void drawPicture(const Image& picture, const Placement& rect) override {
    log.push_back("picture " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + " at " +
                  rectText(rect) + " " + pixelsOf(picture));
  }
  [[nodiscard]] bool placesJpeg() const override { return m_placesJpeg; }
  void drawJpeg(const JpegData& jpeg, const PictureFit& fit, const Placement& rect) override {
    log.push_back("jpeg " + jpeg.key + " " + fitText(fit) + " at " + rectText(rect));
  }
  void drawFittedPicture(const Image& picture, const PictureFit& fit, const Placement& rect) override {
    log.push_back("fitted " + fitText(fit) + " at " + rectText(rect) + " " + pixelsOf(picture));
  }
  void drawText(int32_t x, int32_t y, const std::string& text) override {
    log.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + text);
  }
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()) * 10; }
  void drawFrame(const Placement& rect) override { log.push_back("frame " + rectText(rect)); }

 private:
  // The part of the picture that was used, prefixed by "turned " when the fit turned it.
  static std::string fitText(const PictureFit& fit) {
    return std::string(fit.turned ? "turned " : "") +
           rectText({fit.part.left, fit.part.top, fit.part.right, fit.part.bottom});
  }
  bool m_placesJpeg;
};

// Photos made from their names: "/p/wide-N.jpg" 90 x 60, others 60 x 90,
// each a different pattern; "/p/missing.jpg" cannot be read, "/p/cut.jpg"
// is damaged, and names with "plain" are JPEG files printed unfiltered.
std::optional<LoadedPicture> photoNamed(const std::string& file) {
  // Only "/p/missing.jpg" fails to load; every other name gives a picture.
  if (file == "/p/missing.jpg") return std::nullopt;
  const bool wide = file.find("wide") != std::string::npos;
  Image picture =
      test_support::noiseImage(wide ? 90 : 60, wide ? 60 : 90, static_cast<uint32_t>(file.size() * 131 + file[3]));
  // As in the Fixture, the reported size is ten times the image in each direction.
  LoadedPicture loaded{std::move(picture), wide ? 900 : 600, wide ? 600 : 900, {}};
  if (file == "/p/cut.jpg") loaded.warning = "/p/cut.jpg: Premature end of JPEG file";
  return loaded;
}

std::optional<JpegData> plainJpeg(const std::string& file) {
  if (file.find("plain") == std::string::npos) return std::nullopt;
  // The file name is the key, which the logging surface prints in place of the data.
  return JpegData{file, "jpeg bytes of " + file, 90, 60, false, imaging::Orientation::Normal};
}

// A queue of every kind of entry over three pages: copies (one with its
// own annotation), an unreadable and a damaged photo, JPEG files placed as
// they are, and placements of every orientation.
void addEveryKind(queue::PrintQueue& queue) {
  const auto add = [&](const std::string& file, Placement placement, int32_t page, std::string annotation = {}) {
    ASSERT_TRUE(queue.addEntry(0, entryOf(file, placement, page, std::move(annotation))).ok());
  };
  // upright is 1200 x 1800; across is 1800 x 1200 and starts at row 1800, below it.
  const Placement upright{0, 0, 1199, 1799};
  const Placement across{0, 1800, 1799, 2999};
  add("/p/wide-1.jpg", upright, 1, "first");
  add("/p/wide-1.jpg", upright, 1);
  // A third copy, in the second column, with its own annotation.
  add("/p/wide-1.jpg", {1200, 0, 2399, 1799}, 1, "copy");
  add("/p/missing.jpg", across, 1, "lost");
  add("/p/tall-2.jpg", upright, 2);
  add("/p/plain-3.jpg", across, 2);
  // A 600 x 600 square.
  add("/p/cut.jpg", {1200, 0, 1799, 599}, 2);
  add("/p/plain-wide-4.jpg", upright, 3);
  add("/p/tall-2.jpg", across, 3, "again");
  // A 900 x 900 square holding a wide picture.
  add("/p/wide-5.jpg", {0, 0, 899, 899}, 3);
}

struct JobRun {
  std::vector<std::string> log;
  PrintJobResult result;
};

TEST(PrintJob, PicturesPreparedAheadPrintAsOneAtATime) {
  struct Case {
    const char* name;
    bool placesJpeg;
    queue::FitMode fitMode;
    int32_t threshold;
    bool prescaling;
  };
  // The cases vary whether the surface takes JPEG data, the fit mode, the threshold and
  // prescaling.
  const Case cases[] = {
      {"printer, crop, interpolation, prescaling", false, queue::FitMode::CropImage, 160, true},
      {"PDF placing JPEG data, crop", true, queue::FitMode::CropImage, 0, false},
      {"PDF placing JPEG data, interpolation, prescaling", true, queue::FitMode::RotateImage, 160, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    queue::PrintQueue queue;
    addEveryKind(queue);
    PrintJobSettings settings;
    settings.preparation.fitMode = c.fitMode;
    settings.preparation.threshold = c.threshold;
    settings.prescaling = c.prescaling;
    settings.printInformation = true;
    settings.hairline = true;
    settings.captionHeight = 40;
    // Runs the queue once, with pictures prepared ahead or not, and returns the surface's log and
    // the job's result.
    const auto run = [&](bool ahead) {
      JobRun out;
      LoggingSurface surface(c.placesJpeg);
      const std::thread::id caller = std::this_thread::get_id();
      std::atomic<int> entriesStarted{0};
      std::atomic<int> workerLoads{0};
      std::atomic<bool> workerOffCaller{true};
      std::atomic<bool> withinBound{true};
      PrintJobEvents events;
      events.load = photoNamed;
      events.original = plainJpeg;
      events.entryStarted = [&](int) { ++entriesStarted; };
      events.fileDate = [](const std::string&) { return std::string("3/4/2024 10:11:12"); };
      if (ahead) {
        // In the ahead run the caller's loader fails the test if it is ever called, so every
        // picture must come through the worker readers.
        events.load = [](const std::string& file) -> std::optional<LoadedPicture> {
          ADD_FAILURE() << "the caller's loader read " << file;
          return std::nullopt;
        };
        events.workerReaders = [&] {
          PictureReaders readers;
          readers.load = [&](const std::string& file) {
            // Latches false if any worker load runs on the caller's thread.
            workerOffCaller = workerOffCaller && std::this_thread::get_id() != caller;
            // The job takes an entry before its picture: the picture of the
            // j-th prepared entry starts at most two entries ahead.
            withinBound = withinBound && workerLoads <= entriesStarted + 1;
            ++workerLoads;
            return photoNamed(file);
          };
          readers.original = plainJpeg;
          return readers;
        };
      }
      out.result = runPrintJob(queue, settings, surface, events);
      EXPECT_FALSE(surface.open);
      EXPECT_TRUE(workerOffCaller);
      EXPECT_TRUE(withinBound);
      if (ahead) {
        // The ahead run must really have used the workers.
        EXPECT_GT(workerLoads, 0);
      }
      out.log = std::move(surface.log);
      return out;
    };
    const JobRun alone = run(false);
    const JobRun ahead = run(true);
    // The logs hold every call in order, pixels included, so equal logs mean the pages printed
    // alike.
    EXPECT_EQ(ahead.log, alone.log);
    EXPECT_EQ(ahead.result.documents, 3);
    EXPECT_EQ(ahead.result.documents, alone.result.documents);
    EXPECT_EQ(ahead.result.picturesPrepared, alone.result.picturesPrepared);
    EXPECT_EQ(ahead.result.unreadable, (std::vector<std::string>{"/p/missing.jpg"}));
    EXPECT_EQ(ahead.result.damaged, (std::vector<std::string>{"/p/cut.jpg"}));
    EXPECT_EQ(ahead.result.unreadable, alone.result.unreadable);
    EXPECT_EQ(ahead.result.damaged, alone.result.damaged);
    EXPECT_EQ(ahead.result.finalStatus, "Finished Printing");
  }
}

// The same pages written to a PDF file: the files are the same bytes.
TEST(PrintJob, APdfPreparedAheadIsTheSameFile) {
  // A folder named after the run's random seed keeps runs apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("lumora-print-ahead-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  queue::PrintQueue queue;
  addEveryKind(queue);
  PrintJobSettings settings;
  settings.printInformation = true;
  settings.captionHeight = 40;
  const auto print = [&](bool ahead) {
    const std::filesystem::path file = folder / (ahead ? "ahead.pdf" : "alone.pdf");
    // Raw pixels stand for the JPEG data: any difference shows.
    PdfSurface surface(file, 2550, 3300, 300, 300, 7, [](const Image& picture) { return pixelsOf(picture); });
    PrintJobEvents events;
    events.load = photoNamed;
    events.original = plainJpeg;
    if (ahead) {
      events.workerReaders = [] {
        PictureReaders readers;
        readers.load = photoNamed;
        readers.original = plainJpeg;
        return readers;
      };
    }
    (void)runPrintJob(queue, settings, surface, events);
    // finish writes out the PDF; it must succeed before the bytes are read back.
    EXPECT_TRUE(surface.finish().ok());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string alone = print(false);
  // The file must be larger than one 60 x 90 picture's raw pixels, 3 * 60 * 90 bytes, which are
  // embedded in it.
  EXPECT_GT(alone.size(), 3u * 60 * 90);
  EXPECT_EQ(print(true), alone);
  std::filesystem::remove_all(folder);
}

// A stop asked for while the worker is still preparing a picture is seen
// before that picture is done: the job ends with what was drawn, the page
// is closed, and nothing prepared after the stop is drawn.
TEST(PrintJob, AStopWhilePicturesArePreparedAheadEndsTheJob) {
  queue::PrintQueue queue;
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(queue.addEntry(0, entryOf("/p/tall-" + std::to_string(i) + ".jpg", k4x6, 1)).ok());
  }
  std::mutex lock;
  std::condition_variable changed;
  bool stopAsked = false;
  bool stopSeen = false;
  LoggingSurface surface(false);
  std::vector<std::string> statuses;
  PrintJobEvents events;
  events.status = [&](const std::string& text) { statuses.push_back(text); };
  // The user clicks Stop as the second entry starts.
  events.entryStarted = [&](int position) {
    // Set without the lock; the next stopRequested call takes the lock and latches it into
    // stopSeen.
    if (position == 2) stopAsked = true;
  };
  events.stopRequested = [&] {
    const std::lock_guard<std::mutex> guard(lock);
    // Once seen, the stop stays seen, and each check wakes the worker waiting below.
    stopSeen = stopSeen || stopAsked;
    changed.notify_all();
    return stopSeen;
  };
  events.workerReaders = [&] {
    PictureReaders readers;
    readers.load = [&](const std::string& file) {
      if (file == "/p/tall-2.jpg") {
        // Still being prepared when the job sees the stop.
        std::unique_lock<std::mutex> guard(lock);
        // Blocks the worker on tall-2 until the job has seen the stop, so that picture cannot be
        // finished before the stop.
        changed.wait(guard, [&] { return stopSeen; });
      }
      return photoNamed(file);
    };
    return readers;
  };
  const PrintJobResult result = runPrintJob(queue, PrintJobSettings{}, surface, events);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.finalStatus, "Printing Stopped");
  EXPECT_EQ(statuses.back(), "Printing Stopped");
  EXPECT_FALSE(surface.open);
  // The first picture only, on its page, which was ended.
  ASSERT_EQ(surface.log.size(), 3u);
  EXPECT_EQ(surface.log[0], "begin");
  EXPECT_EQ(surface.log[1].rfind("picture", 0), 0u);
  // Only the first picture is drawn, and its page is ended.
  EXPECT_EQ(surface.log[2], "end");
}

// Prescaling resamples a picture once, for its first drawing: copies drawn
// from the same prepared picture are not resampled again.
TEST(PrintJob, CopiesOfAPrescaledPictureAreNotPrescaledAgain) {
  Fixture f;
  f.settings.prescaling = true;
  LoggingSurface surface(false);
  f.events.load = [](const std::string&) -> std::optional<LoadedPicture> {
    return LoadedPicture{test_support::noiseImage(200, 300, 7), 200, 300, {}};
  };
  // 1000 rows from 300: three times and a third, so the picture becomes
  // round(1000 / 3) = 333 rows, which is no whole part of 1000 either.
  const Placement rect{0, 0, 666, 999};
  // Three copies of the same picture in the same rectangle.
  for (int i = 0; i < 3; ++i) f.add("/p/a.jpg", rect, 1);
  (void)runPrintJob(f.queue, f.settings, surface, f.events);
  std::vector<std::string> pictures;
  for (const std::string& line : surface.log) {
    if (line.rfind("picture", 0) == 0) pictures.push_back(line);
  }
  ASSERT_EQ(pictures.size(), 3u);
  // 333 rows from 300 scales the width by the same ratio, 200 * 333 / 300 = 222.
  EXPECT_EQ(pictures[0].substr(0, 20), "picture 222x333 at 0");
  // The lines include the pixels, so equal lines show the copies reuse the first resampled
  // picture.
  EXPECT_EQ(pictures[1], pictures[0]);
  EXPECT_EQ(pictures[2], pictures[0]);
}

TEST(InformationLine, FallsBackToShorterTexts) {
  // Widths are character counts: the path is 28 long, the date 17 and " (20 x 30) " 11, so the
  // full line is 56.
  const auto measure = [](const std::string& text) { return static_cast<int32_t>(text.size()); };
  const std::string path = "/photos/holiday/img_0001.jpg";
  const std::string date = "3/4/2024 10:11:12";
  // The full line, 56, fits in 100.
  EXPECT_EQ(informationLine(path, 20, 30, date, 100, measure), path + " (20 x 30) " + date);
  // At 50 the size drops out: 28 + 1 + 17 = 46.
  EXPECT_EQ(informationLine(path, 20, 30, date, 50, measure), path + " " + date);
  // At 30 only the path, 28, fits.
  EXPECT_EQ(informationLine(path, 20, 30, date, 30, measure), path);
  // At 15 only the file name, 12 characters, fits.
  EXPECT_EQ(informationLine(path, 20, 30, date, 15, measure), "img_0001.jpg");
  // At 5 nothing fits, so there is no line.
  EXPECT_EQ(informationLine(path, 20, 30, date, 5, measure), std::nullopt);
}

}  // namespace
}  // namespace lumora::print
