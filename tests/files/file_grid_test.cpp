/*
 * Tests the file grid's pure parts: the type-filter mask string and name matching, cell and
 * name-row sizes, where each file's picture and name sit among the rows, mouse and keyboard
 * selection, keyboard moves, and the reuse of picture slots. GridSelection keeps a selected set,
 * an anchor for ranges and a current file; the tests drive it through click kinds, extendTo,
 * startDrag and the two select-all calls.
 */
#include "files/file_grid.h"

#include <gtest/gtest.h>

namespace lumora::files {
namespace {

TEST(TypeFilterMask, FixedOrderAndMatching) {
  // The first seven flags give patterns in the fixed order bmp, gif, jpg, pcd, pcx, png, tga; the
  // eighth, false here, adds nothing.
  EXPECT_EQ(typeFilterMask({true, true, true, true, true, true, true, false}),
            "*.bmp;*.gif;*.jpg;*.pcd;*.pcx;*.png;*.tga;");
  EXPECT_EQ(typeFilterMask({false, false, false, false, false, false, false, false}), "");
  const std::string all = typeFilterMask({true, true, true, true, true, true, true, true});
  // Matching ignores case, "*.jpg;" also accepts ".jpeg", and a name without an extension never
  // matches.
  EXPECT_TRUE(matchesMask("IMG_0001.JPG", all));
  EXPECT_TRUE(matchesMask("scan.tiff", all));
  EXPECT_TRUE(matchesMask("a.jpeg", "*.jpg;"));
  EXPECT_FALSE(matchesMask("notes.txt", all));
  EXPECT_FALSE(matchesMask("scan.tif", "*.bmp;*.gif;"));
  EXPECT_FALSE(matchesMask("noextension", all));
}

TEST(TypeFilterMask, TodaysTypesFollowTheEight) {
  const std::array<bool, 8> none{};
  const std::array<bool, 8> every{true, true, true, true, true, true, true, true};
  // The second argument holds five flags for newer types; the second flag adds the HEIF names and
  // the fifth the raw formats. An empty second argument gives the same mask as the one-argument
  // form.
  EXPECT_EQ(typeFilterMask(none, {false, true, false, false, true}),
            "*.heic;*.heif;*.hif;*.dng;*.cr2;*.cr3;*.nef;*.arw;*.orf;*.raf;*.rw2;");
  EXPECT_EQ(typeFilterMask(every, {}), typeFilterMask(every));
  const std::string webpOnly = typeFilterMask(none, {true, false, false, false, false});
  EXPECT_TRUE(matchesMask("IMG_0001.WEBP", webpOnly));
  EXPECT_FALSE(matchesMask("IMG_0001.HEIC", webpOnly));
  for (const char* name : {"IMG_0001.HEIC", "a.avif", "b.jxl", "c.webp", "DSC_0001.NEF", "x.CR3", "y.rw2", "z.dng"}) {
    EXPECT_TRUE(isImageFileName(name)) << name;
  }
  // isImageFileName knows the newer types whatever the mask, but not an .XMP file.
  EXPECT_FALSE(isImageFileName("IMG_0001.XMP"));
}

TEST(GridGeometry, CellsRowsAndNames) {
  // Cell size scales with the argument: doubling 295 to 590 doubles 68 x 50 to 136 x 100.
  EXPECT_EQ(gridCellSize(295), (CellSize{68, 50}));
  EXPECT_EQ(gridCellSize(590), (CellSize{136, 100}));
  EXPECT_EQ(nameRowHeight(-13), 21);  // round(13 * 13 / 8 = 21.125)
  // Five files fill rows 0 to 3; file 4 is the picture at row 2, column 0.
  EXPECT_EQ(gridShape(5), (GridShape{4, 4}));
  EXPECT_EQ(gridShape(3), (GridShape{2, 3}));
  EXPECT_EQ(pictureCell(4), (GridCell{2, 0}));
  EXPECT_EQ(fileAtCell({3, 0}, 5), 4);  // its name, one row below
  // Row 3 column 1 would hold the name of file 5, and there are only five files.
  EXPECT_EQ(fileAtCell({3, 1}, 5), std::nullopt);
  EXPECT_EQ(fileAtCell({0, 3}, 5), 3);
}

TEST(GridSelection, PlainCtrlShiftRightAndAll) {
  GridSelection selection;
  // reset sets the file count to 12 before any clicks.
  selection.reset(12);
  selection.click(2, ClickKind::Plain);
  selection.setSelected(5, true);
  // Shift on 9 with anchor 2 and 5 selected: 9, 2, 8, 7, 6, stop at 5.
  selection.click(9, ClickKind::Shift);
  std::vector<int> selected;
  for (int i = 0; i < 12; ++i) {
    if (selection.isSelected(i)) selected.push_back(i);
  }
  EXPECT_EQ(selected, (std::vector<int>{2, 5, 6, 7, 8, 9}));
  EXPECT_EQ(selection.anchor(), 9);

  // Ctrl toggles only the clicked file and makes it the anchor, which is why the anchor is 7 after
  // the Right click below.
  selection.click(7, ClickKind::Ctrl);  // deselects only 7
  EXPECT_FALSE(selection.isSelected(7));
  EXPECT_EQ(selection.selectedCount(), 5);
  // A Right click makes 3 current but leaves the anchor at 7.
  selection.click(3, ClickKind::Right);
  EXPECT_EQ(selection.currentFile(), 3);
  EXPECT_EQ(selection.anchor(), 7);
  selection.click(7, ClickKind::Shift);  // on the anchor itself
  EXPECT_TRUE(selection.isSelected(7));
  // A plain click keeps only the clicked file selected.
  selection.click(4, ClickKind::Plain);
  EXPECT_EQ(selection.selectedCount(), 1);
  // Starting a drag on an unselected file selects it alone.
  selection.startDrag(10);
  EXPECT_TRUE(selection.isSelected(10));
  EXPECT_FALSE(selection.isSelected(4));
  // toggleAll selects every file when not all are selected, and clears them all when they are.
  selection.toggleAll();
  EXPECT_EQ(selection.selectedCount(), 12);
  selection.toggleAll();
  EXPECT_EQ(selection.selectedCount(), 0);
}

struct MoveCase {
  const char* what;
  std::optional<int32_t> from;
  GridMove move;
  int32_t fileCount;
  std::optional<int32_t> to;
};

// Gives Google Test the case's description to print when a case fails.
void PrintTo(const MoveCase& c, std::ostream* out) {
  *out << c.what;
}

class GridMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(GridMoves, StayInsideTheList) {
  const MoveCase& c = GetParam();
  // Two rows of files to a screen.
  EXPECT_EQ(movedFile(c.from, c.move, c.fileCount, 2), c.to);
}

// With four files to a row and two rows to a screen, down from 1 gives 5, page down from 1 gives 9
// (8 files on), and down from 7 stops at the last file, 9. A current file of 40 in a list of 10 is
// first brought to 9, so Left gives 8.
INSTANTIATE_TEST_SUITE_P(
    KeyboardMoves, GridMoves,
    ::testing::Values(MoveCase{"no files", 0, GridMove::Right, 0, std::nullopt},
                      MoveCase{"the first key starts at the first file", std::nullopt, GridMove::Down, 10, 0},
                      MoveCase{"right", 2, GridMove::Right, 10, 3},
                      MoveCase{"right at the end", 9, GridMove::Right, 10, 9},
                      MoveCase{"left wraps to the row above", 4, GridMove::Left, 10, 3},
                      MoveCase{"left at the start", 0, GridMove::Left, 10, 0},
                      MoveCase{"down keeps the column", 1, GridMove::Down, 10, 5},
                      MoveCase{"down into a short last row", 7, GridMove::Down, 10, 9},
                      MoveCase{"down on the last row", 9, GridMove::Down, 10, 9},
                      MoveCase{"up keeps the column", 6, GridMove::Up, 10, 2},
                      MoveCase{"up on the first row", 2, GridMove::Up, 10, 2},
                      MoveCase{"page down, two rows", 1, GridMove::PageDown, 30, 9},
                      MoveCase{"page down past the end", 25, GridMove::PageDown, 30, 29},
                      MoveCase{"page up, two rows", 13, GridMove::PageUp, 30, 5},
                      MoveCase{"page up past the start keeps the column", 6, GridMove::PageUp, 30, 2},
                      MoveCase{"home", 17, GridMove::Home, 30, 0}, MoveCase{"end", 3, GridMove::End, 30, 29},
                      MoveCase{"a current file past a shrunk list", 40, GridMove::Left, 10, 8}));

TEST(GridSelection, KeyboardRangeAndAll) {
  GridSelection selection;
  selection.reset(8);
  selection.click(5, ClickKind::Plain);
  selection.setSelected(0, true);
  // Shift with the keyboard: exactly anchor..file, both ways, anchor kept.
  selection.extendTo(2);
  std::vector<int> selected;
  for (int i = 0; i < 8; ++i) {
    if (selection.isSelected(i)) selected.push_back(i);
  }
  EXPECT_EQ(selected, (std::vector<int>{2, 3, 4, 5}));
  selection.extendTo(6);
  EXPECT_EQ(selection.selectedCount(), 2);
  EXPECT_EQ(selection.anchor(), 5);
  selection.selectAll();
  EXPECT_EQ(selection.selectedCount(), 8);
  selection.selectAll();  // stays all, unlike "Select/Deselect All"
  EXPECT_EQ(selection.selectedCount(), 8);
}

TEST(PictureSlots, ThirtyThenRoundAndRound) {
  PictureSlots<int> slots;
  // store returns the slot used: the first 30 files take slots 0 to 29 in order, then each new
  // file takes the next slot round again, dropping the file held there, so file 0 is no longer
  // found.
  for (int file = 0; file < 30; ++file) EXPECT_EQ(slots.store(file, file * 10), file);
  EXPECT_EQ(slots.store(30, 300), 0);  // the 31st replaces slot 0
  EXPECT_EQ(slots.store(31, 310), 1);  // the 32nd slot 1
  EXPECT_EQ(slots.find(0), nullptr);
  ASSERT_NE(slots.find(31), nullptr);
  EXPECT_EQ(*slots.find(31), 310);
  EXPECT_EQ(*slots.find(2), 20);
  EXPECT_EQ(folderCountText(12), "12 image(s) in folder.");
}

}  // namespace
}  // namespace lumora::files
