/*
 * Shows the page preview in a group box, with a page chooser row and a soft-proof check box below
 * it. Document changes reach showDocument, which stores them while the panel is suspended and
 * otherwise refits the preview, refills the page box and redraws as far as the change flags
 * require; setSuspended(false) replays the stored flags once. Events from the preview become
 * document operations: a click marks entries, the page box and the Previous and Next buttons
 * change the page shown, and a Shift+drag slide ends in one placePictureInFrame call. The sample
 * page is drawn when the sample is chosen or the queue is empty, and tips, clicks and slides do
 * nothing on it.
 */
#include "queue/ui/page_preview_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "document/ui/text.h"
#include "queue/page_preview.h"
#include "queue/ui/page_preview_widget.h"
#include "queue/ui/resolution_readout.h"

namespace lumora::queue::ui {

using document::ui::qs;

using document::ui::Command;
namespace changed = document::changed;

PagePreviewPanel::PagePreviewPanel(document::ui::Commands& commands, const document::ui::PictureSource& pictures,
                                   QWidget* parent)
    : QGroupBox(parent), m_commands(commands), m_document(commands.document()), m_pictures(pictures) {
  setObjectName(QStringLiteral("previewGroup"));
  auto* layout = new QVBoxLayout(this);
  m_preview = new PagePreviewWidget(this);
  m_preview->setAccessibleName(QStringLiteral("Page preview"));
  m_preview->setTipSource([this](QPoint point) {
    const PageChoice shown = m_document.pageShown();
    const PrintQueue& queue = m_document.printQueue();
    if (shown.sample || queue.empty()) return QString();
    const PrintQueue::Range range = queue.pageRange(shown.page);
    // Positions are walked from last to first, so the entry drawn last, the one on top at the
    // point, gives the tip; positions of 0 and below are never looked up.
    for (int position = range.last; position >= range.first && position > 0; --position) {
      const PreviewRect r = toPreview(queue.entry(position).placement, m_preview->previewSize(), m_document.metrics());
      // A point on the rectangle's edge counts as inside.
      if (point.x() < r.left || point.x() > r.right || point.y() < r.top || point.y() > r.bottom) continue;
      QString tip = resolutionTip(m_document, position);
      // The Shift+drag hint is added only for entries whose picture is cut in its frame, the ones
      // a slide can move.
      if (cutInFrame(m_document, position)) {
        tip += QStringLiteral("\nShift+drag to choose the part of the photo that prints");
      }
      return tip;
    }
    return QString();
  });
  // Shift+drag slides a "Crop Image" picture in its frame; the page shows
  // it moving, and the release makes it one step of the history.
  m_preview->setSlideStart([this](QPoint at) { return startSlide(at); });
  connect(m_preview, &PagePreviewWidget::pictureSliding, this, [this](QPoint moved) {
    // While sliding, only the screen changes: the picture as moved is drawn over the place it
    // shows at, and the document is untouched.
    if (m_slide.active()) m_preview->drawOver(m_slide.shownAt(), m_slide.pictureAfter(moved));
  });
  connect(m_preview, &PagePreviewWidget::pictureSlid, this, [this](QPoint moved) {
    // A release with no slide under way, for instance one that startSlide refused, does nothing.
    if (!m_slide.active()) return;
    const int position = m_slide.position();
    // The position and the new frame position are read before end() closes the slide.
    const FramePosition where = m_slide.positionAfter(moved);
    m_slide.end();
    // Nothing changed (or the change was refused): the page as it was.
    if (!m_document.placePictureInFrame(position, where)) redraw();
  });
  m_commands.serve(Command::CopiesFollowFrame,
                   [this] { m_document.setCopiesFollowFrame(!m_document.copiesFollowFrame()); });
  m_preview->setPictureSource(
      [&pictures](const PictureRequest& request) { return pictures.entryPicture(*request.entry, request.size); },
      [&pictures](const QueueEntry& entry) { return pictures.slowToDraw(entry); });
  connect(m_preview, &PagePreviewWidget::clicked, this, [this](QPoint point, Qt::MouseButton button) {
    // Clicks on the sample page are ignored; a right click is passed to markEntries as true, any
    // other button as false.
    if (m_document.pageShown().sample) return;
    (void)m_document.markEntries({point.x(), point.y()}, button == Qt::RightButton, m_preview->previewSize());
    // entriesMarked is emitted whether or not markEntries changed anything, since its result is
    // discarded.
    emit entriesMarked();
  });
  connect(m_preview, &PagePreviewWidget::filesDropped, this, [this](QPoint point, const QStringList& files) {
    // The preview size goes along so the receiver can relate the drop point to the page.
    emit filesDropped(point, files, m_preview->previewSize());
  });
  connect(m_preview, &PagePreviewWidget::resized, this, [this] {
    // Until the printer's page width is known (above 0) a resize neither refits nor redraws.
    if (m_document.metrics().pageWidth <= 0) return;
    fitPreviewToControl();
    redraw();
  });
  layout->addWidget(m_preview, 1);

  auto* pageRow = new QHBoxLayout;
  m_pageBox = new QComboBox(this);
  m_pageBox->setObjectName(QStringLiteral("pageBox"));
  m_pageBox->setToolTip(QStringLiteral("Go directly to a page"));
  m_pageBox->setMinimumContentsLength(6);
  m_pageBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(m_pageBox, &QComboBox::textActivated, this, [this](const QString& text) {
    bool number = false;
    const int page = text.toInt(&number);
    (void)m_document.showPage(number && page > 0 ? PageChoice{false, page} : PageChoice{});
  });
  auto* pageLabel = new QLabel(QStringLiteral("P&age:"), this);
  pageLabel->setBuddy(m_pageBox);
  const auto button = [&](Command command, const char* name, const char* accessible) {
    auto* shown = new QPushButton(this);
    shown->setObjectName(QString::fromLatin1(name));
    m_commands.bind(shown, command);
    if (accessible) shown->setAccessibleName(QString::fromLatin1(accessible));
    return shown;
  };
  QPushButton* previous = button(Command::PreviousPage, "previousPage", "Previous page");
  QPushButton* next = button(Command::NextPage, "nextPage", "Next page");
  QPushButton* edit = button(Command::EditPage, "editButton", nullptr);
  QPushButton* help = button(Command::HowToCreatePages, "createPagesHelp", "How to create pages efficiently");
  m_commands.serve(Command::PreviousPage, [this] { (void)m_document.previousPage(); });
  m_commands.serve(Command::NextPage, [this] { nextPage(); });
  // Page Up and Page Down turn the pages while the focus is in this panel.
  for (Command command : {Command::PreviousPage, Command::NextPage}) {
    QAction* action = m_commands.action(command);
    // The shortcut context scopes to the panel because the actions are added to it here; without
    // addAction they would have no widget to scope to.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }
  // Row order: caption, page box, Previous, Next, Edit and the help button.
  for (QWidget* w : std::initializer_list<QWidget*>{pageLabel, m_pageBox, previous, next, edit, help}) {
    pageRow->addWidget(w);
  }
  layout->addLayout(pageRow);
  auto* softProof = new QCheckBox(this);
  softProof->setObjectName(QStringLiteral("softProof"));
  m_commands.bind(softProof, Command::SoftProof);
  layout->addWidget(softProof);
  connect(&m_commands.documentSignals(), &document::ui::DocumentSignals::changed, this,
          &PagePreviewPanel::showDocument);
  showDocument(changed::Everything);
}

void PagePreviewPanel::nextPage() {
  bool startNewPage = false;
  // The new-page question is asked only when the document offers one; otherwise nextPage gets
  // false.
  if (m_document.nextPageOffersNewPage()) {
    startNewPage =
        QMessageBox::question(window(), window()->windowTitle(), QStringLiteral("Do you want to start a new page?"),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  (void)m_document.nextPage(startNewPage);
}

bool PagePreviewPanel::startSlide(QPoint at) {
  const PageChoice shown = m_document.pageShown();
  const PrintQueue& queue = m_document.printQueue();
  // No slide on the sample page, on an empty queue or while printing.
  if (shown.sample || queue.empty() || m_document.printing()) return false;
  const PrintQueue::Range range = queue.pageRange(shown.page);
  // The last picture drawn at the point is the one seen there.
  for (int position = range.last; position >= range.first && position > 0; --position) {
    const QRect rect =
        toQRect(toPreview(entryPictureArea(m_document, position), m_preview->previewSize(), m_document.metrics()));
    // The first picture containing the point ends the search, whatever begin returns, so a refused
    // slide never falls through to a picture beneath it.
    if (rect.contains(at)) return m_slide.begin(m_pictures, position, rect);
  }
  return false;
}

void PagePreviewPanel::setSuspended(bool suspended) {
  m_suspended = suspended;
  // Changes are replayed only on resuming, and only if any were held.
  if (suspended || m_held == 0) return;
  const document::Changes held = m_held;
  // The held flags are cleared before the replay, so showDocument, no longer suspended, does not
  // store them again.
  m_held = 0;
  showDocument(held);
}

void PagePreviewPanel::showDocument(document::Changes changes) {
  if (m_suspended) {
    m_held |= changes;
    return;
  }
  // Only a layout change can alter the page's shape, so only it refits the preview.
  if (changes & changed::Layout) fitPreviewToControl();
  if (changes & (changed::Layout | changed::Page | changed::Entries)) {
    // The blocker keeps clearing and refilling the box from sending signals of its own.
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->clear();
    const PrintQueue& queue = m_document.printQueue();
    for (const std::string& item : pageBoxItems(queue.empty(), queue.pageCount())) m_pageBox->addItem(qs(item));
    const PageChoice shown = m_document.pageShown();
    m_pageBox->setCurrentText(shown.sample ? QStringLiteral("Sample") : QString::number(shown.page));
  }
  // Of the settings, only the gamma and the global filter change pictures.
  bool picturesChanged = false;
  if (changes & changed::Settings) {
    const PictureLooks looks{m_document.monitorGamma(), m_document.settings().globalFilter, m_document.softProof(),
                             m_document.printerColour()};
    // A settings change that leaves these four looks as they were causes no redraw by itself.
    picturesChanged = looks != m_pictureLooks;
    m_pictureLooks = looks;
  }
  // A full redraw also draws the marks, so the selection branch is needed only when nothing else
  // changed.
  if (picturesChanged || (changes & (changed::Layout | changed::Page | changed::Entries | changed::Options))) {
    redraw();
  } else if (changes & changed::Selection) {
    // Marks only: the pictures stay (a print job selects every entry it prints).
    const PageChoice shown = m_document.pageShown();
    if (!shown.sample && !m_document.printQueue().empty()) {
      m_preview->drawMarks(m_document.printQueue(), shown.page, m_document.metrics());
    }
  }
}

void PagePreviewPanel::fitPreviewToControl() {
  // The preview's longest side follows the control, kept whole inside it.
  const int room = std::max(m_preview->width(), m_preview->height()) - 4;
  const Size wanted = previewSize(m_document.metrics(), room);
  // std::max(..., 1) keeps a zero wanted size from dividing by zero.
  const double shrink = std::min({1.0, (m_preview->width() - 4.0) / std::max(wanted.width, 1),
                                  (m_preview->height() - 4.0) / std::max(wanted.height, 1)});
  m_preview->setLongestSide(static_cast<int32_t>(room * shrink), m_document.metrics());
}

void PagePreviewPanel::redraw() {
  const PrintQueue& queue = m_document.printQueue();
  const PrinterMetrics& metrics = m_document.metrics();
  // The caption is set before either drawing path, so the sample page gets it too.
  setTitle(qs(previewCaption(metrics, m_document.layout().unit, queue.empty())));
  const PageChoice shown = m_document.pageShown();
  if (shown.sample || queue.empty()) {
    m_preview->drawSample(m_document.layout(), metrics, m_document.pageTemplate());
    return;
  }
  (void)m_preview->drawPage(queue, shown.page, m_document.layout(), metrics);
  // The marks are drawn after the page, on top of its pictures.
  m_preview->drawMarks(queue, shown.page, metrics);
}

}  // namespace lumora::queue::ui
