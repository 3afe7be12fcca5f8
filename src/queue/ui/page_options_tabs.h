#pragma once

// The three tabs beside the page preview: "Images" (the initial bounds and
// the fit mode), "Document" (orientation, positioning, captions, and the
// cut marks, gutter and bleed) and "Queue Actions" (the buttons of the
// queue's commands). The tabs show the print
// document and change it only through its operations.

#include <QTabWidget>

#include "document/ui/commands.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace lumora::queue::ui {

class PageOptionBoxes;

class PageOptionsTabs : public QTabWidget {
  Q_OBJECT

 public:
  PageOptionsTabs(document::ui::Commands& commands, QWidget* parent = nullptr);

 private:
  void showDocument(document::Changes changes);
  void applyBoundsToQueue();
  void boundsTyped();
  // The cutting boxes as the document holds them, in the unit shown.
  void showFinishing();
  void finishingChanged();

  document::ui::Commands& m_commands;
  document::PrintDocument& m_document;
  QGroupBox* m_boundsGroup = nullptr;
  QComboBox* m_fitModeBox = nullptr;
  QComboBox* m_standardSizeBox = nullptr;
  QLineEdit* m_boundXBox = nullptr;
  QLineEdit* m_boundYBox = nullptr;
  QPushButton* m_boundsOk = nullptr;
  PageOptionBoxes* m_pageOptions = nullptr;
  QCheckBox* m_cutMarks = nullptr;
  QDoubleSpinBox* m_gutter = nullptr;
  QDoubleSpinBox* m_bleed = nullptr;
};

}  // namespace lumora::queue::ui
