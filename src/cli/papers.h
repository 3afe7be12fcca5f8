#pragma once

// The papers lumora-cli prints on by name ("--paper A4").

#include <string>

namespace lumora::cli {

struct Paper {
  const char* name;
  double widthInches;
  double heightInches;
};

// Letter, Legal, A4, A5, A3, 4x6 or 5x7; throws UsageError naming
// `option` and the papers known for any other name.
[[nodiscard]] const Paper& paperNamed(const std::string& option, const std::string& name);

}  // namespace lumora::cli
