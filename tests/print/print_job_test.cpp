#include "print/print_job.h"

#include <gtest/gtest.h>

#include <map>

#include "print/decorations.h"

namespace lumora::print {
namespace {

using imaging::Image;
using queue::Placement;

// Records what the job draws, one list per document.
class RecordingSurface : public PrintSurface {
 public:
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
  bool open = false;

  bool beginDocument() override {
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
    events.load = [this](const std::string& file) -> std::optional<LoadedPicture> {
      ++loads[file];
      if (file == "/p/missing.jpg") return std::nullopt;
      // "/p/wide.jpg" is 3000 x 2000; everything else 2000 x 3000.
      const bool wide = file == "/p/wide.jpg";
      return LoadedPicture{Image(wide ? 300 : 200, wide ? 200 : 300), wide ? 3000 : 2000, wide ? 2000 : 3000, {}};
    };
    events.status = [this](const std::string& text) { statuses.push_back(text); };
    events.fileDate = [](const std::string&) { return std::string("3/4/2024 10:11:12"); };
  }
  void add(const std::string& file, Placement placement, int32_t page, std::string annotation = {}) {
    ASSERT_TRUE(queue.addEntry(0, entryOf(file, placement, page, std::move(annotation))).ok());
  }
  PrintJobResult run() { return runPrintJob(queue, settings, surface, events); }
};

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
    for (const auto& [file, page] : c.entries) f.add(file, k4x6, page, "caption");
    const PrintJobResult result = f.run();
    EXPECT_FALSE(f.surface.open);
    ASSERT_EQ(f.surface.documents.size(), c.picturesPerDocument.size());
    for (size_t i = 0; i < c.picturesPerDocument.size(); ++i) {
      EXPECT_EQ(f.surface.documents[i].pictures.size(), c.picturesPerDocument[i]);
    }
    EXPECT_EQ(result.documents, static_cast<int>(c.picturesPerDocument.size()));
    EXPECT_EQ(result.nothingPrinted, c.picturesPerDocument.empty());
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.finalStatus, c.finalStatus);
    EXPECT_EQ(f.statuses.back(), c.finalStatus);
  }
}

TEST(PrintJob, ADamagedPictureIsPrintedAndListed) {
  Fixture f;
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
  EXPECT_EQ(f.surface.documents.at(0).pictures.size(), 2u);
  EXPECT_EQ(result.damaged, (std::vector<std::string>{"/p/cut.jpg"}));
  EXPECT_EQ(result.unreadable, (std::vector<std::string>{"/p/missing.jpg"}));
  EXPECT_EQ(result.finalStatus, "Finished Printing");
}

TEST(PrintJob, APrinterThatCannotStartTheJobStopsIt) {
  struct RefusingSurface : RecordingSurface {
    bool beginDocument() override { return false; }
  };
  Fixture f;
  RefusingSurface refusing;
  f.add("/p/a.jpg", k4x6, 1);
  const PrintJobResult result = runPrintJob(f.queue, f.settings, refusing, f.events);
  EXPECT_EQ(result.documents, 0);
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
  EXPECT_EQ(result.documents, 3);
  ASSERT_EQ(f.surface.documents.size(), 3u);
  EXPECT_EQ(f.surface.documents[0].pictures.size(), 2u);
  // Three copies of a prepared once; a again after b: twice.
  EXPECT_EQ(f.loads["/p/a.jpg"], 2);
  EXPECT_EQ(result.picturesPrepared, 3);
  EXPECT_EQ(f.statuses[0], "loading a.jpg...");
  EXPECT_EQ(f.statuses[1], "printing a.jpg...");
}

TEST(PrintJob, PicturesTurnToTheirPlacement) {
  Fixture f;
  f.add("/p/wide.jpg", k4x6, 1);                 // portrait placement: turned
  f.add("/p/wide.jpg", k6x4, 1);                 // landscape: as it is
  f.add("/p/wide.jpg", {0, 0, 1499, 1499}, 1);   // square: never turned
  (void)f.run();
  const auto& pictures = f.surface.documents[0].pictures;
  ASSERT_EQ(pictures.size(), 3u);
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
  EXPECT_EQ(page.pictures[0].rect, (Placement{0, 0, 1159, 1739}));
  ASSERT_EQ(page.frames.size(), 1u);
  EXPECT_EQ(page.frames[0], page.pictures[0].rect);
  ASSERT_EQ(page.texts.size(), 2u);
  // The whole information line, 40 characters of 10 pixels, fits 1199.
  EXPECT_EQ(page.texts[0].second, "/p/a.jpg (2000 x 3000) 3/4/2024 10:11:12");
  EXPECT_EQ(page.texts[0].first.y, 1799 - 60 + 2);
  EXPECT_EQ(page.texts[1].second, "Grandma");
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
  EXPECT_EQ(f.surface.documents[0].texts[0].second, "lost");
}

TEST(PrintJob, StoppingBeforeTheFourthOfFive) {
  Fixture f;
  for (int i = 0; i < 5; ++i) f.add("/p/" + std::to_string(i) + ".jpg", k4x6, 1);
  int checks = 0;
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
  f.settings.onlyPage = 2;
  const PrintJobResult result = f.run();
  EXPECT_EQ(result.documents, 1);
  ASSERT_EQ(f.surface.documents[0].pictures.size(), 1u);
  EXPECT_EQ(f.loads.count("/p/a.jpg"), 0u);
}

TEST(InformationLine, FallsBackToShorterTexts) {
  const auto measure = [](const std::string& text) { return static_cast<int32_t>(text.size()); };
  const std::string path = "/photos/holiday/img_0001.jpg";
  const std::string date = "3/4/2024 10:11:12";
  EXPECT_EQ(informationLine(path, 20, 30, date, 100, measure), path + " (20 x 30) " + date);
  EXPECT_EQ(informationLine(path, 20, 30, date, 50, measure), path + " " + date);
  EXPECT_EQ(informationLine(path, 20, 30, date, 30, measure), path);
  EXPECT_EQ(informationLine(path, 20, 30, date, 15, measure), "img_0001.jpg");
  EXPECT_EQ(informationLine(path, 20, 30, date, 5, measure), std::nullopt);
}

}  // namespace
}  // namespace lumora::print
