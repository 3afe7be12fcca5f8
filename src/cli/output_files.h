#pragma once

// The files a command reads and writes by name, under one rule for every
// command:
//
// - An input is a regular file (or a link to one); a folder, named pipe,
//   device or socket is bad input, refused before it is opened.
// - An output never replaces its command's own input, never an entry that
//   is not a file, and an existing file only with --overwrite. It is written
//   whole under a temporary name beside it and then put in place in one
//   step that, without --overwrite, cannot replace a file another process
//   put there meanwhile.
// - "-o -" sends a picture to standard output instead, where a command
//   writes a single picture; the JSON report is then left out.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace lumora::cli {

inline constexpr std::string_view kStandardOutput = "-";

// Throws UsageError naming `file` when it is no regular file, and for "-"
// (standard input, which no command reads).
void requireInputFile(const std::string& file);

// Throws UsageError when `output` may not be written (see above); the
// refusal of an existing file says to give --overwrite.
void checkOutput(const std::string& output, const std::vector<std::string>& sources, bool overwrite);

// Writes `output` through `write`, which writes a complete file at the path
// it is given, then puts it in place; throws UsageError on failure, with
// nothing left behind. checkOutput comes first, before any work.
void writeOutput(const std::string& output, bool overwrite,
                 const std::function<Status(const std::filesystem::path&)>& write);

// A writer's message about the temporary file, naming `output` instead.
[[nodiscard]] std::string namingOutput(std::string message, const std::filesystem::path& temporary,
                                       const std::string& output);

// Writes `bytes` to standard output; throws when they cannot all go.
void writeToStandardOutput(std::string_view bytes);

}  // namespace lumora::cli
