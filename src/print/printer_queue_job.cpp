#include "print/printer_queue_job.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace lumora::print {

namespace fs = std::filesystem;

Status sendToPrinterQueue(const PrinterQueueJob& job, const std::string& jobTitle, const fs::path& file) {
  std::vector<std::string> args{"lp", "-s", "-d", job.printer, "-t", jobTitle};
  if (job.copies > 1) args.insert(args.end(), {"-n", std::to_string(job.copies)});
  for (const std::string& option : job.options) args.insert(args.end(), {"-o", option});
  args.push_back(file.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return Status::failure("printer " + job.printer + ": cannot start lp");
  if (child == 0) {
    ::execvp("lp", argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Status::failure("printer " + job.printer + ": lp was lost");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Status::failure("printer " + job.printer + ": lp could not queue the job (exit status " +
                           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
  }
  return {};
}

}  // namespace lumora::print
