/*
 * Runs a modal tool dialog that copies or moves the files matching a pattern from one folder to
 * another, optionally renaming them from a date template. run loads four texts into the boxes and
 * executes the dialog. The Copy and Move buttons call transfer, which expands home-folder paths,
 * builds a TransferCommand and hands it, with a TransferPrompts, to runTransferCommand. The
 * prompts' onRunning callback sets m_transferring and shows Stop. While a transfer runs, Escape
 * and closing only raise m_stopRequested, which the prompts' stopRequested callback reports back
 * to the transfer. When exec returns, run hands back the texts as they were left and whether a
 * transfer ran.
 */
#include "files/ui/flash_card_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <ctime>
#include <filesystem>

#include "document/ui/text.h"
#include "files/auto_rename.h"
#include "files/ui/browse_folders_window.h"
#include "files/ui/folder_list.h"
#include "files/ui/transfer_prompts.h"
#include "files/user_paths.h"

namespace lumora::files::ui {

namespace fs = std::filesystem;
using document::ui::qs;

namespace {

// Hints shown in the status bar as each box gains focus.
const char* const kFilePatternHint = "Enter the pattern of the files to be moved (ex: *.jpg)";
const char* const kFromHint = "Enter the name of the source folder or click the browse button to find a folder.";
const char* const kToHint =
    "Enter the name of the destination folder, click the browse button to find a folder, or enter a new folder name.";

// Puts the caption across both columns of row `row` and the box in column 0 of row+1, which leaves
// column 1 of that row free for a Browse button. The accessible name is the caption without its &
// marks, so "&FROM folder" gives "FROM folder".
QLineEdit* addBox(QGridLayout* grid, int row, const QString& caption, const char* name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  auto* label = new QLabel(caption, parent);
  label->setBuddy(box);
  box->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
  grid->addWidget(label, row, 0, 1, 2);
  grid->addWidget(box, row + 1, 0);
  return box;
}

}  // namespace

FlashCardWindow::FlashCardWindow(BrowseFoldersWindow& browse, imaging::CodecFactory makeCodec, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_browse(browse), m_makeCodec(std::move(makeCodec)) {
  setObjectName(QStringLiteral("flashCardWindow"));
  setWindowTitle(QStringLiteral("Flash card copy/move"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  m_filePattern = addBox(grid, 0, QStringLiteral("Copy/Move files with s&pecification:"), "flashPattern", this);
  // The rows pair up: pattern in rows 0 and 1, FROM in rows 2 and 3 with its Browse at (3, 1), TO
  // in rows 4 and 5.
  m_from = addBox(grid, 2, QStringLiteral("&FROM folder (folder must exist):"), "flashFrom", this);
  m_browseFrom = new QPushButton(QStringLiteral("&Browse"), this);
  m_browseFrom->setObjectName(QStringLiteral("flashBrowseFrom"));
  m_browseFrom->setAccessibleName(QStringLiteral("Browse for the FROM folder"));
  grid->addWidget(m_browseFrom, 3, 1);
  m_to = addBox(grid, 4, QStringLiteral("&TO folder (to create new folder, type new folder name):"), "flashTo", this);
  m_browseTo = new QPushButton(QStringLiteral("B&rowse"), this);
  m_browseTo->setObjectName(QStringLiteral("flashBrowseTo"));
  m_browseTo->setAccessibleName(QStringLiteral("Browse for the TO folder"));
  grid->addWidget(m_browseTo, 5, 1);
  layout->addLayout(grid);

  auto* renameGroup = new QGroupBox(QStringLiteral("Auto Rename"), this);
  auto* renameLayout = new QGridLayout(renameGroup);
  m_template = new QLineEdit(renameGroup);
  m_template->setObjectName(QStringLiteral("flashTemplate"));
  m_template->setAccessibleName(QStringLiteral("Rename template"));
  auto* templateLabel = new QLabel(QStringLiteral("T&emplate:"), renameGroup);
  templateLabel->setBuddy(m_template);
  m_defaults = new QPushButton(QStringLiteral("&Defaults"), renameGroup);
  m_defaults->setObjectName(QStringLiteral("flashDefaults"));
  auto* sampleLabel = new QLabel(QStringLiteral("Sample:"), renameGroup);
  m_sample = new QLabel(renameGroup);
  m_sample->setObjectName(QStringLiteral("flashSample"));
  m_sample->setAccessibleName(QStringLiteral("Sample"));
  m_sample->setFrameShape(QFrame::Panel);
  m_sample->setFrameShadow(QFrame::Sunken);
  m_sample->setTextFormat(Qt::PlainText);
  renameLayout->addWidget(templateLabel, 0, 0);
  renameLayout->addWidget(m_template, 0, 1);
  renameLayout->addWidget(m_defaults, 0, 2);
  renameLayout->addWidget(sampleLabel, 1, 0);
  renameLayout->addWidget(m_sample, 1, 1, 1, 2);
  auto* legend = new QGridLayout;
  const char* const codes[] = {"?y  Year",   "?m Month",   "?d  Day",         "?h  Hour",
                               "?n  Minute", "?s  Second", "?o  Old filename"};
  // Seven codes in rows of four: code i goes to row i/4, column i%4, so "?n", "?s" and "?o" fill
  // row 1. The stretch in column 4 keeps them packed to the left.
  for (int i = 0; i < 7; ++i) legend->addWidget(new QLabel(QString::fromLatin1(codes[i]), renameGroup), i / 4, i % 4);
  legend->setColumnStretch(4, 1);
  renameLayout->addLayout(legend, 2, 0, 1, 3);
  layout->addWidget(renameGroup);

  auto* buttons = new QHBoxLayout;
  m_autoRename = new QCheckBox(QStringLiteral("&Auto Rename"), this);
  m_autoRename->setObjectName(QStringLiteral("flashAutoRename"));
  m_copy = new QPushButton(QStringLiteral("&Copy"), this);
  m_copy->setObjectName(QStringLiteral("flashCopy"));
  m_move = new QPushButton(QStringLiteral("&Move"), this);
  m_move->setObjectName(QStringLiteral("flashMove"));
  m_stop = new QPushButton(QStringLiteral("&Stop"), this);
  m_stop->setObjectName(QStringLiteral("flashStop"));
  // Stop stays hidden until onRunning shows it for a transfer.
  m_stop->hide();
  buttons->addWidget(m_autoRename);
  buttons->addStretch(1);
  buttons->addWidget(m_copy);
  buttons->addWidget(m_move);
  buttons->addWidget(m_stop);
  layout->addLayout(buttons);
  m_status = new QStatusBar(this);
  m_status->setObjectName(QStringLiteral("flashStatus"));
  m_status->setSizeGripEnabled(false);
  layout->addWidget(m_status);

  // Wide enough for the longest hint in the status bar.
  setMinimumWidth(fontMetrics().horizontalAdvance(QString::fromLatin1(kToHint)) + 40);
  // The filter shows each box's hint when the box gains focus.
  for (QLineEdit* box : {m_filePattern, m_from, m_to}) box->installEventFilter(this);
  // Each edit of the template redraws the sample and rechecks whether Auto Rename may be ticked.
  connect(m_template, &QLineEdit::textChanged, this, &FlashCardWindow::renameSample);
  connect(m_defaults, &QPushButton::clicked, this, [this] { m_template->setText(qs(kDefaultRenameTemplate)); });
  connect(m_browseFrom, &QPushButton::clicked, this, [this] { browseInto(m_from); });
  connect(m_browseTo, &QPushButton::clicked, this, [this] { browseInto(m_to); });
  connect(m_copy, &QPushButton::clicked, this, [this] { transfer(TransferMode::Copy); });
  connect(m_move, &QPushButton::clicked, this, [this] { transfer(TransferMode::Move); });
  // Stop only raises the flag; the running transfer reads it through stopRequested and ends on its
  // own.
  connect(m_stop, &QPushButton::clicked, this, [this] { m_stopRequested = true; });

  // Tab order follows the layout, with each Browse button right after its box.
  setTabOrder(m_filePattern, m_from);
  setTabOrder(m_from, m_browseFrom);
  setTabOrder(m_browseFrom, m_to);
  setTabOrder(m_to, m_browseTo);
  setTabOrder(m_browseTo, m_template);
  setTabOrder(m_template, m_defaults);
  setTabOrder(m_defaults, m_autoRename);
  setTabOrder(m_autoRename, m_copy);
  setTabOrder(m_copy, m_move);
  setTabOrder(m_move, m_stop);
}

// m_transferred is reset so each run reports only its own transfers. exec blocks until the dialog
// closes, and the texts are read back afterwards so the caller can keep what was typed.
FlashCardWindow::Outcome FlashCardWindow::run(const FlashCardTexts& texts) {
  m_filePattern->setText(texts.filePattern);
  m_from->setText(texts.from);
  m_to->setText(texts.to);
  m_template->setText(texts.renameTemplate);
  renameSample();
  m_status->clearMessage();
  m_transferred = false;
  m_filePattern->setFocus();
  exec();
  return {this->texts(), m_transferred};
}

FlashCardTexts FlashCardWindow::texts() const {
  return {m_filePattern->text(), m_from->text(), m_to->text(), m_template->text()};
}

void FlashCardWindow::renameSample() {
  const std::string renameTemplate = m_template->text().toStdString();
  // The sample uses the current time, so it changes from one run to the next.
  m_sample->setText(qs(files::renameSample(renameTemplate, std::time(nullptr))));
  const bool valid = isValidRenameTemplate(renameTemplate);
  // An invalid template unticks and disables Auto Rename, so transfer never picks up an invalid
  // template.
  if (!valid) m_autoRename->setChecked(false);
  m_autoRename->setEnabled(valid);
}

void FlashCardWindow::browseInto(QLineEdit* box) {
  // Starts at the folder already typed, when it is one.
  const std::optional<QString> chosen = m_browse.ask(expandUserPath(box->text().toStdString()), false);
  // A cancelled choice leaves the box as it was.
  if (chosen) box->setText(*chosen);
}

bool FlashCardWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only focus-in events are used, and each one is passed on so the boxes still receive their
  // focus.
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_filePattern) m_status->showMessage(QString::fromLatin1(kFilePatternHint));
    if (watched == m_from) m_status->showMessage(QString::fromLatin1(kFromHint));
    if (watched == m_to) m_status->showMessage(QString::fromLatin1(kToHint));
  }
  return QDialog::eventFilter(watched, event);
}

void FlashCardWindow::reject() {
  // Escape during a transfer is "Stop": the window stays until it ends.
  if (m_transferring) {
    m_stopRequested = true;
    return;
  }
  QDialog::reject();
}

void FlashCardWindow::closeEvent(QCloseEvent* event) {
  // Closing during a transfer stops it after the current file first.
  if (m_transferring) {
    m_stopRequested = true;
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void FlashCardWindow::transfer(TransferMode mode) {
  // A second Copy or Move while one is running is ignored.
  if (m_transferring) return;
  m_status->clearMessage();
  m_stopRequested = false;
  // "~/Pictures" and "$HOME/Pictures" name the home folder's, as in a
  // desktop's own path boxes; the boxes then show the folder meant.
  for (QLineEdit* box : {m_from, m_to}) {
    // The boxes are rewritten before they are read, so the command and what the boxes show agree.
    const QString expanded = qs(expandUserPath(box->text().toStdString()));
    if (expanded != box->text()) box->setText(expanded);
  }
  TransferCommand command;
  command.mode = mode;
  command.sourceFolder = m_from->text().toStdString();
  command.targetFolder = m_to->text().toStdString();
  command.targetShown = m_to->text().toStdString();
  command.texts = kFlashCardCheckTexts;
  command.pattern = m_filePattern->text().toStdString();
  // Without Auto Rename ticked, the command keeps its default rename template.
  if (m_autoRename->isChecked()) command.renameTemplate = m_template->text().toStdString();
  // The camera dates of HEIF and camera raw files are read by the codec.
  const std::unique_ptr<imaging::ImageCodec> codec = m_makeCodec();
  command.codec = codec.get();

  TransferPrompts prompts(this, windowTitle());
  prompts.onStatus = [this](const QString& text) { m_status->showMessage(text); };
  prompts.stopRequested = [this] { return m_stopRequested; };
  prompts.onTargetCreated = [this](const fs::path& folder) {
    // The box shows the new folder's full path; the folder lists learn of it.
    m_to->setText(qs(normalFolder(folder).string()));
    m_browse.rereadLater();
  };
  prompts.onRunning = [this](bool running) {
    // m_transferring is what reject and closeEvent check. Copy and Move stay disabled for the
    // length of the run.
    m_transferring = running;
    m_stop->setVisible(running);
    m_copy->setEnabled(!running);
    m_move->setEnabled(!running);
  };
  const TransferCommandResult result = runTransferCommand(command, prompts, m_seam);
  // A command that did not run shows no warning and leaves m_transferred unchanged.
  if (!result.ran) return;
  // The counts go with the warning, so a stopped run says what it did.
  prompts.warnOfShortfall(result.run, mode, /*details=*/true);
  // Set after any run that happened, even a stopped one, so run reports that files may have
  // changed.
  m_transferred = true;
}

}  // namespace lumora::files::ui
