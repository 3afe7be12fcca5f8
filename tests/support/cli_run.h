#pragma once

// Runs the built lumora-cli (LUMORA_CLI_PATH) as a script would: its
// standard output, standard error and exit status.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "common/line_file.h"
#include "support/temp_dir.h"

namespace lumora::test_support {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// `arg` quoted for the shell.
inline std::string shellQuoted(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// `environment` ("NAME=value ...") goes before the program.
inline CliResult runLumoraCli(const std::vector<std::string>& args, const std::string& environment = "") {
  static TempDir scratch;
  const std::string errFile = (scratch.path() / "stderr").string();
  std::string command = environment + " " + shellQuoted(LUMORA_CLI_PATH);
  for (const std::string& arg : args) command += " " + shellQuoted(arg);
  command += " 2>" + shellQuoted(errFile);
  CliResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), got);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = readWholeFile(errFile).value_or("");
  return result;
}

}  // namespace lumora::test_support
