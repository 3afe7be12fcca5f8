/*
 * Sends a file to the print system by running lp in a child process. jobTitle and pageJobTitle
 * build job titles. sendToPrinterQueue builds lp's arguments, collects what the child writes to
 * standard error through a pipe, waits for it to exit, and turns a missing lp or a nonzero exit
 * status into a failure naming the queue.
 */
#include "print/printer_queue_job.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace lumora::print {

namespace fs = std::filesystem;

namespace {

// What a child that could not start lp says, so that the failure reads as
// a missing program instead of lp's exit status.
constexpr char kLpMissing[] = "lumora: lp is not installed";

}  // namespace

std::string jobTitle(const queue::PrintQueue& queue) {
  if (queue.empty()) return "Lumora";
  // The title is entry(1)'s file name without its directory; three entries give, for example,
  // "a.jpg and 2 more photos".
  std::string title = std::filesystem::path(queue.entry(1).fileName).filename().string();
  const int more = queue.entryCount() - 1;
  if (more > 0) title += " and " + std::to_string(more) + (more == 1 ? " more photo" : " more photos");
  return title;
}

std::string pageJobTitle(const PrinterQueueJob& job, int sent) {
  // For example, title "x", firstPage 3, sent 1 and pageCount 8 give "x page 4 of 8".
  std::string title = job.title + " page " + std::to_string(job.firstPage + sent);
  if (job.pageCount > 0) title += " of " + std::to_string(job.pageCount);
  return title;
}

Status sendToPrinterQueue(const PrinterQueueJob& job, const std::string& jobTitle, const fs::path& file) {
  // Without a queue name lp takes the system's default queue; "-d" with an
  // empty name would refuse the job.
  const std::string named = job.printer.empty() ? std::string("(the default queue)") : job.printer;
  std::vector<std::string> args{"lp", "-s"};
  if (!job.printer.empty()) args.insert(args.end(), {"-d", job.printer});
  args.insert(args.end(), {"-t", jobTitle});
  // One copy or fewer adds no -n option.
  if (job.copies > 1) args.insert(args.end(), {"-n", std::to_string(job.copies)});
  for (const std::string& option : job.options) args.insert(args.end(), {"-o", option});
  args.push_back(file.string());
  std::vector<char*> argv;
  // argv points into the strings in args, so args must outlive the execvp call.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // lp's own words say why a job was refused; they go into the message.
  int errors[2] = {-1, -1};
  // With O_CLOEXEC the pipe's own descriptors close when lp starts, leaving only the stderr copy
  // made by dup2 open in the child.
  if (::pipe2(errors, O_CLOEXEC) != 0) return Status::failure("printer " + named + ": cannot start lp");
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(errors[0]);
    ::close(errors[1]);
    return Status::failure("printer " + named + ": cannot start lp");
  }
  if (child == 0) {
    ::dup2(errors[1], STDERR_FILENO);
    ::execvp("lp", argv.data());
    // The marker is written only when exec found no lp program, followed by exit status 127.
    if (errno == ENOENT) (void)!::write(STDERR_FILENO, kLpMissing, sizeof kLpMissing - 1);
    ::_exit(127);
  }
  ::close(errors[1]);
  std::string said;
  char buffer[512];
  for (;;) {
    const ssize_t got = ::read(errors[0], buffer, sizeof buffer);
    if (got > 0) {
      // Reading continues past the cap so the child never blocks on a full pipe; only about the
      // first 4 KiB is kept.
      if (said.size() < 4096) said.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(errors[0]);
  int status = 0;
  // The wait is retried after interruptions; any other error loses the child's status.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Status::failure("printer " + named + ": lp was lost");
  }
  // Both status 127 and the exact marker are required, since lp itself could exit with 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && said == kLpMissing) {
    return Status::failure("printer " + named +
                           ": lp is not installed, so nothing can be sent to a printer (the cups-client package "
                           "provides it)");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ')) said.pop_back();
    std::string message = "printer " + named + ": lp could not queue the job (exit status " +
                          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    if (!said.empty()) message += ": " + said;
    return Status::failure(message);
  }
  return {};
}

}  // namespace lumora::print
