/*
 * A modal dialog that asks how a designed filter is applied (scope, association, new files or
 * global filter) or, when a transform is set up, how the transformed images are saved. ask()
 * stores the setup, resets every control in prepare(), runs the dialog and returns m_outcome,
 * which only run() sets. run() passes choice() and three callbacks to runFilterApplication. The
 * callbacks update the status labels, ask about failures and poll m_stop. While a run is in
 * progress, reject() only sets m_stop. The run ends by accepting the dialog.
 */
#include "enhance/ui/filter_application_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "document/ui/text.h"

namespace lumora::enhance::ui {

using document::ui::qs;

namespace {

// The object name lets the button be found with findChild.
QRadioButton* choiceButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// The label is word-wrapped; red text is used for warnings.
QLabel* note(const QString& text, QWidget* parent, bool red = false) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  if (red) label->setStyleSheet(QStringLiteral("color: red;"));
  return label;
}

}  // namespace

FilterApplicationWindow::FilterApplicationWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Enhancement/Filter Application"));
  setObjectName(QStringLiteral("filterApplicationWindow"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  auto* scope = new QGroupBox(QStringLiteral("Scope"), this);
  auto* scopeLayout = new QVBoxLayout(scope);
  m_displayed = choiceButton(QStringLiteral("Apply the filter to the &DISPLAYED image only"), "scopeDisplayed", scope);
  m_all = choiceButton(QStringLiteral("Apply the filter to &ALL images in the queue"), "scopeAll", scope);
  scopeLayout->addWidget(m_displayed);
  scopeLayout->addWidget(m_all);
  layout->addWidget(scope);

  m_filterGroup = new QGroupBox(QStringLiteral("Filter Application"), this);
  m_filterGroup->setObjectName(QStringLiteral("filterApplicationGroup"));
  auto* filterLayout = new QGridLayout(m_filterGroup);
  filterLayout->addWidget(
      note(QStringLiteral("The filter you have designed can be applied in the following ways:"), m_filterGroup), 0, 0,
      1, 3);
  m_associate = choiceButton(QStringLiteral("A&ssociate"), "associateChoice", m_filterGroup);
  filterLayout->addWidget(m_associate, 1, 0, 1, 3);
  filterLayout->addWidget(
      note(QStringLiteral("Filter parameters will be saved in the same directory as the original image(s).  Lumora "
                          "Pro will then use the associated filter whenever the original (unmodified) image is "
                          "opened.  This option is useful because it allows you to retain the original/unmodified "
                          "image without resaving or re-compressing.  Lumora Pro will apply the associated filter "
                          "prior to displaying/printing."),
           m_filterGroup),
      2, 0, 1, 3);
  m_createNew = choiceButton(QStringLiteral("&Create new images"), "createNewChoice", m_filterGroup);
  filterLayout->addWidget(m_createNew, 3, 0, 1, 3);
  filterLayout->addWidget(note(QStringLiteral("Save the modified image(s) (with {L} prefix) in the same directory as "
                                              "the original image(s)."),
                               m_filterGroup),
                          4, 0, 1, 3);
  auto* saveAs = new QLabel(QStringLiteral("Save as:"), m_filterGroup);
  m_jpeg = choiceButton(QStringLiteral("&JPG (some quality loss)"), "saveJpeg", m_filterGroup);
  m_tiff = choiceButton(QStringLiteral("&TIF (lossless)"), "saveTiff", m_filterGroup);
  m_quality = new QLineEdit(QStringLiteral("50"), m_filterGroup);
  m_quality->setObjectName(QStringLiteral("jpegQuality"));
  m_quality->setMaximumWidth(50);
  m_qualityLabel = new QLabel(QStringLiteral("JPG &quality (0-100), 100 is best quality:"), m_filterGroup);
  m_qualityLabel->setBuddy(m_quality);
  // The action and format buttons share m_filterGroup as their parent, and Qt's auto-exclusivity
  // would make all five exclude each other. The separate button groups keep each choice exclusive
  // only within its own set.
  auto* formats = new QButtonGroup(this);
  formats->addButton(m_jpeg);
  formats->addButton(m_tiff);
  filterLayout->addWidget(saveAs, 5, 0);
  filterLayout->addWidget(m_jpeg, 5, 1);
  filterLayout->addWidget(m_tiff, 5, 2);
  filterLayout->addWidget(m_qualityLabel, 6, 1);
  filterLayout->addWidget(m_quality, 6, 2);
  m_global = choiceButton(QStringLiteral("&Global Filter"), "globalChoice", m_filterGroup);
  filterLayout->addWidget(m_global, 7, 0, 1, 3);
  filterLayout->addWidget(
      note(QStringLiteral("Filter parameters will be applied globally to all images rather than applied to "
                          "individual images.\nNote that filters associated with individual images always override "
                          "the global filter settings!\nTo turn the global filter on/off, click \"Options\", "
                          "\"Global Filter\" from the main menu."),
           m_filterGroup),
      8, 0, 1, 3);
  auto* actions = new QButtonGroup(this);
  for (QRadioButton* button : {m_associate, m_createNew, m_global}) actions->addButton(button);
  layout->addWidget(m_filterGroup);

  m_saveGroup = new QGroupBox(QStringLiteral("File Save Options"), this);
  m_saveGroup->setObjectName(QStringLiteral("fileSaveOptions"));
  auto* saveLayout = new QVBoxLayout(m_saveGroup);
  m_transformNew = choiceButton(QStringLiteral("C&reate new images"), "transformCreateNew", m_saveGroup);
  m_overwrite = choiceButton(QStringLiteral("&Overwrite originals"), "transformOverwrite", m_saveGroup);
  saveLayout->addWidget(m_transformNew);
  saveLayout->addWidget(note(QStringLiteral("Leave originals intact and create new images.  Transformed images will "
                                            "have the same name\nas originals but will contain the {L} prefix."),
                             m_saveGroup));
  saveLayout->addWidget(m_overwrite);
  saveLayout->addWidget(note(QStringLiteral("Overwrite the original image with the transformed image.\nRecovery of "
                                            "the original is NOT possible with this option."),
                             m_saveGroup, true));
  // These two buttons are grouped the same way, so they form one exclusive choice.
  auto* saves = new QButtonGroup(this);
  saves->addButton(m_transformNew);
  saves->addButton(m_overwrite);
  layout->addWidget(m_saveGroup);

  m_neutralNote = note(
      QStringLiteral("Note: neutral filter selected: Press Ok to delete associative filters (.flt files)"), this, true);
  m_neutralNote->setObjectName(QStringLiteral("neutralNote"));
  layout->addWidget(m_neutralNote);

  auto* buttons = new QHBoxLayout;
  m_ok = new QPushButton(QStringLiteral("Ok"), this);
  m_ok->setObjectName(QStringLiteral("applyOk"));
  m_ok->setDefault(true);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("applyCancel"));
  m_cancel->setToolTip(QStringLiteral("Close the window, or stop a run at the next image"));
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);

  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  m_progress = new QLabel(status);
  m_progress->setObjectName(QStringLiteral("statusProgress"));
  m_progress->setMinimumWidth(60);
  m_action = new QLabel(status);
  m_action->setObjectName(QStringLiteral("statusAction"));
  status->addWidget(m_progress);
  status->addWidget(m_action, 1);
  layout->addWidget(status);

  // Every action button triggers updateSaveAs, so the format controls follow whichever action is
  // checked.
  connect(m_associate, &QRadioButton::toggled, this, &FilterApplicationWindow::updateSaveAs);
  connect(m_createNew, &QRadioButton::toggled, this, &FilterApplicationWindow::updateSaveAs);
  connect(m_global, &QRadioButton::toggled, this, &FilterApplicationWindow::updateSaveAs);
  connect(m_ok, &QPushButton::clicked, this, &FilterApplicationWindow::run);
  // Cancel goes through the reject override, so during a run it stops the run instead of closing.
  connect(m_cancel, &QPushButton::clicked, this, &FilterApplicationWindow::reject);
  setTabOrder(m_displayed, m_all);
  setTabOrder(m_all, m_associate);
  setTabOrder(m_associate, m_createNew);
  setTabOrder(m_createNew, m_jpeg);
  setTabOrder(m_jpeg, m_tiff);
  setTabOrder(m_tiff, m_quality);
  setTabOrder(m_quality, m_global);
  setTabOrder(m_global, m_transformNew);
  setTabOrder(m_transformNew, m_overwrite);
  setTabOrder(m_overwrite, m_ok);
  setTabOrder(m_ok, m_cancel);
}

std::optional<ApplicationRun> FilterApplicationWindow::ask(Setup setup) {
  m_setup = std::move(setup);
  // Cleared so that a dialog closed without a run returns nullopt.
  m_outcome.reset();
  prepare();
  (void)exec();
  return m_outcome;
}

void FilterApplicationWindow::prepare() {
  const bool transform = m_setup.transform.has_value();
  // The button is re-enabled because a previous transform ask may have disabled it.
  m_displayed->setEnabled(true);
  m_displayed->setChecked(true);
  m_associate->setChecked(true);
  m_jpeg->setChecked(true);
  m_transformNew->setChecked(true);
  m_filterGroup->setVisible(!transform);
  m_saveGroup->setVisible(transform);
  // The neutral note shows only in filter mode, and only for neutral parameters.
  m_neutralNote->setVisible(!transform && isNeutral(m_setup.context.params));
  m_progress->clear();
  m_action->clear();
  m_ok->setEnabled(true);
  m_stop = false;
  if (transform) {
    // A displayed image that is no JPEG has nothing to transform.
    const std::vector<std::string>& images = m_setup.context.images;
    const int shown = m_setup.context.displayed;
    // A displayed index of -1, or one outside the list, counts as no JPEG. Scope is then forced to
    // all images.
    const bool shownIsJpeg = shown >= 0 && shown < static_cast<int>(images.size()) &&
                             viewer::countsAsJpeg(images[static_cast<size_t>(shown)]);
    if (!shownIsJpeg) {
      m_all->setChecked(true);
      m_displayed->setEnabled(false);
    }
  }
  updateSaveAs();
  adjustSize();
}

void FilterApplicationWindow::updateSaveAs() {
  const bool create = m_createNew->isChecked();
  // Format and quality apply only to creating new images; they are disabled for the other actions.
  for (QWidget* control : std::initializer_list<QWidget*>{m_jpeg, m_tiff, m_quality, m_qualityLabel}) {
    control->setEnabled(create);
  }
}

ApplicationChoice FilterApplicationWindow::choice() const {
  ApplicationChoice chosen;
  chosen.scope = m_all->isChecked() ? ApplyScope::All : ApplyScope::Displayed;
  // Associate is the fallback when neither of the other two actions is checked.
  chosen.action = m_createNew->isChecked() ? ApplyAction::CreateNewImages
                  : m_global->isChecked()  ? ApplyAction::GlobalFilter
                                           : ApplyAction::Associate;
  chosen.format = m_tiff->isChecked() ? SaveFormat::Tiff : SaveFormat::Jpeg;
  // The quality goes on as the raw text from the field.
  chosen.qualityText = m_quality->text().toStdString();
  chosen.transform = m_setup.transform;
  chosen.overwriteOriginals = m_overwrite->isChecked();
  return chosen;
}

QString FilterApplicationWindow::progressText() const {
  return m_progress->text();
}

QString FilterApplicationWindow::actionText() const {
  return m_action->text();
}

void FilterApplicationWindow::run() {
  // processEvents inside the callbacks can deliver input in the middle of a run, so a second run
  // is refused.
  if (m_running) return;
  m_running = true;
  m_stop = false;
  m_ok->setEnabled(false);
  m_progress->clear();
  m_action->clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ApplicationEvents events;
  events.progress = [this](int index, int count, const std::string& action) {
    m_progress->setText(QStringLiteral("%1/%2").arg(index).arg(count));
    m_action->setText(qs(action));
    // This lets the labels repaint and lets a Cancel click reach reject between images.
    QApplication::processEvents();
  };
  events.failed = [this](const std::string& message, bool canCancel) {
    // The wait cursor is lifted while the message box waits for an answer, then put back.
    QApplication::restoreOverrideCursor();
    const QMessageBox::StandardButton answer =
        QMessageBox::critical(this, windowTitle(), qs(message),
                              canCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, QMessageBox::Ok);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only Ok answers true; when canCancel is false, Ok is the only button offered.
    return answer == QMessageBox::Ok;
  };
  events.stopRequested = [this] {
    QApplication::processEvents();
    // Pending events are handled first, so a Cancel click that was just made is seen here.
    return m_stop;
  };
  m_outcome = runFilterApplication(m_setup.context, choice(), events);
  QApplication::restoreOverrideCursor();
  m_running = false;
  // The base accept is called so that exec returns; m_outcome already holds the run's result.
  QDialog::accept();
}

void FilterApplicationWindow::reject() {
  // During a run Cancel stops it at the next image; the run closes the
  // window when it returns.
  if (m_running) {
    // The run polls m_stop through stopRequested and stops at the next image.
    m_stop = true;
    return;
  }
  QDialog::reject();
}

}  // namespace lumora::enhance::ui
