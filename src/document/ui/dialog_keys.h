#pragma once

// Return in a dialog's boxes must not press a button.

#include <QPushButton>
#include <QWidget>

namespace lumora::document::ui {

// A dialog's push buttons become default in turn as they take the focus, and
// Return anywhere in the dialog then presses the default one: in a window
// full of boxes and grids (where Return ends an entry) that would delete a
// row or leave the window. No push button of `dialog` takes Return.
inline void keepReturnInBoxes(QWidget& dialog) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
}

}  // namespace lumora::document::ui
