// A printer queue's state in words: each reason keyword the scheduler
// reports, the status line made of them, and when pages are held.

#include "print/printer_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "print/printer_jobs.h"

namespace lumora::print {
namespace {

// One parameter: a scheduler reason keyword and the words expected for it.
struct ReasonCase {
  const char* keyword;
  const char* words;
};

// Lets gtest name a failing parameter by its keyword.
void PrintTo(const ReasonCase& c, std::ostream* out) {
  *out << c.keyword;
}

class ReasonWords : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ReasonWords, ReadAsAUserSaysThem) {
  EXPECT_EQ(reasonText(GetParam().keyword), GetParam().words);
}

// "media-empty" reads like "media-empty-error". For an unknown keyword the "-error" suffix is
// dropped and hyphens become spaces.
INSTANTIATE_TEST_SUITE_P(
    Keywords, ReasonWords,
    ::testing::Values(ReasonCase{"media-empty-error", "out of paper"}, ReasonCase{"media-empty", "out of paper"},
                      ReasonCase{"media-needed-warning", "paper needed"}, ReasonCase{"media-jam-error", "paper jam"},
                      ReasonCase{"marker-supply-low-warning", "ink or toner low"},
                      ReasonCase{"marker-supply-empty-error", "out of ink or toner"},
                      ReasonCase{"toner-low-report", "toner low"}, ReasonCase{"offline-report", "offline"},
                      ReasonCase{"paused", "paused"}, ReasonCase{"cover-open-error", "cover open"},
                      ReasonCase{"cups-missing-filter-warning", "a printer driver program is missing"},
                      ReasonCase{"timed-out", "not responding"},
                      // Unknown keywords still read as words.
                      ReasonCase{"com.vendor-ink-cartridge-absent-error", "com.vendor ink cartridge absent"}));

// The text has the form "Printer <name>: <activity> (reasons; message)". holdReason gives that
// text when pages must wait, and nothing while the printer is idle or printing normally.
TEST(PrinterStateText, NamesTheQueueTheStateAndEachReasonOnce) {
  PrinterState state;
  state.printer = "LumoraPDF";
  state.found = true;
  state.activity = PrinterActivity::Idle;
  EXPECT_EQ(stateText(state), "Printer LumoraPDF: idle");
  EXPECT_EQ(holdReason(state), std::nullopt);

  state.activity = PrinterActivity::Printing;
  state.reasons = {"marker-supply-low-warning"};
  EXPECT_EQ(stateText(state), "Printer LumoraPDF: printing (ink or toner low)");
  EXPECT_EQ(holdReason(state), std::nullopt);

  state.activity = PrinterActivity::Stopped;
  // "media-path-jam" adds no second "paper jam".
  state.reasons = {"paused", "media-jam-error", "media-path-jam"};
  state.message = "Jammed in tray 2";
  EXPECT_EQ(stateText(state), "Printer LumoraPDF: stopped (paused; paper jam; Jammed in tray 2)");
  EXPECT_EQ(holdReason(state), stateText(state));

  // A message that says what a reason says is not said twice.
  state.reasons = {"paused"};
  state.message = "paused";
  EXPECT_EQ(stateText(state), "Printer LumoraPDF: stopped (paused)");

  state = {};
  state.printer = "LumoraPDF";
  state.found = true;
  state.activity = PrinterActivity::Idle;
  // A queue that refuses jobs holds pages even while idle.
  state.acceptingJobs = false;
  EXPECT_EQ(stateText(state), "Printer LumoraPDF: idle (not taking jobs)");
  EXPECT_NE(holdReason(state), std::nullopt);
}

// A failure holds only when the queue is marked gone. With no printer, the state reads "(none
// chosen): unknown".
TEST(PrinterStateText, HoldsForAQueueThatIsGoneButNotForASchedulerThatDidNotAnswer) {
  PrinterState gone;
  gone.printer = "Old";
  gone.gone = true;
  gone.failure = "there is no such printer queue";
  EXPECT_EQ(stateText(gone), "Printer Old: there is no such printer queue");
  EXPECT_EQ(holdReason(gone), stateText(gone));

  PrinterState silent;
  silent.printer = "Busy";
  silent.failure = "the print scheduler does not answer";
  EXPECT_EQ(holdReason(silent), std::nullopt);
  EXPECT_EQ(stateText(PrinterState{}), "Printer (none chosen): unknown");
}

// The argument is scheduler configuration text. The named group exists nowhere, so only the
// superuser passes.
TEST(PrinterAdministration, FollowsTheSchedulersSystemGroups) {
  // The superuser may always; others only as members of a named group.
  if (::geteuid() == 0) {
    EXPECT_TRUE(mayAdministerPrinters("SystemGroup nosuchgroupanywhere\n"));
  } else {
    EXPECT_FALSE(mayAdministerPrinters("SystemGroup nosuchgroupanywhere\n"));
  }
}

}  // namespace
}  // namespace lumora::print
