#pragma once

// "Embedded Image Information": the twelve texts of an image's camera
// information in the groups "Camera" and "Image". Modeless and short-lived:
// it closes itself as soon as another window becomes active, so a click
// back into the thumbnails or the slide show puts it away.
//
// It opens at the top-left corner it last closed at (the settings keep it)
// when that point lies on a screen, moved in as far as needed for the whole
// window, frame included, to be seen; otherwise it opens centred on the
// screen. Asked for while a modal window (the slide show) is up, it opens
// as that window's child, above it.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <array>

#include "info/camera_info.h"

class QLineEdit;
class QPushButton;

namespace lumora::document {
class PrintDocument;
}

namespace lumora::info::ui {

class InformationWindow : public QDialog {
  Q_OBJECT

 public:
  explicit InformationWindow(QWidget* parent = nullptr);

  // Where the window opens next: top and left of its frame in screen
  // pixels, as the settings keep them (lines 62 and 63).
  void setSavedPosition(int32_t top, int32_t left);
  [[nodiscard]] int32_t savedTop() const { return m_savedTop; }
  [[nodiscard]] int32_t savedLeft() const { return m_savedLeft; }

  // Fills the texts and shows the window, active, in its normal state. When
  // it is already open it stays where it is and only changes its texts.
  void showInfo(const CameraInfo& information);

  // The text shown for a field, by its label without the colon ("Make",
  // "Focal Len", "Image Size"); empty for an unknown label.
  [[nodiscard]] QString valueOf(const QString& label) const;

  void done(int result) override;

 signals:
  // The window closed with its frame's top-left corner here; the caller
  // keeps it in the settings.
  void closedAt(int32_t top, int32_t left);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void placeOnScreen();

  // The parent it was made with; a modal window asking for it is its
  // parent while it shows there.
  QPointer<QWidget> m_home;
  std::array<QLineEdit*, 12> m_values{};
  QPushButton* m_close;
  int32_t m_savedTop = 0;
  int32_t m_savedLeft = 0;
  bool m_wasActive = false;
};

// Shows the camera information of `file` at the place the settings keep.
void showFileInformation(InformationWindow& window, const document::PrintDocument& document, const QString& file);

}  // namespace lumora::info::ui
