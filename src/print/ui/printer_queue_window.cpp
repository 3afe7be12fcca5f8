/*
 * Shows the watched printer's state and that printer's jobs in a four-column list, read again on
 * every timer tick while the window is shown and whenever the PrinterWatch reports a change.
 * readJobs asks for the jobs on a thread-pool worker and hands the answer back to the main thread
 * through a queued call, where showJobs rebuilds the list; m_reading allows one reading at a time.
 * Each row stores the job id, its printer and whether it is active as item data on the Job column,
 * which enableButtons and the Cancel and Reprint handlers read. Every action goes through tell,
 * which shows its outcome under the list and asks for fresh state and jobs.
 */
#include "print/ui/printer_queue_window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/ui/dialog_keys.h"
#include "document/ui/text.h"
#include "print/ui/printer_watch.h"

namespace lumora::print::ui {

using document::ui::qs;

namespace {

// Column order matches the header labels set in the constructor.
enum Column { JobColumn, TitleColumn, StateColumn, SentColumn };
// Item data roles on the Job column of each row: job id, printer name and whether the job is
// active.
constexpr int kIdRole = Qt::UserRole;
constexpr int kPrinterRole = Qt::UserRole + 1;
constexpr int kActiveRole = Qt::UserRole + 2;

}  // namespace

PrinterQueueWindow::PrinterQueueWindow(PrinterWatch& watch, QWidget* parent)
    : QDialog(parent), m_watch(watch), m_mayAdminister([] { return mayAdministerPrinters(); }) {
  setWindowTitle(QStringLiteral("Printer Queue"));
  setObjectName(QStringLiteral("printerQueueWindow"));
  auto* layout = new QVBoxLayout(this);
  m_state = new QLabel(this);
  m_state->setObjectName(QStringLiteral("printerQueueState"));
  m_state->setWordWrap(true);
  layout->addWidget(m_state);
  m_jobs = new QTreeWidget(this);
  m_jobs->setObjectName(QStringLiteral("printerJobs"));
  m_jobs->setAccessibleName(QStringLiteral("Jobs sent to the printer"));
  m_jobs->setHeaderLabels(
      {QStringLiteral("Job"), QStringLiteral("Title"), QStringLiteral("State"), QStringLiteral("Sent")});
  m_jobs->setRootIsDecorated(false);
  connect(m_jobs, &QTreeWidget::itemSelectionChanged, this, &PrinterQueueWindow::enableButtons);
  layout->addWidget(m_jobs, 1);
  m_message = new QLabel(this);
  m_message->setObjectName(QStringLiteral("printerQueueMessage"));
  m_message->setWordWrap(true);
  layout->addWidget(m_message);

  auto* buttons = new QHBoxLayout;
  m_cancel = new QPushButton(QStringLiteral("&Cancel Job"), this);
  m_cancel->setObjectName(QStringLiteral("cancelJob"));
  m_reprint = new QPushButton(QStringLiteral("&Reprint"), this);
  m_reprint->setObjectName(QStringLiteral("reprintJob"));
  m_reprint->setToolTip(QStringLiteral("Send a finished job's pages to the printer once more"));
  m_resume = new QPushButton(QStringLiteral("Resume &Printer"), this);
  m_resume->setObjectName(QStringLiteral("resumePrinter"));
  auto* refresh = new QPushButton(QStringLiteral("Re&fresh"), this);
  refresh->setObjectName(QStringLiteral("refreshJobs"));
  auto* close = new QPushButton(QStringLiteral("Cl&ose"), this);
  close->setObjectName(QStringLiteral("closePrinterQueue"));
  connect(m_cancel, &QPushButton::clicked, this, &PrinterQueueWindow::cancelJob);
  connect(m_reprint, &QPushButton::clicked, this, &PrinterQueueWindow::reprintJob);
  connect(m_resume, &QPushButton::clicked, this, &PrinterQueueWindow::resume);
  connect(refresh, &QPushButton::clicked, this, [this] {
    m_watch.lookNow();
    readJobs();
  });
  // Close only hides; hideEvent then stops the timer, so a hidden window reads no jobs.
  connect(close, &QPushButton::clicked, this, &QDialog::hide);
  for (QPushButton* button : {m_cancel, m_reprint, m_resume, refresh}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  document::ui::keepReturnInBoxes(*this);

  // The timer runs only between showEvent and hideEvent.
  m_timer.setInterval(2000);
  connect(&m_timer, &QTimer::timeout, this, &PrinterQueueWindow::readJobs);
  // A state change of the printer, or another printer being chosen, updates both the state line
  // and the jobs.
  connect(&m_watch, &PrinterWatch::stateChanged, this, [this] {
    showState();
    readJobs();
  });
  showState();
  resize(620, 360);
}

void PrinterQueueWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Reads at once on show rather than waiting for the first tick.
  m_watch.lookNow();
  readJobs();
  m_timer.start();
}

void PrinterQueueWindow::hideEvent(QHideEvent* event) {
  m_timer.stop();
  QDialog::hideEvent(event);
}

void PrinterQueueWindow::readJobs() {
  // A request made while a reading is still out is dropped; the next tick or state change asks
  // again.
  if (m_reading) return;
  const std::string printer = m_watch.printer();
  // With no printer the list is emptied at once, without a worker.
  if (printer.empty()) {
    showJobs({});
    return;
  }
  m_reading = true;
  // The scheduler may be slow to answer: the window does not wait for it.
  QThreadPool::globalInstance()->start([printer, window = QPointer<PrinterQueueWindow>(this)] {
    const PrinterJobs jobs = readPrinterJobs(printer);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, jobs] {
          if (!window) return;
          window->m_reading = false;
          window->showJobs(jobs);
        },
        Qt::QueuedConnection);
  });
}

void PrinterQueueWindow::showJobs(const PrinterJobs& jobs) {
  // The selection is kept across readings, by job.
  int selected = 0;
  if (QTreeWidgetItem* item = m_jobs->currentItem()) selected = item->data(JobColumn, kIdRole).toInt();
  m_jobs->clear();
  for (const PrinterJob& job : jobs.jobs) {
    const QString sent = QDateTime::fromSecsSinceEpoch(job.createdAt).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    auto* item = new QTreeWidgetItem(m_jobs, {qs(job.printer + "-" + std::to_string(job.id)), qs(job.title),
                                              qs(jobActivityText(job.activity)), sent});
    item->setData(JobColumn, kIdRole, job.id);
    item->setData(JobColumn, kPrinterRole, qs(job.printer));
    item->setData(JobColumn, kActiveRole, job.active());
    if (job.id == selected) m_jobs->setCurrentItem(item);
  }
  m_jobs->header()->resizeSections(QHeaderView::ResizeToContents);
  // Only a failure writes the message line, so a good reading leaves the last action's outcome in
  // place.
  if (!jobs.failure.empty()) m_message->setText(QStringLiteral("The jobs cannot be read: %1").arg(qs(jobs.failure)));
  enableButtons();
}

void PrinterQueueWindow::showState() {
  const std::string printer = m_watch.printer();
  const QString text = printer.empty() ? QStringLiteral("No printer is chosen.") : qs(stateText(m_watch.state()));
  m_state->setText(text);
  m_state->setAccessibleName(text);
  enableButtons();
}

void PrinterQueueWindow::enableButtons() {
  QTreeWidgetItem* item = m_jobs->currentItem();
  // An item can stay current without being selected, so both are checked.
  const bool chosen = item != nullptr && item->isSelected();
  const bool active = chosen && item->data(JobColumn, kActiveRole).toBool();
  m_cancel->setEnabled(active);
  // Cancel is for active jobs only and Reprint for finished ones; with no row chosen both are off.
  m_reprint->setEnabled(chosen && !active);
  const bool stopped = m_watch.state().activity == PrinterActivity::Stopped;
  // An empty function set through setMayAdminister counts as not allowed.
  const bool may = m_mayAdminister && m_mayAdminister();
  m_resume->setEnabled(stopped && may);
  m_resume->setToolTip(may ? QStringLiteral("Let the stopped printer print again")
                           : QStringLiteral("Only a printer administrator can resume a stopped printer"));
}

void PrinterQueueWindow::tell(const Status& done, const QString& success) {
  // On failure the Status's own message is shown instead of the success text.
  m_message->setText(done.ok() ? success : qs(done.message()));
  m_watch.lookNow();
  readJobs();
}

void PrinterQueueWindow::cancelJob() {
  QTreeWidgetItem* item = m_jobs->currentItem();
  if (!item) return;
  const int id = item->data(JobColumn, kIdRole).toInt();
  // The printer comes from the row, not the watch, so the job is cancelled on the queue it was
  // listed under.
  tell(cancelPrinterJob(item->data(JobColumn, kPrinterRole).toString().toStdString(), id),
       QStringLiteral("Job %1 cancelled.").arg(item->text(JobColumn)));
}

void PrinterQueueWindow::reprintJob() {
  QTreeWidgetItem* item = m_jobs->currentItem();
  if (!item) return;
  const int id = item->data(JobColumn, kIdRole).toInt();
  tell(reprintPrinterJob(item->data(JobColumn, kPrinterRole).toString().toStdString(), id),
       QStringLiteral("Job %1 sent again.").arg(item->text(JobColumn)));
}

void PrinterQueueWindow::resume() {
  const std::string printer = m_watch.printer();
  // Resume always targets the printer being watched now, not a row's printer.
  tell(resumePrinter(printer), QStringLiteral("Printer %1 resumed.").arg(qs(printer)));
}

}  // namespace lumora::print::ui
