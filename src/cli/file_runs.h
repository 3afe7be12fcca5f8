#pragma once

// Commands that read several files (info, check, decode, thumb) answer each
// file on a line of its own, as JSON Lines: one JSON document per file, in
// the order given, written as soon as the file is done. One file gives the
// same single line as ever. A file that fails gives its record
// {"file":FILE,"error":TEXT} on standard output and the same text on one line
// of standard error; the others are still done, and the exit status is that
// of the worst failure (2 for a file the command cannot use).
//
// Their pictures go where -o says: a file for one IMAGE ("-" for standard
// output), or an existing folder for any number, where each picture is
// named after its IMAGE ("photo.jpg" gives "DIR/photo.bmp"). A file in the
// folder is never replaced: the user did not name it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::cli {

// Runs `one` on each of `files` and prints what it returns as that file's
// line (nothing when it returns nothing). `records` false leaves failures
// out of standard output (it carries a picture). Throws ReportedFailure
// after the last file when any failed; returns nothing to print.
[[nodiscard]] std::string runEachFile(const std::string& command, const std::vector<std::string>& files, bool records,
                                      const std::function<std::string(const std::string& file)>& one);

// Where one IMAGE's picture goes.
struct OutputTarget {
  std::string path;       // "-" for standard output
  bool inFolder = false;  // named by the program inside an -o folder
};

// The target of each of `inputs` for "-o `output`", pictures ending in
// `extension` (".bmp"). Throws UsageError, before any work, for several
// inputs with an -o that is no folder, for --overwrite with a folder, and
// for two inputs that would get the same name in it.
[[nodiscard]] std::vector<OutputTarget> outputTargets(const std::vector<std::string>& inputs, const std::string& output,
                                                      bool overwrite, std::string_view extension);

// checkOutput for a target: a file in a folder is never replaced.
void checkTarget(const OutputTarget& target, const std::string& input, bool overwrite);

}  // namespace lumora::cli
