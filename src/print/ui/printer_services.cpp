/*
 * Owns the PrinterWatch, which takes its queue name from printerName(), and a status label that
 * showState updates on each stateChanged. The Hot Folder Printing and Printer Queue commands each
 * create their window on first use, then show, raise and activate it. printerTarget gathers the
 * chosen queue's job settings, colour, page geometry and paper adjustment for the hot folder. The
 * windows are parented to the main window but deleted in this destructor, before the watch they
 * hold a reference to, which as a child of this object goes later.
 */
#include "print/ui/printer_services.h"

#include <QAction>
#include <QLabel>

#include "document/ui/text.h"
#include "print/ui/print_commands.h"
#include "print/ui/printer_queue_window.h"
#include "print/ui/printer_watch.h"
#include "print/ui/qt_print_device.h"

namespace lumora::print::ui {

using document::ui::Command;
using document::ui::qs;

PrinterServices::PrinterServices(document::ui::Commands& commands, PrintCommands& printCommands, QtPrintDevice* printer,
                                 std::filesystem::path stateFolder, QWidget* window)
    : QObject(window),
      m_commands(commands),
      m_printCommands(printCommands),
      m_printer(printer),
      m_stateFolder(std::move(stateFolder)),
      m_window(window) {
  // The watch asks for the name at each look, so a printer chosen later is followed without
  // further wiring.
  m_watch = new PrinterWatch([this] { return printerName(); }, this);
  m_label = new QLabel(window);
  m_label->setObjectName(QStringLiteral("printerStatus"));
  m_label->setFrameShape(QFrame::StyledPanel);
  m_label->setMinimumHeight(20);
  // Stays hidden until the watch reports a state for a named printer.
  m_label->setVisible(false);
  connect(m_watch, &PrinterWatch::stateChanged, this, &PrinterServices::showState);
  // A printer chosen in Printer Setup is looked at at once.
  connect(commands.action(Command::PrinterSetup), &QAction::triggered, m_watch, &PrinterWatch::lookNow,
          Qt::QueuedConnection);
  commands.serve(Command::HotFolderPrinting, [this] {
    HotFolderWindow& shown = hotFolderWindow();
    shown.show();
    shown.raise();
    shown.activateWindow();
  });
  commands.serve(Command::PrinterQueue, [this] {
    PrinterQueueWindow& shown = printerQueueWindow();
    shown.show();
    shown.raise();
    shown.activateWindow();
  });
}

PrinterServices::~PrinterServices() {
  delete m_hotFolder;
  delete m_printerQueue;
}

std::string PrinterServices::printerName() const {
  // No device, the built-in PDF device or an output file all give an empty name, meaning no queue:
  // the watch then reports an empty state and the label hides.
  if (!m_printer || m_printer->isBuiltInPdf()) return {};
  // A file named in Printer Setup is no queue.
  if (!m_printer->printer().outputFileName().isEmpty()) return {};
  return m_printer->printer().printerName().toStdString();
}

std::optional<HotFolderWindow::PrinterTarget> PrinterServices::printerTarget() const {
  const std::string name = printerName();
  if (name.empty()) return std::nullopt;
  const QPrinter& printer = m_printer->printer();
  HotFolderWindow::PrinterTarget target;
  // queueJob is told whether colour management is on through the document's printer colour.
  target.job = PrintCommands::queueJob(printer, m_commands.document().printerColour().managed());
  // The hot folder's copies are its own: a page is one job of one copy.
  target.job.copies = 1;
  target.colour = m_commands.document().printerColour();
  target.page = m_printCommands.pageGeometry(printer);
  target.adjustment = m_printCommands.paperAdjustment(printer);
  return target;
}

void PrinterServices::showState() {
  const PrinterState& state = m_watch->state();
  const bool shown = !state.printer.empty();
  m_label->setVisible(shown);
  if (!shown) return;
  const QString text = qs(stateText(state));
  m_label->setText(text);
  // A named label reads out its name: the name carries the state.
  m_label->setAccessibleName(text);
}

HotFolderWindow& PrinterServices::hotFolderWindow() {
  if (!m_hotFolder) {
    // The hot folder gets a callback, so it reads the printer target each time it asks rather than
    // once here.
    m_hotFolder = new HotFolderWindow(
        m_commands.document(), *m_watch, [this] { return printerTarget(); }, m_stateFolder, m_window);
  }
  return *m_hotFolder;
}

PrinterQueueWindow& PrinterServices::printerQueueWindow() {
  if (!m_printerQueue) m_printerQueue = new PrinterQueueWindow(*m_watch, m_window);
  return *m_printerQueue;
}

}  // namespace lumora::print::ui
