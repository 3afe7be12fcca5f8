#include "app/running_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalSocket>

namespace lumora::app {

namespace {

constexpr int kWaitMs = 3000;
// A path is one line; more than this is not one of ours.
constexpr qint64 kMaxMessage = 64 * 1024;

}  // namespace

QString instanceName(const std::filesystem::path& settingsFolder) {
  const QByteArray folder = QByteArray::fromStdString(settingsFolder.lexically_normal().string());
  const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
  return QStringLiteral("lumora-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool handToRunningInstance(const QString& name, const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kWaitMs)) return false;
  socket.write(path.toUtf8() + '\n');
  if (!socket.waitForBytesWritten(kWaitMs)) return false;
  // The window answers once it has the path, so this start can end.
  return socket.waitForReadyRead(kWaitMs) && socket.readAll().startsWith("ok");
}

InstanceServer::InstanceServer(const QString& name, std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), m_open(std::move(open)) {
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a window that crashed answers no one: take its place.
  if (!m_server.listen(name)) {
    QLocalServer::removeServer(name);
    (void)m_server.listen(name);
  }
  connect(&m_server, &QLocalServer::newConnection, this, &InstanceServer::takeConnection);
}

void InstanceServer::takeConnection() {
  while (QLocalSocket* socket = m_server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage) socket->abort();
        return;
      }
      const QString path = QString::fromUtf8(socket->readLine(kMaxMessage)).trimmed();
      socket->write("ok\n");
      socket->flush();
      socket->disconnectFromServer();
      m_open(path);
    });
  }
}

}  // namespace lumora::app
