#include "queue/ui/queue_panel.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "document/ui/text.h"
#include "queue/print_queue.h"
#include "queue/ui/resolution_readout.h"

namespace lumora::queue::ui {

using document::ui::qs;

using document::ui::Command;
namespace changed = document::changed;

namespace {

// The list takes files dropped on a line.
class QueueListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void(int row, const QStringList& files)> filesDropped;
  std::function<void(const QStringList& files)> filesAdded;
  std::function<void()> deletePressed;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Delete reaches the list when no shortcut took it first.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && count() > 0 && deletePressed) {
      deletePressed();
      return;
    }
    QListWidget::keyPressEvent(event);
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
      if (url.isLocalFile()) files << url.toLocalFile();
    }
    const QListWidgetItem* item = itemAt(event->position().toPoint());
    if (item && !files.isEmpty() && filesDropped) filesDropped(row(item), files);
    // Our own drags beside the lines do nothing, as they always did.
    const bool fromOutside = event->source() == nullptr;
    if (!item && fromOutside && !files.isEmpty() && filesAdded) filesAdded(files);
    event->acceptProposedAction();
  }
};

}  // namespace

QString shownQueueLine(const QString& line, const QFontMetrics& metrics, int width) {
  if (width <= 0 || metrics.horizontalAdvance(line) <= width) return line;
  const qsizetype open = line.indexOf(QLatin1Char('<'));
  if (open < 0) return metrics.elidedText(line, Qt::ElideMiddle, width);
  const QString file = line.left(open).trimmed();
  const QString size = QStringLiteral(" ") + line.mid(open);
  const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
  const QString folder = file.left(slash + 1);
  const QString name = file.mid(slash + 1);
  const QString ellipsis(QChar(0x2026));
  // The folder gives way first, down to its last character (the "/").
  const int forFolder = width - metrics.horizontalAdvance(name + size);
  if (!folder.isEmpty() && forFolder >= metrics.horizontalAdvance(ellipsis + QStringLiteral("/"))) {
    QString shortFolder = metrics.elidedText(folder, Qt::ElideMiddle, forFolder);
    if (!shortFolder.endsWith(QLatin1Char('/'))) shortFolder = ellipsis + QStringLiteral("/");
    return shortFolder + name + size;
  }
  // Then the name, in its middle, so its start and extension stay.
  const QString lead = folder.isEmpty() ? QString() : ellipsis + QStringLiteral("/");
  const int forName = width - metrics.horizontalAdvance(lead + size);
  if (forName > metrics.horizontalAdvance(ellipsis)) {
    return lead + metrics.elidedText(name, Qt::ElideMiddle, forName) + size;
  }
  return metrics.elidedText(line, Qt::ElideRight, width);
}

// Each line shows, right-aligned, the resolution its photo prints at; a
// soft print's resolution is marked and coloured.
class ResolutionDelegate : public QStyledItemDelegate {
 public:
  ResolutionDelegate(const document::PrintDocument& document, QObject* parent)
      : QStyledItemDelegate(parent), m_document(document) {}

  // The lines changed or were laid out again: resolutions are read anew.
  void forget() { m_known.clear(); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ResolutionReadout readout = readoutOf(index.row() + 1);
    QStyleOptionViewItem room = option;
    const int width = option.fontMetrics.horizontalAdvance(readout.text) + 12;
    room.rect.setRight(option.rect.right() - width);
    QStyledItemDelegate::paint(painter, room, index);
    if (readout.text.isEmpty()) return;
    QStyleOptionViewItem right = option;
    right.rect.setLeft(option.rect.right() - width);
    painter->save();
    if (option.state & QStyle::State_Selected) painter->fillRect(right.rect, option.palette.highlight());
    painter->setPen(readout.soft
                        ? QColor(190, 0, 0)
                        : option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                       : QPalette::PlaceholderText));
    painter->drawText(right.rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, readout.text);
    painter->restore();
  }

  // The line's text fits the room left of the resolution: the folder gives
  // way before the size does (the style keeps a few pixels of margin).
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->rect.width() > 0) {
      option->text = shownQueueLine(option->text, option->fontMetrics, option->rect.width() - 8);
    }
  }

  [[nodiscard]] ResolutionReadout readoutOf(int position) const {
    if (const auto known = m_known.constFind(position); known != m_known.constEnd()) return *known;
    const ResolutionReadout readout = resolutionReadout(m_document, position);
    m_known.insert(position, readout);
    return readout;
  }

 private:
  const document::PrintDocument& m_document;
  mutable QHash<int, ResolutionReadout> m_known;
};

namespace {

// A line of the list: its text is the queue line as stored; its tip and
// what screen readers hear add the whole path and the print resolution.
class QueueLine : public QListWidgetItem {
 public:
  QueueLine(const QString& line, int position, const ResolutionDelegate& readouts)
      : QListWidgetItem(line), m_position(position), m_readouts(readouts) {}

  QVariant data(int role) const override {
    switch (role) {
      case Qt::AccessibleTextRole: {
        const ResolutionReadout readout = m_readouts.readoutOf(m_position);
        return readout.text.isEmpty() ? text() : text() + QStringLiteral(", ") + readout.text;
      }
      case Qt::AccessibleDescriptionRole: return m_readouts.readoutOf(m_position).hint;
      case Qt::ToolTipRole: {
        const ResolutionReadout readout = m_readouts.readoutOf(m_position);
        return readout.hint.isEmpty() ? text() : text() + QStringLiteral("\n") + readout.hint;
      }
      default: return QListWidgetItem::data(role);
    }
  }

 private:
  int m_position;
  const ResolutionDelegate& m_readouts;
};

}  // namespace

QueuePanel::QueuePanel(document::ui::Commands& commands, QWidget* parent)
    : QGroupBox(parent), m_commands(commands), m_document(commands.document()) {
  setObjectName(QStringLiteral("queueGroup"));
  auto* layout = new QVBoxLayout(this);
  auto* list = new QueueListWidget(this);
  list->filesDropped = [this](int row, const QStringList& files) {
    (void)m_document.replaceImage(row + 1, files.first().toStdString());
  };
  list->filesAdded = [this](const QStringList& files) { emit filesDroppedFromOutside(files); };
  list->deletePressed = [this] { m_commands.action(Command::RemoveFromQueue)->trigger(); };
  m_list = list;
  m_resolutions = new ResolutionDelegate(m_document, m_list);
  m_list->setItemDelegate(m_resolutions);
  m_list->setObjectName(QStringLiteral("queueList"));
  m_list->setAccessibleName(QStringLiteral("Print queue"));
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setAcceptDrops(true);
  m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
    if (m_updating) return;
    std::vector<int> positions;
    for (int row = 0; row < m_list->count(); ++row) {
      if (m_list->item(row)->isSelected()) positions.push_back(row + 1);
    }
    // Refused while printing: the list shows the document's selection again.
    if (!m_document.setSelected(positions)) showSelection();
  });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { (void)m_document.removeSelected(); });
  m_commands.serve(Command::SelectAllQueue, [this] { (void)m_document.toggleSelectAll(); });
  m_commands.serve(Command::RemoveFromQueue, [this] { (void)m_document.removeSelected(); });
  m_commands.serve(Command::DeleteFilters, [this] { deleteFilters(); });
  QAction* remove = m_commands.action(Command::RemoveFromQueue);
  // Delete acts where the queue has the focus, not in the file panel.
  remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  m_list->addActions({m_commands.action(Command::SelectAllQueue), remove, m_commands.action(Command::DeleteFilters)});
  layout->addWidget(m_list);
  // Page Up and Page Down turn the pages of the preview from the queue too;
  // the list's own paging gives way.
  for (Command command : {Command::PreviousPage, Command::NextPage}) {
    QAction* action = m_commands.action(command);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }
  connect(&m_commands.documentSignals(), &document::ui::DocumentSignals::changed, this, &QueuePanel::showDocument);
  showDocument(changed::Everything);
}

void QueuePanel::showDocument(document::Changes changes) {
  if (changes & (changed::Entries | changed::Layout | changed::Options | changed::Settings)) {
    m_resolutions->forget();
    m_list->viewport()->update();
  }
  if (changes & (changed::Entries | changed::Layout)) {
    m_updating = true;
    const PrintQueue& queue = m_document.printQueue();
    // Lines are rewritten in place so the list keeps its scroll position.
    while (m_list->count() > queue.entryCount()) delete m_list->takeItem(m_list->count() - 1);
    for (int position = 1; position <= queue.entryCount(); ++position) {
      const QString line = qs(queue.entry(position).line);
      if (position <= m_list->count()) {
        if (m_list->item(position - 1)->text() != line) m_list->item(position - 1)->setText(line);
      } else {
        m_list->addItem(new QueueLine(line, position, *m_resolutions));
      }
    }
    setTitle(qs(queueTitle(queue.entryCount())));
    m_updating = false;
  }
  if (changes & (changed::Entries | changed::Selection | changed::Layout)) showSelection();
  if ((changes & changed::Page) && m_list->hasFocus()) showPageInList();
}

void QueuePanel::showPageInList() {
  // The lines of the page shown come into view, the first one current; the
  // selection (the marks for removal) stays as it is.
  const PageChoice shown = m_document.pageShown();
  if (shown.sample) return;
  const int first = m_document.printQueue().pageRange(shown.page).first;
  if (first < 1 || first > m_list->count()) return;
  m_updating = true;
  m_list->setCurrentRow(first - 1, QItemSelectionModel::NoUpdate);
  m_list->scrollToItem(m_list->item(first - 1), QAbstractItemView::PositionAtTop);
  m_updating = false;
}

void QueuePanel::showSelection() {
  m_updating = true;
  const PrintQueue& queue = m_document.printQueue();
  for (int row = 0; row < m_list->count() && row < queue.entryCount(); ++row) {
    m_list->item(row)->setSelected(queue.entry(row + 1).selected);
  }
  // A job selects the entry it prints: keep it in view.
  if (m_document.printing()) {
    for (int row = 0; row < m_list->count(); ++row) {
      if (m_list->item(row)->isSelected()) m_list->scrollToItem(m_list->item(row));
    }
  }
  m_updating = false;
}

void QueuePanel::deleteFilters() {
  for (const std::string& failure : m_document.deleteFilters()) {
    QMessageBox::critical(window(), window()->windowTitle(), qs(failure));
  }
}

}  // namespace lumora::queue::ui
