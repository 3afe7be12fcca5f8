/*
 * Runs a per-file command over every input and gives each input its own output path for -o.
 * runEachFile calls the per-file callback, prints the line it returns or a failure record, and
 * holds back the exit status until all files are done. Call outputTargets once, before that loop,
 * so a bad -o combination is refused before any file is read. checkTarget is then called for each
 * file just before its picture is written.
 */
#include "cli/file_runs.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "cli/cli_args.h"
#include "cli/json_writer.h"
#include "cli/output_files.h"
#include "common/file_safety.h"

namespace lumora::cli {

namespace fs = std::filesystem;

std::string runEachFile(const std::string& command, const std::vector<std::string>& files, bool records,
                        const std::function<std::string(const std::string& file)>& one) {
  // The exit status of the worst failure so far. UsageError is caught before std::exception, so a
  // usage failure gets 2 rather than 1.
  int worst = 0;
  for (const std::string& file : files) {
    std::string line;
    std::string failure;
    int status = 0;
    try {
      line = one(file);
    } catch (const UsageError& error) {
      failure = error.what();
      status = 2;
    } catch (const std::exception& error) {
      failure = error.what();
      status = 1;
    }
    if (status == 0) {
      if (!line.empty()) std::cout << line << '\n';
    } else {
      // A record and a warning must each fit on one line, so a message with several lines is
      // joined with spaces.
      std::replace(failure.begin(), failure.end(), '\n', ' ');
      worst = std::max(worst, status);
      if (records) {
        JsonWriter json;
        json.beginObject().key("file").value(file).key("error").value(failure).endObject();
        std::cout << json.text() << '\n';
      }
      // Standard output first, so the two streams read in the same order.
      std::cout.flush();
      warn(command, failure);
    }
    // A script reading the lines sees each file as soon as it is done.
    std::cout.flush();
  }
  // Thrown only after every file was tried. For example, one file failing with 1 and another with
  // 2 ends the run with 2.
  if (worst != 0) throw ReportedFailure(worst);
  return {};
}

std::vector<OutputTarget> outputTargets(const std::vector<std::string>& inputs, const std::string& output,
                                        bool overwrite, std::string_view extension) {
  if (output.empty()) throw UsageError("the output file name is empty");
  if (output == kStandardOutput) {
    if (inputs.size() > 1) throw UsageError("-o - takes the picture of one IMAGE; give -o FOLDER for several");
    return {{output, false}};
  }
  std::error_code error;
  // A path that is not an existing folder, or cannot be checked, is taken as a file name. A
  // trailing slash shows a folder was meant, so it is refused.
  if (!fs::is_directory(output, error)) {
    if (output.back() == '/') throw UsageError("-o " + output + ": no such folder");
    if (inputs.size() > 1) {
      throw UsageError("-o " + output +
                       ": with several IMAGEs, -o names an existing folder to write their pictures in");
    }
    return {{output, false}};
  }
  // The names in the folder are the program's choice, not the user's.
  if (overwrite) throw UsageError("--overwrite replaces only a file named by -o, never one in the folder " + output);
  std::vector<OutputTarget> targets;
  std::map<std::string, std::string> takenBy;
  for (const std::string& input : inputs) {
    const std::string path = (fs::path(output) / fs::path(input).filename().replace_extension(extension)).string();
    // Keys are normalised paths. So a/x.jpg and b/x.png, which both become OUT/x.bmp, are caught
    // here before anything is written.
    const std::string key = fs::path(path).lexically_normal().string();
    if (const auto taken = takenBy.find(key); taken != takenBy.end()) {
      throw UsageError(taken->second + " and " + input + " would both be written as " + path +
                       "; give them in separate runs");
    }
    takenBy.emplace(key, input);
    targets.push_back({path, true});
  }
  return targets;
}

void checkTarget(const OutputTarget& target, const std::string& input, bool overwrite) {
  if (!target.inFolder) {
    checkOutput(target.path, {input}, overwrite);
    return;
  }
  // Passing false for overwrite means an existing file in the folder is always refused, whatever
  // --overwrite said.
  if (const std::optional<OutputRefusal> refusal = outputRefusal(target.path, {fs::path(input)}, false)) {
    throw UsageError(refusal->message + (refusal->existingFile ? "; a file in an -o folder is never replaced" : ""));
  }
}

}  // namespace lumora::cli
