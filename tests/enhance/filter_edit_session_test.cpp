/*
 * Drives a FilterEditSession the way the editing window does, through typed box texts, switches,
 * presses and drags on the picture, and spot rows. Each test then checks the parsed params, the
 * crop frame, the unapplied-changes rule and the change masks sent to listeners. Every test that
 * drags a crop first calls pictureFiltered, because a frame lives in picture pixels and needs the
 * filtered picture's size to become crop fractions. The Notices helper is built after a test's
 * setup, so it holds only the masks sent by the edit under test.
 */
#include "enhance/filter_edit_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "support/temp_dir.h"

namespace lumora::enhance {
namespace {

using Rows = std::vector<BlemishSpot>;

// Records the notices a session gives.
struct Notices {
  // Registers at construction, so edits made before a Notices exists go unrecorded; tests build it
  // after their setup for that reason.
  explicit Notices(FilterEditSession& session) {
    session.addListener([this](EditChanges changes) { seen.push_back(changes); });
  }
  // Gives 0 when nothing was heard, so a mask check on an idle session fails instead of reading an
  // empty vector.
  [[nodiscard]] EditChanges last() const { return seen.empty() ? 0 : seen.back(); }
  std::vector<EditChanges> seen;
};

// --- Each control ---

struct ControlCase {
  const char* name;
  FilterControl control;
  const char* text;
  // The FilterWorking field this control feeds; the test reads it, and later zeroes it, through
  // this pointer.
  int FilterWorking::*working;
  // Working value after scaling or clamping, e.g. brightness 50 percent becomes 128 and sharpen 12
  // is held at 9.
  int expected;
};

// Lets gtest name a failing case by its label and typed text instead of dumping raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os) {
  *os << c.name << " " << c.text;
}

class ControlChange : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlChange, SetsItsOwnValueShowsFilteredAndTellsTheWindows) {
  const ControlCase& c = GetParam();
  FilterEditSession session;
  Notices notices(session);
  session.setText(c.control, c.text);
  EXPECT_EQ(session.text(c.control), c.text);
  EXPECT_EQ(session.params().working.*c.working, c.expected);
  EXPECT_TRUE(session.filteredShown());
  // Masks are bit sets: both bits must be on, and other bits may be set as well.
  EXPECT_EQ(notices.last() & (edit_changed::Values | edit_changed::View), edit_changed::Values | edit_changed::View);
  // Only this control moved.
  FilterWorking others = session.params().working;
  // Zeroing this control's own field and comparing with a default FilterWorking proves that every
  // other field stayed at its default.
  others.*c.working = 0;
  EXPECT_EQ(others, FilterWorking{});
}

// Percent boxes scale by 255/100 (50 gives 128, -100 gives -255), sharpen stops at 9 and the
// colour channels at 100. Text after the leading number is ignored (1x gives 1), and rotation is
// kept as typed, even beyond a full turn.
INSTANTIATE_TEST_SUITE_P(
    EveryBox, ControlChange,
    ::testing::Values(ControlCase{"sharpen", FilterControl::Sharpen, "3", &FilterWorking::sharpen, 3},
                      ControlCase{"sharpen beyond", FilterControl::Sharpen, "12", &FilterWorking::sharpen, 9},
                      ControlCase{"brightness", FilterControl::Brightness, "50", &FilterWorking::brightness, 128},
                      ControlCase{"contrast", FilterControl::Contrast, "-100", &FilterWorking::contrast, -255},
                      ControlCase{"red", FilterControl::Red, "20", &FilterWorking::red, 20},
                      ControlCase{"green", FilterControl::Green, "-30", &FilterWorking::green, -30},
                      ControlCase{"blue", FilterControl::Blue, "150", &FilterWorking::blue, 100},
                      ControlCase{"yellow", FilterControl::Yellow, "7", &FilterWorking::yellow, 7},
                      ControlCase{"magenta", FilterControl::Magenta, "-7", &FilterWorking::magenta, -7},
                      ControlCase{"cyan", FilterControl::Cyan, "1x", &FilterWorking::cyan, 1},
                      ControlCase{"rotation", FilterControl::Rotation, "-370", &FilterWorking::rotation, -370}),
    [](const auto& param) {
      // gtest parameter names may not contain spaces, so the spaces become underscores.
      std::string name = param.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(FilterEditSession, LockedChannelsMoveTogetherAndNothingElse) {
  FilterEditSession session;
  session.setText(FilterControl::Red, "10");
  session.setChannelsLocked(true);
  // With the lock on, typing into one channel copies the same text into all six colour boxes.
  session.setText(FilterControl::Magenta, "40");
  for (FilterControl channel : {FilterControl::Red, FilterControl::Green, FilterControl::Blue, FilterControl::Yellow,
                                FilterControl::Magenta, FilterControl::Cyan}) {
    EXPECT_EQ(session.text(channel), "40");
  }
  // Locked or not, the other boxes keep their own texts.
  session.setText(FilterControl::Brightness, "25");
  // Contrast was never typed, so it still shows the default 0.
  EXPECT_EQ(session.text(FilterControl::Contrast), "0");
  EXPECT_EQ(session.text(FilterControl::Cyan), "40");
  session.setChannelsLocked(false);
  // Unlocked again, each box moves alone but keeps the text the lock gave it.
  session.setText(FilterControl::Green, "-5");
  EXPECT_EQ(session.text(FilterControl::Green), "-5");
  EXPECT_EQ(session.text(FilterControl::Blue), "40");
}

TEST(FilterEditSession, SwitchesSetTheirOwnFieldAndShowFiltered) {
  // Pairs each switch with the FilterParams flag it should set, so the loop can check that no
  // other flag came on.
  const std::pair<FilterSwitch, bool FilterParams::*> switches[] = {
      {FilterSwitch::DarkCurrentFix, &FilterParams::darkCurrentFix},
      {FilterSwitch::HighIsoNoiseFilter, &FilterParams::highIsoNoiseFilter},
      {FilterSwitch::ExposureCorrection, &FilterParams::exposureCorrection},
      {FilterSwitch::BlemishCorrector, &FilterParams::blemishCorrector},
      {FilterSwitch::Mirror, &FilterParams::mirror}};
  for (const auto& [which, field] : switches) {
    SCOPED_TRACE(static_cast<int>(which));
    // A fresh session for each switch, so the count below sees only this switch's flag.
    FilterEditSession session;
    Notices notices(session);
    session.setSwitch(which, true);
    EXPECT_TRUE(session.switchOn(which));
    EXPECT_TRUE(session.params().*field);
    EXPECT_TRUE(session.filteredShown());
    EXPECT_TRUE(notices.last() & edit_changed::Values);
    int on = 0;
    // Counts the set flags across all five fields; exactly one means the switch touched no
    // neighbour.
    for (const auto& [other, otherField] : switches) on += session.params().*otherField ? 1 : 0;
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(session.hasUnappliedChanges());
  }
}

TEST(FilterEditSession, ClearGoesBackToTheNeutralFilterWithoutCropOrSpots) {
  FilterEditSession session;
  // Makes one edit of each kind (a value, a switch, a spot row with a non-default mode and a
  // dragged crop), so clear has something to reset in each.
  session.setText(FilterControl::Sharpen, "4");
  session.setSwitch(FilterSwitch::Mirror, true);
  session.setSpotRows({{"10", "10", "3"}});
  session.setSpotMode("Only when bad");
  session.pictureFiltered({200, 100});
  session.pressAt(20, 20);
  session.releaseAt(120, 80);
  ASSERT_TRUE(session.cropOn());
  // Built after the edits, so last() holds the mask that clear sends.
  Notices notices(session);
  session.clear();
  EXPECT_TRUE(isNeutral(session.params()));
  EXPECT_TRUE(session.params().blemishes.empty());
  // Clearing puts the spot mode back to Always.
  EXPECT_EQ(session.params().blemishMode, "Always");
  EXPECT_FALSE(session.frame().usable());
  EXPECT_FALSE(session.hasUnappliedChanges());
  // The list, the crop box and the picture all hear of it.
  EXPECT_EQ(notices.last() & (edit_changed::Spots | edit_changed::Crop | edit_changed::Frame),
            edit_changed::Spots | edit_changed::Crop | edit_changed::Frame);
}

// --- The dirty rule ---

struct DirtyCase {
  const char* name;
  std::function<void(FilterEditSession&)> edit;
  // Whether hasUnappliedChanges should report the edit.
  bool unapplied;
};

void PrintTo(const DirtyCase& c, std::ostream* os) {
  *os << c.name;
}

class DirtyRule : public ::testing::TestWithParam<DirtyCase> {};

// The rule compares what the filter would do against the last applied params; texts typed
// differently and the view shown do not count.
TEST_P(DirtyRule, LeavingAsksOnlyAboutWhatTheFilterDoes) {
  FilterEditSession session;
  // A picture size lets the crop-drag cases turn pixels into fractions.
  session.pictureFiltered({200, 100});
  GetParam().edit(session);
  EXPECT_EQ(session.hasUnappliedChanges(), GetParam().unapplied);
  // Applied, nothing is left to ask about.
  session.markApplied(session.params());
  EXPECT_FALSE(session.hasUnappliedChanges());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, DirtyRule,
    ::testing::Values(
        DirtyCase{"nothing", [](FilterEditSession&) {}, false},
        DirtyCase{"brightness", [](FilterEditSession& s) { s.setText(FilterControl::Brightness, "10"); }, true},
        DirtyCase{"rotation", [](FilterEditSession& s) { s.setText(FilterControl::Rotation, "90"); }, true},
        // The same value typed another way changes nothing.
        DirtyCase{"zero typed as 00", [](FilterEditSession& s) { s.setText(FilterControl::Contrast, "00"); }, false},
        DirtyCase{"a value and back",
                  [](FilterEditSession& s) {
                    // Going back to the applied value leaves nothing unapplied.
                    s.setText(FilterControl::Cyan, "30");
                    s.setText(FilterControl::Cyan, "0");
                  },
                  false},
        DirtyCase{"exposure switch", [](FilterEditSession& s) { s.setSwitch(FilterSwitch::ExposureCorrection, true); },
                  true},
        DirtyCase{"crop dragged",
                  [](FilterEditSession& s) {
                    s.pressAt(10, 10);
                    s.releaseAt(50, 60);
                  },
                  true},
        DirtyCase{"frame dragged, crop turned off",
                  [](FilterEditSession& s) {
                    s.pressAt(10, 10);
                    s.releaseAt(50, 60);
                    // With the crop off, the frame is kept only for display and does not change
                    // the filter.
                    s.setCropOn(false);
                  },
                  false},
        // Rows typed into the list turn the corrector on: they count.
        DirtyCase{"rows typed",
                  [](FilterEditSession& s) {
                    s.setSpotRows({{"5", "5", "2"}});
                  },
                  true},
        // Spots count only while the corrector is on, and only before a gap.
        DirtyCase{"rows typed, corrector switched off",
                  [](FilterEditSession& s) {
                    s.setSpotRows({{"5", "5", "2"}});
                    // With the corrector off the spots do nothing, so they stop counting.
                    s.setSwitch(FilterSwitch::BlemishCorrector, false);
                  },
                  false},
        DirtyCase{"a row typed after a gap",
                  [](FilterEditSession& s) {
                    // An empty first row is a gap, so the row after it is kept but not in force.
                    s.setSpotRows({{}, {"5", "5", "2"}});
                  },
                  false},
        DirtyCase{"spot clicked in the magnifier", [](FilterEditSession& s) { (void)s.addSpot(40, 30, "", true); },
                  true},
        DirtyCase{"filtered or original shown",
                  [](FilterEditSession& s) {
                    // Switching between the filtered and original views changes only what is
                    // shown.
                    s.showFiltered();
                    s.showOriginal();
                  },
                  false}),
    [](const auto& param) {
      // gtest names allow only letters, digits and underscores, so commas and spaces become
      // underscores.
      std::string name = param.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// --- Filters read and loaded ---

class FilterFiles : public ::testing::Test {
 protected:
  // Writes a cleared filter changed only in brightness, with a crop of 0.25 to 0.75 across and 0.1
  // to 0.5 down. parseFilterParams runs before the write so the working values match the texts.
  std::filesystem::path write(const char* name, int brightness) {
    FilterParams params;
    clearFilterParams(params);
    params.texts.brightness = std::to_string(brightness);
    params.cropLeft = 0.25;
    params.cropTop = 0.1;
    params.cropRight = 0.75;
    params.cropBottom = 0.5;
    parseFilterParams(params);
    const std::filesystem::path file = folder.path() / name;
    EXPECT_TRUE(writeFilterFile(file, params));
    return file;
  }
  test_support::TempDir folder;
};

TEST_F(FilterFiles, AnImagesFilterIsReadAsAppliedAndItsCropShowsAsAFrame) {
  FilterEditSession session;
  session.setText(FilterControl::Sharpen, "5");
  // The name follows filterFileOf: an underscore before the extension's dot, then .flt.
  const std::filesystem::path own = write("photo_.jpg.flt", 40);
  Notices notices(session);
  // The file replaces every text, so the sharpen typed earlier drops back to 0, and the read
  // counts as the applied filter.
  ASSERT_TRUE(session.readImageFilter(own, {}));
  EXPECT_EQ(session.text(FilterControl::Brightness), "40");
  EXPECT_EQ(session.text(FilterControl::Sharpen), "0");
  EXPECT_TRUE(session.filteredShown());
  EXPECT_TRUE(session.cropOn());
  EXPECT_FALSE(session.hasUnappliedChanges());
  EXPECT_TRUE(notices.last() & edit_changed::Applied);
  // The frame comes with the picture it is drawn on.
  EXPECT_FALSE(session.frame().usable());
  session.pictureFiltered({200, 100});
  // 0.25 and 0.75 of 200 give 50 and 150; 0.1 and 0.5 of 100 give 10 and 50.
  EXPECT_EQ(session.frame(), (CropFrame{50, 10, 150, 50}));
  session.setText(FilterControl::Brightness, "41");
  EXPECT_TRUE(session.hasUnappliedChanges());
}

TEST_F(FilterFiles, WithoutAFileTheGlobalFilterOrTheNeutralOneApplies) {
  const std::filesystem::path global = write("{L}global.flt", 70);
  const std::filesystem::path missing = folder.path() / "none_.jpg.flt";
  FilterEditSession session;
  // With no own file and the global filter on, the global brightness 70 is read and the call
  // reports true.
  EXPECT_TRUE(session.readImageFilter(missing, {true, global}));
  EXPECT_EQ(session.text(FilterControl::Brightness), "70");
  session.setText(FilterControl::Blue, "9");
  // With the global filter off as well, the call gives false. The session falls back to the
  // neutral filter, drops the typed blue and shows the original.
  EXPECT_FALSE(session.readImageFilter(missing, {false, global}));
  EXPECT_TRUE(isNeutral(session.params()));
  EXPECT_FALSE(session.filteredShown());
  EXPECT_FALSE(session.hasUnappliedChanges());
}

TEST_F(FilterFiles, ALoadedFilterIsShownButNotApplied) {
  FilterEditSession session;
  const std::filesystem::path saved = write("mine.flt", -20);
  // A loaded file fills the boxes and the view but is not the image's applied filter, so it counts
  // as unapplied.
  ASSERT_TRUE(session.loadFilterFile(saved));
  EXPECT_EQ(session.text(FilterControl::Brightness), "-20");
  EXPECT_TRUE(session.filteredShown());
  EXPECT_TRUE(session.hasUnappliedChanges());
  // A file that cannot be read changes nothing.
  session.setText(FilterControl::Red, "3");
  EXPECT_FALSE(session.loadFilterFile(folder.path() / "absent.flt"));
  EXPECT_EQ(session.text(FilterControl::Red), "3");
  EXPECT_EQ(session.text(FilterControl::Brightness), "-20");
}

TEST(FilterEditSession, LeavingPutsTheRotationBackAndDropsTheCrop) {
  FilterEditSession session;
  session.pictureFiltered({200, 100});
  session.setText(FilterControl::Rotation, "15");
  session.setText(FilterControl::Contrast, "5");
  session.pressAt(10, 10);
  session.releaseAt(60, 60);
  // endEditing undoes the rotation and drops the crop and its frame, while values such as contrast
  // stay.
  session.endEditing();
  EXPECT_EQ(session.text(FilterControl::Rotation), "0");
  EXPECT_EQ(session.params().working.rotation, 0);
  EXPECT_EQ(session.text(FilterControl::Contrast), "5");
  EXPECT_FALSE(session.cropOn());
  EXPECT_FALSE(session.frame().usable());
}

// --- The crop frame ---

TEST(CropDrag, CropNeedsAFrameAndTheDraggedFrameSetsIt) {
  FilterEditSession session;
  session.pictureFiltered({200, 100});
  // No frame has been drawn yet, so there is nothing to crop and the request is refused.
  EXPECT_FALSE(session.setCropOn(true));
  EXPECT_FALSE(session.cropOn());
  // Dragged right to left and bottom to top: the same crop.
  session.pressAt(150, 50);
  EXPECT_TRUE(session.dragging());
  session.dragTo(100, 30);
  EXPECT_FALSE(session.cropOn());  // not before the button is up
  // The frame is normalised: press (150, 50) and release (50, 10) give x 50 to 150 and y 10 to 50,
  // which on 200 x 100 are 0.25 to 0.75 and 0.1 to 0.5.
  session.releaseAt(50, 10);
  EXPECT_FALSE(session.dragging());
  EXPECT_TRUE(session.cropOn());
  EXPECT_DOUBLE_EQ(session.params().cropLeft, 0.25);
  EXPECT_DOUBLE_EQ(session.params().cropTop, 0.1);
  EXPECT_DOUBLE_EQ(session.params().cropRight, 0.75);
  EXPECT_DOUBLE_EQ(session.params().cropBottom, 0.5);
  // Off keeps the frame; on again takes the crop from it.
  EXPECT_TRUE(session.setCropOn(false));
  EXPECT_FALSE(session.cropOn());
  EXPECT_TRUE(session.frame().usable());
  // Turning the crop on again takes it from the kept frame.
  EXPECT_TRUE(session.setCropOn(true));
  EXPECT_DOUBLE_EQ(session.params().cropRight, 0.75);
}

TEST(CropDrag, ADragInsideTheFrameMovesItAndAClickThereKeepsIt) {
  FilterEditSession session;
  session.pictureFiltered({200, 100});
  session.pressAt(50, 10);
  session.releaseAt(150, 50);
  // A press inside the frame starts a move, not a new frame.
  session.pressAt(100, 30);
  // The drag offset (10, 5) from the press moves all four edges.
  session.dragTo(110, 35);
  EXPECT_EQ(session.frame(), (CropFrame{60, 15, 160, 55}));
  // The release offset is measured from the press, not from the last drag point: (20, 0) gives 70
  // to 170, that is 0.35 and 0.85 of the width.
  session.releaseAt(120, 30);
  EXPECT_EQ(session.frame(), (CropFrame{70, 10, 170, 50}));
  EXPECT_DOUBLE_EQ(session.params().cropLeft, 0.35);
  EXPECT_DOUBLE_EQ(session.params().cropRight, 0.85);
  // A click inside that does not move the frame leaves the crop as it is.
  const CropFrame before = session.frame();
  session.pressAt(100, 30);
  session.releaseAt(100, 30);
  EXPECT_EQ(session.frame(), before);
  EXPECT_TRUE(session.cropOn());
  // A click outside without a drag: no frame, no crop.
  session.pressAt(5, 90);
  session.releaseAt(5, 90);
  EXPECT_FALSE(session.frame().usable());
  EXPECT_FALSE(session.cropOn());
}

TEST(CropDrag, ATypedRotationDropsACropThatIsOnButKeepsAFrameThatIsOff) {
  FilterEditSession session;
  session.pictureFiltered({200, 100});
  session.pressAt(10, 10);
  session.releaseAt(60, 60);
  Notices notices(session);
  // The crop was on, so the typed rotation drops the crop and the frame alike and sends a Crop
  // notice.
  session.setText(FilterControl::Rotation, "5");
  EXPECT_TRUE(session.rotationChanged());
  EXPECT_FALSE(session.cropOn());
  EXPECT_FALSE(session.frame().usable());
  EXPECT_TRUE(notices.last() & edit_changed::Crop);
  // The picture filtered again shows the rotation.
  session.pictureFiltered({210, 120});
  EXPECT_FALSE(session.rotationChanged());
  session.pressAt(10, 10);
  session.releaseAt(60, 60);
  // The crop is off this time, so the rotation below leaves the frame in place.
  ASSERT_TRUE(session.setCropOn(false));
  session.setText(FilterControl::Rotation, "6");
  EXPECT_TRUE(session.frame().usable());
}

TEST(CropDrag, OriginalDropsTheCropAndAResizedPictureKeepsTheFrameInPlace) {
  FilterEditSession session;
  session.pictureFiltered({200, 100});
  session.pressAt(20, 10);
  session.releaseAt(100, 50);
  // The window made the picture at twice the size.
  session.pictureFiltered({400, 200});
  // rescaleFrame is given the old size. The frame scales by 400/200 and 200/100, doubling, while
  // the fractions stay put: 200 of 400 is still 0.5.
  session.rescaleFrame({200, 100});
  EXPECT_EQ(session.frame(), (CropFrame{40, 20, 200, 100}));
  EXPECT_DOUBLE_EQ(session.params().cropRight, 0.5);
  // Showing the original drops the crop and its frame.
  session.showOriginal();
  EXPECT_FALSE(session.filteredShown());
  EXPECT_FALSE(session.cropOn());
  EXPECT_FALSE(session.frame().usable());
}

// --- Blemish spots ---

TEST(Spots, AClickedSpotTakesTheRadiusAboveAndTurnsTheCorrectorOn) {
  FilterEditSession session;
  Notices notices(session);
  // addSpot returns the row index; the first row keeps the given radius -5.
  EXPECT_EQ(session.addSpot(400, 300, "-5", true), 0);
  // An empty radius copies the radius of the row above, so this row also gets -5.
  EXPECT_EQ(session.addSpot(100, 80, "", true), 1);
  EXPECT_EQ(session.params().blemishes, (Rows{{"400", "300", "-5"}, {"100", "80", "-5"}}));
  EXPECT_TRUE(session.params().blemishCorrector);
  EXPECT_EQ(session.params().blemishCount(), 2);
  EXPECT_TRUE(session.filteredShown());
  EXPECT_TRUE(notices.last() & edit_changed::Spots);
  // A drag of radius 0 only takes its row: the corrector stays as it was.
  FilterEditSession other;
  // With no row above, the radius defaults to 3.
  EXPECT_EQ(other.addSpot(10, 20, "", false), 0);
  EXPECT_EQ(other.params().blemishes, (Rows{{"10", "20", "3"}}));
  EXPECT_FALSE(other.params().blemishCorrector);
  EXPECT_FALSE(other.filteredShown());
}

TEST(Spots, TypedRowsSetTheCorrectorAndRowsAfterAGapAreKeptButNotInForce) {
  FilterEditSession session;
  // The empty middle row is a gap: spotCount counts only the row before it, while all three rows
  // are kept.
  session.setSpotRows({{"1", "1", "4"}, {}, {"9", "9", "2"}});
  EXPECT_EQ(session.params().spotCount, 1);
  EXPECT_EQ(session.params().blemishes.size(), 3u);
  EXPECT_TRUE(session.params().blemishCorrector);
  EXPECT_TRUE(session.filteredShown());
  // A new spot fills the gap and brings the rows after it into force.
  EXPECT_EQ(session.addSpot(5, 5, "", false), 1);
  EXPECT_EQ(session.params().blemishes[1], (BlemishSpot{"5", "5", "4"}));
  EXPECT_EQ(session.params().spotCount, 3);
  // Switched off by hand, the list's closing turns it on again.
  session.setSwitch(FilterSwitch::BlemishCorrector, false);
  session.confirmSpots();
  EXPECT_TRUE(session.params().blemishCorrector);
  // No spot before the first gap: off.
  session.setSpotRows({{}, {"9", "9", "2"}});
  EXPECT_FALSE(session.params().blemishCorrector);
  session.confirmSpots();
  EXPECT_FALSE(session.params().blemishCorrector);
  // The mode is stored exactly as given.
  session.setSpotMode("Only when bad");
  EXPECT_EQ(session.params().blemishMode, "Only when bad");
}

TEST(FilterEditSession, ARemovedListenerHearsNoMore) {
  FilterEditSession session;
  int heard = 0;
  // addListener returns the id that removeListener takes.
  const int id = session.addListener([&heard](EditChanges) { ++heard; });
  session.showFiltered();
  session.removeListener(id);
  session.showOriginal();
  // Only the showFiltered notice, sent before the removal, was heard.
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace lumora::enhance
