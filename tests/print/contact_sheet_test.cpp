// Contact sheets: cells that keep to the page and to each other, pictures
// fitted in their boxes, captions cut to their cell, and pages printed one
// picture at a time, as far as a stop lets them.

#include "print/contact_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::print {
namespace {

using queue::Placement;

struct LayoutCase {
  const char* name;
  PixelSize page;
  int32_t dpiX;
  int32_t dpiY;
  int columns;
  bool dateTaken;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

int32_t band0Height(const ContactSheetLayout& layout) {
  return layout.captionBand(0).height();
}

class ContactSheetLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ContactSheetLayouts, KeepEveryCellOnThePageAndApart) {
  const LayoutCase& c = GetParam();
  const int32_t captionHeight = 7 * c.dpiY / 72;
  const std::optional<ContactSheetLayout> layout =
      contactSheetLayout(c.page, c.dpiX, c.dpiY, captionHeight, {c.columns, c.dateTaken});
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->columns, c.columns);
  ASSERT_GE(layout->rows, 1);
  EXPECT_EQ(layout->captionLines, c.dateTaken ? 2 : 1);
  // Square boxes on paper, unless the page is too low for one.
  const double boxWidthInches = layout->cellWidth / static_cast<double>(c.dpiX);
  const double boxHeightInches = layout->boxHeight / static_cast<double>(c.dpiY);
  EXPECT_LE(boxHeightInches, boxWidthInches + 1.0 / c.dpiY);
  if (layout->rows > 1) {
    EXPECT_NEAR(boxHeightInches, boxWidthInches, 1.0 / c.dpiY);
  }
  std::vector<Placement> taken;
  for (int slot = 0; slot < layout->perPage(); ++slot) {
    SCOPED_TRACE(slot);
    const Placement box = layout->pictureBox(slot);
    const Placement band = layout->captionBand(slot);
    EXPECT_GT(band.top, box.bottom);
    EXPECT_EQ(band.height(), layout->captionLines * layout->lineHeight);
    EXPECT_GE(layout->lineHeight, captionHeight);
    for (const Placement& part : {box, band}) {
      EXPECT_GE(part.left, 0);
      EXPECT_GE(part.top, 0);
      EXPECT_LT(part.right, c.page.width);
      EXPECT_LT(part.bottom, c.page.height);
      for (const Placement& other : taken) EXPECT_FALSE(queue::overlaps(part, other));
    }
    taken.push_back(box);
    taken.push_back(band);
  }
  // The room left across is shared by both sides.
  const Placement last = layout->pictureBox(layout->columns - 1);
  EXPECT_LE(std::abs((c.page.width - 1 - last.right) - layout->pictureBox(0).left), 1);
  // No further row would fit with a gap below it.
  const Placement below = layout->captionBand(layout->perPage() - 1);
  EXPECT_LT(c.page.height - 1 - below.bottom,
            2 * layout->gapY + layout->boxHeight + layout->captionGap + band0Height(*layout));
}

INSTANTIATE_TEST_SUITE_P(Pages, ContactSheetLayouts,
                         ::testing::Values(LayoutCase{"letter five across", {2550, 3300}, 300, 300, 5, false},
                                           LayoutCase{"letter with dates", {2550, 3300}, 300, 300, 5, true},
                                           LayoutCase{"one across, landscape", {3300, 2550}, 300, 300, 1, true},
                                           LayoutCase{"twenty across", {2400, 3150}, 300, 300, 20, true},
                                           LayoutCase{"unequal resolution", {1275, 3300}, 150, 300, 4, false},
                                           LayoutCase{"small dpi", {425, 550}, 50, 50, 3, false}));

TEST(ContactSheetLayout, RefusesWhatCannotHoldOneCell) {
  const PixelSize letter{2550, 3300};
  EXPECT_FALSE(contactSheetLayout(letter, 300, 300, 29, {0, false}));
  EXPECT_FALSE(contactSheetLayout(letter, 300, 300, 29, {kMaxContactColumns + 1, false}));
  EXPECT_FALSE(contactSheetLayout({200, 3300}, 300, 300, 29, {5, false}));  // cells narrower than their text
  EXPECT_FALSE(contactSheetLayout(letter, 300, 300, 2000, {5, true}));      // captions taller than the page
  const std::optional<ContactSheetLayout> layout = contactSheetLayout(letter, 300, 300, 29, {5, false});
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->pageCount(0), 0);
  EXPECT_EQ(layout->pageCount(layout->perPage()), 1);
  EXPECT_EQ(layout->pageCount(layout->perPage() + 1), 2);
}

TEST(PictureInBox, FillsOneSideAndCentresTheOther) {
  const Placement box{100, 200, 399, 499};  // 300 x 300
  EXPECT_EQ(pictureInBox({400, 300}, box, 300, 300), (Placement{100, 237, 399, 461}));
  EXPECT_EQ(pictureInBox({300, 400}, box, 300, 300), (Placement{137, 200, 361, 499}));
  // At 150 x 300 dpi a square picture is half as many pixels wide as high.
  EXPECT_EQ(pictureInBox({500, 500}, box, 150, 300), (Placement{175, 200, 324, 499}));
  EXPECT_EQ(pictureSizeInBox({4000, 3000}, {474, 474}, 300, 300), (PixelSize{474, 356}));
}

TEST(FittedCaption, CutsAtACharacterAndKeepsToTheWidth) {
  // Ten pixels a character, however many bytes it takes.
  const auto measure = [](const std::string& text) {
    int32_t characters = 0;
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return characters * 10;
  };
  const std::string name = "Schüler_2024_0001.jpg";  // 21 characters
  EXPECT_EQ(fittedCaption(name, 210, measure), name);
  EXPECT_EQ(fittedCaption(name, 100, measure), "Schüler...");
  EXPECT_EQ(fittedCaption(name, 55, measure), "Sc...");
  EXPECT_EQ(fittedCaption(name, 30, measure), "...");
  EXPECT_EQ(fittedCaption(name, 29, measure), "");
}

TEST(DateTakenText, ShowsACameraDateAndNothingElse) {
  EXPECT_EQ(dateTakenText("2024:05:01 14:03:27"), "2024-05-01 14:03");
  EXPECT_EQ(dateTakenText("0000:00:00 00:00:00"), "");
  EXPECT_EQ(dateTakenText("N/A"), "");
  EXPECT_EQ(dateTakenText("2024:05:01"), "");
  EXPECT_EQ(dateTakenText("2024:0a:01 14:03:27"), "");
}

class RecordingSurface : public PrintSurface {
 public:
  struct Page {
    std::vector<std::pair<PixelSize, Placement>> pictures;
    std::vector<std::pair<queue::Point, std::string>> texts;
    std::vector<Placement> frames;
  };
  std::vector<Page> pages;
  std::vector<std::string>* log = nullptr;
  bool open = false;

  bool beginDocument() override {
    EXPECT_FALSE(open);
    open = true;
    pages.emplace_back();
    return true;
  }
  void endDocument() override {
    EXPECT_TRUE(open);
    open = false;
  }
  void drawPicture(const imaging::Image& picture, const Placement& rect) override {
    pages.back().pictures.push_back({{picture.width(), picture.height()}, rect});
    if (log) log->push_back("draw");
  }
  void drawText(int32_t x, int32_t y, const std::string& text) override {
    pages.back().texts.push_back({{x, y}, text});
  }
  [[nodiscard]] int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()) * 10; }
  void drawFrame(const Placement& rect) override { pages.back().frames.push_back(rect); }
};

class PrintingASheet : public ::testing::Test {
 protected:
  PrintingASheet() {
    layout.columns = 3;
    layout.rows = 2;
    layout.left = layout.top = 10;
    layout.gapX = layout.gapY = 10;
    layout.cellWidth = 100;
    layout.boxHeight = 100;
    layout.captionGap = 2;
    layout.lineHeight = 12;
    layout.captionLines = 2;
    // Photos "/p/1.jpg" .. "/p/7.jpg", landscape 4:3; "/p/5.jpg" cannot
    // be read; odd ones come from the thumbnail cache.
    for (int i = 1; i <= 7; ++i) files.push_back("/p/" + std::to_string(i) + ".jpg");
    source.picture = [this](const std::string& file, PixelSize box) -> std::optional<ContactPicture> {
      log.push_back("ask " + file);
      EXPECT_EQ(box, (PixelSize{100, 100}));
      if (file == "/p/5.jpg") return std::nullopt;
      const bool odd = (file[3] - '0') % 2 == 1;
      return ContactPicture{imaging::Image(100, 75), odd};
    };
    source.dateTaken = [](const std::string& file) { return file == "/p/2.jpg" ? "2024-05-01 14:03" : ""; };
    surface.log = &log;
  }

  ContactSheetLayout layout;
  std::vector<std::string> files;
  ContactSheetSource source;
  RecordingSurface surface;
  std::vector<std::string> log;
};

TEST_F(PrintingASheet, PutsEachPhotoAndItsCaptionInItsCellPageByPage) {
  std::vector<std::string> statuses;
  const ContactSheetResult result =
      printContactSheet(files, layout, {3, true}, source, surface,
                        {[] { return false; }, [&statuses](const std::string& text) { statuses.push_back(text); }});
  EXPECT_EQ(result.pages, 2);
  EXPECT_EQ(result.pictures, 6);
  EXPECT_EQ(result.fromThumbnails, 3);  // 1, 3 and 7
  EXPECT_EQ(result.unreadable, std::vector<std::string>{"/p/5.jpg"});
  EXPECT_FALSE(result.stopped);
  EXPECT_EQ(statuses, (std::vector<std::string>{"Contact sheet: page 1 of 2", "Contact sheet: page 2 of 2"}));
  ASSERT_EQ(surface.pages.size(), 2u);
  ASSERT_EQ(surface.pages[0].pictures.size(), 5u);
  ASSERT_EQ(surface.pages[1].pictures.size(), 1u);
  // The second photo: top row, middle cell, its picture centred in the box.
  EXPECT_EQ(surface.pages[0].pictures[1].second, (Placement{120, 22, 219, 96}));
  // The unreadable fifth keeps its cell: an outline where its picture would be.
  EXPECT_EQ(surface.pages[0].frames, std::vector<Placement>{layout.pictureBox(4)});
  // Captions: the name without its folder, centred under the picture, and
  // the date on the line below where the photo has one, cut to the cell.
  std::vector<std::string> texts;
  for (const auto& [at, text] : surface.pages[0].texts) texts.push_back(text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1.jpg", "2.jpg", "2024-05...", "3.jpg", "4.jpg", "5.jpg", "6.jpg"}));
  EXPECT_EQ(surface.pages[0].texts[1].first, (queue::Point{145, 112}));
  EXPECT_EQ(surface.pages[0].texts[2].first, (queue::Point{120, 124}));
  // One picture at a time: each drawn before the next is asked for.
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
            (std::vector<std::string>{"ask /p/1.jpg", "draw", "ask /p/2.jpg", "draw"}));
}

TEST_F(PrintingASheet, AStopEndsThePageWithWhatItHolds) {
  int asked = 0;
  const ContactSheetResult result =
      printContactSheet(files, layout, {3, false}, source, surface, {[&asked] { return ++asked > 2; }, {}});
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.pages, 1);
  ASSERT_EQ(surface.pages.size(), 1u);
  EXPECT_EQ(surface.pages[0].pictures.size(), 2u);
  EXPECT_FALSE(surface.open);
}

}  // namespace
}  // namespace lumora::print
