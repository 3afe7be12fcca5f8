/*
 * Runs the contact sheet dialog: the user picks the selected files or the whole folder, a column
 * count and whether to show dates, and sees the printable paper and the page count these give.
 * Printing runs inside print() on the GUI thread, and the stopRequested and status callbacks pump
 * events meanwhile. Through them the Print button, relabelled Stop, and close or Escape only set
 * m_stopRequested instead of acting. open() fills the file lists and must come before any of this
 * is useful; m_running and m_stopRequested are the state the handlers share.
 */
#include "print/ui/contact_sheet_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "document/print_document.h"
#include "document/ui/text.h"
#include "files/contact_sheet_pictures.h"
#include "print/ui/print_commands.h"
#include "queue/units.h"

namespace lumora::print {

using document::ui::qs;

namespace {

// `title` and the first few of `files`, the rest counted.
QString namedFiles(const QString& title, const std::vector<std::string>& files) {
  // With 12 files, the first 10 are listed and "... and 2 more" ends the text.
  constexpr size_t kNamed = 10;
  QString text = title;
  for (size_t i = 0; i < std::min(files.size(), kNamed); ++i) text += QLatin1Char('\n') + qs(files[i]);
  if (files.size() > kNamed) text += QStringLiteral("\n... and %1 more").arg(files.size() - kNamed);
  return text;
}

}  // namespace

ContactSheetWindow::ContactSheetWindow(document::PrintDocument& document, PrintCommands& printing,
                                       const files::ThumbnailCache& cache, QWidget* parent)
    : QDialog(parent), m_document(document), m_printing(printing), m_cache(cache) {
  setObjectName(QStringLiteral("contactSheetWindow"));
  setWindowTitle(QStringLiteral("Print Contact Sheet"));
  auto* layout = new QVBoxLayout(this);
  auto* photos = new QGroupBox(QStringLiteral("Photos"), this);
  auto* photosLayout = new QVBoxLayout(photos);
  m_selectedFiles = new QRadioButton(photos);
  m_selectedFiles->setObjectName(QStringLiteral("contactSelectedFiles"));
  m_wholeFolder = new QRadioButton(photos);
  m_wholeFolder->setObjectName(QStringLiteral("contactWholeFolder"));
  photosLayout->addWidget(m_selectedFiles);
  photosLayout->addWidget(m_wholeFolder);
  layout->addWidget(photos);

  auto* form = new QFormLayout;
  m_columns = new QSpinBox(this);
  m_columns->setObjectName(QStringLiteral("contactColumns"));
  m_columns->setAccessibleName(QStringLiteral("Columns"));
  m_columns->setRange(1, kMaxContactColumns);
  m_columns->setValue(5);
  auto* columnsLabel = new QLabel(QStringLiteral("&Columns:"), this);
  columnsLabel->setBuddy(m_columns);
  form->addRow(columnsLabel, m_columns);
  m_dateTaken = new QCheckBox(QStringLiteral("Show the &date taken under the name"), this);
  m_dateTaken->setObjectName(QStringLiteral("contactDateTaken"));
  form->addRow(m_dateTaken);
  m_paper = new QLabel(this);
  m_paper->setObjectName(QStringLiteral("contactPaper"));
  form->addRow(m_paper);
  m_pages = new QLabel(this);
  m_pages->setObjectName(QStringLiteral("contactPages"));
  form->addRow(m_pages);
  layout->addLayout(form);
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("contactStatus"));
  layout->addWidget(m_status);

  auto* buttons = new QDialogButtonBox(this);
  m_print = buttons->addButton(QStringLiteral("&Print"), QDialogButtonBox::ActionRole);
  m_print->setObjectName(QStringLiteral("contactPrint"));
  m_print->setDefault(true);
  m_close = buttons->addButton(QDialogButtonBox::Close);
  m_close->setObjectName(QStringLiteral("contactClose"));
  layout->addWidget(buttons);

  setTabOrder(m_selectedFiles, m_wholeFolder);
  setTabOrder(m_wholeFolder, m_columns);
  setTabOrder(m_columns, m_dateTaken);
  setTabOrder(m_dateTaken, m_print);
  setTabOrder(m_print, m_close);

  // Any change of choice recounts the pages; switching radios fires toggled on both buttons, so
  // showPages may run twice.
  for (QAbstractButton* choice : std::initializer_list<QAbstractButton*>{m_selectedFiles, m_wholeFolder, m_dateTaken}) {
    connect(choice, &QAbstractButton::toggled, this, &ContactSheetWindow::showPages);
  }
  connect(m_columns, &QSpinBox::valueChanged, this, &ContactSheetWindow::showPages);
  connect(m_print, &QPushButton::clicked, this, &ContactSheetWindow::print);
  connect(m_close, &QPushButton::clicked, this, &ContactSheetWindow::reject);
}

void ContactSheetWindow::open(const QStringList& selected, const QStringList& folder, const QString& folderName) {
  m_selected = selected;
  m_folder = folder;
  m_folderName = folderName;
  m_selectedFiles->setText(QStringLiteral("&Selected files (%1)").arg(selected.size()));
  m_wholeFolder->setText(QStringLiteral("&Whole folder (%1)").arg(folder.size()));
  // Selected files are offered only when there are some; otherwise the whole folder is checked, so
  // an empty selection is never the chosen set.
  m_selectedFiles->setEnabled(!selected.isEmpty());
  (selected.isEmpty() ? m_wholeFolder : m_selectedFiles)->setChecked(true);
  m_status->clear();
  showPages();
  show();
  raise();
  activateWindow();
  m_print->setFocus();
}

QStringList ContactSheetWindow::chosenFiles() const {
  return m_selectedFiles->isChecked() ? m_selected : m_folder;
}

ContactSheetOptions ContactSheetWindow::options() const {
  return {m_columns->value(), m_dateTaken->isChecked()};
}

void ContactSheetWindow::showPages() {
  const queue::PrinterMetrics& metrics = m_document.metrics();
  const queue::Unit unit = m_document.layout().unit;
  const auto length = [unit](int32_t pixels, int32_t dpi) {
    // Pixels over dots per inch give inches, with a dpi of 0 or below taken as 1 to avoid dividing
    // by zero: 2400 pixels at 300 dpi is 8.0 in.
    const double inches = static_cast<double>(pixels) / std::max(dpi, 1);
    return unit == queue::Unit::Metric ? QString::number(inches * queue::kMmPerInch, 'f', 0)
                                       : QString::number(inches, 'f', 1);
  };
  m_paper->setText(QStringLiteral("Paper: %1 x %2 %3 printable, %4 x %5 dpi")
                       .arg(length(metrics.pageWidth, metrics.dpiX), length(metrics.pageHeight, metrics.dpiY),
                            unit == queue::Unit::Metric ? QStringLiteral("mm") : QStringLiteral("in."))
                       .arg(metrics.dpiX)
                       .arg(metrics.dpiY));
  // No layout means the chosen column count does not fit this paper; otherwise the layout gives
  // the page count for the chosen photos.
  const std::optional<ContactSheetLayout> layout = contactSheetLayout(
      {metrics.pageWidth, metrics.pageHeight}, metrics.dpiX, metrics.dpiY, metrics.captionHeight, options());
  const auto photos = static_cast<int>(chosenFiles().size());
  if (!layout) {
    m_pages->setText(QStringLiteral("Pages: none; %1 columns do not fit this paper.").arg(m_columns->value()));
  } else {
    const int pages = layout->pageCount(photos);
    m_pages->setText(QStringLiteral("Pages: %1 %2 of %3 x %4 photos")
                         .arg(pages)
                         .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                         .arg(layout->columns)
                         .arg(layout->rows));
  }
  // While a sheet prints this button is Stop and must stay enabled even if the choices give no
  // layout; otherwise printing needs a layout and at least one photo.
  m_print->setEnabled(m_running || (layout && photos > 0));
}

void ContactSheetWindow::setPrinting(bool printing) {
  m_running = printing;
  // The same button stops the sheet at its next photo.
  m_print->setText(printing ? QStringLiteral("Sto&p") : QStringLiteral("&Print"));
  for (QWidget* control :
       std::initializer_list<QWidget*>{m_selectedFiles, m_wholeFolder, m_columns, m_dateTaken, m_close}) {
    // Selected files stays disabled after printing when there were none, as open() left it.
    control->setEnabled(!printing && (control != m_selectedFiles || !m_selected.isEmpty()));
  }
}

void ContactSheetWindow::print() {
  // A click during printing is the Stop button: it only flags the request, which the stopRequested
  // callback hands to printContactSheet.
  if (m_running) {
    m_stopRequested = true;
    return;
  }
  const QStringList files = chosenFiles();
  const queue::PrinterMetrics& metrics = m_document.metrics();
  // The layout is worked out again from the current options; with no layout or no files nothing is
  // opened.
  const std::optional<ContactSheetLayout> layout = contactSheetLayout(
      {metrics.pageWidth, metrics.pageHeight}, metrics.dpiX, metrics.dpiY, metrics.captionHeight, options());
  if (!layout || files.isEmpty()) return;
  const int pages = layout->pageCount(static_cast<int>(files.size()));
  std::unique_ptr<PrintSurface> surface = m_printing.openSurface("Contact sheet " + m_folderName.toStdString(), pages);
  // A null surface leaves the window idle, with no message shown here.
  if (!surface) return;
  // Cleared before starting so a stop asked for in an earlier run does not end this one at once.
  m_stopRequested = false;
  setPrinting(true);
  // Pictures are read through the thumbnail cache and the document's codec, filter and colour
  // converter, at the printer's resolution.
  const ContactSheetSource source = files::contactSheetSource(m_cache, m_document.codec(), m_document.globalFilter(),
                                                              m_document.colourConverter(), metrics.dpiX, metrics.dpiY);
  ContactSheetEvents events;
  events.stopRequested = [this] {
    // Handling all events here is what lets Stop clicks and close requests reach print(), reject()
    // and closeEvent() while printContactSheet still runs.
    QApplication::processEvents();
    return m_stopRequested;
  };
  events.status = [this](const std::string& text) {
    m_status->setText(qs(text));
    // Painted now: the next photo may take a while to read.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  m_result = printContactSheet(document::ui::toPaths(files), *layout, options(), source, *surface, events);
  // A file is kept only when a photo reached it.
  const QString failure = PrintCommands::closeSurface(std::move(surface), m_result.pictures > 0);
  // Controls come back before any message box, so the window is usable once it is dismissed.
  setPrinting(false);
  // Reports in order: a surface that failed to close, a page that could not start, nothing printed
  // (no box when stopped), then finished or stopped with a list of unreadable photos.
  if (!failure.isEmpty()) {
    m_status->setText(QStringLiteral("Printing Failed"));
    QMessageBox::warning(this, windowTitle(), failure);
    return;
  }
  if (m_result.failed) {
    m_status->setText(QStringLiteral("Printing Failed"));
    QMessageBox::warning(this, windowTitle(), QStringLiteral("The printer could not start a page."));
    return;
  }
  if (m_result.pictures == 0) {
    m_status->setText(m_result.stopped ? QStringLiteral("Printing Stopped") : QStringLiteral("Nothing Printed"));
    if (!m_result.stopped) {
      QMessageBox::warning(
          this, windowTitle(),
          namedFiles(QStringLiteral("Nothing could be printed: no photo could be read."), m_result.unreadable));
    }
    return;
  }
  m_status->setText(m_result.stopped ? QStringLiteral("Printing Stopped") : QStringLiteral("Finished Printing"));
  if (!m_result.unreadable.empty()) {
    // The rest printed; the user must not take the sheet for whole.
    QMessageBox::warning(
        this, windowTitle(),
        namedFiles(QStringLiteral("These photos could not be read; their cells are left empty:"), m_result.unreadable));
  }
}

void ContactSheetWindow::closeEvent(QCloseEvent* event) {
  // A sheet being printed stops first; the window closes on the next request.
  if (m_running) {
    m_stopRequested = true;
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape ends up here; while printing it only asks for a stop, and the dialog stays open until a
// later request.
void ContactSheetWindow::reject() {
  if (m_running) {
    m_stopRequested = true;
    return;
  }
  QDialog::reject();
}

}  // namespace lumora::print
