// A queue's paper sizes and margins read from its PPD text, and the
// borderless size of a sheet found among them.

#include "print/ppd_sizes.h"

#include <gtest/gtest.h>

#include <string>

#include "common/line_file.h"

namespace lumora::print {
namespace {

// Reads a file from the fixture folder's ppd directory; a missing or unreadable file becomes empty
// text, so the parse tests then fail on their counts instead of throwing.
std::string fixture(const char* name) {
  return readWholeFile(std::string(LUMORA_FIXTURES_DIR) + "/ppd/" + name).value_or("");
}

TEST(PpdSizes, APhotoPrinterOffersBorderlessTwinsOfItsPhotoPapers) {
  // The fixture should parse with no problems into seven sizes, three of them borderless twins of
  // plain sizes.
  const PpdSizesRead read = parsePpdSizes(fixture("borderless.ppd"));
  EXPECT_TRUE(read.problems.empty());
  ASSERT_EQ(read.sizes.size(), 7u);
  const PaperSize* letter = paperNamed(read.sizes, "Letter");
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->text, "Letter");
  EXPECT_DOUBLE_EQ(letter->widthPoints, 612);
  EXPECT_DOUBLE_EQ(letter->heightPoints, 792);
  // "18 36 594 774": lower left and upper right of the printable area.
  EXPECT_DOUBLE_EQ(letter->leftPoints, 18);
  EXPECT_DOUBLE_EQ(letter->bottomPoints, 36);
  // Right and top margins are measured from the far edges of the sheet: 612 - 594 = 18 and 792 -
  // 774 = 18.
  EXPECT_DOUBLE_EQ(letter->rightPoints, 18);
  EXPECT_DOUBLE_EQ(letter->topPoints, 18);
  // Letter has margins on every side, so it is not borderless.
  EXPECT_FALSE(letter->borderless());

  std::vector<std::string> names;
  // The names are compared as an ordered list, so borderlessSizes must keep the order the sizes
  // were read in.
  for (const PaperSize& size : borderlessSizes(read.sizes)) names.push_back(size.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Letter.Fullbleed", "A4.Fullbleed", "4x6.Fullbleed"}));
  // sizeTexts joins the display texts with ", ", in the same order.
  EXPECT_EQ(sizeTexts(borderlessSizes(read.sizes)), "Letter (Borderless), A4 (Borderless), 4 x 6 in (Borderless)");

  // The borderless size of a 4 x 6 sheet, either way round; the ordinary one.
  for (const auto& [width, height] : {std::pair{288.0, 432.0}, std::pair{432.0, 288.0}, std::pair{288.4, 431.6}}) {
    // The second pair is the same sheet turned, and the third differs from 288 x 432 by 0.4
    // points, so a match tolerates both orientation and small differences.
    const PaperSize* borderless = borderlessSizeOf(read.sizes, width, height);
    ASSERT_NE(borderless, nullptr) << width << " x " << height;
    EXPECT_EQ(borderless->name, "4x6.Fullbleed");
    // For the same dimensions, borderedSizeOf finds the plain size that has margins.
    ASSERT_NE(borderedSizeOf(read.sizes, width, height), nullptr);
    EXPECT_EQ(borderedSizeOf(read.sizes, width, height)->name, "4x6");
  }
  // 5 x 7 prints only with margins; nothing is 4 x 7.
  EXPECT_EQ(borderlessSizeOf(read.sizes, 360, 504), nullptr);
  // 360 x 504 has a plain size but no borderless twin, so only the bordered lookup finds it.
  EXPECT_EQ(borderedSizeOf(read.sizes, 360, 504)->name, "5x7");
  // 288 x 504 matches no sheet in either orientation, so there is nothing to look up.
  EXPECT_EQ(borderlessSizeOf(read.sizes, 288, 504), nullptr);
}

TEST(PpdSizes, APrinterWithMarginsOnlyHasNoBorderlessSize) {
  const PpdSizesRead read = parsePpdSizes(fixture("bordered.ppd"));
  EXPECT_TRUE(read.problems.empty());
  // Four sizes, every one with margins, so the list of borderless sizes is empty and no sheet
  // finds a borderless match.
  EXPECT_EQ(read.sizes.size(), 4u);
  EXPECT_TRUE(borderlessSizes(read.sizes).empty());
  EXPECT_EQ(borderlessSizeOf(read.sizes, 288, 432), nullptr);
}

// The lines a PPD may hold that are not plain size lines.
struct PpdCase {
  const char* name;
  std::string ppd;
  // Each expected entry is built as name + "=" + text, so a size whose display text differs from
  // its name shows up here.
  std::vector<std::string> sizes;       // name=text, in order
  std::vector<std::string> borderless;  // names
  std::vector<std::string> problems;
};

// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const PpdCase& c, std::ostream* out) {
  *out << c.name;
}

class PpdLines : public testing::TestWithParam<PpdCase> {};

// Parses each case's text and compares the sizes, the borderless names and the problems, all as
// ordered lists.
TEST_P(PpdLines, ReadAsTheQueueWould) {
  const PpdSizesRead read = parsePpdSizes(GetParam().ppd);
  std::vector<std::string> sizes;
  std::vector<std::string> borderless;
  for (const PaperSize& size : read.sizes) {
    sizes.push_back(size.name + "=" + size.text);
    if (size.borderless()) borderless.push_back(size.name);
  }
  EXPECT_EQ(sizes, GetParam().sizes);
  EXPECT_EQ(borderless, GetParam().borderless);
  EXPECT_EQ(read.problems, GetParam().problems);
}

// A few cases need a closer look. Margins of 0.3 and 0.24 points, or negative ones, still count as
// borderless. Lines inside a quoted multi-line value are not read as keywords. Custom sizes and
// "*%" lines are dropped. A bad line costs only its own size: problems give a line number for bad
// numbers first, then one entry per rejected size, and only C survives. The last argument turns
// each case's name into its test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, PpdLines,
    testing::Values(
        PpdCase{"CrLfAndDecimals",
                "*PaperDimension A6/A6: \"297.64 419.53\"\r\n*ImageableArea A6/A6: \"0.3 0.2 297.4 419.53\"\r\n",
                {"A6=A6"},
                {"A6"},
                {}},
        PpdCase{"NegativeMarginsOfTheDriversOwnOverspray",
                "*PaperDimension 4x6/4x6: \"288 432\"\n*ImageableArea 4x6/4x6: \"-8 -8 296 440\"\n",
                {"4x6=4x6"},
                {"4x6"},
                {}},
        PpdCase{"ThePageSizeTextWinsAndLatin1BecomesUtf8",
                "*PaperDimension Carte/Carte: \"288 432\"\n*PageSize Carte/Carte postale \xe9t\xe9: \"<<>>\"\n"
                "*ImageableArea Carte: \"9 9 279 423\"\n",
                {"Carte=Carte postale \xc3\xa9t\xc3\xa9"},
                {},
                {}},
        PpdCase{"LinesInsideALongValueAreNotSizes",
                "*CustomPageSize True: \"pop pop pop\n*ImageableArea Fake/Fake: 0 0 1 1\n<<>>setpagedevice\"\n*End\n"
                "*PaperDimension 4x6/4 x 6: \"288 432\"\n*ImageableArea 4x6/4 x 6: \"0 0 288 432\"\n",
                {"4x6=4 x 6"},
                {"4x6"},
                {}},
        PpdCase{"CustomSizesAndCommentsAreLeftOut",
                "*% *PaperDimension Old/Old: \"1 1\"\n*PaperDimension Custom.100x100/Custom: \"100 100\"\n"
                "*ImageableArea Custom.100x100/Custom: \"0 0 100 100\"\n",
                {},
                {},
                {}},
        PpdCase{"ABadLineIsNamedAndTheRestCount",
                "*PaperDimension A/A: \"288 x\"\n*ImageableArea A/A: \"0 0 288 432\"\n"
                "*PaperDimension B/B: \"288 432\"\n*ImageableArea B/B: \"0 0 288\"\n"
                "*PaperDimension C/C: \"288 432\"\n*ImageableArea C/C: \"0 0 288 432\"\n"
                "*PaperDimension D/D: \"288 432\"\n*ImageableArea D/D: \"300 0 200 432\"\n"
                "*PaperDimension E/E: \"288 432\"\n"
                "*PaperDimension F/F: \"1e300 432\"\n*ImageableArea F/F: \"0 0 276 432\"\n",
                {"C=C"},
                {"C"},
                {"line 1: *PaperDimension A: expected two numbers", "line 4: *ImageableArea B: expected four numbers",
                 "A: no *PaperDimension", "B: no *ImageableArea", "D: a sheet or printable area of no size",
                 "E: no *ImageableArea", "F: a sheet larger than any printer's"}}),
    [](const testing::TestParamInfo<PpdCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lumora::print
