#pragma once

// The user's own jobs on a printer queue as the print scheduler (CUPS)
// keeps them, and what the user may do with them: cancel one, print one
// again, and resume a stopped queue where the scheduler lets the user.
// Every call asks the scheduler at once and waits a few seconds at most;
// safe on any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"

namespace lumora::print {

enum class JobActivity {
  Pending,  // waiting for the printer (also held jobs)
  Printing,
  Stopped,  // the job or its queue stopped it
  Completed,
  Cancelled,
  Aborted,
};

// "pending", "printing", "stopped", "completed", "cancelled", "aborted".
[[nodiscard]] std::string jobActivityText(JobActivity activity);

struct PrinterJob {
  int id = 0;
  std::string printer;
  std::string title;
  JobActivity activity = JobActivity::Pending;
  int64_t createdAt = 0;  // seconds since the epoch
  // Whether Cancel can still act on it.
  [[nodiscard]] bool active() const {
    return activity == JobActivity::Pending || activity == JobActivity::Printing || activity == JobActivity::Stopped;
  }
};

struct PrinterJobs {
  std::vector<PrinterJob> jobs;  // newest first, at most `kMostJobs`
  std::string failure;           // why they could not be read; empty when they were
};
inline constexpr size_t kMostJobs = 200;

// This user's jobs on `printer` (every queue when empty), finished ones too.
[[nodiscard]] PrinterJobs readPrinterJobs(const std::string& printer);

// Cancels the job; the failure names the job and the scheduler's reason.
[[nodiscard]] Status cancelPrinterJob(const std::string& printer, int id);
// Prints a kept job again (the scheduler keeps a job's pages for a while
// after it is done); the failure says when it no longer has them.
[[nodiscard]] Status reprintPrinterJob(const std::string& printer, int id);
// Lets a stopped queue print again; refused unless the user administers
// printers.
[[nodiscard]] Status resumePrinter(const std::string& printer);

// Whether this user may resume a queue: the superuser, or a member of one
// of the scheduler's administrator groups (SystemGroup of
// `cupsFilesConf`'s content; "lpadmin sys root" when it names none).
[[nodiscard]] bool mayAdministerPrinters(const std::string& cupsFilesConf);
// The same with the system's /etc/cups/cups-files.conf.
[[nodiscard]] bool mayAdministerPrinters();

}  // namespace lumora::print
