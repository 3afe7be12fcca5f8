/*
 * Builds the resolution readout for one queue position from the document's print resolution and
 * its softness test. resolutionTip builds the same readout and puts the entry's file name before
 * its hint, so the tip and the line text always agree.
 */
#include "queue/ui/resolution_readout.h"

#include <cmath>

#include "document/ui/text.h"
#include "print/decorations.h"

namespace lumora::queue::ui {

using document::ui::qs;

ResolutionReadout resolutionReadout(const document::PrintDocument& document, int position) {
  ResolutionReadout readout;
  const print::PrintResolution resolution = document.printResolutionOf(position);
  // A lowest density of zero or below leaves every field at its default: empty text and hint, not
  // soft. resolutionTip takes that empty text to mean there is no tip.
  if (resolution.lowest() <= 0) return readout;
  readout.soft = document.printsSoft(resolution);
  readout.text = qs(print::resolutionText(resolution)) + (readout.soft ? QStringLiteral(" (soft)") : QString());
  readout.hint = QStringLiteral("Prints at %1 x %2 pixels per inch")
                     .arg(std::lround(resolution.ppiX))
                     .arg(std::lround(resolution.ppiY));
  if (readout.soft) readout.hint += QStringLiteral(": below the interpolation threshold, the print will be soft");
  return readout;
}

QString resolutionTip(const document::PrintDocument& document, int position) {
  const ResolutionReadout readout = resolutionReadout(document, position);
  if (readout.text.isEmpty()) return {};
  return qs(print::fileNameOf(document.printQueue().entry(position).fileName)) + QStringLiteral("\n") + readout.hint;
}

}  // namespace lumora::queue::ui
