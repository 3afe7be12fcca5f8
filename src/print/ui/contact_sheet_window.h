#pragma once

// "Print Contact Sheet": the selected files, or the whole folder, printed
// small with their names (and the dates they were taken), many to a page,
// on the paper of the current printer through the print job's own way to
// the printer or a PDF file. While the sheet prints, Print becomes Stop.

#include <QDialog>
#include <QStringList>

#include "print/contact_sheet.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace lumora::document {
class PrintDocument;
}
namespace lumora::files {
class ThumbnailCache;
}

namespace lumora::print {

class PrintCommands;

class ContactSheetWindow : public QDialog {
  Q_OBJECT

 public:
  // The cache gives the cells' thumbnails; it is only read.
  ContactSheetWindow(document::PrintDocument& document, PrintCommands& printing, const files::ThumbnailCache& cache,
                     QWidget* parent = nullptr);

  // Shows the window for `selected` (the files chosen; may be empty) and
  // `folder` (every file listed), the selection preferred when there is one.
  void open(const QStringList& selected, const QStringList& folder, const QString& folderName);
  // The last sheet printed from this window.
  [[nodiscard]] const ContactSheetResult& lastResult() const { return m_result; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  [[nodiscard]] QStringList chosenFiles() const;
  [[nodiscard]] ContactSheetOptions options() const;
  // The paper, the pages the sheet takes, or why it cannot be printed.
  void showPages();
  void print();
  void setPrinting(bool printing);

  document::PrintDocument& m_document;
  PrintCommands& m_printing;
  const files::ThumbnailCache& m_cache;
  QStringList m_selected;
  QStringList m_folder;
  QString m_folderName;
  bool m_running = false;
  bool m_stopRequested = false;
  ContactSheetResult m_result;

  QRadioButton* m_selectedFiles;
  QRadioButton* m_wholeFolder;
  QSpinBox* m_columns;
  QCheckBox* m_dateTaken;
  QLabel* m_paper;
  QLabel* m_pages;
  QLabel* m_status;
  QPushButton* m_print;
  QPushButton* m_close;
};

}  // namespace lumora::print
