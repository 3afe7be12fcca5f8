/*
 * Turns a CUPS printer queue's state into text for the user and decides when pages should be held
 * back. readPrinterState asks the scheduler over IPP for four printer attributes and fills a
 * PrinterState. stateText builds the status line from it, using activityText and reasonText;
 * reasonText maps reason keywords through a fixed table after stripping a severity ending.
 * holdReason reuses stateText as its reason text.
 */
#include "print/printer_state.h"

#include <array>
#include <utility>

#include "print/cups_connection.h"

namespace lumora::print {

namespace {

// Keywords are looked up by exact match after their severity ending is removed. Several share
// words: media-jam and media-path-jam both read as paper jam.
constexpr std::array<std::pair<std::string_view, std::string_view>, 43> kReasonWords{{
    {"other", "a printer problem"},
    {"media-empty", "out of paper"},
    {"media-needed", "paper needed"},
    {"media-low", "paper low"},
    {"media-jam", "paper jam"},
    {"media-path-jam", "paper jam"},
    {"marker-supply-low", "ink or toner low"},
    {"marker-supply-empty", "out of ink or toner"},
    {"toner-low", "toner low"},
    {"toner-empty", "out of toner"},
    {"marker-waste-almost-full", "waste ink or toner container almost full"},
    {"marker-waste-full", "waste ink or toner container full"},
    {"developer-low", "developer low"},
    {"developer-empty", "out of developer"},
    {"offline", "offline"},
    {"paused", "paused"},
    {"moving-to-paused", "pausing"},
    {"stopping", "stopping"},
    {"shutdown", "shutting down"},
    {"timed-out", "not responding"},
    {"connecting-to-device", "connecting to the printer"},
    {"cover-open", "cover open"},
    {"door-open", "door open"},
    {"interlock-open", "a cover or door is open"},
    {"input-tray-missing", "paper tray missing"},
    {"output-tray-missing", "output tray missing"},
    {"output-area-almost-full", "output tray almost full"},
    {"output-area-full", "output tray full"},
    {"fuser-over-temp", "fuser too hot"},
    {"fuser-under-temp", "warming up"},
    {"opc-near-eol", "drum nearly worn out"},
    {"opc-life-over", "drum worn out"},
    {"spool-area-full", "no room left to hold jobs"},
    {"hold-new-jobs", "holding new jobs"},
    {"deactivated", "switched off by the administrator"},
    {"cups-missing-filter", "a printer driver program is missing"},
    {"cups-insecure-filter", "a printer driver program is not trusted"},
    {"cups-waiting-for-job-completed", "finishing a job"},
    {"cups-remote-pending", "waiting for the remote printer"},
    {"cups-remote-pending-held", "the remote printer holds the job"},
    {"cups-remote-stopped", "the remote printer is stopped"},
    {"cups-remote-unknown", "the remote printer's state is unknown"},
    {"printer-restarted", "restarted"},
}};

constexpr std::array<std::string_view, 3> kSeverities{"-error", "-warning", "-report"};

// Strips at most one ending, tried in the order of kSeverities, and only from a keyword longer
// than the ending. So media-empty-error becomes media-empty, while a bare -error is kept as it is.
std::string_view withoutSeverity(std::string_view keyword) {
  for (std::string_view severity : kSeverities) {
    if (keyword.size() > severity.size() && keyword.substr(keyword.size() - severity.size()) == severity) {
      return keyword.substr(0, keyword.size() - severity.size());
    }
  }
  return keyword;
}

}  // namespace

std::string reasonText(std::string_view keyword) {
  const std::string_view bare = withoutSeverity(keyword);
  for (const auto& [known, words] : kReasonWords) {
    if (bare == known) return std::string(words);
  }
  // A vendor's or a newer keyword still reads as words.
  std::string words(bare);
  // Each hyphen and underscore becomes a blank, so vendor-tray_low reads as vendor tray low.
  for (char& c : words) {
    if (c == '-' || c == '_') c = ' ';
  }
  return words;
}

std::string activityText(PrinterActivity activity) {
  switch (activity) {
    case PrinterActivity::Idle: return "idle";
    case PrinterActivity::Printing: return "printing";
    case PrinterActivity::Stopped: return "stopped";
    // Unknown, and any value outside the enumerators, both end as unknown.
    case PrinterActivity::Unknown: break;
  }
  return "unknown";
}

std::string stateText(const PrinterState& state) {
  const std::string name = "Printer " + (state.printer.empty() ? std::string("(none chosen)") : state.printer);
  // A failure to read replaces the activity and every reason, giving a line such as Printer X:
  // there is no such printer queue.
  if (!state.failure.empty()) return name + ": " + state.failure;
  std::string text = name + ": " + activityText(state.activity);
  std::vector<std::string> said;
  for (const std::string& reason : state.reasons) {
    std::string words = reasonText(reason);
    bool repeated = false;
    // Words already said are skipped. A stopped queue that takes no jobs, with reasons paused,
    // media-empty-error and media-empty-warning, gives stopped (paused; out of paper; not taking
    // jobs).
    for (const std::string& earlier : said) repeated = repeated || earlier == words;
    if (!repeated) said.push_back(std::move(words));
  }
  if (!state.acceptingJobs) said.emplace_back("not taking jobs");
  // The scheduler's own message names what the keywords cannot (the text
  // an administrator gave when stopping the queue), unless it only repeats them.
  if (!state.message.empty()) {
    bool repeated = false;
    for (const std::string& words : said) repeated = repeated || words == state.message;
    if (!repeated) said.push_back(state.message);
  }
  if (said.empty()) return text;
  text += " (";
  // Entries are joined with semicolons inside one pair of parentheses; when nothing was said, the
  // line ends at the activity.
  for (size_t i = 0; i < said.size(); ++i) text += (i == 0 ? "" : "; ") + said[i];
  return text + ")";
}

std::optional<std::string> holdReason(const PrinterState& state) {
  if (state.printer.empty()) return std::nullopt;
  // A queue that is gone takes no page; a scheduler that does not answer
  // this once is no reason to hold.
  if (state.gone) return stateText(state);
  // A gone queue also has a failure set, which is why gone is checked first; any other failure
  // gives no reason to hold.
  if (!state.failure.empty()) return std::nullopt;
  if (state.activity == PrinterActivity::Stopped || !state.acceptingJobs) return stateText(state);
  return std::nullopt;
}

PrinterState readPrinterState(const std::string& printer) {
  PrinterState state;
  state.printer = printer;
  if (printer.empty()) {
    state.failure = "no printer chosen";
    return state;
  }
  const cups_detail::CupsConnection connection;
  if (connection.http() == nullptr) {
    state.failure = "the print scheduler does not answer";
    return state;
  }
  ipp_t* request = cups_detail::cupsApi().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  const std::string uri = cups_detail::printerUri(printer);
  cups_detail::cupsApi().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  static const char* const kWanted[] = {"printer-state", "printer-state-reasons", "printer-state-message",
                                        "printer-is-accepting-jobs"};
  // The count 4 has to match the number of entries in kWanted.
  cups_detail::cupsApi().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr,
                                       kWanted);
  ipp_t* response = cups_detail::cupsApi().cupsDoRequest(connection.http(), request, "/");
  if (response == nullptr || !cups_detail::lastRequestOk()) {
    // Only a not-found status marks the queue gone. Any other error keeps gone false and records
    // the scheduler's last error text.
    state.gone = cups_detail::cupsApi().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    state.failure = state.gone ? "there is no such printer queue" : cups_detail::lastError();
    cups_detail::cupsApi().ippDelete(response);
    return state;
  }
  // Each attribute below is optional, and a missing one leaves its default, so activity stays
  // Unknown and acceptingJobs stays true.
  state.found = true;
  if (ipp_attribute_t* attribute = cups_detail::cupsApi().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
    switch (cups_detail::cupsApi().ippGetInteger(attribute, 0)) {
      case IPP_PSTATE_IDLE: state.activity = PrinterActivity::Idle; break;
      case IPP_PSTATE_PROCESSING: state.activity = PrinterActivity::Printing; break;
      case IPP_PSTATE_STOPPED: state.activity = PrinterActivity::Stopped; break;
      // Any other printer-state value leaves the activity Unknown.
      default: break;
    }
  }
  if (ipp_attribute_t* attribute =
          cups_detail::cupsApi().ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < cups_detail::cupsApi().ippGetCount(attribute); ++i) {
      const char* keyword = cups_detail::cupsApi().ippGetString(attribute, i, nullptr);
      // The keyword none stands for no reasons and is dropped, as are null strings.
      if (keyword != nullptr && std::string_view(keyword) != "none") state.reasons.emplace_back(keyword);
    }
  }
  if (ipp_attribute_t* attribute =
          cups_detail::cupsApi().ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
    // Only the first value of the message attribute is taken.
    if (const char* message = cups_detail::cupsApi().ippGetString(attribute, 0, nullptr)) state.message = message;
  }
  if (ipp_attribute_t* attribute =
          cups_detail::cupsApi().ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
    state.acceptingJobs = cups_detail::cupsApi().ippGetBoolean(attribute, 0) != 0;
  }
  // The response is deleted on the error path as well as here.
  cups_detail::cupsApi().ippDelete(response);
  return state;
}

}  // namespace lumora::print
