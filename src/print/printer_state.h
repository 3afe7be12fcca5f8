#pragma once

// A printer queue's state as the print scheduler (CUPS) reports it: idle,
// printing or stopped, whether it takes jobs, and the reasons it gives
// (IPP printer-state-reasons keywords such as "media-empty-error"), with
// the words a user reads for each.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::print {

enum class PrinterActivity {
  Unknown,  // not read, or the queue could not be asked
  Idle,
  Printing,
  Stopped,
};

struct PrinterState {
  std::string printer;  // the queue's name
  // The scheduler answered and knows the queue.
  bool found = false;
  // The scheduler answered that it has no queue of that name.
  bool gone = false;
  PrinterActivity activity = PrinterActivity::Unknown;
  bool acceptingJobs = true;
  // The reason keywords as reported, "none" left out.
  std::vector<std::string> reasons;
  // The scheduler's own message ("Paused by the administrator"); may be empty.
  std::string message;
  // Why the state could not be read (no scheduler, no such queue); empty
  // when it was.
  std::string failure;
  friend bool operator==(const PrinterState&, const PrinterState&) = default;
};

// The words for one reason keyword: "media-empty-error" -> "out of paper",
// "marker-supply-low-warning" -> "ink or toner low". The "-error",
// "-warning" and "-report" endings make no difference to the words; a
// keyword without words of its own is given with its hyphens as blanks.
[[nodiscard]] std::string reasonText(std::string_view keyword);

// "idle", "printing", "stopped" or "unknown".
[[nodiscard]] std::string activityText(PrinterActivity activity);

// The line the status bar shows: "Printer LumoraPDF: stopped (paused; out
// of paper)" or "Printer LumoraPDF: idle"; for a queue that could not be
// read, why.
[[nodiscard]] std::string stateText(const PrinterState& state);

// Why pages sent to the queue now would only pile up: it is stopped, takes
// no jobs, or is gone. std::nullopt while it can print, and while its
// state could not be read for another reason (the scheduler may be busy; a
// job sent then fails on its own terms).
[[nodiscard]] std::optional<std::string> holdReason(const PrinterState& state);

// Asks the scheduler for the queue's state now; waits at most a few
// seconds for an answer. Safe on any thread.
[[nodiscard]] PrinterState readPrinterState(const std::string& printer);

}  // namespace lumora::print
