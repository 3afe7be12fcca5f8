#pragma once

// What the windows say about the resolution a queued photo prints at: the
// short readout ("212 ppi", "98 ppi (soft)"), a sentence for tips and
// screen readers, and whether the print will be soft.

#include <QString>

#include "document/print_document.h"

namespace lumora::queue::ui {

struct ResolutionReadout {
  QString text;  // empty when the image cannot be read
  QString hint;
  bool soft = false;
};

[[nodiscard]] ResolutionReadout resolutionReadout(const document::PrintDocument& document, int position);

// The photo's file name, then the hint; empty when nothing is known.
[[nodiscard]] QString resolutionTip(const document::PrintDocument& document, int position);

}  // namespace lumora::queue::ui
