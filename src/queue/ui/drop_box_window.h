#pragma once

// "Bound Drop Box": nine print sizes on a 3 x 3 grid that stays on top of
// the main window. A click chooses a size as the bounds (portrait in a
// cell's upper part, landscape in its lower part), files dropped on a size
// are added with it, a double click chooses and closes, a right click opens
// "Customize Drop Box" for the cell.

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "queue/drop_box.h"
#include "queue/print_packages.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumora::document::ui {
class DocumentSignals;
}

namespace lumora::queue::ui {

// "Customize Drop Box": the two bound texts of a new size.
class CustomizeDropBoxDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CustomizeDropBoxDialog(QWidget* parent = nullptr);
  void setTexts(const QString& x, const QString& y);
  [[nodiscard]] QString horizontalText() const;
  [[nodiscard]] QString verticalText() const;

 private:
  QLineEdit* m_horizontal;
  QLineEdit* m_vertical;
};

class DropBoxWindow : public QWidget {
  Q_OBJECT

 public:
  explicit DropBoxWindow(document::ui::DocumentSignals& documentSignals, QWidget* parent = nullptr);

  // Shows the box with its lower right corner at `globalPoint`.
  void openAt(QPoint globalPoint);
  // The y offset inside a cell between the portrait and landscape symbols.
  [[nodiscard]] int splitLine() const { return m_splitLine; }
  [[nodiscard]] CustomizeDropBoxDialog* customizeDialog() const { return m_customize; }
  // The packages of the "Package" box read again from the packages file
  // (opening the box does this too).
  void reloadPackages();

 signals:
  // Local files dropped on a size, after the size became the bounds; the
  // main window adds them to the queue.
  void filesDropped(const QStringList& files);
  // "Add as Package" with the package chosen: files dropped on it, or none
  // when it was clicked (the main window adds the files selected).
  void packageRequested(const QStringList& files, const lumora::queue::PrintPackage& package);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  [[nodiscard]] DropCell cellAt(QPoint point) const;
  // Tells screen readers the sizes the box shows.
  void describeSizes();
  void customize(int cell);

  document::ui::DocumentSignals& m_signals;
  QFont m_font;
  int m_splitLine = 0;
  int m_textHeight = 0;  // t: the height of "(" plus 4
  DropCell m_current;
  CustomizeDropBoxDialog* m_customize;
  // The row under the sizes: a package, and the button that adds it.
  QComboBox* m_packageBox = nullptr;
  QPushButton* m_addPackage = nullptr;
  std::vector<PrintPackage> m_packages;
};

}  // namespace lumora::queue::ui
