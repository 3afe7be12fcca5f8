#pragma once

// "Margins - printed page" and "Manual Print Position".

#include <QDialog>

#include "queue/layout_options.h"
#include "queue/page_setup.h"
#include "queue/print_device.h"

class QLineEdit;
class QLabel;

namespace lumora::queue::ui {

class MarginsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MarginsDialog(QWidget* parent = nullptr);

  // Fills the boxes in the display unit and waits; the new margins in inches
  // when the user confirmed margins that leave room, else std::nullopt.
  std::optional<Margins> ask(const Margins& current, Unit unit, const PrinterMetrics& metrics);

 private:
  void confirm();

  QLineEdit* m_left;
  QLineEdit* m_right;
  QLineEdit* m_top;
  QLineEdit* m_bottom;
  QList<QLabel*> m_unitLabels;
  Unit m_unit = Unit::English;
  PrinterMetrics m_metrics;
  Margins m_result;
};

class ManualPositionDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ManualPositionDialog(QWidget* parent = nullptr);

  // The position (inches from the usable area's corner) after the dialog
  // closes; the current one when it was cancelled.
  ManualPosition ask(const ManualPosition& current, Unit unit, const PrinterMetrics& metrics);

 private:
  QLineEdit* m_fromLeft;
  QLineEdit* m_fromTop;
  QList<QLabel*> m_unitLabels;
};

}  // namespace lumora::queue::ui
