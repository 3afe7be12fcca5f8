/*
 * Runs a hot folder: the user sets the folder, the page bounds, the filter, the copies, when to
 * print and where pages go. Start validates those settings, then builds a fixed print device from
 * the document's printer metrics, a page output (a printer queue or a PDF folder) and a HotFolder
 * engine that holds references to both. A timer and a directory watcher each call tick, which
 * lists the folder and passes the files to the engine. Between photos, tick pumps events so the
 * user can press Stop mid-page. Stop waits for any running tick, then destroys the engine, output
 * and device in that order. refresh redraws the counters, status, offered list and log, and
 * enableControls locks the settings while the engine exists.
 */
#include "print/ui/hot_folder_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/ui/dialog_keys.h"
#include "document/ui/text.h"
#include "print/printer_state.h"
#include "print/ui/printer_watch.h"
#include "print/ui/queue_page_output.h"

namespace lumora::print::ui {

namespace fs = std::filesystem;
using document::ui::qs;
using Clock = document::HotFolder::Clock;

namespace {

// fillLog lists at most this many of the newest records; older records stay in the log but are not
// shown.
constexpr int kLogRowsShown = 200;

// Any outcome other than Printed is shown as "failed".
QString outcomeText(const document::PrintLogRecord& record) {
  return record.outcome == document::PrintLogRecord::Outcome::Printed ? QStringLiteral("printed")
                                                                      : QStringLiteral("failed");
}

}  // namespace

// The log file is stateFolder joined with PrintLog::kFileName. A load failure is ignored, so the
// window opens with whatever the log holds.
HotFolderWindow::HotFolderWindow(document::PrintDocument& document, PrinterWatch& watch, PrinterChoice printer,
                                 fs::path stateFolder, QWidget* parent)
    : QDialog(parent),
      m_document(document),
      m_watch(watch),
      m_printer(std::move(printer)),
      m_log(stateFolder / document::PrintLog::kFileName) {
  setWindowTitle(QStringLiteral("Hot Folder Printing"));
  setObjectName(QStringLiteral("hotFolderWindow"));
  // Default chooser; setFolderChooser can replace it, and chooseFolder always goes through
  // m_chooseFolder.
  m_chooseFolder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("Choose a Folder"), start);
  };
  buildControls();
  document::ui::keepReturnInBoxes(*this);
  // Default look interval, which setLookInterval can change later.
  m_timer.setInterval(250);
  connect(&m_timer, &QTimer::timeout, this, &HotFolderWindow::tick);
  // A change in the folder is looked at at once; the timer sees files that
  // stop growing and the quiet time pass.
  connect(&m_folderWatch, &QFileSystemWatcher::directoryChanged, this,
          [this] { QTimer::singleShot(0, this, &HotFolderWindow::tick); });
  // Printer state changes can hold or release the engine while it prints to a queue.
  connect(&m_watch, &PrinterWatch::stateChanged, this, &HotFolderWindow::printerStateChanged);
  (void)m_log.load();
  // Fills the counters, status and the printer button's label before anything has started.
  refresh();
}

HotFolderWindow::~HotFolderWindow() = default;

void HotFolderWindow::buildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  layout->addLayout(form);

  auto* folderLabel = new QLabel(QStringLiteral("&Folder to watch:"), this);
  m_folder = new QLineEdit(this);
  m_folder->setObjectName(QStringLiteral("watchedFolder"));
  folderLabel->setBuddy(m_folder);
  m_browse = new QPushButton(QStringLiteral("&Browse..."), this);
  m_browse->setObjectName(QStringLiteral("browseWatched"));
  connect(m_browse, &QPushButton::clicked, this, [this] { chooseFolder(m_folder); });
  form->addWidget(folderLabel, 0, 0);
  form->addWidget(m_folder, 0, 1, 1, 3);
  form->addWidget(m_browse, 0, 4);

  const bool metric = m_document.layout().unit == queue::Unit::Metric;
  const QString unit = metric ? QStringLiteral("mm") : QStringLiteral("inches");
  // Bounds are shown in the document's unit and read back through inches(). For example, a 4 inch
  // bound in metric shows as 101.6, rounded to 102 with 0 decimals; Start then turns it into 102 /
  // 25.4 = 4.016 inches. The limits are 5–2000 mm or 0.2–80 inches.
  const auto sizeBox = [this, metric](double inchesNow, const char* name) {
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(metric ? 0 : 2);
    box->setRange(metric ? 5 : 0.2, metric ? 2000 : 80);
    box->setValue(metric ? inchesNow * 25.4 : inchesNow);
    return box;
  };
  auto* widthLabel = new QLabel(QStringLiteral("Bounds w&idth:"), this);
  m_width = sizeBox(m_document.layout().boundX, "boundWidth");
  widthLabel->setBuddy(m_width);
  auto* heightLabel = new QLabel(QStringLiteral("&Height:"), this);
  m_height = sizeBox(m_document.layout().boundY, "boundHeight");
  heightLabel->setBuddy(m_height);
  form->addWidget(widthLabel, 1, 0);
  form->addWidget(m_width, 1, 1);
  form->addWidget(heightLabel, 1, 2);
  form->addWidget(m_height, 1, 3);
  form->addWidget(new QLabel(unit, this), 1, 4);

  auto* filterLabel = new QLabel(QStringLiteral("Fi&lter:"), this);
  m_filter = new QComboBox(this);
  m_filter->setObjectName(QStringLiteral("filterChoice"));
  // start casts the current index straight to HotFolderFilter, so the item order must follow that
  // enum's order.
  m_filter->addItems(
      {QStringLiteral("The photo's own filter"), QStringLiteral("The global filter"), QStringLiteral("No filter")});
  filterLabel->setBuddy(m_filter);
  auto* copiesLabel = new QLabel(QStringLiteral("&Copies:"), this);
  m_copies = new QSpinBox(this);
  m_copies->setObjectName(QStringLiteral("hotFolderCopies"));
  m_copies->setRange(1, 999);
  copiesLabel->setBuddy(m_copies);
  form->addWidget(filterLabel, 2, 0);
  form->addWidget(m_filter, 2, 1);
  form->addWidget(copiesLabel, 2, 2);
  form->addWidget(m_copies, 2, 3);

  auto* when = new QGroupBox(QStringLiteral("When to print"), this);
  auto* whenLayout = new QHBoxLayout(when);
  m_pageFull = new QRadioButton(QStringLiteral("When a &page is full"), when);
  m_pageFull->setObjectName(QStringLiteral("whenPageFull"));
  m_afterQuiet = new QRadioButton(QStringLiteral("&After"), when);
  m_afterQuiet->setObjectName(QStringLiteral("whenQuiet"));
  // The quiet trigger is the default, at 30 seconds.
  m_afterQuiet->setChecked(true);
  m_seconds = new QSpinBox(when);
  m_seconds->setObjectName(QStringLiteral("quietSeconds"));
  m_seconds->setRange(1, 3600);
  m_seconds->setValue(30);
  m_seconds->setAccessibleName(QStringLiteral("Seconds without a new photo"));
  whenLayout->addWidget(m_pageFull);
  whenLayout->addWidget(m_afterQuiet);
  whenLayout->addWidget(m_seconds);
  whenLayout->addWidget(new QLabel(QStringLiteral("seconds without a new photo"), when));
  whenLayout->addStretch();
  layout->addWidget(when);

  auto* where = new QGroupBox(QStringLiteral("Print to"), this);
  auto* whereLayout = new QGridLayout(where);
  m_toPrinter = new QRadioButton(QStringLiteral("The p&rinter"), where);
  m_toPrinter->setObjectName(QStringLiteral("toPrinter"));
  m_toPdf = new QRadioButton(QStringLiteral("P&DF files in:"), where);
  m_toPdf->setObjectName(QStringLiteral("toPdfFolder"));
  m_pdfFolder = new QLineEdit(where);
  m_pdfFolder->setObjectName(QStringLiteral("pdfFolder"));
  m_pdfFolder->setAccessibleName(QStringLiteral("Folder of the PDF files"));
  m_browsePdf = new QPushButton(QStringLiteral("Bro&wse..."), where);
  m_browsePdf->setObjectName(QStringLiteral("browsePdf"));
  m_browsePdf->setAccessibleName(QStringLiteral("Browse for the folder of the PDF files"));
  // Browsing also selects PDF output, even when the folder dialog is cancelled and the text stays
  // as it was.
  connect(m_browsePdf, &QPushButton::clicked, this, [this] {
    chooseFolder(m_pdfFolder);
    m_toPdf->setChecked(true);
  });
  whereLayout->addWidget(m_toPrinter, 0, 0, 1, 3);
  whereLayout->addWidget(m_toPdf, 1, 0);
  whereLayout->addWidget(m_pdfFolder, 1, 1);
  whereLayout->addWidget(m_browsePdf, 1, 2);
  // PDF output is preselected when no printer target is available at build time.
  const std::optional<PrinterTarget> target = m_printer ? m_printer() : std::nullopt;
  (target ? m_toPrinter : m_toPdf)->setChecked(true);
  layout->addWidget(where);

  auto* run = new QHBoxLayout;
  m_start = new QPushButton(QStringLiteral("&Start"), this);
  m_start->setObjectName(QStringLiteral("startHotFolder"));
  m_pause = new QPushButton(QStringLiteral("Pa&use"), this);
  m_pause->setObjectName(QStringLiteral("pauseHotFolder"));
  m_stop = new QPushButton(QStringLiteral("S&top"), this);
  m_stop->setObjectName(QStringLiteral("stopHotFolder"));
  m_printNow = new QPushButton(QStringLiteral("Print Waiting &Now"), this);
  m_printNow->setObjectName(QStringLiteral("printWaitingNow"));
  m_printNow->setToolTip(
      QStringLiteral("Print the photos waiting now, without waiting for a full page or the quiet time"));
  connect(m_start, &QPushButton::clicked, this, &HotFolderWindow::start);
  connect(m_pause, &QPushButton::clicked, this, &HotFolderWindow::togglePause);
  connect(m_stop, &QPushButton::clicked, this, &HotFolderWindow::stop);
  // Does nothing before Start. The immediate tick prints the released photos without waiting for
  // the timer.
  connect(m_printNow, &QPushButton::clicked, this, [this] {
    if (!m_engine) return;
    m_engine->printWaitingNow();
    tick();
  });
  for (QPushButton* button : {m_start, m_pause, m_stop, m_printNow}) run->addWidget(button);
  run->addStretch();
  layout->addLayout(run);

  m_counters = new QLabel(this);
  m_counters->setObjectName(QStringLiteral("hotFolderCounters"));
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("hotFolderStatus"));
  m_status->setWordWrap(true);
  layout->addWidget(m_counters);
  layout->addWidget(m_status);

  auto* lists = new QHBoxLayout;
  auto* offeredColumn = new QVBoxLayout;
  offeredColumn->addWidget(new QLabel(QStringLiteral("In the folder before the start, not printed:"), this));
  m_offered = new QListWidget(this);
  m_offered->setObjectName(QStringLiteral("offeredPhotos"));
  m_offered->setAccessibleName(QStringLiteral("Photos in the folder before the start"));
  m_offered->setSelectionMode(QAbstractItemView::ExtendedSelection);
  offeredColumn->addWidget(m_offered);
  m_printOffered = new QPushButton(QStringLiteral("Print &Existing Photos"), this);
  m_printOffered->setObjectName(QStringLiteral("printOffered"));
  m_printOffered->setToolTip(QStringLiteral("Print the selected photos, or all of them when none is selected"));
  connect(m_printOffered, &QPushButton::clicked, this, &HotFolderWindow::printOffered);
  offeredColumn->addWidget(m_printOffered);
  lists->addLayout(offeredColumn, 1);

  auto* logColumn = new QVBoxLayout;
  logColumn->addWidget(new QLabel(QStringLiteral("Printed and failed photos:"), this));
  m_logList = new QTreeWidget(this);
  m_logList->setObjectName(QStringLiteral("printLog"));
  m_logList->setAccessibleName(QStringLiteral("Printed and failed photos"));
  m_logList->setHeaderLabels(
      {QStringLiteral("Time"), QStringLiteral("Photo"), QStringLiteral("Outcome"), QStringLiteral("Where or why")});
  m_logList->setRootIsDecorated(false);
  m_logList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  logColumn->addWidget(m_logList);
  m_printAgain = new QPushButton(QStringLiteral("Print A&gain"), this);
  m_printAgain->setObjectName(QStringLiteral("printAgain"));
  m_printAgain->setToolTip(QStringLiteral("Print the selected photos of the log once more"));
  connect(m_printAgain, &QPushButton::clicked, this, &HotFolderWindow::printAgain);
  connect(m_logList, &QTreeWidget::itemSelectionChanged, this, &HotFolderWindow::enableControls);
  logColumn->addWidget(m_printAgain);
  lists->addLayout(logColumn, 2);
  layout->addLayout(lists, 1);

  auto* close = new QPushButton(QStringLiteral("Cl&ose"), this);
  close->setObjectName(QStringLiteral("closeHotFolder"));
  close->setToolTip(QStringLiteral("Hide this window; the folder is still watched until Stop"));
  connect(close, &QPushButton::clicked, this, &QDialog::hide);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeRow->addWidget(close);
  layout->addLayout(closeRow);
  resize(760, 560);
}

// Metric values on screen are millimetres; for example, 254 mm becomes 10 inches.
double HotFolderWindow::inches(double shown) const {
  return m_document.layout().unit == queue::Unit::Metric ? shown / 25.4 : shown;
}

// Starts browsing at the home folder when the box is empty. An empty result (cancel) leaves the
// box unchanged.
void HotFolderWindow::chooseFolder(QLineEdit* box) {
  const QString start = box->text().isEmpty() ? QDir::homePath() : box->text();
  const QString chosen = m_chooseFolder(start);
  if (!chosen.isEmpty()) box->setText(chosen);
}

// Each refusal shows a warning and returns before anything is built, so a refused Start leaves the
// window stopped. A second Start while running is ignored.
void HotFolderWindow::start() {
  if (m_engine) return;
  const auto refuse = [this](const QString& why) { QMessageBox::warning(this, windowTitle(), why); };
  const fs::path folder = fs::path(m_folder->text().trimmed().toStdString()).lexically_normal();
  std::error_code error;
  // The trimmed text is tested for emptiness on its own before the directory test.
  if (m_folder->text().trimmed().isEmpty() || !fs::is_directory(folder, error)) {
    refuse(QStringLiteral("Choose a folder to watch: \"%1\" is no folder.").arg(m_folder->text()));
    return;
  }
  document::HotFolderOptions options;
  options.folder = fs::absolute(folder, error);
  // A path typed with a trailing separator, such as "/home/u/photos/", has no filename after
  // absolute(); parent_path gives "/home/u/photos".
  if (!options.folder.has_filename()) options.folder = options.folder.parent_path();
  options.boundX = inches(m_width->value());
  options.boundY = inches(m_height->value());
  // Depends on the combo item order matching HotFolderFilter.
  options.filter = static_cast<document::HotFolderFilter>(m_filter->currentIndex());
  options.copies = m_copies->value();
  options.trigger = m_pageFull->isChecked() ? document::PrintTrigger::PageFull : document::PrintTrigger::AfterQuiet;
  options.quiet = std::chrono::seconds(m_seconds->value());
  // Comes from setSettleTime, 2000 ms unless changed.
  options.settle = m_settle;

  std::unique_ptr<document::PageOutput> output;
  std::string outputPrinter;
  PrinterColour colour;
  // The printer target is asked for again here because the choice in Printer Setup may have
  // changed since the window was built. Its queue name is kept for printerStateChanged.
  if (m_toPrinter->isChecked()) {
    const std::optional<PrinterTarget> target = m_printer ? m_printer() : std::nullopt;
    if (!target) {
      refuse(QStringLiteral("No printer is chosen: choose one in Printer Setup, or print to PDF files."));
      return;
    }
    outputPrinter = target->job.printer;
    colour = target->colour;
    output =
        std::make_unique<QueuePageOutput>(target->job, target->page, m_document.codecFactory(), target->adjustment);
  } else {
    const fs::path pdfFolder = m_pdfFolder->text().trimmed().toStdString();
    if (pdfFolder.empty() || !fs::is_directory(pdfFolder, error)) {
      refuse(QStringLiteral("Choose a folder for the PDF files: \"%1\" is no folder.").arg(m_pdfFolder->text()));
      return;
    }
    output = std::make_unique<document::PdfFolderOutput>(fs::absolute(pdfFolder, error));
  }
  // The folder is listed once before building the engine. A listing failure refuses the start, and
  // the files listed here are the ones handed to the engine's start.
  const document::FolderLook look = document::lookAtFolder(options.folder);
  if (!look.failure.empty()) {
    refuse(qs(look.failure));
    return;
  }
  (void)m_log.load();
  // The pages are those of the main window's printer as it is now.
  const queue::PrinterMetrics& metrics = m_document.metrics();
  // For landscape, the page width and height from the metrics swap, so pages are laid out sideways
  // on the same paper.
  const bool portrait = m_document.layout().orientation == queue::Orientation::Portrait;
  m_device = std::make_unique<queue::FixedPrintDevice>(metrics.dpiX, metrics.dpiY,
                                                       portrait ? queue::Size{metrics.pageWidth, metrics.pageHeight}
                                                                : queue::Size{metrics.pageHeight, metrics.pageWidth});
  // The device and output must exist before the engine, which keeps references to them. stop
  // resets the engine first for the same reason.
  m_output = std::move(output);
  m_outputPrinter = outputPrinter;
  m_engine = std::make_unique<document::HotFolder>(*m_device, m_document.codec(), m_document.codecFactory(),
                                                   m_document.startupFolder(), m_document.settings(), options, m_log,
                                                   *m_output);
  // The printer's colours as the main window prints them; PDF files in sRGB.
  const Status coloured = m_engine->setPrinterColour(colour);
  // A colour setup failure does not stop the start; its message only appears in the status.
  m_problem = coloured.ok() ? QString() : qs(coloured.message());
  m_engine->start(look.files, Clock::now());
  // Clears a stop request left over from an earlier Stop, so the first tick is not interrupted at
  // once.
  m_stopRequested = false;
  m_folderWatch.addPath(qs(options.folder.string()));
  // Applies the queue's current hold state right away instead of waiting for the next change
  // signal.
  printerStateChanged();
  m_timer.start();
  refresh();
}

// Stop can be pressed from inside a tick, because tick pumps events between photos. In that case
// it only raises the flag that events.interrupted returns, then posts itself to run again once the
// tick has unwound and m_ticking is false.
void HotFolderWindow::stop() {
  if (!m_engine) return;
  // A page being made is dropped whole; the engine goes once the tick is over.
  if (m_ticking) {
    m_stopRequested = true;
    QTimer::singleShot(0, this, &HotFolderWindow::stop);
    return;
  }
  m_timer.stop();
  if (!m_folderWatch.directories().isEmpty()) m_folderWatch.removePaths(m_folderWatch.directories());
  // Counted before the engine is destroyed, for the stopped message.
  const int waiting = m_engine->waitingCount() + m_engine->arrivingCount();
  m_engine.reset();
  m_output.reset();
  m_device.reset();
  m_problem = waiting > 0
                  ? QStringLiteral("Stopped: %1 photo(s) were not printed; the next start offers them.").arg(waiting)
                  : QStringLiteral("Stopped.");
  refresh();
}

void HotFolderWindow::togglePause() {
  if (!m_engine) return;
  m_engine->setPaused(!m_engine->paused());
  refresh();
}

// Only matters for printer output; PDF output leaves m_outputPrinter empty.
void HotFolderWindow::printerStateChanged() {
  if (!m_engine || m_outputPrinter.empty()) return;
  const PrinterState& state = m_watch.state();
  // The state of another queue (chosen since the start) says nothing here.
  if (state.printer != m_outputPrinter) return;
  const bool wasHeld = m_engine->held().has_value();
  m_engine->setHeld(holdReason(state));
  refresh();
  // When a hold lifts, a tick is posted so waiting pages go out without waiting for the timer.
  if (wasHeld && !m_engine->held()) QTimer::singleShot(0, this, &HotFolderWindow::tick);
}

// m_ticking blocks re-entry. The processEvents call inside events.interrupted can deliver the
// timer or the watcher signal again, and those nested calls return here at once.
void HotFolderWindow::tick() {
  if (!m_engine || m_ticking) return;
  m_ticking = true;
  const document::FolderLook look = document::lookAtFolder(m_engine->options().folder);
  if (!look.failure.empty()) {
    m_problem = qs(look.failure);
  } else {
    document::HotFolderEvents events;
    // Between the photos of a page the window goes on answering.
    events.interrupted = [this] {
      QApplication::processEvents();
      return m_stopRequested;
    };
    events.pagePrinted = [this](const document::PrintedPage&) { refresh(); };
    const document::HotFolderReport report = m_engine->tick(look.files, Clock::now(), events);
    // Only the last problem of a tick is kept. A tick that printed anything clears the problem,
    // even one set in the same tick.
    if (!report.problems.empty()) m_problem = qs(report.problems.back());
    if (!report.printed.empty()) m_problem.clear();
  }
  m_ticking = false;
  refresh();
}

// Uses the selected offered photos, or every offered photo when none is selected, then ticks at
// once so they print without waiting for the timer.
void HotFolderWindow::printOffered() {
  if (!m_engine) return;
  std::vector<std::string> names;
  for (QListWidgetItem* item : m_offered->selectedItems()) names.push_back(item->text().toStdString());
  if (names.empty()) names = m_engine->offered();
  m_engine->takeOffered(names, Clock::now());
  tick();
}

// The full photo path is taken from column 1's user data, since the column shows only the file
// name. Each failure adds one line. With no failures, the earlier problem text is cleared.
void HotFolderWindow::printAgain() {
  if (!m_engine) return;
  QStringList failures;
  for (QTreeWidgetItem* item : m_logList->selectedItems()) {
    std::string why;
    const std::string photo = item->data(1, Qt::UserRole).toString().toStdString();
    if (!m_engine->reprint(photo, Clock::now(), &why)) failures << qs(photo + ": " + why);
  }
  m_problem = failures.join(QLatin1Char('\n'));
  refresh();
}

// Runs on every tick and every printed page. The labels are written only when their text changes.
void HotFolderWindow::refresh() {
  const int waiting = m_engine ? m_engine->waitingCount() : 0;
  const int printed = m_engine ? m_engine->printedCount() : 0;
  const int failed = m_engine ? m_engine->failedCount() : 0;
  const QString counters =
      QStringLiteral("Waiting: %1    Printed: %2    Failed: %3").arg(waiting).arg(printed).arg(failed);
  if (m_counters->text() != counters) {
    m_counters->setText(counters);
    m_counters->setAccessibleName(counters);
  }
  QString status = m_engine ? qs(m_engine->statusText(Clock::now())) : QStringLiteral("Not watching.");
  if (!m_problem.isEmpty()) status += QLatin1Char('\n') + m_problem;
  if (m_status->text() != status) {
    m_status->setText(status);
    m_status->setAccessibleName(status);
  }
  m_pause->setText(m_engine && m_engine->paused() ? QStringLiteral("Res&ume") : QStringLiteral("Pa&use"));

  QStringList offered;
  if (m_engine) {
    for (const std::string& name : m_engine->offered()) offered << qs(name);
  }
  QStringList shown;
  for (int row = 0; row < m_offered->count(); ++row) shown << m_offered->item(row)->text();
  // The offered list is rebuilt only when its names change, so the user's selection in it survives
  // the refreshes in between.
  if (shown != offered) {
    m_offered->clear();
    m_offered->addItems(offered);
  }
  fillLog();
  enableControls();
}

// The list is rebuilt only when the record count changes. m_logShown starts at the largest size_t,
// so the first call always fills it. A rebuild drops the selection in the log, and with it Print
// Again.
void HotFolderWindow::fillLog() {
  const std::vector<document::PrintLogRecord>& records = m_log.records();
  if (records.size() == m_logShown) return;
  m_logShown = records.size();
  m_logList->clear();
  int rows = 0;
  // Newest records come first, by walking the records in reverse, up to kLogRowsShown rows.
  for (auto record = records.rbegin(); record != records.rend() && rows < kLogRowsShown; ++record, ++rows) {
    auto* item = new QTreeWidgetItem(
        m_logList, {qs(record->time).replace(QLatin1Char('T'), QLatin1Char(' ')),
                    qs(fs::path(record->photo).filename().string()), outcomeText(*record), qs(record->detail)});
    item->setData(1, Qt::UserRole, qs(record->photo));
    item->setToolTip(1, qs(record->photo));
  }
  m_logList->header()->resizeSections(QHeaderView::ResizeToContents);
}

// The settings stay locked while an engine exists, so the values the engine started with match
// what is shown.
void HotFolderWindow::enableControls() {
  const bool running = m_engine != nullptr;
  for (QWidget* setting :
       std::initializer_list<QWidget*>{m_folder, m_browse, m_width, m_height, m_filter, m_copies, m_pageFull,
                                       m_afterQuiet, m_seconds, m_toPdf, m_pdfFolder, m_browsePdf}) {
    setting->setEnabled(!running);
  }
  // The printer choice and its label are refreshed only while stopped. The label names the queue
  // of the current target, or "none chosen".
  if (!running) {
    // The printer chosen in Printer Setup is the one pages go to.
    const std::optional<PrinterTarget> target = m_printer ? m_printer() : std::nullopt;
    m_toPrinter->setEnabled(target.has_value());
    m_toPrinter->setText(target ? QStringLiteral("The p&rinter (%1)").arg(qs(target->job.printer))
                                : QStringLiteral("The p&rinter (none chosen)"));
  } else {
    m_toPrinter->setEnabled(false);
  }
  m_start->setEnabled(!running);
  m_pause->setEnabled(running);
  m_stop->setEnabled(running);
  // Print Waiting Now needs photos waiting; Print Existing Photos needs offered photos; Print
  // Again needs a log selection.
  m_printNow->setEnabled(running && m_engine->waitingCount() > 0);
  m_printOffered->setEnabled(running && m_offered->count() > 0);
  m_printAgain->setEnabled(running && !m_logList->selectedItems().isEmpty());
}

}  // namespace lumora::print::ui
