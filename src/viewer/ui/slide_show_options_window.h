#pragma once

// "Slide Show Options": full screen or windowed, what to stamp on each
// picture, advancing by hand or automatically (how long each picture stays
// and in which order), and whether this window opens before every show.
//
// Modal. "OK" takes the options; "Cancel" (or Escape, or closing the
// window) leaves them as they were and, when the window was opened before a
// slide show, means the show does not start.

#include <QDialog>
#include <optional>

#include "viewer/display_rules.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace lumora::viewer::ui {

class SlideShowOptionsWindow : public QDialog {
  Q_OBJECT

 public:
  explicit SlideShowOptionsWindow(QWidget* parent = nullptr);

  // Puts the options into the controls.
  void setOptions(const SlideShowOptions& options);
  // The options as the controls show them now.
  [[nodiscard]] SlideShowOptions options() const;

  // Opens the window on `current` and waits until it closes: the chosen
  // options after "OK", std::nullopt after "Cancel".
  std::optional<SlideShowOptions> ask(const SlideShowOptions& current);

  // Whether the window was last left with "Cancel" (also Escape or closing
  // it). False while it is open and after "OK".
  [[nodiscard]] bool cancelled() const { return m_cancelled; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void updateAutoAdvance();

  QRadioButton* m_fullScreen;
  QRadioButton* m_windowed;
  QCheckBox* m_slideNumber;
  QCheckBox* m_dateTime;
  QRadioButton* m_userAdvance;
  QRadioButton* m_autoAdvance;
  QLabel* m_displayFor;
  QSpinBox* m_seconds;
  QLabel* m_secondsUnit;
  QRadioButton* m_nextSlide;
  QRadioButton* m_random;
  QCheckBox* m_showBefore;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  SlideShowOptions m_shown;
  bool m_cancelled = false;
};

}  // namespace lumora::viewer::ui
