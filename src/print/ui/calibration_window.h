#pragma once

// "Printer Calibration": the few measurements read off the calibration
// sheet (where cross A landed, the rulers from A to B and to C), in the
// unit the program shows, and what they give, shown as they are typed. The
// window only reads them; its caller keeps the calibration.

#include <QDialog>
#include <optional>

#include "print/calibration.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora::print::ui {

class CalibrationWindow : public QDialog {
  Q_OBJECT

 public:
  // `what` names the printer, paper and orientation the sheet was printed
  // for; `metric` shows millimetres, else inches.
  CalibrationWindow(const CalibrationSheet& sheet, const QString& what, bool metric, QWidget* parent = nullptr);

  // What the measurements give; std::nullopt while they give nothing.
  [[nodiscard]] std::optional<PaperCalibration> calibration() const { return m_calibration; }

 private:
  void measurementsChanged();

  CalibrationSheet m_sheet;
  bool m_metric;
  QLineEdit* m_aFromLeft = nullptr;
  QLineEdit* m_aFromTop = nullptr;
  QLineEdit* m_aToB = nullptr;
  QLineEdit* m_aToC = nullptr;
  QLabel* m_result = nullptr;
  QPushButton* m_use = nullptr;
  std::optional<PaperCalibration> m_calibration;
};

}  // namespace lumora::print::ui
