#pragma once

// "Printer Queue": the chosen printer's state and this user's jobs on it
// (pending, printing, completed, stopped ...), kept up to date while the
// window is shown, with Cancel and Reprint for a job and, for a user who
// administers printers, Resume Printer for a stopped queue.

#include <QDialog>
#include <QTimer>
#include <functional>

#include "print/printer_jobs.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace lumora::print::ui {

class PrinterWatch;

class PrinterQueueWindow : public QDialog {
  Q_OBJECT

 public:
  explicit PrinterQueueWindow(PrinterWatch& watch, QWidget* parent = nullptr);

  // Milliseconds between readings of the jobs while shown (2000).
  void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
  // Whether this user may resume a queue; by default the scheduler's rule.
  void setMayAdminister(std::function<bool()> may) { m_mayAdminister = std::move(may); }
  // Reads the jobs again (on a worker; the list follows when they come).
  void readJobs();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void showJobs(const PrinterJobs& jobs);
  void showState();
  void enableButtons();
  void cancelJob();
  void reprintJob();
  void resume();
  // The message under the list: what the last action did.
  void tell(const Status& done, const QString& success);

  PrinterWatch& m_watch;
  std::function<bool()> m_mayAdminister;
  QTimer m_timer;
  bool m_reading = false;
  QLabel* m_state = nullptr;
  QTreeWidget* m_jobs = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_reprint = nullptr;
  QPushButton* m_resume = nullptr;
  QLabel* m_message = nullptr;
};

}  // namespace lumora::print::ui
