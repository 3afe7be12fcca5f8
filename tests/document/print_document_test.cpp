// The print document as its windows use it: what each operation tells the
// listeners, how often it lays the queue out, batch scopes, refusals while
// a job prints, and the Freehand drop point.

#include "document/print_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enhance/fake_codec.h"
#include "queue/bound_fitting.h"
#include "queue/units.h"
#include "support/temp_dir.h"

namespace lumora::document {
namespace {

using queue::Orientation;
namespace fs = std::filesystem;

// A printer whose resolution the user can change in its setup.
class AdjustablePrinter : public queue::PrintDevice {
 public:
  // Tests raise this to 600 to stand for the user changing the printer's resolution; dpiX and dpiY
  // both report it, so one field moves both axes.
  int32_t dpi = 300;
  // In tenths of an inch, so 80 is 8.0 inches: 2400 dots at 300 dpi, and 2250 once a test lowers
  // it to 75.
  int32_t widthTenthsOfInch = 80;  // the paper's printable width
  // Only stored here; printableArea reads it back to decide whether to swap its sides.
  void setOrientation(Orientation orientation) override { m_orientation = orientation; }
  [[nodiscard]] Orientation orientation() const override { return m_orientation; }
  [[nodiscard]] int32_t dpiX() const override { return dpi; }
  [[nodiscard]] int32_t dpiY() const override { return dpi; }
  [[nodiscard]] queue::Size printableArea() const override {
    // The portrait page is the printable width by 10.5 inches (dpi * 21 / 2); at 300 dpi that is
    // 2400 x 3150 dots, all in integer arithmetic.
    const queue::Size portrait{dpi * widthTenthsOfInch / 10, dpi * 21 / 2};
    // Landscape is the same area turned: at 300 dpi, 3150 x 2400.
    return m_orientation == Orientation::Portrait ? portrait : queue::Size{portrait.height, portrait.width};
  }
  // Gives the layout a text size that grows with both the font and the resolution, so caption
  // space shifts when either changes.
  [[nodiscard]] queue::Size textExtent(const queue::PrinterFont& font, std::string_view text) const override {
    // Each character is pointSize * dpi / 120 dots wide and a line pointSize / 72 of an inch tall;
    // 12 points at 300 dpi gives 30 dots a character and 50 dots a line.
    return {static_cast<int32_t>(text.size()) * font.pointSize * dpi / 120, font.pointSize * dpi / 72};
  }

 private:
  // A new printer starts in portrait until the document sets an orientation.
  Orientation m_orientation = Orientation::Portrait;
};

// Every test starts from default settings, two registered photos, an empty queue and a listener
// that records each notice.
class DocumentTest : public ::testing::Test {
 protected:
  // The printer, codec and startup directory are declared before the document, so they are built
  // before it takes them.
  DocumentTest() : document(printer, codec, startup.path()) {
    // Paths that exist only in the fake codec: a 4:3 landscape image here and its portrait twin
    // below.
    codec.add("/photos/land.bmp", imaging::Image(640, 480));
    codec.add("/photos/port.bmp", imaging::Image(480, 640));
    // Settings whose files sit in the temporary startup directory, so nothing from outside the
    // test is read or written.
    document.applySettings(persist::defaultSettings(startup.path()));
    // Each notice is one Changes value; tests count them and check their bits.
    document.addListener([this](Changes changes) { notices.push_back(changes); });
  }

  // Landscape, portrait and the landscape photo again: the same file may sit in the queue twice,
  // which the frame tests rely on.
  void addThree() {
    ASSERT_EQ(document.addFiles({"/photos/land.bmp", "/photos/port.bmp", "/photos/land.bmp"}, 1).added, 3);
  }

  // The document reads this through the PrintDevice interface, so a test that edits its fields
  // must then call printerChanged.
  AdjustablePrinter printer;
  test_support::FakeCodec codec;
  test_support::TempDir startup;
  // Must stay declared after printer, codec and startup, which it is built from.
  PrintDocument document;
  // Filled by the listener in order, one entry per notice.
  std::vector<Changes> notices;
};

// One table row: an operation run on a three-entry queue with entry 2 selected, and what it must
// report.
struct OperationCase {
  const char* name;
  std::function<void(PrintDocument&)> operation;
  Changes told;  // at least these parts
  // The exact number of layout passes the operation must add; 0 means it must not lay out at all.
  int layoutPasses;
};

// GoogleTest finds this by argument lookup and prints the case name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const OperationCase& c, std::ostream* out) {
  *out << c.name;
}

// Combines the fixture with the parameter so each row runs on its own fresh document.
class OperationNotices : public DocumentTest, public ::testing::WithParamInterface<OperationCase> {};

// Each operation gives exactly one notice, holding at least its expected parts, and adds exactly
// its count of layout passes.
TEST_P(OperationNotices, GiveOneNoticeAndTheirLayoutPasses) {
  addThree();
  // Entry 2 is the selection that remove, and the other operations that act on selected entries,
  // will use.
  ASSERT_TRUE(document.setSelected({2}));
  // Drops the notices from setup and from adding, so only the operation's own notice is counted.
  notices.clear();
  // Setup has already laid out, so the count is measured as a difference.
  const int passesBefore = document.layoutPasses();
  GetParam().operation(document);
  ASSERT_EQ(notices.size(), 1u);
  // Masking with the expected bits passes when all of them are present, and extra bits are
  // allowed: told Entries|Layout passes a notice of Entries|Layout|Page.
  EXPECT_EQ(notices[0] & GetParam().told, GetParam().told);
  // Exact, so an operation that lays out twice, or lays out when it should not, fails here.
  EXPECT_EQ(document.layoutPasses() - passesBefore, GetParam().layoutPasses);
}

// Replace, select all, picture in frame, type bounds, unit, show page and global filter expect no
// layout pass; all the rest expect one.
INSTANTIATE_TEST_SUITE_P(
    Document, OperationNotices,
    ::
        testing::
            Values(
                OperationCase{"add", [](PrintDocument& d) { (void)d.addFiles({"/photos/port.bmp"}, 2); },
                              changed::Entries | changed::Layout | changed::Page, 1},
                OperationCase{"remove", [](PrintDocument& d) { (void)d.removeSelected(); },
                              changed::Entries | changed::Layout, 1},
                OperationCase{"replace", [](PrintDocument& d) { (void)d.replaceImage(1, "/photos/port.bmp"); },
                              changed::Entries | changed::Page, 0},
                OperationCase{"select all", [](PrintDocument& d) { (void)d.toggleSelectAll(); }, changed::Selection, 0},
                OperationCase{"picture in frame",
                              [](PrintDocument& d) {
                                (void)d.placePictureInFrame(1, {0, 1});
                              },
                              changed::Entries, 0},
                OperationCase{"type bounds", [](PrintDocument& d) { (void)d.typeBoundTexts("5", "7"); },
                              changed::BoundTexts, 0},
                OperationCase{"confirm bounds", [](PrintDocument& d) { (void)d.confirmBounds(); },
                              changed::Options | changed::Layout, 1},
                OperationCase{"standard size", [](PrintDocument& d) { (void)d.chooseStandardSize(0); },
                              changed::Options | changed::Layout, 1},
                OperationCase{"drop box size", [](PrintDocument& d) { (void)d.chooseDropSize(3, false); },
                              changed::Options | changed::BoundTexts | changed::Layout, 1},
                OperationCase{"customize drop box", [](PrintDocument& d) { (void)d.customizeDropSize(2, "5.5", "8"); },
                              changed::Options | changed::Settings | changed::Layout, 1},
                OperationCase{"refit", [](PrintDocument& d) { (void)d.refitQueue(); },
                              changed::Entries | changed::Layout, 1},
                OperationCase{"filters changed", [](PrintDocument& d) { (void)d.filtersChanged(); },
                              changed::Entries | changed::Layout, 1},
                OperationCase{"fit mode", [](PrintDocument& d) { (void)d.setFitMode(queue::FitMode::CropImage); },
                              changed::Options | changed::Entries | changed::Layout, 1},
                OperationCase{"orientation", [](PrintDocument& d) { (void)d.setOrientation(Orientation::Landscape); },
                              changed::Options | changed::Layout, 1},
                OperationCase{"layout mode",
                              [](PrintDocument& d) { (void)d.setLayoutMode(queue::LayoutMode::Compact); },
                              changed::Options | changed::Layout, 1},
                OperationCase{"margins",
                              [](PrintDocument& d) {
                                (void)d.setMargins({0.5, 0.5, 0.5, 0.5});
                              },
                              changed::Options | changed::Layout, 1},
                OperationCase{"unit", [](PrintDocument& d) { (void)d.setUnit(queue::Unit::Metric); },
                              changed::Options | changed::Entries | changed::BoundTexts, 0},
                OperationCase{"printer font",
                              [](PrintDocument& d) {
                                (void)d.setPrinterFont({"Sans", 12, true});
                              },
                              changed::Options | changed::Layout, 1},
                OperationCase{"printer changed", [](PrintDocument& d) { (void)d.printerChanged(); }, changed::Layout,
                              1},
                OperationCase{"show page",
                              [](PrintDocument& d) {
                                (void)d.showPage({false, 1});
                              },
                              changed::Page, 0},
                OperationCase{"previous page", [](PrintDocument& d) { (void)d.previousPage(); },
                              changed::Page | changed::Layout, 1},
                OperationCase{
                    "global filter",
                    [](PrintDocument& d) { d.changeSettings([](persist::Settings& s) { s.globalFilter = true; }); },
                    changed::Settings, 0},
                OperationCase{
                    "open session",
                    [](PrintDocument& d) {
                      (void)d.openSession(persist::parseSession(
                          "4\r\n6\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCenter\r\n0\r\n0\r\n300\r\n300\r\n"));
                    },
                    changed::Entries | changed::Layout | changed::Options, 1}),
    [](const ::testing::TestParamInfo<OperationCase>& param) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so "select
      // all" is reported as "select_all".
      std::string name = param.param.name;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// The filter file is written straight to disk, as another program would, and the document only
// learns of it through filtersChanged.
TEST_F(DocumentTest, AFilterWrittenOutsideTheQueueRefitsItsEntryAndMarksItsLine) {
  // The photo path lies in the temporary directory, so the filter file derived from it is made and
  // removed with the test.
  const std::string photo = (startup.path() / "land.bmp").string();
  codec.add(photo, imaging::Image(640, 480));
  ASSERT_EQ(document.addFiles({photo}, 1).added, 1);
  enhance::FilterParams narrow;  // the left quarter: 160 x 480
  narrow.cropRight = 0.25;
  narrow.cropBottom = 1;
  enhance::parseFilterParams(narrow);
  // Written beside the photo, where the document looks for it, not through any document call.
  ASSERT_TRUE(enhance::writeFilterFile(enhance::filterFileOf(photo), narrow));
  // This call makes the document read the filter again and refit the entry.
  ASSERT_TRUE(document.filtersChanged());
  const queue::QueueEntry& entry = document.printQueue().entry(1);
  // The streamed line shows the whole entry text when the suffix is missing.
  EXPECT_TRUE(entry.line.ends_with(" - filtered>")) << entry.line;
  // The placement takes the cut picture's shape, 1 by 3.
  const double longer = std::max(entry.placement.spanX(), entry.placement.spanY()) + 1.0;
  const double shorter = std::min(entry.placement.spanX(), entry.placement.spanY()) + 1.0;
  // A 160 x 480 cut gives 480 / 160 = 3; the tolerance absorbs rounding to whole dots.
  EXPECT_NEAR(longer / shorter, 3.0, 0.05);
}

// Without filters a filter file neither shapes the entry nor marks its
// line, and every reader of pictures is told so; with them back the cut
// shape returns.
TEST_F(DocumentTest, WithoutFiltersAnEntryTakesItsPicturesOwnShape) {
  // Here the filter file exists before the photo is added, so the entry is shaped by it from the
  // start.
  const std::string photo = (startup.path() / "land.bmp").string();
  codec.add(photo, imaging::Image(640, 480));
  enhance::FilterParams narrow;  // the left quarter: 160 x 480
  narrow.cropRight = 0.25;
  narrow.cropBottom = 1;
  enhance::parseFilterParams(narrow);
  ASSERT_TRUE(enhance::writeFilterFile(enhance::filterFileOf(photo), narrow));
  ASSERT_EQ(document.addFiles({photo}, 1).added, 1);
  // Longer side over shorter in dots, so the result does not depend on which way the entry was
  // turned.
  const auto proportions = [this] {
    const queue::Placement& placement = document.printQueue().entry(1).placement;
    const double x = placement.spanX() + 1.0;
    const double y = placement.spanY() + 1.0;
    return std::max(x, y) / std::min(x, y);
  };
  struct Case {
    bool applied;
    double proportions;  // longer side over shorter
  };
  // Off, the whole 640 x 480 picture gives 4/3; on, the 160 x 480 cut gives 3. Turning filters
  // back on must restore the cut shape.
  for (const Case& c : {Case{false, 4.0 / 3}, Case{true, 3.0}}) {
    SCOPED_TRACE(c.applied);
    // The entry is refitted from the image with or without its filter file.
    ASSERT_TRUE(document.setFiltersApplied(c.applied));
    // globalFilter carries the switch inverted: noFilters is true exactly when filters are not
    // applied.
    EXPECT_EQ(document.globalFilter().noFilters, !c.applied);
    EXPECT_NEAR(proportions(), c.proportions, 0.05);
    const std::string& line = document.printQueue().entry(1).line;
    EXPECT_EQ(line.ends_with(" - filtered>"), c.applied) << line;
  }
}

// The switch is a setting: the document takes it with the others and
// gives it back as it was last set.
TEST_F(DocumentTest, CopiesFollowFrameIsKeptInTheSettings) {
  // The switch arrives with the other settings, not through its setter, to show applySettings
  // takes it.
  persist::Settings settings = persist::defaultSettings(startup.path());
  settings.copiesFollowFrame = false;
  document.applySettings(settings);
  EXPECT_FALSE(document.copiesFollowFrame());
  EXPECT_FALSE(document.settings().copiesFollowFrame);
  // Changing it afterwards must show in the settings the document gives back, so it is kept when
  // saved.
  document.setCopiesFollowFrame(true);
  EXPECT_TRUE(document.settings().copiesFollowFrame);
}

// Edits made while an EditScope lives are gathered and reported once, with a single layout pass,
// when the scope ends.
TEST_F(DocumentTest, ABatchScopeLaysOutOnceAndTellsOnce) {
  notices.clear();
  const int passesBefore = document.layoutPasses();
  {
    // Holding this on the document delays notices and layout until the closing brace destroys it.
    PrintDocument::EditScope scope(document);
    addThree();
    ASSERT_TRUE(document.setFitMode(queue::FitMode::RotateBounds));
    ASSERT_TRUE(document.setSelected({1}));
    ASSERT_EQ(document.removeSelected(), 1);
    // Four edits and not one notice while the scope is open.
    EXPECT_TRUE(notices.empty());
  }
  // The single notice holds the bits of every edit made under the scope.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0] & (changed::Entries | changed::Layout | changed::Options),
            changed::Entries | changed::Layout | changed::Options);
  // One pass in all, though adding, the fit mode and removing each lay out on their own.
  EXPECT_EQ(document.layoutPasses() - passesBefore, 1);
  // Three added, one removed.
  EXPECT_EQ(document.printQueue().entryCount(), 2);
}

// Draws nothing; the job only needs somewhere to go.
class NullSurface : public print::PrintSurface {
 public:
  // Reports success so the job runs through every entry.
  bool beginDocument() override { return true; }
  void endDocument() override {}
  void drawPicture(const imaging::Image&, const queue::Placement&) override {}
  void drawText(int32_t, int32_t, const std::string&) override {}
  // One unit per character, enough for any spacing the job works out from it.
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()); }
  void drawFrame(const queue::Placement&) override {}
};

// Edits tried during a print must change nothing, and the document must accept them again once the
// job ends.
TEST_F(DocumentTest, EditsAreRefusedWhileAJobPrintsAndTheQueueStaysWhole) {
  addThree();
  // All three entries are selected, so an accepted removeSelected would empty the queue.
  ASSERT_TRUE(document.setSelected({1, 2, 3}));
  NullSurface surface;
  print::PrintJobEvents events;
  int asked = 0;
  bool refusedEverything = true;
  // The window lets pending events run here; a user's edits arrive then.
  events.stopRequested = [&] {
    ++asked;
    EXPECT_TRUE(document.printing());
    // Each line tries an edit and keeps refusedEverything true only when that edit is refused:
    // nothing removed, nothing added, false returned, or one item back from openSession.
    refusedEverything = refusedEverything && document.removeSelected() == 0;
    refusedEverything = refusedEverything && document.addFiles({"/photos/land.bmp"}, 1).added == 0;
    refusedEverything = refusedEverything && !document.setFitMode(queue::FitMode::CropImage);
    refusedEverything = refusedEverything && document.openSession(persist::SessionRead{}).size() == 1;
    // False lets the job go on, so the callback runs again between entries.
    return false;
  };
  const std::optional<print::PrintJobResult> result = document.print(surface, events);
  ASSERT_TRUE(result.has_value());
  // Shows the callback really ran, so the refusal checks did happen.
  EXPECT_GT(asked, 0);
  EXPECT_TRUE(refusedEverything);
  EXPECT_EQ(result->finalStatus, "Finished Printing");
  EXPECT_EQ(document.statusText(), "Finished Printing");
  // The queue the job printed is still whole.
  EXPECT_EQ(document.printQueue().entryCount(), 3);
  EXPECT_FALSE(document.printing());
  // Once the job has ended, edits go through again.
  EXPECT_EQ(document.removeSelected(), 3);  // the job selected each entry as it printed it
}

// Drop box sizes are 1-based; the lower part takes the size turned, 4 x 6 becoming 6 wide by 4
// high.
TEST_F(DocumentTest, ADropBoxSizeBecomesTheBoundsInTheOrientationOfItsPart) {
  ASSERT_TRUE(document.chooseDropSize(3, false));  // 4 x 6, lower part
  EXPECT_EQ(document.layout().boundX, 6);
  EXPECT_EQ(document.layout().boundY, 4);
  // Bound texts are padded to five characters with two decimals; a size that is not standard shows
  // "Custom".
  EXPECT_EQ(document.boundTexts(), (BoundTexts{" 6.00", " 4.00", "Custom"}));
  ASSERT_TRUE(document.chooseDropSize(1, false));  // 8 x 10 -> 10 x 8, a standard size
  EXPECT_EQ(document.boundTexts().standardSize, "10 x 8");
  // No drop box 10, so the call refuses and changes nothing.
  EXPECT_FALSE(document.chooseDropSize(10, true));
}

// The drop size table is kept in the display unit; switching units converts every row.
TEST_F(DocumentTest, ACustomizedDropSizeIsKeptInTheDisplayUnitAndTheUnitSwitchConvertsTheTable) {
  ASSERT_TRUE(document.setUnit(queue::Unit::Metric));
  // Drop box 3 is row 2; its 4 x 6 inches becomes 101.6 x 152.4 millimetres.
  EXPECT_DOUBLE_EQ(document.settings().dropSizes[2].first, 4 * 25.4);
  EXPECT_DOUBLE_EQ(document.settings().dropSizes[2].second, 6 * 25.4);
  // Plain numbers are millimetres in Metric; the table keeps millimetres.
  ASSERT_TRUE(document.customizeDropSize(5, "130", "180"));
  // Drop box 5 is row 4, holding the numbers as typed.
  EXPECT_DOUBLE_EQ(document.settings().dropSizes[4].first, 130);
  EXPECT_DOUBLE_EQ(document.settings().dropSizes[4].second, 180);
  // The layout keeps its bounds in inches whatever the display unit: 130 mm is about 5.12 inches.
  EXPECT_DOUBLE_EQ(document.layout().boundX, 130 / 25.4);
  // In millimetres the text has no decimals, padded to five characters.
  EXPECT_EQ(document.boundTexts().x, "  130");
  ASSERT_TRUE(document.setUnit(queue::Unit::English));
  // Back in inches, 101.6 mm becomes 4 again, and 180 mm about 7.09 inches.
  EXPECT_DOUBLE_EQ(document.settings().dropSizes[2].first, 4);
  EXPECT_DOUBLE_EQ(document.settings().dropSizes[4].second, 180 / 25.4);
  // Unreadable text is refused rather than stored as a size of nothing.
  EXPECT_FALSE(document.customizeDropSize(5, "abc", "4"));
  // The row keeps its previous height: the refused call wrote nothing.
  EXPECT_DOUBLE_EQ(document.settings().dropSizes[4].second, 180 / 25.4);
}

// In Freehand a dropped picture goes where it was dropped, offset by the margins, and later layout
// passes leave it there.
TEST_F(DocumentTest, FreehandAdditionsLandAtTheDropPoint) {
  // The first margin shifts x and the third y: at 300 dpi, 0.5 inch is 150 dots and 0.25 inch is
  // 75.
  ASSERT_TRUE(document.setMargins({0.5, 0, 0.25, 0}));
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Freehand));
  // The preview's size in screen pixels; the drop point is in the same pixels.
  const queue::Size preview{190, 250};
  const queue::Point drop{60, 100};
  ASSERT_EQ(document.dropFiles({"/photos/land.bmp"}, 1, drop, preview).added, 1);
  // The point in printer dots, before margins, that the document should reach by the same
  // conversion.
  const queue::Point onPrinter = queue::freehandDropToPrinter(drop, preview, document.metrics());
  const queue::Placement placed = document.printQueue().entry(1).placement;
  EXPECT_EQ(placed.left, onPrinter.x + 150);
  EXPECT_EQ(placed.top, onPrinter.y + 75);
  // A later add without a new drop uses the same point, on the page shown.
  ASSERT_EQ(document.addFiles({"/photos/port.bmp"}, 1).added, 1);
  EXPECT_EQ(document.printQueue().entry(2).placement.left, onPrinter.x + 150);
  EXPECT_EQ(document.printQueue().entry(2).placement.top, onPrinter.y + 75);
  // Laying out again never moves a Freehand image.
  ASSERT_TRUE(document.setPrintInformation(true));
  ASSERT_TRUE(document.confirmBounds());
  EXPECT_EQ(document.printQueue().entry(1).placement, placed);
}

// Freehand places are scaled with the resolution, so they stay at the same spot on paper.
TEST_F(DocumentTest, FreehandPlacesKeepTheirPlaceOnPaperWhenThePrinterResolutionChanges) {
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Freehand));
  ASSERT_EQ(document.dropFiles({"/photos/land.bmp"}, 1, {40, 40}, {190, 250}).added, 1);
  const queue::Placement at300 = document.printQueue().entry(1).placement;
  // The device reports the new dpi only when asked, so printerChanged must follow.
  printer.dpi = 600;
  ASSERT_TRUE(document.printerChanged());
  const queue::Placement at600 = document.printQueue().entry(1).placement;
  // Twice the dpi, twice the coordinates: the same place in inches.
  EXPECT_EQ(at600.left, at300.left * 2);
  EXPECT_EQ(at600.bottom, at300.bottom * 2);
  EXPECT_EQ(document.metrics().dpiX, 600);
}

// Only a Freehand picture that would now fall off the paper moves, keeping its size and top and
// landing at the new right edge.
TEST_F(DocumentTest, FreehandPrintsStayOnNarrowerPaper) {
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Freehand));
  // Dropped at the right edge of the page.
  ASSERT_EQ(document.dropFiles({"/photos/land.bmp"}, 1, {185, 40}, {190, 250}).added, 1);
  ASSERT_EQ(document.dropFiles({"/photos/port.bmp"}, 1, {10, 10}, {190, 250}).added, 1);
  const queue::Placement wide = document.printQueue().entry(1).placement;
  const queue::Placement left = document.printQueue().entry(2).placement;
  // Dropped so close to the edge that it was pushed back on; the last usable column is usableWidth
  // - 1.
  ASSERT_EQ(wide.right, document.metrics().usableWidth - 1);
  // 7.5 inches is 2250 dots at 300 dpi, 150 fewer than before.
  printer.widthTenthsOfInch = 75;
  ASSERT_TRUE(document.printerChanged());
  const queue::Placement narrow = document.printQueue().entry(1).placement;
  EXPECT_EQ(narrow.right, document.metrics().usableWidth - 1);
  EXPECT_EQ(narrow.width(), wide.width());
  EXPECT_EQ(narrow.height(), wide.height());
  EXPECT_EQ(narrow.top, wide.top);
  EXPECT_EQ(document.printQueue().entry(2).placement, left);  // already on the paper
  // The status tells the user how many pictures were moved.
  EXPECT_EQ(document.statusText(), "1 picture was moved to stay on the new paper.");
}

// shiftedOntoArea moves a placement back inside a 1000 x 1000 area without resizing it; one wider
// than the area is put at its left edge.
TEST(ShiftedOntoArea, KeepsTheSizeAndComesBackFromEveryEdge) {
  struct Case {
    queue::Placement in;
    queue::Placement out;
  };
  const Case cases[] = {
      {{10, 10, 109, 59}, {10, 10, 109, 59}},     // inside: as it was
      {{950, 0, 1049, 49}, {900, 0, 999, 49}},    // past the right edge
      {{-20, 980, 79, 1029}, {0, 950, 99, 999}},  // past the left and the bottom
      {{100, 0, 1199, 9}, {0, 0, 1099, 9}},       // wider than the area: at its left edge
  };
  for (const Case& c : cases) {
    // The streamed left and top name the failing case.
    EXPECT_EQ(queue::shiftedOntoArea(c.in, 1000, 1000), c.out) << c.in.left << "," << c.in.top;
  }
}

// Settings given to the document come back equal, and each also reaches the texts, layout and
// print job that use it.
TEST_F(DocumentTest, SettingsComeBackAsTheyWereGiven) {
  persist::Settings settings = persist::defaultSettings(startup.path());
  settings.boundX = 7;
  settings.boundY = 5;
  settings.layoutMode = queue::LayoutMode::Optimize;
  settings.unit = queue::Unit::Metric;
  settings.marginTop = 0.5;
  settings.printerFont = {"Sans", 9, true};
  settings.hairlineBorder = true;
  settings.interpolationThreshold = 200;
  document.applySettings(settings);
  EXPECT_EQ(document.settings(), settings);
  // The text is built by the same function the document uses, so only the link is tested, not its
  // format.
  EXPECT_EQ(document.boundTexts().x, queue::boundBoxText(7, queue::Unit::Metric));
  EXPECT_EQ(document.boundTexts().standardSize, "7 x 5");
  // The hairline and threshold settings reach the print job settings.
  EXPECT_TRUE(document.printJobSettings().hairline);
  EXPECT_EQ(document.printJobSettings().preparation.threshold, 200);
}

// Next stops at the last page, previous wraps from the first to the last, and in Freehand next may
// add an empty page.
TEST_F(DocumentTest, PagesMoveAndWrapAsThePageButtonsDo) {
  ASSERT_TRUE(document.chooseStandardSize(4));  // the largest size: one print a page
  addThree();
  // One print a page over three entries gives at least two pages.
  const int32_t pages = document.printQueue().pageCount();
  ASSERT_GE(pages, 2);
  EXPECT_EQ(document.pageShown(), (queue::PageChoice{false, pages}));  // appending shows the last page
  // At the last page next refuses rather than wrapping.
  EXPECT_FALSE(document.nextPage());
  ASSERT_TRUE(document.showPage({false, 1}));
  EXPECT_TRUE(document.previousPage());
  EXPECT_EQ(document.pageShown(), (queue::PageChoice{false, pages}));  // wraps round
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Freehand));
  // Only Freehand, where the user places pictures on pages, offers a page beyond the last.
  ASSERT_TRUE(document.nextPageOffersNewPage());
  // Without permission to make the page, next refuses.
  EXPECT_FALSE(document.nextPage(false));
  EXPECT_TRUE(document.nextPage(true));
  // The new empty page is now shown.
  EXPECT_EQ(document.pageShown(), (queue::PageChoice{false, pages + 1}));
}

// Moving an entry by hand turns the whole layout to Freehand while keeping every other entry where
// it was.
TEST_F(DocumentTest, MovingByHandSwitchesToFreehandAndEveryOtherImageKeepsItsPlace) {
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Center));
  addThree();
  std::vector<queue::Placement> before;
  for (const queue::QueueEntry& entry : document.printQueue().entries()) before.push_back(entry.placement);
  // Same spans at a new top left, so the move does not resize the picture.
  const queue::Placement moved{10, 20, 10 + before[1].spanX(), 20 + before[1].spanY()};
  // The third argument asks for the switch to Freehand when the mode is not already Freehand.
  ASSERT_TRUE(document.placeEntry(2, moved, true));
  EXPECT_EQ(document.layout().layoutMode, queue::LayoutMode::Freehand);
  EXPECT_EQ(document.printQueue().entry(1).placement, before[0]);
  EXPECT_EQ(document.printQueue().entry(2).placement, moved);
  EXPECT_EQ(document.printQueue().entry(3).placement, before[2]);
}

// Cutting removes the entry and hands back its file and annotation; pasting at one past the last
// position appends.
TEST_F(DocumentTest, CutAndPasteMoveAnEntryAndPasteAfterTheLastAppends) {
  addThree();
  ASSERT_TRUE(document.setAnnotation(1, "first"));
  const std::optional<queue::EditorClipboard> clip = document.cutEntry(1);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->annotation, "first");
  EXPECT_EQ(document.printQueue().entryCount(), 2);
  // "PASTE after" on the last entry: the position after it.
  ASSERT_TRUE(document.pasteEntry(document.printQueue().entryCount() + 1, *clip, 1));
  ASSERT_EQ(document.printQueue().entryCount(), 3);
  EXPECT_EQ(document.printQueue().entry(3).fileName, "/photos/land.bmp");
  EXPECT_EQ(document.printQueue().entry(3).annotation, "first");
  // The portrait photo, second before the cut, now comes first.
  EXPECT_EQ(document.printQueue().entry(1).fileName, "/photos/port.bmp");
  // Cutting everything leaves an empty queue of one page.
  while (!document.printQueue().empty()) ASSERT_TRUE(document.cutEntry(1));
  // An empty queue still counts one page.
  EXPECT_EQ(document.printQueue().pageCount(), 1);
}

// A picture slid in its frame takes every copy of its photo at its size
// along, unless the switch is off; one step of the history, and a cut and
// paste keeps it.
TEST_F(DocumentTest, CopiesFollowAPictureSlidInItsFrameInOneUndoStep) {
  // Cropping leaves spare picture inside the frame, so the frame position has something to move.
  ASSERT_TRUE(document.setFitMode(queue::FitMode::CropImage));
  addThree();
  const std::vector<queue::QueueEntry> start = document.printQueue().entries();
  ASSERT_TRUE(document.copiesFollowFrame());
  // Entry 3 and entry 1 are the same landscape photo at the same size, so with the switch on both
  // move; the portrait entry 2 does not.
  ASSERT_TRUE(document.placePictureInFrame(3, {0, 0.5}));
  EXPECT_EQ(document.history().undoName(), "Move Picture in Frame");
  EXPECT_EQ(document.printQueue().entry(1).framePosition, (queue::FramePosition{0, 0.5}));
  EXPECT_EQ(document.printQueue().entry(2).framePosition, queue::FramePosition{});
  EXPECT_EQ(document.printQueue().entry(3).framePosition, (queue::FramePosition{0, 0.5}));
  // Entry 1 already has that position, so nothing changes and the call reports false.
  EXPECT_FALSE(document.placePictureInFrame(1, {0, 0.5}));

  document.setCopiesFollowFrame(false);
  // With the switch off only entry 1 moves; entry 3 keeps its position.
  ASSERT_TRUE(document.placePictureInFrame(1, {1, 0.5}));
  EXPECT_EQ(document.printQueue().entry(3).framePosition, (queue::FramePosition{0, 0.5}));
  const std::optional<queue::EditorClipboard> clip = document.cutEntry(1);
  ASSERT_TRUE(clip);
  // The pasted entry keeps the frame position it had when cut.
  ASSERT_TRUE(document.pasteEntry(1, *clip, 1));
  EXPECT_EQ(document.printQueue().entry(1).framePosition, (queue::FramePosition{1, 0.5}));

  // Four steps undo the two slides, the cut and the paste; every slide, copies included, is one
  // step.
  for (int step = 0; step < 4; ++step) ASSERT_TRUE(document.undo()) << step;
  EXPECT_EQ(document.printQueue().entries(), start);
}

// Refitting selected entries, page breaks, annotation limits and undo of each, all in Compact
// layout.
TEST_F(DocumentTest, EditorRefitsPageBreaksAnnotationsAndUndo) {
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Compact));
  addThree();
  const std::vector<queue::QueueEntry> start = document.printQueue().entries();
  // Typed bounds refit the chosen entry only; the landscape 4:3 image turns
  // and fills the 5 inch width.
  ASSERT_TRUE(document.refitEntriesTo({1}, "5", "7", false));
  // 5 inches at 300 dpi is 1500 dots; the turned 4:3 image is then 1500 * 4 / 3 = 2000 dots high.
  EXPECT_EQ(document.printQueue().entry(1).placement.width(), 1500);
  EXPECT_EQ(document.printQueue().entry(1).placement.height(), 2000);
  // The line states the fitted size in inches: 2000 / 300 gives 6.67.
  EXPECT_NE(document.printQueue().entry(1).line.find("5.00 x 6.67"), std::string::npos);
  EXPECT_EQ(document.printQueue().entry(2).placement.width(), start[1].placement.width());
  // A page break before entry 2 sends it to the next page, and back.
  const int32_t pageOfTwo = document.printQueue().entry(2).pageNumber();
  ASSERT_TRUE(document.togglePageBreak(2));
  EXPECT_TRUE(document.printQueue().entry(2).startsNewPage());
  EXPECT_EQ(document.printQueue().entry(2).pageNumber(), document.printQueue().entry(1).pageNumber() + 1);
  ASSERT_TRUE(document.togglePageBreak(2));
  EXPECT_EQ(document.printQueue().entry(2).pageNumber(), pageOfTwo);
  // An annotation longer than the picture allows is cut at a character.
  const int limit = queue::annotationLimit(document.printQueue().entry(3).placement, document.metrics().captionWidth);
  ASSERT_GT(limit, 2);
  // limit - 1 plain characters and then two characters of two bytes each, one character more than
  // the limit allows.
  ASSERT_TRUE(document.setAnnotation(3, std::string(static_cast<size_t>(limit) - 1, 'a') + "\xc3\xa9\xc3\xa9"));
  // The second two-byte character is dropped whole, never split between its bytes.
  EXPECT_EQ(document.printQueue().entry(3).annotation, std::string(static_cast<size_t>(limit) - 1, 'a') + "\xc3\xa9");
  // Undo goes back step by step to the queue as it was.
  EXPECT_EQ(document.history().undoName(), "Annotation");
  // Four steps: the refit, two page breaks and the annotation.
  for (int step = 0; step < 4; ++step) ASSERT_TRUE(document.undo()) << step;
  EXPECT_EQ(document.printQueue().entries(), start);
  // Freehand keeps the user's pages: no page breaks there.
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Freehand));
  // In Freehand page breaks are refused.
  EXPECT_FALSE(document.togglePageBreak(2));
}

// A resolution measured from the picture's printed size: the smaller it prints, the higher the
// figure.
TEST_F(DocumentTest, ThePrintResolutionCountsTheCaptionLinesUnderThePicture) {
  ASSERT_TRUE(document.setLayoutMode(queue::LayoutMode::Compact));
  addThree();
  // The lower of the two axes' resolutions.
  const double bare = document.printResolutionOf(1).lowest();
  ASSERT_GT(bare, 0);
  // Each caption line printed under the picture shrinks it, so it prints finer.
  ASSERT_TRUE(document.setPrintInformation(true));
  const double informed = document.printResolutionOf(1).lowest();
  // Caption lines take space from the picture, so the same image is packed into fewer dots and
  // prints finer.
  EXPECT_GT(informed, bare);
  const double other = document.printResolutionOf(3).lowest();
  ASSERT_TRUE(document.setAnnotation(1, "Beach"));
  // An annotation adds a line under entry 1 only; entry 3's figure is unchanged.
  EXPECT_GT(document.printResolutionOf(1).lowest(), informed);
  EXPECT_EQ(document.printResolutionOf(3).lowest(), other);
}

// Colour settings are kept per printer name in the startup directory and read by later documents.
TEST_F(DocumentTest, EachPrinterGetsTheColourKeptForItAndAProfileGoneSinceLeavesSrgbAndSaysWhy) {
  const fs::path profile = startup.path() / "printer.icc";
  // Copied so the test can later remove its copy without touching the fixture.
  fs::copy_file(fs::path(LUMORA_FIXTURES_DIR) / "colour" / "wide-gamut-printer.icc", profile);
  const print::PrinterColour photo{profile, print::RenderingIntent::RelativeColorimetric, false};
  // The profile is checked before it is stored, and it becomes the current printer's colour
  // straight away.
  ASSERT_TRUE(document.keepPrinterColour("Photo Printer", photo).ok());
  EXPECT_EQ(document.printerColour(), photo);

  // The next run reads what was kept, printer by printer.
  PrintDocument later(printer, codec, startup.path());
  later.usePrinterColourOf("Office Printer");
  // A printer with nothing kept is not colour managed.
  EXPECT_FALSE(later.printerColour().managed());
  later.usePrinterColourOf("Photo Printer");
  EXPECT_EQ(later.printerColour(), photo);

  // A profile that cannot be used is refused and nothing is kept.
  const print::PrinterColour broken{startup.path() / "missing.icc", print::RenderingIntent::Perceptual, true};
  // A missing file is refused and not written for the printer.
  EXPECT_FALSE(later.keepPrinterColour("Office Printer", broken).ok());
  // The refusal leaves the current colour as it was.
  EXPECT_EQ(later.printerColour(), photo);

  // Gone since: sRGB for this run, the status says why, and it stays kept.
  fs::remove(profile);
  PrintDocument unmounted(printer, codec, startup.path());
  unmounted.usePrinterColourOf("Photo Printer");
  // This run falls back to an unmanaged sRGB output instead of failing.
  EXPECT_FALSE(unmounted.printerColour().managed());
  // The status names the missing file so the user can see why colour is off.
  EXPECT_NE(unmounted.statusText().find("printer.icc"), std::string::npos) << unmounted.statusText();
  // The kept entry is left as it was, so it works again if the file returns; the refused printer
  // was never kept.
  EXPECT_EQ(print::readPrinterColours(startup.path() / print::kPrinterColourFileName).at("Photo Printer"), photo);
  EXPECT_EQ(print::readPrinterColours(startup.path() / print::kPrinterColourFileName).count("Office Printer"), 0u);
}

}  // namespace
}  // namespace lumora::document
