// The document's undo history: every operation that changes the queue or
// the page options taken back and done again exactly, the steps' names,
// what clears the history, and the limits on its memory.

#include "document/edit_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/print_document.h"
#include "enhance/fake_codec.h"
#include "persist/layout_file.h"
#include "support/temp_dir.h"

namespace lumora::document {
namespace {

// Everything a user sees of the document's queue and page options.
struct Seen {
  std::vector<queue::QueueEntry> entries;
  int32_t pageCount = 0;
  queue::LayoutState layout;
  queue::PageChoice pageShown;
  BoundTexts boundTexts;
  queue::PrinterMetrics metrics;
  std::string status;
  friend bool operator==(const Seen& a, const Seen& b) {
    return a.entries == b.entries && a.pageCount == b.pageCount && a.layout == b.layout && a.pageShown == b.pageShown &&
           a.boundTexts == b.boundTexts && a.status == b.status && a.metrics.usableWidth == b.metrics.usableWidth &&
           a.metrics.usableHeight == b.metrics.usableHeight && a.metrics.pageWidth == b.metrics.pageWidth &&
           a.metrics.pageHeight == b.metrics.pageHeight;
  }
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << seen.entries.size() << " entries, " << seen.pageCount << " pages, page shown " << seen.pageShown.page
       << ", mode " << queue::layoutModeText(seen.layout.layoutMode) << ", bounds " << seen.layout.boundX << " x "
       << seen.layout.boundY << ", drop " << seen.layout.freehandDrop.x << "," << seen.layout.freehandDrop.y
       << ", insert after " << seen.layout.freehandInsertAfter << ", status \"" << seen.status << "\", size \""
       << seen.boundTexts.standardSize << "\"";
  for (const queue::QueueEntry& entry : seen.entries) {
    *out << "\n  " << entry.line << " page " << entry.page << " at " << entry.placement.left << ","
         << entry.placement.top << (entry.selected ? " selected" : "");
  }
}

class HistoryTest : public ::testing::Test {
 protected:
  HistoryTest() : document(printer, codec, startup.path()) {
    codec.add("/photos/land.bmp", imaging::Image(640, 480));
    codec.add("/photos/port.bmp", imaging::Image(480, 640));
    document.applySettings(persist::defaultSettings(startup.path()));
  }

  // With one copy each, three files give three photos and the first history step, "Add 3 Photos".
  // The ASSERT_EQ can only leave this helper, so a failed add does not stop the calling test by
  // itself.
  void addThree() {
    ASSERT_EQ(document.addFiles({"/photos/land.bmp", "/photos/port.bmp", "/photos/land.bmp"}, 1).added, 3);
  }

  [[nodiscard]] Seen seen() const {
    Seen now{document.printQueue().entries(),
             document.printQueue().pageCount(),
             document.layout(),
             document.pageShown(),
             document.boundTexts(),
             document.metrics(),
             document.statusText()};
    // The copies box and the last drop point are input for the next add,
    // never taken back.
    now.layout.copies = 1;
    now.layout.freehandDrop = {};
    return now;
  }

  // Same device as the hot folder tests: at 300 dpi, 2400 x 3150 pixels is 8 x 10.5 inches.
  queue::FixedPrintDevice printer{300, 300, {2400, 3150}};
  test_support::FakeCodec codec;
  test_support::TempDir startup;
  PrintDocument document;
};

// prepare runs before the "before" snapshot, so whatever it changes is part of the starting state
// and not of the step; it may be left empty.
struct StepCase {
  const char* name;  // the step's name, as the Edit menu shows it
  std::function<void(PrintDocument&)> prepare;
  std::function<void(PrintDocument&)> operation;
};

void PrintTo(const StepCase& c, std::ostream* out) {
  *out << c.name;
}

class EveryStep : public HistoryTest, public ::testing::WithParamInterface<StepCase> {};

// Each case checks that one operation records one step under the expected name, and that undo,
// redo and a second undo each restore exactly the state seen at that point.
TEST_P(EveryStep, IsUndoneAndRedoneExactly) {
  addThree();
  // Selecting entry 2 puts the selection into the state being compared, and gives "Remove 1 Photo"
  // the single entry it removes.
  ASSERT_TRUE(document.setSelected({2}));
  if (GetParam().prepare) GetParam().prepare(document);
  const Seen before = seen();
  GetParam().operation(document);
  const Seen after = seen();
  // An operation that changed nothing would make every later comparison pass without testing
  // anything.
  ASSERT_NE(before, after) << "the operation changed nothing";
  EXPECT_EQ(document.history().undoName(), GetParam().name);

  ASSERT_TRUE(document.undo());
  EXPECT_EQ(seen(), before);
  EXPECT_EQ(document.history().redoName(), GetParam().name);
  ASSERT_TRUE(document.redo());
  EXPECT_EQ(seen(), after);
  // The same step serves again in both directions.
  ASSERT_TRUE(document.undo());
  EXPECT_EQ(seen(), before);
}

// Spans 1200 pixels across (1209 - 10 + 1) and 901 down, unlike the 4 x 6 entries. Because its
// size changes, placing it is named "Resize"; the "Move" case keeps the entry's spans.
const queue::Placement kMovedFar{10, 20, 1209, 920};

// The expected names count photos times copies: two files added with 2 copies make "Add 4 Photos".
INSTANTIATE_TEST_SUITE_P(
    Document, EveryStep,
    ::testing::Values(
        StepCase{"Add 4 Photos",
                 {},
                 [](PrintDocument& d) {
                   (void)d.addFiles({"/photos/port.bmp", "/photos/land.bmp"}, 2);
                 }},
        StepCase{"Add 1 Photo",
                 [](PrintDocument& d) {
                   (void)d.showPage({false, 1});
                 },
                 [](PrintDocument& d) {
                   (void)d.dropFiles({"/photos/port.bmp"}, 1, {5, 5}, {190, 250});
                 }},
        StepCase{"Remove 1 Photo", {}, [](PrintDocument& d) { (void)d.removeSelected(); }},
        StepCase{"Replace Image", {}, [](PrintDocument& d) { (void)d.replaceImage(1, "/photos/port.bmp"); }},
        StepCase{"Apply Bounds", [](PrintDocument& d) { (void)d.chooseStandardSize(0); },
                 [](PrintDocument& d) { (void)d.refitQueue(); }},
        StepCase{"Print Size", [](PrintDocument& d) { (void)d.typeBoundTexts("5", "7"); },
                 [](PrintDocument& d) { (void)d.confirmBounds(); }},
        StepCase{"Print Size", {}, [](PrintDocument& d) { (void)d.chooseStandardSize(3); }},
        StepCase{"Print Size", {}, [](PrintDocument& d) { (void)d.chooseDropSize(3, false); }},
        StepCase{"Print Size", {}, [](PrintDocument& d) { (void)d.customizeDropSize(2, "5.5", "8"); }},
        StepCase{"Fit Mode", {}, [](PrintDocument& d) { (void)d.setFitMode(queue::FitMode::CropImage); }},
        StepCase{"Orientation", {}, [](PrintDocument& d) { (void)d.setOrientation(queue::Orientation::Landscape); }},
        StepCase{"Layout Mode", {}, [](PrintDocument& d) { (void)d.setLayoutMode(queue::LayoutMode::Compact); }},
        StepCase{"Layout Mode",
                 {},
                 [](PrintDocument& d) {
                   (void)d.setLayoutMode(queue::LayoutMode::Manual, queue::ManualPosition{1, 2});
                 }},
        StepCase{"Margins",
                 {},
                 [](PrintDocument& d) {
                   (void)d.setMargins({0.5, 0.25, 1, 0});
                 }},
        StepCase{"Print Information", {}, [](PrintDocument& d) { (void)d.setPrintInformation(true); }},
        StepCase{"Open Session",
                 {},
                 [](PrintDocument& d) {
                   (void)d.openSession(persist::parseSession(
                       " 5.00\r\n 7.00\r\nLandscape\r\nCrop Image\r\nTRUE\r\nCompact\r\n0.00\r\n0.00\r\n"
                       "/photos/port.bmp <2.00 x 2.00>\r\nSea\r\n0\r\n0\r\n599\r\n599\r\n1\r\n300\r\n300\r\n"));
                 }},
        StepCase{"Load Layout",
                 {},
                 [](PrintDocument& d) {
                   (void)d.loadLayout(
                       persist::parseLayout(
                           " 3.00\r\n 5.00\r\nPortrait\r\nRotate Bounds\r\nFALSE\r\nOptimize\r\n0\r\n0\r\n")
                           .layout);
                 }},
        StepCase{"Move",
                 {},
                 [](PrintDocument& d) {
                   // Keeps the entry's own spans and changes only its corner to 5,5, so the step
                   // is a move and not a resize.
                   const queue::Placement was = d.printQueue().entry(2).placement;
                   (void)d.placeEntry(2, {5, 5, 5 + was.spanX(), 5 + was.spanY()}, true);
                 }},
        StepCase{"Resize", {}, [](PrintDocument& d) { (void)d.placeEntry(2, kMovedFar); }},
        StepCase{"Resize", {}, [](PrintDocument& d) { (void)d.refitEntriesTo({1}, "5", "7", false); }},
        StepCase{"Page Break", {}, [](PrintDocument& d) { (void)d.togglePageBreak(2); }},
        StepCase{"Cut", {}, [](PrintDocument& d) { (void)d.cutEntry(2); }},
        StepCase{"Paste",
                 {},
                 [](PrintDocument& d) {
                   // The clipboard is built from entry 3 before the paste, so the pasted content
                   // comes from the state before the step.
                   const queue::EditorClipboard clip = queue::clipboardOf(d.printQueue().entry(3));
                   (void)d.pasteEntry(1, clip, 1);
                 }},
        StepCase{"Annotation", {}, [](PrintDocument& d) { (void)d.setAnnotation(3, "Beach"); }},
        StepCase{"New Page",
                 [](PrintDocument& d) {
                   (void)d.setLayoutMode(queue::LayoutMode::Freehand);
                   (void)d.showPage({false, d.printQueue().pageCount()});
                 },
                 [](PrintDocument& d) { (void)d.nextPage(true); }}),
    [](const ::testing::TestParamInfo<StepCase>& param) {
      // gtest parameter names may hold only letters, digits and underscores. The index suffix
      // keeps the four "Print Size" cases and the two "Layout Mode" and "Resize" cases distinct.
      std::string name = param.param.name + std::string("_") + std::to_string(param.index);
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// Steps in order: add, Compact undone, then Margins. The new edit discards the undone Compact
// step, so two undos lead back to an empty queue.
TEST_F(HistoryTest, ANewEditAfterAnUndoDropsTheStepsThatCouldBeRedone) {
  addThree();
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Compact));
  ASSERT_TRUE(document.undo());
  EXPECT_TRUE(document.history().canRedo());
  ASSERT_TRUE(document.setMargins({0.5, 0, 0, 0}));
  EXPECT_FALSE(document.history().canRedo());
  EXPECT_FALSE(document.redo());
  EXPECT_EQ(document.history().undoName(), "Margins");
  // Nothing left: the first add was the first step.
  ASSERT_TRUE(document.undo());
  // This second undo takes back the add, because the Compact step was already dropped by the
  // Margins edit.
  ASSERT_TRUE(document.undo());
  EXPECT_TRUE(document.printQueue().empty());
  EXPECT_FALSE(document.undo());
}

// Only the add is recorded. Selection, page choice, typed bound texts, a mode equal to the current
// one, and adds or replaces that fail all leave the count at 1.
TEST_F(HistoryTest, LookingAndChoosingRecordNoStepsAndAnEditThatChangesNothingIsNone) {
  addThree();
  ASSERT_EQ(document.history().undoCount(), 1u);
  ASSERT_TRUE(document.setSelected({1, 3}));
  ASSERT_TRUE(document.toggleSelectAll());
  ASSERT_TRUE(document.showPage({false, 1}));
  ASSERT_TRUE(document.typeBoundTexts("9", "9"));
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Center));  // as it was
  EXPECT_EQ(document.addFiles({"/photos/missing.bmp"}, 1).added, 0);
  EXPECT_FALSE(document.replaceImage(1, "/photos/missing.bmp"));
  EXPECT_EQ(document.history().undoCount(), 1u);
  EXPECT_EQ(document.history().undoName(), "Add 3 Photos");
}

// The removal is undone after the unit changes. The unit stays Metric, and the restored entry's
// line is written again in that unit instead of being brought back as it was.
TEST_F(HistoryTest, UndoKeepsTheUnitChosenSinceAndWritesTheLinesInIt) {
  addThree();
  ASSERT_TRUE(document.setSelected({2}));
  const std::string inches = document.printQueue().entry(2).line;
  ASSERT_EQ(document.removeSelected(), 1);
  ASSERT_TRUE(document.setUnit(queue::Unit::Metric));
  ASSERT_TRUE(document.undo());
  EXPECT_EQ(document.layout().unit, queue::Unit::Metric);
  ASSERT_EQ(document.printQueue().entryCount(), 3);
  // inches was captured while the unit was still the default; the restored line must differ from
  // it.
  EXPECT_NE(document.printQueue().entry(2).line, inches);
  // The same line as the Metric switch writes for the entries it finds.
  EXPECT_EQ(document.printQueue().entry(2).line,
            queue::queueLine("/photos/port.bmp", document.printQueue().entry(2).placement, 300, 300,
                             queue::Unit::Metric, false));
}

// Three events clear the history: a printer change, a filters change, and a camera orientation
// change. An edit is made before the second and third so that each clear has a step to remove.
TEST_F(HistoryTest, ANewPrinterResolutionAndPicturesFittedAgainClearTheHistory) {
  addThree();
  ASSERT_TRUE(document.printerChanged());
  EXPECT_FALSE(document.history().canUndo());
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Compact));
  ASSERT_TRUE(document.filtersChanged());
  EXPECT_FALSE(document.history().canUndo());
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Optimize));
  ASSERT_TRUE(document.setCameraOrientation(!document.settings().cameraOrientation));
  EXPECT_FALSE(document.history().canUndo());
  EXPECT_FALSE(document.undo());
}

// Three edits inside the scope become a single step, named after the first edit that records.
// setSelected records nothing, so "Fit Mode" names the step.
TEST_F(HistoryTest, ABatchScopeIsOneStepNamedByItsFirstEdit) {
  addThree();
  const Seen before = seen();
  {
    PrintDocument::EditScope scope(document);
    ASSERT_TRUE(document.setFitMode(queue::FitMode::RotateBounds));
    ASSERT_TRUE(document.setSelected({1}));
    ASSERT_EQ(document.removeSelected(), 1);
    // Undo waits for the batch to end.
    EXPECT_FALSE(document.undo());
  }
  // The add, plus the whole batch as one step.
  EXPECT_EQ(document.history().undoCount(), 2u);
  EXPECT_EQ(document.history().undoName(), "Fit Mode");
  ASSERT_TRUE(document.undo());
  EXPECT_EQ(seen(), before);
}

// Draws nothing; the job only needs somewhere to go.
class NullSurface : public print::PrintSurface {
 public:
  // Returning true lets the print job go on into its pages, so stopRequested gets asked during
  // printing.
  bool beginDocument() override { return true; }
  void endDocument() override {}
  void drawPicture(const imaging::Image&, const queue::Placement&) override {}
  void drawText(int32_t, int32_t, const std::string&) override {}
  // One width unit per character.
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()); }
  void drawFrame(const queue::Placement&) override {}
};

// After a remove and its undo there is a step to redo. The check therefore shows that redo is
// refused because of the running job, not because there is nothing to redo.
TEST_F(HistoryTest, UndoAndRedoAreRefusedWhileAJobPrints) {
  addThree();
  ASSERT_TRUE(document.setSelected({1}));
  ASSERT_EQ(document.removeSelected(), 1);
  ASSERT_TRUE(document.undo());
  NullSurface surface;
  print::PrintJobEvents events;
  bool refused = true;
  // Each call ANDs its result into refused, so one accepted undo or redo anywhere in the job makes
  // refused false. Returning false lets the job finish.
  events.stopRequested = [&] {
    refused = refused && !document.undo() && !document.redo();
    return false;
  };
  ASSERT_TRUE(document.print(surface, events).has_value());
  EXPECT_TRUE(refused);
  EXPECT_EQ(document.printQueue().entryCount(), 3);
  // Once the job is over, the redo that was refused during printing is accepted.
  EXPECT_TRUE(document.redo());
}

// --- The history alone: what a step keeps and the limits ---

queue::QueueEntry photo(int number, size_t nameLength = 60) {
  queue::QueueEntry entry;
  std::string name = "/home/someone/Pictures/holiday/" + std::to_string(number);
  name.resize(std::max(name.size(), nameLength), 'x');
  entry.fileName = name + ".jpg";
  entry.line = entry.fileName + " <4.00 x 6.00>";
  entry.placement = {0, 0, 1199, 1799};
  // Photos 1 to 3 go on page 1, then four to a page: 4 to 7 on page 2, 8 on page 3.
  entry.page = number / 4 + 1;
  return entry;
}

// Holds the four parts an EditHistory works on. Tests pass parts() to snapshotOf, record and undo,
// then check doc's own members to see what undo restored.
struct Document {
  queue::PrintQueue queue;
  queue::LayoutState layout;
  queue::PageChoice pageShown;
  BoundTexts boundTexts;
  EditedParts parts() { return {queue, layout, pageShown, boundTexts}; }
};

// addEntry at position 0 for every photo, so each new photo goes in ahead of the earlier ones.
void fill(queue::PrintQueue& queue, int count) {
  for (int number = 1; number <= count; ++number) ASSERT_TRUE(queue.addEntry(0, photo(number)).ok());
}

TEST(EditHistory, AStepKeepsOnlyTheEntriesThatChanged) {
  Document doc;
  fill(doc.queue, 5000);
  EditHistory history;
  const EditSnapshot before = snapshotOf(doc.parts());
  // Only one of the 5,000 entries changes, so a step that stored whole queues would far exceed the
  // 2,000-byte check.
  doc.queue.entry(2500).placement.left += 30;
  ASSERT_TRUE(history.record("Move", before, doc.parts()));
  // One entry of 5,000 and its strings, not a queue.
  EXPECT_LT(history.bytes(), 2000u);
  ASSERT_TRUE(history.undo(doc.parts()).done);
  EXPECT_EQ(doc.queue.entries(), before.entries);
}

TEST(EditHistory, KeepsAtMostItsStepsAndDropsTheOldestFirst) {
  Document doc;
  fill(doc.queue, 3);
  // At most ten steps, with a byte budget of 1 << 30 (1,073,741,824) so large that only the step
  // count can limit the history.
  EditHistory history({10, size_t{1} << 30});
  for (int step = 1; step <= 15; ++step) {
    const EditSnapshot before = snapshotOf(doc.parts());
    doc.queue.entry(1).annotation = "step " + std::to_string(step);
    ASSERT_TRUE(history.record("Step " + std::to_string(step), before, doc.parts()));
  }
  EXPECT_EQ(history.undoCount(), 10u);
  EXPECT_EQ(history.undoName(), "Step 15");
  // Ten undos reverse steps 15 down to 6, which is all that was kept.
  for (int step = 15; step > 5; --step) ASSERT_TRUE(history.undo(doc.parts()).done) << step;
  // Back to the state after step 5: the five oldest steps are gone.
  EXPECT_EQ(doc.queue.entry(1).annotation, "step 5");
  EXPECT_FALSE(history.undo(doc.parts()).done);
}

TEST(EditHistory, HoldsFiveThousandEntryStepsWithinItsByteBudget) {
  Document doc;
  fill(doc.queue, 5000);
  size_t textBytes = 0;
  for (const queue::QueueEntry& entry : doc.queue.entries()) textBytes += entry.fileName.size() + entry.line.size();
  // Each entry has 64 + 78 = 142 bytes of text, so textBytes is 710,000 and the budget is
  // 5,680,000 bytes.
  const size_t budget = 8 * textBytes;
  EditHistory history({100, budget});
  for (int step = 1; step <= 20; ++step) {
    // Every entry moves: a step holds the whole queue's other side.
    const EditSnapshot before = snapshotOf(doc.parts());
    // Every placement changes, so no entry can be shared with the snapshot and each step holds the
    // whole queue's strings.
    for (int position = 1; position <= doc.queue.entryCount(); ++position) doc.queue.entry(position).placement.top += 1;
    ASSERT_TRUE(history.record("Layout Mode", before, doc.parts()));
    EXPECT_LE(history.bytes(), budget) << step;
  }
  // The estimate counts the strings the steps hold, at the least.
  EXPECT_GE(history.bytes(), history.undoCount() * textBytes);
  // At least textBytes per step within eight times textBytes allows at most eight steps, so all
  // twenty cannot be kept. At least two must remain.
  EXPECT_LT(history.undoCount(), 20u);
  EXPECT_GE(history.undoCount(), 2u);
  // Redo steps count as well: undoing everything stays within the budget.
  while (history.undo(doc.parts()).done) EXPECT_LE(history.bytes(), budget);
}

TEST(EditHistory, TheNewestStepStaysWhenItAloneIsOverTheBudget) {
  Document doc;
  fill(doc.queue, 100);
  // Clearing 100 entries leaves a step holding all of them, about 14,200 bytes of strings, far
  // over the 1,000-byte budget.
  EditHistory history({100, 1000});
  const EditSnapshot before = snapshotOf(doc.parts());
  doc.queue.clear();
  ASSERT_TRUE(history.record("Open Session", before, doc.parts()));
  EXPECT_EQ(history.undoCount(), 1u);
  EXPECT_GT(history.bytes(), 1000u);
  ASSERT_TRUE(history.undo(doc.parts()).done);
  EXPECT_EQ(doc.queue.entries(), before.entries);
}

// The recorded step covers entry 5 only. Once the queue is emptied outside the history, the step
// no longer fits it.
TEST(EditHistory, AQueueShorterThanTheStepsCommonPartsClearsTheHistory) {
  Document doc;
  fill(doc.queue, 10);
  EditHistory history;
  const EditSnapshot before = snapshotOf(doc.parts());
  doc.queue.entry(5).annotation = "changed";
  ASSERT_TRUE(history.record("Annotation", before, doc.parts()));
  // Changed behind the history's back: the step's head and tail are gone.
  doc.queue.clear();
  // The undo fails, changes nothing in the queue, and clears every step and its bytes.
  EXPECT_FALSE(history.undo(doc.parts()).done);
  EXPECT_TRUE(doc.queue.empty());
  EXPECT_FALSE(history.canUndo());
  EXPECT_EQ(history.bytes(), 0u);
}

TEST(EditHistory, StepNamesCountPhotos) {
  // One takes "Photo"; other counts take "Photos".
  EXPECT_EQ(photosStepName("Add", 1), "Add 1 Photo");
  EXPECT_EQ(photosStepName("Remove", 3), "Remove 3 Photos");
}

}  // namespace
}  // namespace lumora::document
