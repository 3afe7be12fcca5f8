// A print package added to the document: its prints come in one step of
// the history (one Undo takes them all back), with one layout and one
// notice, and the layout packs them onto the fewest pages their area allows.

#include <gtest/gtest.h>

#include <cmath>

#include "document/print_document.h"
#include "enhance/fake_codec.h"
#include "queue/layout_engine.h"
#include "support/temp_dir.h"

namespace lumora::document {
namespace {

class AddPackageTest : public ::testing::Test {
 protected:
  AddPackageTest() : printer(300, 300, {2550, 3300}), document(printer, codec, startup.path()) {
    codec.add("/photos/a.bmp", imaging::Image(1600, 1200));
    codec.add("/photos/b.bmp", imaging::Image(1200, 1600));
    persist::Settings settings = persist::defaultSettings(startup.path());
    document.applySettings(settings);
    (void)document.setFitMode(queue::FitMode::CropImage);
    document.addListener([this](Changes changes) { notices.push_back(changes); });
  }

  // Letter paper, all of it printable.
  queue::FixedPrintDevice printer;
  test_support::FakeCodec codec;
  test_support::TempDir startup;
  PrintDocument document;
  std::vector<Changes> notices;
};

const queue::PrintPackage kPortrait{"Portrait", {{1, 5, 7}, {2, 3.5, 5}, {8, 2.5, 3.5}}};

TEST_F(AddPackageTest, ItsPrintsComeInOneStepThatOneUndoTakesBack) {
  ASSERT_EQ(document.addFiles({"/photos/b.bmp"}, 1).added, 1);
  const size_t stepsBefore = document.history().undoCount();
  const int passesBefore = document.layoutPasses();
  const queue::LayoutState before = document.layout();
  notices.clear();

  const queue::AddOutcome outcome = document.addPackage({"/photos/a.bmp", "/photos/b.bmp"}, kPortrait);
  EXPECT_EQ(outcome.added, 22);
  EXPECT_EQ(document.printQueue().entryCount(), 23);
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(document.layoutPasses(), passesBefore + 1);
  EXPECT_EQ(document.history().undoCount(), stepsBefore + 1);
  EXPECT_EQ(document.history().undoName(), "Add Package Portrait");
  // The bound boxes keep what the user chose.
  EXPECT_EQ(document.layout().boundX, before.boundX);
  EXPECT_EQ(document.layout().boundY, before.boundY);

  ASSERT_TRUE(document.undo());
  ASSERT_EQ(document.printQueue().entryCount(), 1);
  EXPECT_EQ(document.printQueue().entry(1).fileName, "/photos/b.bmp");
  ASSERT_TRUE(document.redo());
  EXPECT_EQ(document.printQueue().entryCount(), 23);
}

TEST_F(AddPackageTest, OnePhotosPackageFillsTheFewestPagesItsAreaAllows) {
  ASSERT_EQ(document.addPackage({"/photos/a.bmp"}, kPortrait).added, 11);
  const queue::PrintQueue& queue = document.printQueue();
  const queue::PrinterMetrics& metrics = document.metrics();
  // 140 square inches of prints on 93.5 square inches of paper: no fewer
  // than two pages, and two is what the layout makes.
  double area = 0;
  for (const queue::PackageSize& size : kPortrait.sizes) area += size.count * size.widthInches * size.heightInches;
  const double pageArea = (metrics.usableWidth / 300.0) * (metrics.usableHeight / 300.0);
  EXPECT_EQ(queue.pageCount(), static_cast<int32_t>(std::ceil(area / pageArea)));
  EXPECT_EQ(queue.pageCount(), 2);
  // Every print lies on its page and no two overlap.
  for (int i = 1; i <= queue.entryCount(); ++i) {
    const queue::QueueEntry& entry = queue.entry(i);
    EXPECT_GE(entry.placement.left, 0);
    EXPECT_GE(entry.placement.top, 0);
    EXPECT_LT(entry.placement.right, metrics.usableWidth);
    EXPECT_LT(entry.placement.bottom, metrics.usableHeight);
    for (int j = i + 1; j <= queue.entryCount(); ++j) {
      if (queue.entry(j).pageNumber() == entry.pageNumber()) {
        EXPECT_FALSE(queue::overlaps(entry.placement, queue.entry(j).placement)) << i << " and " << j;
      }
    }
  }
}

TEST_F(AddPackageTest, AnEmptyPackageOrAnUnreadablePhotoAddsNoStep) {
  const size_t steps = document.history().undoCount();
  EXPECT_EQ(document.addPackage({"/photos/a.bmp"}, {"Empty", {}}).added, 0);
  const queue::AddOutcome missing = document.addPackage({"/photos/missing.bmp"}, kPortrait);
  EXPECT_EQ(missing.added, 0);
  EXPECT_EQ(missing.unreadable, std::vector<std::string>{"/photos/missing.bmp"});
  EXPECT_TRUE(document.printQueue().empty());
  EXPECT_EQ(document.history().undoCount(), steps);
}

}  // namespace
}  // namespace lumora::document
