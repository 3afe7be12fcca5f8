#pragma once

// "Print Interpolation": the filter and the threshold below which printed
// pictures are enlarged. Modeless: the values count when it closes.

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace lumora::print {

class InterpolationWindow : public QDialog {
  Q_OBJECT

 public:
  explicit InterpolationWindow(QWidget* parent = nullptr);

  void setValues(bool bicubic, int32_t threshold);
  [[nodiscard]] bool bicubic() const;
  // The edit text read as a whole number (0 when it holds none).
  [[nodiscard]] int32_t threshold() const;
  [[nodiscard]] QString thresholdText() const;

  // Closing the window in any way takes its values.
  void done(int result) override;

 signals:
  void valuesChosen(bool bicubic, int32_t threshold);

 private:
  QRadioButton* m_bicubic;
  QRadioButton* m_mitchell;
  QLineEdit* m_threshold;
};

}  // namespace lumora::print
