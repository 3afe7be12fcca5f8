#pragma once

// The "Colour" tab of "Printer Setup": the printer's ICC profile (none:
// pictures print as sRGB), the rendering intent and black point
// compensation.

#include <QWidget>

#include "print/colour_management.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace lumora::print::ui {

class PrinterColourTab : public QWidget {
  Q_OBJECT

 public:
  explicit PrinterColourTab(QWidget* parent = nullptr);

  void setColour(const PrinterColour& colour);
  [[nodiscard]] PrinterColour colour() const;

 private:
  QLineEdit* m_profile = nullptr;
  QComboBox* m_intent = nullptr;
  QCheckBox* m_blackPoint = nullptr;
};

}  // namespace lumora::print::ui
