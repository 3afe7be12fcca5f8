#pragma once

// One window per user's settings. A second start hands its path to the
// window already running (which opens it and comes to the front) and ends,
// so two windows never stack at one place and the last to quit never
// overwrites the other's settings.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

namespace lumora::app {

// The name the running window listens on: one per user and settings folder
// (portable start folders each have their own window).
[[nodiscard]] QString instanceName(const std::filesystem::path& settingsFolder);

// Hands `path` (absolute; empty for none) to the window listening on `name`;
// true when it took it.
[[nodiscard]] bool handToRunningInstance(const QString& name, const QString& path);

// Listens on `name` and calls `open` with each path handed over (empty when
// a start gave none: the window only comes to the front).
class InstanceServer : public QObject {
  Q_OBJECT

 public:
  InstanceServer(const QString& name, std::function<void(const QString&)> open, QObject* parent = nullptr);
  [[nodiscard]] bool listening() const { return m_server.isListening(); }

 private:
  void takeConnection();

  QLocalServer m_server;
  std::function<void(const QString&)> m_open;
};

}  // namespace lumora::app
