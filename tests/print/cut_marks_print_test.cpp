// The print job's cut marks and bleed: drawn as the one finishing function
// gives them, and nothing of them when they are off.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "print/print_job.h"
#include "queue/print_finishing.h"

namespace lumora::print {
namespace {

using imaging::Image;
using queue::Placement;

class RecordingSurface : public PrintSurface {
 public:
  struct Picture {
    int32_t width;
    int32_t height;
    Placement rect;
    friend bool operator==(const Picture&, const Picture&) = default;
  };
  std::vector<Picture> pictures;
  std::vector<Placement> lines;
  std::vector<Placement> frames;
  int documents = 0;

  bool beginDocument() override {
    ++documents;
    return true;
  }
  void endDocument() override {}
  void drawPicture(const Image& picture, const Placement& rect) override {
    pictures.push_back({picture.width(), picture.height(), rect});
  }
  void drawText(int32_t, int32_t, const std::string&) override {}
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()) * 10; }
  void drawFrame(const Placement& rect) override { frames.push_back(rect); }
  void drawLine(const Placement& line) override { lines.push_back(line); }
};

struct Job {
  queue::PrintQueue queue;
  PrintJobSettings settings;
  RecordingSurface surface;
  PrintJobEvents events;

  Job() {
    settings.preparation.threshold = 0;
    settings.preparation.fitMode = queue::FitMode::CropImage;
    settings.pageWidth = 2400;
    settings.pageHeight = 3150;
    // 3000 x 2000 pictures, a tenth of their size.
    events.load = [](const std::string&) { return std::optional<LoadedPicture>({Image(300, 200), 3000, 2000, {}}); };
  }
  void add(Placement placement, int32_t page = 1) {
    queue::QueueEntry entry;
    entry.fileName = "/p/a.jpg";
    entry.placement = placement;
    entry.page = page;
    ASSERT_TRUE(queue.addEntry(0, entry).ok());
  }
  void run() { (void)runPrintJob(queue, settings, surface, events); }
};

// Two pages: two prints a half inch apart, then one alone.
void addTwoPages(Job& job) {
  job.add({300, 300, 899, 899});
  job.add({1050, 300, 1649, 899});
  job.add({300, 300, 899, 899}, 2);
}

// Each picture is drawn over its bleed rectangle, cut to its proportions
// from the photo, and each print's marks follow its picture; the hairline
// border stays on the cut line.
TEST(CutMarksPrint, PicturesRunIntoTheBleedAndTheMarksAreTheFinishingFunctions) {
  Job job;
  job.settings.finishing = {true, 0.5, 0.125};
  job.settings.hairline = true;
  addTwoPages(job);
  job.run();

  const std::vector<queue::FinishedPrint> finished = queue::queueFinishing(job.queue, finishingFrameOf(job.settings));
  ASSERT_EQ(job.surface.pictures.size(), 3u);
  std::vector<Placement> marks;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Placement& picture = finished[i].picture;
    // 38 pixels (an eighth of an inch at 300 dpi) on every side.
    EXPECT_EQ(picture, (Placement{finished[i].cut.left - 38, finished[i].cut.top - 38, finished[i].cut.right + 38,
                                  finished[i].cut.bottom + 38}));
    EXPECT_EQ(job.surface.pictures[i].rect, picture);
    // The square rectangle takes a square part of the 300 x 200 picture.
    EXPECT_EQ(job.surface.pictures[i].width, 200);
    EXPECT_EQ(job.surface.pictures[i].height, 200);
    EXPECT_EQ(job.surface.frames[i], finished[i].cut);
    EXPECT_FALSE(finished[i].marks.empty());
    marks.insert(marks.end(), finished[i].marks.begin(), finished[i].marks.end());
  }
  EXPECT_EQ(job.surface.lines, marks);
}

// Off, the pages are drawn as they always were: pictures on their
// placements, no lines.
TEST(CutMarksPrint, OffDrawsThePlacementsAndNoLines) {
  Job job;
  addTwoPages(job);
  job.settings.finishing.gutter = 0.5;  // the layout's alone: nothing to draw
  job.run();
  ASSERT_EQ(job.surface.pictures.size(), 3u);
  for (int position = 1; position <= 3; ++position) {
    EXPECT_EQ(job.surface.pictures[position - 1].rect, job.queue.entry(position).placement);
  }
  EXPECT_TRUE(job.surface.lines.empty());

  // A bleed outside "Crop Image" leaves the pictures on their placements.
  Job fitted;
  addTwoPages(fitted);
  fitted.settings.preparation.fitMode = queue::FitMode::RotateImage;
  fitted.settings.finishing.bleed = 0.125;
  fitted.run();
  for (int position = 1; position <= 3; ++position) {
    EXPECT_EQ(fitted.surface.pictures[position - 1].rect, fitted.queue.entry(position).placement);
  }
}

// Print Page prints one page's marks only.
TEST(CutMarksPrint, PrintPageDrawsOnlyThatPagesMarks) {
  Job job;
  job.settings.finishing.cutMarks = true;
  addTwoPages(job);
  job.settings.onlyPage = 2;
  job.run();
  const std::vector<queue::FinishedPrint> page = queue::pageFinishing(job.queue, 2, finishingFrameOf(job.settings));
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(job.surface.lines, page[0].marks);
  EXPECT_EQ(page[0].marks.size(), 8u);
}

}  // namespace
}  // namespace lumora::print
