#pragma once

// Keeps the chosen printer queue's state in view: asks the print scheduler
// now and then, on a worker thread so a slow or absent scheduler never
// stops the window, and tells when what it reports changes.

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

#include "print/printer_state.h"

namespace lumora::print::ui {

class PrinterWatch : public QObject {
  Q_OBJECT

 public:
  // `printer` names the queue to watch when asked (the choice may change);
  // an empty name watches nothing.
  using PrinterName = std::function<std::string()>;
  explicit PrinterWatch(PrinterName printer, QObject* parent = nullptr);

  // Milliseconds between looks (2000 by default).
  void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
  // Looks at once (a new printer was chosen), besides the regular looks.
  void lookNow();

  [[nodiscard]] const PrinterState& state() const { return m_state; }
  [[nodiscard]] std::string printer() const { return m_printer ? m_printer() : std::string(); }

 signals:
  // The state differs from the one before (also for another printer).
  void stateChanged(const lumora::print::PrinterState& state);

 private:
  void take(const PrinterState& state);

  PrinterName m_printer;
  QTimer m_timer;
  PrinterState m_state;
  bool m_reading = false;
};

}  // namespace lumora::print::ui
