/*
 * Talks to the CUPS scheduler through the cups_detail connection and API wrappers, with each call
 * opening its own connection. readPrinterJobs lists jobs and maps IPP job states onto JobActivity.
 * Cancel, reprint and resume each send a single IPP operation through simpleRequest, which turns a
 * refusal into a Status naming the action and the scheduler's reason. mayAdministerPrinters
 * decides from the process's effective user, its groups and the SystemGroup lines of
 * cups-files.conf whether resuming a queue is permitted.
 */
#include "print/printer_jobs.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "common/line_file.h"
#include "print/cups_connection.h"

namespace lumora::print {

namespace {

JobActivity activityOf(ipp_jstate_t state) {
  switch (state) {
    case IPP_JSTATE_PENDING:
    // Held jobs are reported as pending.
    case IPP_JSTATE_HELD: return JobActivity::Pending;
    case IPP_JSTATE_PROCESSING: return JobActivity::Printing;
    case IPP_JSTATE_STOPPED: return JobActivity::Stopped;
    case IPP_JSTATE_CANCELED: return JobActivity::Cancelled;
    case IPP_JSTATE_ABORTED: return JobActivity::Aborted;
    case IPP_JSTATE_COMPLETED: return JobActivity::Completed;
  }
  // This is reached only for a state value outside the listed cases.
  return JobActivity::Pending;
}

std::string jobName(const std::string& printer, int id) {
  // For example, printer "office" and id 12 give "job office-12", and an empty printer gives "job
  // 12".
  return "job " + (printer.empty() ? std::string() : printer + "-") + std::to_string(id);
}

// Sends a request about `printer` (and job `id` when not 0) to `path`.
Status simpleRequest(ipp_op_t operation, const std::string& printer, int id, const char* path,
                     const std::string& what) {
  const cups_detail::CupsConnection connection;
  // A null http handle means no connection to the scheduler could be made.
  if (connection.http() == nullptr) return Status::failure(what + ": the print scheduler does not answer");
  ipp_t* request = cups_detail::cupsApi().ippNewRequest(operation);
  const std::string uri = cups_detail::printerUri(printer);
  cups_detail::cupsApi().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  // An id of 0 makes the request about the printer alone, as resumePrinter sends it.
  if (id > 0) cups_detail::cupsApi().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
  cups_detail::cupsApi().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                                      cups_detail::cupsApi().cupsUser());
  // The reply is deleted at once; success and the status are read afterwards through lastRequestOk
  // and cupsLastError.
  cups_detail::cupsApi().ippDelete(cups_detail::cupsApi().cupsDoRequest(connection.http(), request, path));
  if (cups_detail::lastRequestOk()) return {};
  const ipp_status_t status = cups_detail::cupsApi().cupsLastError();
  // Permission and authentication refusals get their own wording so the user sees the cause is
  // their rights, not the job.
  if (status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
      status == IPP_STATUS_ERROR_NOT_AUTHENTICATED) {
    return Status::failure(what + ": not allowed for this user (" + cups_detail::lastError() + ")");
  }
  return Status::failure(what + ": " + cups_detail::lastError());
}

}  // namespace

std::string jobActivityText(JobActivity activity) {
  switch (activity) {
    case JobActivity::Pending: return "pending";
    case JobActivity::Printing: return "printing";
    case JobActivity::Stopped: return "stopped";
    case JobActivity::Completed: return "completed";
    case JobActivity::Cancelled: return "cancelled";
    case JobActivity::Aborted: return "aborted";
  }
  return "pending";
}

PrinterJobs readPrinterJobs(const std::string& printer) {
  PrinterJobs read;
  const cups_detail::CupsConnection connection;
  if (connection.http() == nullptr) {
    read.failure = "the print scheduler does not answer";
    return read;
  }
  cups_job_t* jobs = nullptr;
  // Passing 1 asks for this user's jobs only, and CUPS_WHICHJOBS_ALL includes finished jobs as
  // well as active ones.
  const int count = cups_detail::cupsApi().cupsGetJobs2(
      connection.http(), &jobs, printer.empty() ? nullptr : printer.c_str(), 1, CUPS_WHICHJOBS_ALL);
  // A negative count signals failure; the scheduler's last error becomes the failure text.
  if (count < 0) {
    read.failure = cups_detail::lastError();
    return read;
  }
  for (int i = 0; i < count; ++i) {
    PrinterJob job;
    job.id = jobs[i].id;
    // A null destination or title becomes an empty string.
    job.printer = jobs[i].dest != nullptr ? jobs[i].dest : "";
    job.title = jobs[i].title != nullptr ? jobs[i].title : "";
    job.activity = activityOf(jobs[i].state);
    job.createdAt = static_cast<int64_t>(jobs[i].creation_time);
    read.jobs.push_back(std::move(job));
  }
  // The strings were copied into each PrinterJob above, so freeing the CUPS array here leaves the
  // results intact.
  cups_detail::cupsApi().cupsFreeJobs(count, jobs);
  // Jobs are sorted by descending id, which the header calls newest first.
  std::sort(read.jobs.begin(), read.jobs.end(), [](const PrinterJob& a, const PrinterJob& b) { return a.id > b.id; });
  // Only the kMostJobs highest ids are kept.
  if (read.jobs.size() > kMostJobs) read.jobs.resize(kMostJobs);
  return read;
}

Status cancelPrinterJob(const std::string& printer, int id) {
  return simpleRequest(IPP_OP_CANCEL_JOB, printer, id, "/jobs/", "Cancel " + jobName(printer, id));
}

Status reprintPrinterJob(const std::string& printer, int id) {
  const std::string what = "Reprint " + jobName(printer, id);
  Status sent = simpleRequest(IPP_OP_RESTART_JOB, printer, id, "/jobs/", what);
  // When the restart fails with IPP_STATUS_ERROR_NOT_POSSIBLE, the scheduler no longer holds the
  // job's pages, so the user is told to print the photos again.
  if (!sent.ok() && cups_detail::cupsApi().cupsLastError() == IPP_STATUS_ERROR_NOT_POSSIBLE) {
    return Status::failure(what + ": the printer queue no longer keeps its pages; print the photos again");
  }
  return sent;
}

Status resumePrinter(const std::string& printer) {
  // Printer operations go to the /admin/ path and carry no job id.
  return simpleRequest(IPP_OP_RESUME_PRINTER, printer, 0, "/admin/", "Resume printer " + printer);
}

bool mayAdministerPrinters(const std::string& cupsFilesConf) {
  // The superuser is allowed without reading the configuration.
  if (::geteuid() == 0) return true;
  std::vector<std::string> groups;
  std::istringstream lines(cupsFilesConf);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key;
    // Only lines whose first word is SystemGroup count; several such lines add their groups
    // together.
    if (!(words >> key) || key != "SystemGroup") continue;
    std::string group;
    while (words >> group) {
      // Groups may be separated by commas as well as blanks.
      std::istringstream parts(group);
      std::string part;
      while (std::getline(parts, part, ',')) {
        // For example, "SystemGroup lpadmin,wheel sys" yields lpadmin, wheel and sys; empty pieces
        // from doubled commas are skipped.
        if (!part.empty()) groups.push_back(part);
      }
    }
  }
  // These defaults apply when the content names no group, including when it is empty.
  if (groups.empty()) groups = {"lpadmin", "sys", "root"};
  // getgroups(0, nullptr) returns the number of supplementary groups; a failure of -1 is held at
  // 0, and one spare slot is added.
  std::vector<gid_t> mine(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)) + 1);
  const int count = ::getgroups(static_cast<int>(mine.size()) - 1, mine.data());
  // The vector is trimmed to the count actually returned, or emptied if that call failed.
  mine.resize(static_cast<size_t>(std::max(count, 0)));
  // The effective group is added because it need not appear among the supplementary groups.
  mine.push_back(::getegid());
  for (const std::string& name : groups) {
    const group* found = ::getgrnam(name.c_str());
    // Group names unknown to the system are skipped.
    if (found != nullptr && std::find(mine.begin(), mine.end(), found->gr_gid) != mine.end()) return true;
  }
  return false;
}

bool mayAdministerPrinters() {
  // A missing or unreadable file gives empty content, so the default groups apply.
  return mayAdministerPrinters(readWholeFile("/etc/cups/cups-files.conf").value_or(""));
}

}  // namespace lumora::print
