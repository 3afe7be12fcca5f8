/*
 * Applies the shared rules for a command's named files. requireInputFile and checkOutput refuse
 * bad names before any work is done. writeOutput has a callback write a whole file under a
 * temporary name beside the output, moves that file into place, and removes it on every failure.
 * namingOutput rewords the writer's messages so they name the output, and writeToStandardOutput
 * serves "-o -".
 */
#include "cli/output_files.h"

#include <unistd.h>

#include <iostream>
#include <optional>
#include <stdexcept>

#include "cli/cli_args.h"
#include "common/file_safety.h"
#include "common/line_file.h"

namespace lumora::cli {

namespace fs = std::filesystem;

void requireInputFile(const std::string& file) {
  if (file == kStandardOutput) throw UsageError(standardInputRefusal());
  if (const std::optional<std::string> problem = notARegularFile(file)) throw UsageError(fileFailure(file, *problem));
}

void checkOutput(const std::string& output, const std::vector<std::string>& sources, bool overwrite) {
  if (output.empty()) throw UsageError("the output file name is empty");
  // outputRefusal compares paths, so each source name is turned into a path before the check.
  const std::vector<fs::path> paths(sources.begin(), sources.end());
  if (const std::optional<OutputRefusal> refusal = outputRefusal(output, paths, overwrite)) {
    // Asking again with --overwrite helps only where a file is in the way.
    throw UsageError(refusal->message + (refusal->existingFile ? " (give --overwrite to replace it)" : ""));
  }
}

void writeOutput(const std::string& output, bool overwrite, const std::function<Status(const fs::path&)>& write) {
  const fs::path temporary = temporaryPathBeside(output);
  const Status written = write(temporary);
  // A failed write leaves a partial temporary file, so it is removed first. The writer's message
  // is then reworded to name the output instead of the temporary file.
  if (!written.ok()) {
    ::unlink(temporary.c_str());
    throw UsageError(fileFailure(output, namingOutput(written.message(), temporary, output)));
  }
  std::string why;
  // Every outcome other than Placed removes the temporary file. TargetExists means a file took the
  // output's name after checkOutput passed; the other two failures carry placeFile's reason in
  // `why`.
  switch (placeFile(temporary, output, overwrite, &why)) {
    case Placement::Placed: return;
    case Placement::TargetExists:
      ::unlink(temporary.c_str());
      throw UsageError(output + ": a file of this name appeared meanwhile; it is left as it was");
    case Placement::Refused:
    case Placement::Failed: ::unlink(temporary.c_str()); throw UsageError(why);
  }
}

std::string namingOutput(std::string message, const fs::path& temporary, const std::string& output) {
  // The writer names the file it was given; the user knows the output.
  const std::string ours = temporary.string();
  // The search resumes just past the inserted output name, so text that was just put in is never
  // searched again, even when the output's name contains the temporary path.
  for (size_t at = message.find(ours); at != std::string::npos; at = message.find(ours, at + output.size())) {
    message.replace(at, ours.size(), output);
  }
  return message;
}

void writeToStandardOutput(std::string_view bytes) {
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::cout.flush();
  if (!std::cout) throw std::runtime_error("standard output could not be written");
}

}  // namespace lumora::cli
