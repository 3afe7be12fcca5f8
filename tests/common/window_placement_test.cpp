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

}  // namespace
}  // namespace lumora
