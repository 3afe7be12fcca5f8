/*
 * Runs a folder-choosing dialog in a nested event loop inside ask(), which returns only once end()
 * or a close has quit that loop. Every route that moves the view goes through showFolder, which
 * keeps m_folder, the drive box and the folder list in step. m_waiting tells apart two phases:
 * while ask() waits, Ok, Cancel and closing decide its result. After an Ok with stayOpen, the
 * window is still shown and closing it only sets m_closedByUser for the caller to poll. finish()
 * ends that second phase.
 */
#include "files/ui/browse_folders_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "document/ui/text.h"
#include "files/ui/folder_list.h"

namespace lumora::files::ui {

namespace fs = std::filesystem;
using document::ui::qs;

BrowseFoldersWindow::BrowseFoldersWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("browseFoldersWindow"));
  setWindowTitle(QStringLiteral("Browse Folders"));
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  m_heading = new QLabel(QStringLiteral("Select a destination folder for the copy/move"), this);
  m_heading->setObjectName(QStringLiteral("browseHeading"));
  QFont bold = m_heading->font();
  bold.setBold(true);
  m_heading->setFont(bold);
  layout->addWidget(m_heading);
  layout->addWidget(new QLabel(QStringLiteral("Enter or browse to an existing folder or"), this));
  layout->addWidget(new QLabel(QStringLiteral("enter a new folder name and click Ok to create."), this));

  m_driveBox = new QComboBox(this);
  m_driveBox->setObjectName(QStringLiteral("browseDriveBox"));
  m_driveBox->setAccessibleName(QStringLiteral("Drive"));
  auto* driveLabel = new QLabel(QStringLiteral("&Drive:"), this);
  driveLabel->setBuddy(m_driveBox);
  layout->addWidget(driveLabel);
  layout->addWidget(m_driveBox);
  m_folderList = new QListWidget(this);
  m_folderList->setObjectName(QStringLiteral("browseFolderList"));
  m_folderList->setAccessibleName(QStringLiteral("Folders"));
  auto* foldersLabel = new QLabel(QStringLiteral("&Folders:"), this);
  foldersLabel->setBuddy(m_folderList);
  layout->addWidget(foldersLabel);
  layout->addWidget(m_folderList, 1);
  m_pathBox = new QLineEdit(this);
  m_pathBox->setObjectName(QStringLiteral("browsePathBox"));
  m_pathBox->setAccessibleName(QStringLiteral("Folder path"));
  auto* pathLabel = new QLabel(QStringLiteral("&Path:"), this);
  pathLabel->setBuddy(m_pathBox);
  layout->addWidget(pathLabel);
  layout->addWidget(m_pathBox);
  auto* buttons = new QDialogButtonBox(this);
  m_ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
  m_ok->setObjectName(QStringLiteral("browseOk"));
  m_ok->setDefault(true);
  m_cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  m_cancel->setObjectName(QStringLiteral("browseCancel"));
  layout->addWidget(buttons);
  m_status = new QStatusBar(this);
  m_status->setObjectName(QStringLiteral("browseStatus"));
  m_status->setSizeGripEnabled(false);
  layout->addWidget(m_status);
  resize(340, 420);

  connect(m_driveBox, &QComboBox::textActivated, this, [this](const QString& root) {
    showFolder(root.toStdString());
    // When showFolder rejects the root, m_folder is unchanged, so the box shows the previous
    // folder again.
    m_pathBox->setText(qs(m_folder.string()));
  });
  // Choosing a folder moves there and writes its path into the box.
  connect(m_folderList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (!item) return;
    showFolder(item->data(kFolderPathRole).toString().toStdString());
    m_pathBox->setText(qs(m_folder.string()));
  });
  // A single click only writes the path; the list moves only on activation.
  connect(m_folderList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (item) m_pathBox->setText(item->data(kFolderPathRole).toString());
  });
  // A typed path of an existing folder moves the list there.
  connect(m_pathBox, &QLineEdit::textEdited, this, [this](const QString& text) {
    std::error_code error;
    const fs::path typed = text.toStdString();
    // A path ending in '/' or still relative is left alone while typing, so half-typed paths do
    // not jump the list. The typed text itself is never rewritten here.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')) && typed.is_absolute() && fs::is_directory(typed, error)) {
      showFolder(typed);
    }
  });
  connect(m_ok, &QPushButton::clicked, this, [this] { end(true); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { end(false); });
  setTabOrder(m_driveBox, m_folderList);
  setTabOrder(m_folderList, m_pathBox);
  setTabOrder(m_pathBox, m_ok);
  setTabOrder(m_ok, m_cancel);
  fillDriveBox(m_driveBox);
}

void BrowseFoldersWindow::showFolder(const fs::path& folder) {
  const fs::path normal = normalFolder(folder);
  std::error_code error;
  // A path that is no folder changes nothing: m_folder and both lists keep their last state.
  if (normal.empty() || !fs::is_directory(normal, error)) return;
  m_folder = normal;
  showDriveOf(m_driveBox, m_folder);
  fillFolderList(m_folderList, m_folder);
}

std::optional<QString> BrowseFoldersWindow::ask(const fs::path& start, bool heading, bool stayOpen) {
  // Set by rereadLater after a transfer made a folder; the drive box is refilled once at the next
  // opening.
  if (m_reread) {
    fillDriveBox(m_driveBox);
    m_reread = false;
  }
  m_heading->setVisible(heading);
  m_stayOpen = stayOpen;
  m_chosen = false;
  m_closedByUser = false;
  m_status->clearMessage();
  std::error_code error;
  // Cleared first, so that if even the root is refused, the path box comes out empty rather than
  // holding the previous opening's folder.
  m_folder.clear();
  showFolder(!start.empty() && fs::is_directory(start, error) ? start : fs::path("/"));
  m_pathBox->setText(qs(m_folder.string()));
  m_pathBox->selectAll();
  m_ok->setEnabled(true);
  m_cancel->setEnabled(true);
  show();
  raise();
  activateWindow();
  m_pathBox->setFocus();
  QEventLoop loop;
  // m_loop points at this stack object only while exec() runs; it is reset afterwards so later
  // end() or close calls never touch a dead loop.
  m_loop = &loop;
  m_waiting = true;
  loop.exec();
  m_loop = nullptr;
  m_waiting = false;
  if (!m_chosen) return std::nullopt;
  return m_pathBox->text();
}

void BrowseFoldersWindow::end(bool ok) {
  // With m_waiting false, ask() has already returned, and close() goes through closeEvent, which
  // records m_closedByUser.
  if (!m_waiting) {
    // After "Ok" with the progress shown: the buttons close the window.
    close();
    return;
  }
  m_chosen = ok;
  // The window stays up with Ok disabled and Cancel relabelled Close. A later Close click reaches
  // the branch above.
  if (ok && m_stayOpen) {
    m_ok->setEnabled(false);
    m_cancel->setText(QStringLiteral("&Close"));
  } else {
    hide();
  }
  if (m_loop) m_loop->quit();
}

void BrowseFoldersWindow::setStatus(const QString& text) {
  m_status->showMessage(text);
}

void BrowseFoldersWindow::finish() {
  // Undoes the Close label set in end(); m_closedByUser stays set until the next ask() clears it.
  m_cancel->setText(QStringLiteral("&Cancel"));
  hide();
}

void BrowseFoldersWindow::closeEvent(QCloseEvent* event) {
  // Closing while ask() waits counts as cancel, so ask() returns std::nullopt.
  if (m_waiting) {
    m_chosen = false;
    if (m_loop) m_loop->quit();
  } else {
    m_closedByUser = true;
  }
  event->accept();
}

void BrowseFoldersWindow::keyPressEvent(QKeyEvent* event) {
  // Escape is cancel; Enter is "Ok".
  if (event->key() == Qt::Key_Escape) {
    // Escape goes through close() rather than QDialog's reject, so closeEvent decides between
    // cancel and stop request.
    close();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // In the folder list and the drive box Enter opens the folder (already
    // done by them); elsewhere it is "Ok".
    QWidget* focused = focusWidget();
    // A widget inside the drive box, such as an editable combo's line edit, counts as the drive
    // box.
    const bool choosing =
        focused == m_folderList || focused == m_driveBox || (focused && m_driveBox->isAncestorOf(focused));
    // Enter is swallowed when ask() is not waiting, so it cannot fire the default Ok button a
    // second time.
    if (m_waiting && !choosing) end(true);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace lumora::files::ui
