#pragma once

// The "Filter/Enh." panel of the slide show's editing mode: a slider and a
// box for sharpness, brightness, contrast and the six colour channels, the
// rotation, the crop switch, the correction switches and the "Filtered",
// "Original" and "Clear" buttons. The panel holds the editor's filter; every
// change is announced at once so the picture can be refiltered live.

#include <QWidget>
#include <array>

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
  explicit FilterPanel(QWidget* parent = nullptr);

  // The editor's filter, parsed: the controls' texts and switches, the crop
  // (only while "Crop" is checked) and the blemish list.
  [[nodiscard]] enhance::FilterParams params() const;
  // Shows `params` in the controls without announcing a change; "Crop" is
  // checked when its crop is in force.
  void setParams(const enhance::FilterParams& params);
  // The blemish list and mode, as the blemish windows edit them.
  void setBlemishes(const std::vector<enhance::BlemishSpot>& spots, const std::string& mode);
  void setBlemishCorrector(bool on);

  [[nodiscard]] bool cropChecked() const;
  // The crop the frame stands for; `checked` sets the "Crop" box.
  void setCrop(const CropFractions& crop, bool checked);

  // "Filtered" or "Original" shown in red: which of the two is in effect.
  void markFiltered(bool filtered);
  [[nodiscard]] bool filteredInEffect() const { return m_filteredInEffect; }

 signals:
  // Any value changed by the user: refilter.
  void changed();
  // The user checked or unchecked "Crop".
  void cropClicked(bool checked);
  // The rotation text was edited.
  void rotationEdited();
  void filteredRequested();
  void originalRequested();
  void clearRequested();
  // The mouse was released on the checked "Blemish/pixel corrector" box.
  void blemishListRequested();

 private:
  struct Control {
    QSlider* slider = nullptr;
    QLineEdit* text = nullptr;
    SliderScale scale = SliderScale::Percent;
    bool channel = false;
  };
  void addControl(size_t index, const QString& caption, const QString& accessible, const char* name, SliderScale scale,
                  bool channel);
  void sliderMoved(size_t index, int position);
  void textEdited(size_t index, const QString& text);
  void announce();

  std::array<Control, 9> m_controls{};
  QCheckBox* m_lock = nullptr;
  QLineEdit* m_rotation = nullptr;
  QCheckBox* m_crop = nullptr;
  QCheckBox* m_darkCurrent = nullptr;
  QCheckBox* m_highIso = nullptr;
  QCheckBox* m_exposure = nullptr;
  QCheckBox* m_blemish = nullptr;
  QCheckBox* m_mirror = nullptr;
  QPushButton* m_filtered = nullptr;
  QPushButton* m_original = nullptr;
  QPushButton* m_clear = nullptr;
  enhance::FilterParams m_rest;  // crop, blemish list and mode
  bool m_quiet = false;          // controls set by the program, not the user
  bool m_filteredInEffect = false;
};

}  // namespace lumora::viewer::ui
