#include "print/ui/printer_watch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace lumora::print::ui {

PrinterWatch::PrinterWatch(PrinterName printer, QObject* parent) : QObject(parent), m_printer(std::move(printer)) {
  m_timer.setInterval(2000);
  connect(&m_timer, &QTimer::timeout, this, &PrinterWatch::lookNow);
  m_timer.start();
  QTimer::singleShot(0, this, &PrinterWatch::lookNow);
}

void PrinterWatch::lookNow() {
  const std::string name = printer();
  if (name.empty()) {
    PrinterState none;
    take(none);
    return;
  }
  // One question at a time: an answer that is slow to come is not asked again.
  if (m_reading) return;
  m_reading = true;
  QThreadPool::globalInstance()->start([name, watch = QPointer<PrinterWatch>(this)] {
    const PrinterState read = readPrinterState(name);
    // Handed to the window's thread; a watch gone meanwhile takes nothing.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [watch, read] {
          if (!watch) return;
          watch->m_reading = false;
          watch->take(read);
        },
        Qt::QueuedConnection);
  });
}

void PrinterWatch::take(const PrinterState& state) {
  if (state == m_state) return;
  m_state = state;
  emit stateChanged(m_state);
}

}  // namespace lumora::print::ui
