#pragma once

// The "Filter/Enh." panel of the filter editor: a slider and a box for
// sharpness, brightness, contrast and the six colour channels, the rotation,
// the crop switch, the correction switches and the "Filtered", "Original"
// and "Clear" buttons. Every control edits the filter being edited through
// its session at once, and shows what the session holds after each notice.

#include <QWidget>
#include <array>
#include <optional>

#include "enhance/filter_edit_session.h"
#include "enhance/filter_params.h"
#include "viewer/filter_editor.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace lumora::viewer::ui {

class FilterPanel : public QWidget {
  Q_OBJECT

 public:
  FilterPanel(enhance::FilterEditSession& session, QWidget* parent = nullptr);
  ~FilterPanel() override;

  // The filter being edited, as the session holds it.
  [[nodiscard]] const enhance::FilterParams& params() const { return m_session.params(); }

 signals:
  // The mouse was released on the checked "Blemish/pixel corrector" box.
  void blemishListRequested();

 private:
  struct Control {
    QSlider* slider = nullptr;
    QLineEdit* text = nullptr;
    SliderScale scale = SliderScale::Percent;
  };
  void addControl(enhance::FilterControl control, const QString& caption, const QString& accessible, const char* name,
                  SliderScale scale);
  void sliderMoved(enhance::FilterControl control, int position);
  void cropClicked(bool checked);
  // Shows what the session holds.
  void showSession(enhance::EditChanges changes);

  enhance::FilterEditSession& m_session;
  int m_listener = 0;
  std::array<Control, 10> m_controls{};  // by FilterControl; the rotation has no slider
  QCheckBox* m_lock = nullptr;
  QCheckBox* m_crop = nullptr;
  std::array<QCheckBox*, 5> m_switches{};  // by FilterSwitch
  QPushButton* m_filtered = nullptr;
  QPushButton* m_original = nullptr;
  QPushButton* m_clear = nullptr;
  bool m_quiet = false;  // controls set by the program, not the user
  // The slider the user is moving keeps its own position; the others
  // follow their boxes.
  std::optional<enhance::FilterControl> m_moving;
};

}  // namespace lumora::viewer::ui
