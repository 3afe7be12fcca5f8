// The hot folder engine on a clock and folder looks the test hands it:
// photos are taken once they stand still, printed when a page is full or
// after a quiet time, each once across restarts; unreadable photos are
// counted failed while the rest print; a held printer, a refused page and
// a stopped page lose nothing.

#include "document/hot_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "enhance/fake_codec.h"
#include "enhance/filter_file.h"
#include "support/temp_dir.h"

namespace lumora::document {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = HotFolder::Clock;
using imaging::Image;

// Records each delivered page: the colour of every picture drawn on it.
class RecordingOutput : public PageOutput {
 public:
  // A picture as the page got it: where, and the colours at its top and
  // bottom edges (in the middle of each).
  struct Drawn {
    queue::Placement at;
    Image::Bgr top;
    Image::Bgr bottom;
  };
  struct Surface : print::PrintSurface {
    std::vector<Image::Bgr> pictures;
    std::vector<Drawn> drawn;
    int documents = 0;
    bool beginDocument() override {
      ++documents;
      return true;
    }
    void endDocument() override {}
    void drawPicture(const Image& picture, const queue::Placement& at) override {
      pictures.push_back(picture.pixel(0, 0));
      const int32_t middle = picture.width() / 2;
      drawn.push_back({at, picture.pixel(middle, 0), picture.pixel(middle, picture.height() - 1)});
    }
    void drawText(int32_t, int32_t, const std::string&) override {}
    int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()) * 10; }
    void drawFrame(const queue::Placement&) override {}
  };

  std::vector<std::vector<Image::Bgr>> pages;
  std::vector<Drawn> drawn;  // every page's pictures
  std::vector<std::string> titles;
  std::string refusal;  // deliveries fail with this while not empty

  std::unique_ptr<print::PrintSurface> open(const PrintDocument&, const std::string& title, std::string&) override {
    titles.push_back(title);
    return std::make_unique<Surface>();
  }
  Delivery deliver(print::PrintSurface& surface) override {
    if (!refusal.empty()) return {false, {}, refusal};
    const Surface& page = dynamic_cast<Surface&>(surface);
    pages.push_back(page.pictures);
    drawn.insert(drawn.end(), page.drawn.begin(), page.drawn.end());
    return {true, "page " + std::to_string(pages.size()), {}};
  }
};

class HotFolderTest : public ::testing::Test {
 protected:
  HotFolderTest() : log(state.path() / PrintLog::kFileName) {
    options.folder = "/hot";
    options.boundX = 4;
    options.boundY = 6;
    options.quiet = 5s;
    options.settle = 1s;
    options.retry = 10s;
  }

  // A photo of its own colour the codec can read.
  void photo(const std::string& name, Image::Bgr colour, int32_t width = 400, int32_t height = 600) {
    Image picture(width, height);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) picture.setPixel(x, y, colour);
    }
    codec.add("/hot/" + name, std::move(picture));
  }

  HotFolder& engine() {
    if (!m_engine) {
      m_engine = std::make_unique<HotFolder>(printer, codec, imaging::CodecFactory{}, state.path(),
                                             persist::defaultSettings(state.path()), options, log, output);
    }
    return *m_engine;
  }
  // The engine again, as after a restart: a new log read from its file.
  void restart() {
    m_engine.reset();
    log = PrintLog(state.path() / PrintLog::kFileName);
    ASSERT_TRUE(log.load().ok());
  }

  HotFolderReport tickAt(std::chrono::milliseconds at, const std::vector<FolderFile>& look,
                         const std::function<bool()>& interrupted = {}) {
    HotFolderEvents events;
    events.interrupted = interrupted;
    return engine().tick(look, t0 + at, events);
  }

  static constexpr Image::Bgr kRed{30, 30, 220};
  static constexpr Image::Bgr kGreen{30, 200, 30};
  static constexpr Image::Bgr kBlue{220, 30, 30};
  static constexpr Image::Bgr kGrey{128, 128, 128};

  // The printable area of 8 x 10.5 inches: three 4 x 6 photos a page (two
  // upright, one turned below them).
  queue::FixedPrintDevice printer{300, 300, {2400, 3150}};
  test_support::FakeCodec codec;
  test_support::TempDir state;
  PrintLog log;
  RecordingOutput output;
  HotFolderOptions options;
  Clock::time_point t0 = Clock::time_point{} + 1h;

 private:
  std::unique_ptr<HotFolder> m_engine;
};

TEST_F(HotFolderTest, APhotoWrittenSlowlyPrintsOnceAfterItsWritingEnded) {
  photo("a.bmp", kRed);
  engine().start({}, t0);
  // Growing by a piece every half second: never taken while it grows.
  for (int piece = 1; piece <= 6; ++piece) {
    const HotFolderReport done = tickAt(std::chrono::milliseconds(500 * piece), {{"a.bmp", 1000u * piece, piece}});
    EXPECT_TRUE(done.printed.empty()) << piece;
    EXPECT_EQ(engine().arrivingCount(), 1);
  }
  // Still at 3 s + settle: taken in, and waiting for the quiet time.
  const std::vector<FolderFile> written{{"a.bmp", 6000, 6}};
  EXPECT_TRUE(tickAt(4s, written).printed.empty());
  EXPECT_EQ(engine().waitingCount(), 1);
  EXPECT_TRUE(tickAt(7900ms, written).printed.empty());
  const HotFolderReport done = tickAt(8s, written);
  ASSERT_EQ(done.printed.size(), 1u);
  EXPECT_EQ(done.printed[0].photos, std::vector<std::string>{"/hot/a.bmp"});
  EXPECT_EQ(output.pages, (std::vector<std::vector<Image::Bgr>>{{kRed}}));
  // Looks after it print nothing again.
  EXPECT_TRUE(tickAt(30s, written).printed.empty());
  EXPECT_EQ(engine().printedCount(), 1);
  EXPECT_EQ(engine().waitingCount(), 0);
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].photo, "/hot/a.bmp");
  EXPECT_EQ(log.records()[0].outcome, PrintLogRecord::Outcome::Printed);
}

TEST_F(HotFolderTest, AfterQuietEveryPhotoWaitsForTheLastNewOne) {
  photo("a.bmp", kRed);
  photo("b.bmp", kGreen);
  photo("c.bmp", kBlue);
  photo("d.bmp", kGrey);
  engine().start({}, t0);
  tickAt(0s, {{"a.bmp", 10, 1}});
  tickAt(3s, {{"a.bmp", 10, 1}, {"b.bmp", 10, 1}});
  // Five seconds after a, but b came at 3 s.
  EXPECT_TRUE(tickAt(7900ms, {{"a.bmp", 10, 1}, {"b.bmp", 10, 1}}).printed.empty());
  EXPECT_EQ(engine().waitingCount(), 2);
  // c and d: two pages' worth with a and b, printed in a row once quiet.
  const std::vector<FolderFile> all{{"a.bmp", 10, 1}, {"b.bmp", 10, 1}, {"c.bmp", 10, 1}, {"d.bmp", 10, 1}};
  tickAt(8s, all);
  EXPECT_TRUE(tickAt(12900ms, all).printed.empty());
  const HotFolderReport done = tickAt(13s, all);
  ASSERT_EQ(done.printed.size(), 2u);
  EXPECT_EQ(done.printed[0].photos, (std::vector<std::string>{"/hot/a.bmp", "/hot/b.bmp", "/hot/c.bmp"}));
  EXPECT_EQ(done.printed[1].photos, std::vector<std::string>{"/hot/d.bmp"});
  EXPECT_EQ(output.pages, (std::vector<std::vector<Image::Bgr>>{{kRed, kGreen, kBlue}, {kGrey}}));
  EXPECT_EQ(output.titles[0], "a.bmp and 2 more photos");
}

TEST_F(HotFolderTest, PageFullPrintsAPageOnceNoPhotoOfTheBoundsFitsAndLeavesTheRestWaiting) {
  options.trigger = PrintTrigger::PageFull;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) photo(name, kGrey);
  engine().start({}, t0);
  std::vector<FolderFile> look{{"a.bmp", 10, 1}, {"b.bmp", 10, 1}};
  tickAt(0s, look);
  // Two photos leave room for a third: however long it waits, no page.
  EXPECT_TRUE(tickAt(1min, look).printed.empty());
  EXPECT_EQ(engine().waitingCount(), 2);
  look.push_back({"c.bmp", 10, 1});
  tickAt(61s, look);
  const HotFolderReport full = tickAt(62s, look);
  ASSERT_EQ(full.printed.size(), 1u);
  EXPECT_EQ(full.printed[0].photos.size(), 3u);
  look.push_back({"d.bmp", 10, 1});
  tickAt(63s, look);
  EXPECT_TRUE(tickAt(2min, look).printed.empty());
  EXPECT_EQ(engine().waitingCount(), 1);
  // "Print Waiting Now" sends the page that is not full.
  engine().printWaitingNow();
  const HotFolderReport now = tickAt(121s, look);
  ASSERT_EQ(now.printed.size(), 1u);
  EXPECT_EQ(now.printed[0].photos, std::vector<std::string>{"/hot/d.bmp"});
}

TEST_F(HotFolderTest, ARestartPrintsNothingTwiceAndOnlyOffersWhatWasThereUnprinted) {
  photo("a.bmp", kRed);
  photo("b.bmp", kGreen);
  photo("c.bmp", kBlue);
  engine().start({}, t0);
  const std::vector<FolderFile> first{{"a.bmp", 10, 1}, {"b.bmp", 10, 1}};
  tickAt(0s, first);
  tickAt(1s, first);
  ASSERT_EQ(tickAt(6s, first).printed.size(), 1u);
  // c arrived and was not printed before the program ended.
  const std::vector<FolderFile> second{{"a.bmp", 10, 1}, {"b.bmp", 10, 1}, {"c.bmp", 10, 1}};
  tickAt(7s, second);

  restart();
  engine().start(second, t0 + 1h);
  EXPECT_EQ(engine().offered(), std::vector<std::string>{"c.bmp"});
  for (int minute = 1; minute <= 3; ++minute) {
    EXPECT_TRUE(engine().tick(second, t0 + 1h + std::chrono::minutes(minute)).printed.empty());
  }
  // A photo written anew under a printed name is a new photo.
  engine().takeOffered({"c.bmp"}, t0 + 2h);
  const std::vector<FolderFile> third{{"a.bmp", 10, 1}, {"b.bmp", 99, 2}, {"c.bmp", 10, 1}};
  engine().tick(third, t0 + 2h);
  engine().tick(third, t0 + 2h + 1s);
  const HotFolderReport done = engine().tick(third, t0 + 2h + 7s);
  ASSERT_EQ(done.printed.size(), 1u);
  // c was taken as the look came, b once it stood still.
  EXPECT_EQ(done.printed[0].photos, (std::vector<std::string>{"/hot/c.bmp", "/hot/b.bmp"}));
  EXPECT_EQ(output.pages.size(), 2u);
}

TEST_F(HotFolderTest, AnUnreadablePhotoIsCountedFailedAndTheRestPrint) {
  photo("a.bmp", kRed);
  photo("c.bmp", kBlue);
  engine().start({}, t0);
  const std::vector<FolderFile> look{{"a.bmp", 10, 1}, {"b.bmp", 10, 1}, {"c.bmp", 10, 1}};
  tickAt(0s, look);
  const HotFolderReport taken = tickAt(1s, look);
  ASSERT_EQ(taken.failed.size(), 1u);
  EXPECT_EQ(taken.failed[0].photo, "/hot/b.bmp");
  EXPECT_EQ(taken.failed[0].why, "cannot be read as a photo");
  const HotFolderReport done = tickAt(6s, look);
  ASSERT_EQ(done.printed.size(), 1u);
  EXPECT_EQ(done.printed[0].photos, (std::vector<std::string>{"/hot/a.bmp", "/hot/c.bmp"}));
  EXPECT_EQ(engine().failedCount(), 1);
  EXPECT_EQ(engine().printedCount(), 2);
  // Counted once: later looks leave it alone.
  EXPECT_TRUE(tickAt(20s, look).failed.empty());
  ASSERT_EQ(log.records().size(), 3u);
  EXPECT_EQ(log.records()[0].outcome, PrintLogRecord::Outcome::Failed);
}

TEST_F(HotFolderTest, AHeldPrinterAndARefusedPageKeepThePhotosWaiting) {
  photo("a.bmp", kRed);
  engine().start({}, t0);
  const std::vector<FolderFile> look{{"a.bmp", 10, 1}};
  tickAt(0s, look);
  engine().setHeld("Printer P: stopped (paused)");
  EXPECT_TRUE(tickAt(1min, look).printed.empty());
  EXPECT_EQ(engine().statusText(t0 + 1min), "Holding the pages: Printer P: stopped (paused)");
  EXPECT_EQ(engine().waitingCount(), 1);
  engine().setHeld(std::nullopt);
  output.refusal = "lp could not queue the job";
  const HotFolderReport refused = tickAt(61s, look);
  EXPECT_TRUE(refused.printed.empty());
  ASSERT_EQ(refused.problems.size(), 1u);
  EXPECT_EQ(refused.problems[0], "A page could not be printed: lp could not queue the job");
  EXPECT_EQ(engine().waitingCount(), 1);
  EXPECT_TRUE(log.records().empty());
  // Tried again once the retry time has passed.
  output.refusal.clear();
  EXPECT_TRUE(tickAt(70s, look).printed.empty());
  EXPECT_EQ(tickAt(71s, look).printed.size(), 1u);
}

TEST_F(HotFolderTest, AStoppedPageIsDroppedWholeAndItsPhotosWait) {
  photo("a.bmp", kRed);
  photo("b.bmp", kGreen);
  engine().start({}, t0);
  const std::vector<FolderFile> look{{"a.bmp", 10, 1}, {"b.bmp", 10, 1}};
  tickAt(0s, look);
  tickAt(1s, look);
  int asked = 0;
  // Stopped while its second photo is coming.
  const HotFolderReport stopped = tickAt(6s, look, [&asked] { return ++asked >= 2; });
  EXPECT_TRUE(stopped.printed.empty());
  EXPECT_TRUE(output.pages.empty());
  EXPECT_EQ(engine().waitingCount(), 2);
  EXPECT_TRUE(log.records().empty());
  EXPECT_EQ(tickAt(7s, look).printed.size(), 1u);
}

TEST_F(HotFolderTest, CopiesPrintTogetherAndThePhotoIsLoggedOnceAndReprintedOnAsk) {
  options.copies = 2;
  photo("a.bmp", kRed);
  engine().start({}, t0);
  const std::vector<FolderFile> look{{"a.bmp", 10, 1}};
  tickAt(0s, look);
  const HotFolderReport done = tickAt(6s, look);
  ASSERT_EQ(done.printed.size(), 1u);
  EXPECT_EQ(done.printed[0].photos, std::vector<std::string>{"/hot/a.bmp"});
  EXPECT_EQ(output.pages, (std::vector<std::vector<Image::Bgr>>{{kRed, kRed}}));
  ASSERT_EQ(log.records().size(), 1u);
  ASSERT_TRUE(engine().reprint("/hot/a.bmp", t0 + 10s));
  EXPECT_EQ(tickAt(15s, look).printed.size(), 1u);
  EXPECT_EQ(log.records().size(), 2u);
  std::string why;
  EXPECT_FALSE(engine().reprint("/hot/gone.bmp", t0 + 20s, &why));
  EXPECT_EQ(why, "cannot be read as a photo");
  EXPECT_EQ(engine().failedCount(), 0);
}

// A portrait photo, red along its top and blue along its bottom, whose
// filter file cuts a sixth off each end: a green square. "No filter" lays it out
// and prints it whole, at its own 2:3; its own filter makes it the square.
TEST_F(HotFolderTest, NoFilterLaysThePhotoOutAndPrintsItAsItIs) {
  struct Case {
    HotFolderFilter filter;
    double aspect;  // height over width of the entry's rectangle
    Image::Bgr top;
    Image::Bgr bottom;
  };
  const Case cases[] = {{HotFolderFilter::None, 1.5, kRed, kBlue}, {HotFolderFilter::Own, 1.0, kGreen, kGreen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.filter));
    test_support::TempDir hot;
    const std::string path = (hot.path() / "a.bmp").string();
    Image picture(400, 600);
    for (int32_t y = 0; y < 600; ++y) {
      const Image::Bgr colour = y < 50 ? kRed : y >= 550 ? kBlue : kGreen;
      for (int32_t x = 0; x < 400; ++x) picture.setPixel(x, y, colour);
    }
    codec.add(path, std::move(picture));
    enhance::FilterParams square;
    enhance::clearFilterParams(square);
    square.cropRight = 1;
    square.cropTop = 1.0 / 6;
    square.cropBottom = 5.0 / 6;
    ASSERT_TRUE(enhance::writeFilterFile(enhance::filterFileOf(path), square));

    RecordingOutput pages;
    PrintLog printed(hot.path() / PrintLog::kFileName);
    HotFolderOptions own = options;
    own.folder = hot.path();
    own.filter = c.filter;
    HotFolder engine(printer, codec, imaging::CodecFactory{}, state.path(), persist::defaultSettings(state.path()), own,
                     printed, pages);
    engine.start({}, t0);
    const std::vector<FolderFile> look{{"a.bmp", 10, 1}};
    engine.tick(look, t0);
    engine.tick(look, t0 + 1s);
    ASSERT_EQ(engine.document().printQueue().entryCount(), 1);
    const queue::Placement laid = engine.document().printQueue().entry(1).placement;
    // The bounds' 4 inches across, at 300 dpi.
    EXPECT_EQ(laid.spanX() + 1, 1200);
    EXPECT_NEAR((laid.spanY() + 1.0) / (laid.spanX() + 1.0), c.aspect, 0.01);

    ASSERT_EQ(engine.tick(look, t0 + 6s).printed.size(), 1u);
    ASSERT_EQ(pages.drawn.size(), 1u);
    EXPECT_EQ(pages.drawn[0].at, laid);
    EXPECT_EQ(pages.drawn[0].top, c.top);
    EXPECT_EQ(pages.drawn[0].bottom, c.bottom);
  }
}

TEST(PrintLogLines, ReadBackWhatTheyWriteAndPassOverWhatTheyCannotRead) {
  const PrintLogRecord record{
      "2026-12-13T16:23:32", PrintLogRecord::Outcome::Failed, 1234, -5, "/photos/tab\there\\new\nline.jpg",
      "cannot be read"};
  PrintLogRecord read;
  ASSERT_TRUE(readPrintLogLine(printLogLine(record), read));
  EXPECT_EQ(read, record);
  for (const char* line : {"", "garbage", "t\tprinted\t12\t1\t/a.jpg", "t\tlost\t12\t1\t/a.jpg\tx",
                           "t\tprinted\tmany\t1\t/a.jpg\tx", "t\tprinted\t12\t1\t\tx"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(readPrintLogLine(line, read));
  }
}

TEST(PrintLogFile, KeepsWhatAnotherRunAddedAndReadsPastADamagedLine) {
  test_support::TempDir state;
  const fs::path file = state.path() / PrintLog::kFileName;
  PrintLog first(file);
  PrintLog second(file);
  ASSERT_TRUE(first.load().ok());
  ASSERT_TRUE(second.load().ok());
  ASSERT_TRUE(first.add({{"t1", PrintLogRecord::Outcome::Printed, 1, 1, "/a.jpg", "x"}}).ok());
  ASSERT_TRUE(second.add({{"t2", PrintLogRecord::Outcome::Printed, 2, 2, "/b.jpg", "y"}}).ok());
  std::ofstream(file, std::ios::app) << "half a line\n";
  PrintLog third(file);
  ASSERT_TRUE(third.load().ok());
  ASSERT_EQ(third.records().size(), 2u);
  EXPECT_TRUE(third.handled("/a.jpg", 1, 1));
  EXPECT_TRUE(third.handled("/b.jpg", 2, 2));
  EXPECT_FALSE(third.handled("/b.jpg", 3, 2));
}

}  // namespace
}  // namespace lumora::document
