#pragma once

// Pictures a widget paints itself (the photos on a page, the sizes of the
// drop box) made known to screen readers: each is an accessible child of
// the widget with a name, a description and its place on the screen.

#include <QRect>
#include <QString>
#include <vector>

#include "queue/layout_engine.h"

class QWidget;

namespace lumora::queue::ui {

struct AccessiblePicture {
  QRect rect;  // in the widget's coordinates
  QString name;
  QString description;
  friend bool operator==(const AccessiblePicture&, const AccessiblePicture&) = default;
};

// Sets the pictures `widget` shows, replacing those set before, and tells
// assistive tools that its children changed. The widget's own accessible
// name and description stay as they are.
void setAccessiblePictures(QWidget& widget, std::vector<AccessiblePicture> pictures);

// A queued photo drawn at `rect`: named by its file, described by its queue
// position, its print size (in the display unit) and its place on the page
// (inches from the printable area's left and top).
[[nodiscard]] AccessiblePicture entryPicture(const QueueEntry& entry, int position, const PrinterMetrics& metrics,
                                             Unit unit, const QRect& rect);

}  // namespace lumora::queue::ui
