/*
 * Looks up a paper by its exact name, letter case included, in a fixed table of seven sizes in
 * inches; metric papers are kept as millimetres over 25.4, so A4 is about 8.27 by 11.69.
 */
#include "cli/papers.h"

#include <array>

#include "cli/cli_args.h"

namespace lumora::cli {

namespace {

constexpr std::array<Paper, 7> kPapers{{
    {"Letter", 8.5, 11},
    {"Legal", 8.5, 14},
    {"A4", 210 / 25.4, 297 / 25.4},
    {"A5", 148 / 25.4, 210 / 25.4},
    {"A3", 297 / 25.4, 420 / 25.4},
    {"4x6", 4, 6},
    {"5x7", 5, 7},
}};

}  // namespace

const Paper& paperNamed(const std::string& option, const std::string& name) {
  for (const Paper& paper : kPapers) {
    if (name == paper.name) return paper;
  }
  throw UsageError("option " + option + ": unknown paper '" + name + "' (Letter, Legal, A4, A5, A3, 4x6 or 5x7)");
}

}  // namespace lumora::cli
