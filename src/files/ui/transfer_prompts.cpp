/*
 * Carries out the TransferDialogue calls with Qt: errors and questions become message boxes over
 * the stored window and title, and status and running state go through the optional callbacks,
 * each skipped when unset. m_waitCursor records whether this object pushed the wait cursor, so
 * runEnds and the destructor pop it at most once.
 */
#include "files/ui/transfer_prompts.h"

#include <QApplication>
#include <QMessageBox>

#include "document/ui/text.h"
#include "files/file_commands.h"

namespace lumora::files::ui {

using document::ui::qs;

TransferPrompts::TransferPrompts(QWidget* parent, QString title) : m_parent(parent), m_title(std::move(title)) {}

TransferPrompts::~TransferPrompts() {
  // A run left by an exception still gives the cursor back.
  if (m_waitCursor) QApplication::restoreOverrideCursor();
}

void TransferPrompts::showError(const std::string& text) {
  QMessageBox::critical(m_parent, m_title, qs(text));
}

bool TransferPrompts::confirm(const std::string& question) {
  // Any result other than Yes gives false.
  return QMessageBox::question(m_parent, m_title, qs(question), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TransferPrompts::targetCreated(const std::filesystem::path& folder) {
  if (onTargetCreated) onTargetCreated(folder);
}

void TransferPrompts::runStarts() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_waitCursor = true;
  if (onRunning) onRunning(true);
}

void TransferPrompts::runEnds() {
  if (onRunning) onRunning(false);
  // Qt's override cursors stack, so only the one pushed in runStarts is removed.
  if (m_waitCursor) QApplication::restoreOverrideCursor();
  m_waitCursor = false;
}

void TransferPrompts::showStatus(const std::string& text) {
  if (onStatus) onStatus(qs(text));
}

bool TransferPrompts::keepGoing() {
  // The Stop button, Escape and closing the window are heard between files.
  QApplication::processEvents();
  // Without a stopRequested callback the run always goes on.
  return !(stopRequested && stopRequested());
}

void TransferPrompts::warnOfShortfall(const TransferRun& run, TransferMode mode, bool details) const {
  if (run.done == run.total) return;
  QMessageBox warning(QMessageBox::Warning, m_title, qs(kNotAllTransferred), QMessageBox::Ok, m_parent);
  if (details) warning.setInformativeText(qs(transferShortfallText(run, mode)));
  warning.exec();
}

}  // namespace lumora::files::ui
