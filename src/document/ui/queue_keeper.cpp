#include "document/ui/queue_keeper.h"

#include <QMessageBox>
#include <QWidget>

#include "persist/layout_file.h"

namespace lumora::document::ui {

namespace fs = std::filesystem;

QueueKeeper::QueueKeeper(PrintDocument& document, fs::path stateFolder, QObject* parent)
    : QObject(parent), m_document(document), m_stateFolder(std::move(stateFolder)) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(2000);
  connect(&m_timer, &QTimer::timeout, this, &QueueKeeper::keep);
  // Only what a session holds: the entries and the page options.
  m_listener = m_document.addListener([this](Changes changes) {
    if (m_ended) return;
    if (changes & (changed::Entries | changed::Layout | changed::Options)) m_timer.start();
  });
  // The queue the run starts with is kept too (a session opened at start).
  m_timer.start();
}

QueueKeeper::~QueueKeeper() {
  m_document.removeListener(m_listener);
}

void QueueKeeper::keep() {
  if (m_ended) return;
  std::error_code error;
  // An empty queue has nothing worth restoring.
  if (m_document.printQueue().empty()) {
    fs::remove(file(), error);
    return;
  }
  // Written whole or not at all: a crash while writing leaves the last one.
  (void)m_document.saveSession(file());
}

void QueueKeeper::endCleanly() {
  m_ended = true;
  m_timer.stop();
  std::error_code error;
  fs::remove(file(), error);
}

int QueueKeeper::photosLeftBehind(const fs::path& stateFolder) {
  const std::optional<persist::SessionRead> session = persist::readSessionFile(stateFolder / kFileName);
  if (!session || session->refusal) return 0;
  return static_cast<int>(session->entries.size());
}

bool QueueKeeper::offerRestore(QWidget* parent, const fs::path& stateFolder,
                               const std::function<bool(const QString& file)>& open) {
  const int photos = photosLeftBehind(stateFolder);
  if (photos <= 0) return false;
  const QString question =
      QStringLiteral("Lumora did not end normally last time. Its print queue of %1 was kept.\nRestore it?")
          .arg(photos == 1 ? QStringLiteral("1 photo") : QStringLiteral("%1 photos").arg(photos));
  const QMessageBox::StandardButton answer =
      QMessageBox::question(parent, parent ? parent->windowTitle() : QStringLiteral("Lumora"), question,
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  if (answer != QMessageBox::Yes) return false;
  return open(QString::fromStdString((stateFolder / kFileName).string()));
}

}  // namespace lumora::document::ui
