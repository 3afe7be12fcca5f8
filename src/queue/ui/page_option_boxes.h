#pragma once

// The page's orientation and positioning boxes and the captions switch. Each
// window that offers them (the main window's "Document" tab, the page
// editor) holds one set; every set shows the print document and changes it
// through its operations, with the orientation warning and the manual
// position dialog, so the sets always agree.

#include <QObject>

#include "document/ui/commands.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QWidget;

namespace lumora::queue::ui {

class ManualPositionDialog;

class PageOptionBoxes : public QObject {
  Q_OBJECT

 public:
  PageOptionBoxes(document::ui::Commands& commands, QWidget* parent);

  [[nodiscard]] QComboBox* orientationBox() const { return m_orientationBox; }
  [[nodiscard]] QComboBox* layoutModeBox() const { return m_layoutModeBox; }
  [[nodiscard]] QCheckBox* printInformation() const { return m_printInformation; }
  // Puts the labelled boxes into `grid` from `row` on, two columns.
  void addTo(QGridLayout* grid, int row);

 private:
  void showDocument(document::Changes changes);
  void chooseOrientation(int index);
  void chooseLayoutMode(int index);

  QWidget* m_parent;
  document::PrintDocument& m_document;
  QComboBox* m_orientationBox = nullptr;
  QComboBox* m_layoutModeBox = nullptr;
  QCheckBox* m_printInformation = nullptr;
  ManualPositionDialog* m_manualDialog = nullptr;
};

}  // namespace lumora::queue::ui
