#pragma once

// The papers lumora-cli prints on by name ("--paper A4").

#include <string>

#include "print/paper_adjustment.h"
#include "queue/layout_options.h"

namespace lumora::cli {

struct Paper {
  const char* name;
  double widthInches;
  double heightInches;
};

// Letter, Legal, A4, A5, A3, 4x6 or 5x7; throws UsageError naming
// `option` and the papers known for any other name.
[[nodiscard]] const Paper& paperNamed(const std::string& option, const std::string& name);

// The calibration kept for `printer`'s size of `paper` in `orientation`
// (none when none is kept), as every print sent to that printer applies it;
// problems of the kept file are warned about as `command`'s.
[[nodiscard]] print::PaperCalibration printerCalibration(const std::string& printer, const Paper& paper,
                                                         queue::Orientation orientation, const std::string& command);

}  // namespace lumora::cli
