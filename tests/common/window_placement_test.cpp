#include "common/window_placement.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

struct PlacementCase {
  const char* name;
  std::optional<ScreenRect> saved;
  std::vector<ScreenRect> screens;
  ScreenRect expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacement, OpensWhereTheUserCanSeeIt) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(initialWindowRect(c.saved, c.screens, {0, 0, 687, 502}), c.expected);
}

const ScreenRect kScreen{0, 0, 1280, 1024};
const ScreenRect kSecond{1280, 0, 1920, 1080};

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacement,
    ::testing::Values(
        PlacementCase{"first start: three quarters, centred", std::nullopt, {kScreen}, {160, 128, 960, 768}},
        PlacementCase{"saved and on screen", ScreenRect{100, 50, 900, 700}, {kScreen}, {100, 50, 900, 700}},
        PlacementCase{
            "saved on the second screen", ScreenRect{1400, 100, 800, 600}, {kScreen, kSecond}, {1400, 100, 800, 600}},
        PlacementCase{"saved on a screen now gone", ScreenRect{1400, 100, 800, 600}, {kScreen}, {160, 128, 960, 768}},
        PlacementCase{
            "saved smaller than the designed size", ScreenRect{10, 10, 300, 200}, {kScreen}, {160, 128, 960, 768}},
        PlacementCase{"small screen: at least the designed size",
                      std::nullopt,
                      {ScreenRect{0, 0, 800, 600}},
                      {56, 49, 687, 502}}),
    [](const ::testing::TestParamInfo<PlacementCase>& param) { return "case" + std::to_string(param.index); });

// A window's frame kept on the screen: the slide show filling a 1280 x 1024
// screen whose panel takes the top 30 pixels, tool windows beside a point.
struct FitCase {
  const char* name;
  ScreenRect frame;
  ScreenRect expected;
};

void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.name;
}

class FitInside : public ::testing::TestWithParam<FitCase> {};

const ScreenRect kAvailable{0, 30, 1280, 994};

TEST_P(FitInside, KeepsTheWholeFrameOnTheScreen) {
  const FitCase& c = GetParam();
  const ScreenRect fitted = fitInside(c.frame, kAvailable);
  EXPECT_EQ(fitted, c.expected);
  EXPECT_TRUE(liesInside(fitted, kAvailable));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitInside,
    ::testing::Values(FitCase{"inside: unchanged", {100, 100, 400, 300}, {100, 100, 400, 300}},
                      FitCase{"at 0,0 under the panel: moved down", {0, 0, 400, 300}, {0, 30, 400, 300}},
                      FitCase{"the screen's size plus a title bar: shrunk", {0, 0, 1280, 1049}, {0, 30, 1280, 994}},
                      FitCase{
                          "past the right and bottom edges: moved back", {1100, 900, 400, 300}, {880, 724, 400, 300}},
                      FitCase{"left of the screen: moved in", {-50, 500, 400, 300}, {0, 500, 400, 300}}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return "case" + std::to_string(param.index); });

TEST(WindowFrame, ClientAndFrameConvertBothWays) {
  const FrameMargins margins{2, 25, 3, 4};
  const ScreenRect client{100, 200, 640, 480};
  EXPECT_EQ(frameOf(client, margins), (ScreenRect{98, 175, 645, 509}));
  EXPECT_EQ(clientOf(frameOf(client, margins), margins), client);
  // The slide show's client area when its frame fills the available area.
  EXPECT_EQ(clientOf(kAvailable, margins), (ScreenRect{2, 55, 1275, 965}));
}

TEST(BesideRect, OpensBesideTheAnchorOnTheSideWithRoomAndStaysOnTheScreen) {
  // Right of an anchor on the left half, left of one on the right half.
  EXPECT_EQ(besideRect({200, 400, 32, 500}, 420, 500, kAvailable), (ScreenRect{232, 400, 420, 500}));
  EXPECT_EQ(besideRect({1000, 400, 32, 500}, 420, 500, kAvailable), (ScreenRect{580, 400, 420, 500}));
  // Too low: moved up inside the screen, still beside the anchor.
  EXPECT_EQ(besideRect({200, 900, 32, 500}, 420, 500, kAvailable), (ScreenRect{232, 524, 420, 500}));
  // No room on either side: the wider side, held on the screen.
  EXPECT_EQ(besideRect({500, 100, 32, 100}, 1000, 300, kAvailable), (ScreenRect{280, 100, 1000, 300}));
}

}  // namespace
}  // namespace lumora
