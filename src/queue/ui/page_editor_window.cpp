/*
 * Implements the modal page editor. PageEditorCanvas shows a page image with a rectangle for each
 * entry and turns mouse and key input into signals: clicks, corner moves and resizes, nudges,
 * Shift+drag slides and menu requests. PageEditorWindow owns the canvas and the side panel, turns
 * those signals into document edits, and redraws when its document listener reports changes.
 * Redraws are gathered through scheduleRedraw and run from the event loop; redraw draws templates
 * first, then loads the pictures one at a time while only the Stop button takes input.
 * m_drawnPositions[i] is the queue position of the canvas rectangle i, and the canvas indices are
 * mapped back to entries through it.
 */
#include "queue/ui/page_editor_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "common/numeric.h"
#include "document/ui/dialog_keys.h"
#include "document/ui/text.h"
#include "document/ui/window_fitting.h"
#include "imaging/image_info.h"
#include "info/ui/information_window.h"
#include "persist/settings_file.h"
#include "print/decorations.h"
#include "queue/layout_engine.h"
#include "queue/ui/page_option_boxes.h"
#include "queue/ui/page_preview_widget.h"
#include "queue/ui/picture_accessibility.h"
#include "queue/ui/resolution_readout.h"
#include "queue/units.h"
#include "viewer/ui/full_screen_view.h"

namespace lumora::queue::ui {

using document::ui::qs;
using document::ui::withMnemonic;
namespace changed = document::changed;

namespace {

// The saved display text's index in kPageEditorDisplays is the EditorView value; a text that is
// not found gives AllImages.
EditorView viewOfText(const std::string& text) {
  for (size_t i = 0; i < persist::kPageEditorDisplays.size(); ++i) {
    if (persist::kPageEditorDisplays[i] == text) return static_cast<EditorView>(i);
  }
  return EditorView::AllImages;
}

QString freehandQuestion() {
  return QStringLiteral(
      "By moving this image, you are selecting Freehand placement\nfor ALL images.  Do you want to "
      "continue?");
}

// An upright arrow: the way up of the entry's picture.
void drawUprightArrow(QPainter& painter, const QRect& rect) {
  // The arrow is a third of the rectangle's height, at most 40 px, and is skipped below 8 px.
  // Example: a 90 px tall rectangle gives a 30 px shaft with 7 px barbs (30 / 4).
  const int length = std::min(rect.height() / 3, 40);
  if (length < 8) return;
  const QPoint tip(rect.center().x(), rect.center().y() - length / 2);
  const QPoint tail(tip.x(), tip.y() + length);
  painter.drawLine(tip, tail);
  painter.drawLine(tip, tip + QPoint(-length / 4, length / 4));
  painter.drawLine(tip, tip + QPoint(length / 4, length / 4));
}

// Runs a modal dialog: Cancel or closing gives nullopt, and OK gives the box's text, which may be
// empty.
std::optional<QString> askAnnotationInWindow(QWidget* parent, const QString& prompt, const QString& text, int limit) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Annotation"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(prompt, &dialog);
  label->setWordWrap(true);
  auto* box = new QLineEdit(text, &dialog);
  box->setObjectName(QStringLiteral("annotationBox"));
  box->setAccessibleName(QStringLiteral("Annotation"));
  // A full box refuses every key but those that take characters away.
  box->setMaxLength(std::max(limit, 0));
  label->setBuddy(box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(box);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return box->text();
}

}  // namespace

// --- The canvas ---

PageEditorCanvas::PageEditorCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("editorPage"));
  setAccessibleName(QStringLiteral("Page"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(200, 200);
}

void PageEditorCanvas::setPage(const QImage& image, std::vector<PreviewRect> rects) {
  m_image = image;
  m_rects = std::move(rects);
  update();
  emit pageSet();
}

// The page image sits at the widget's top-left corner; onPage subtracts this origin and the menu
// and accessibility code add it back.
QPoint PageEditorCanvas::origin() const {
  return QPoint(0, 0);
}

// Rounds a widget point to whole pixels of the page image.
Point PageEditorCanvas::onPage(const QPointF& widgetPoint) const {
  const QPoint at = widgetPoint.toPoint() - origin();
  return {at.x(), at.y()};
}

void PageEditorCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(origin(), m_image);
  // The dashed outline is drawn only while a corner is held and an outline has been set.
  if (m_grab.corner != Corner::None && !m_outline.isNull()) {
    painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_outline.translated(origin()));
  }
}

void PageEditorCanvas::mousePressEvent(QMouseEvent* event) {
  const Point at = onPage(event->position());
  // A right click only asks for the menu, at both page and screen coordinates, and leaves any grab
  // as it is.
  if (event->button() == Qt::RightButton) {
    emit menuRequested(QPoint(at.x, at.y), event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // A slide needs Shift and a callback that accepts the point; without a callback, a Shift press
  // is handled like any other press.
  m_sliding = (event->modifiers() & Qt::ShiftModifier) && m_slideStartsAt && m_slideStartsAt(QPoint(at.x, at.y));
  if (m_sliding) {
    m_grabStart = at;
    setCursor(Qt::ClosedHandCursor);
    return;
  }
  // Otherwise the press may grab an entry's corner; m_grab.index then names its rectangle in
  // m_rects, and the outline starts as that rectangle.
  m_grab = cornerAt(m_rects, at);
  m_grabStart = at;
  m_outline = m_grab.index >= 0 ? toQRect(m_rects[static_cast<size_t>(m_grab.index)]) : QRect();
  // A press away from every corner is a click at once; a corner press waits for the release to
  // tell a click from a drag.
  if (m_grab.corner == Corner::None) emit clicked(QPoint(at.x, at.y));
}

void PageEditorCanvas::mouseMoveEvent(QMouseEvent* event) {
  const Point at = onPage(event->position());
  if (m_sliding) {
    // While sliding, each move reports the offset from the press point in page pixels.
    emit pictureSliding(QPoint(at.x - m_grabStart.x, at.y - m_grabStart.y));
    return;
  }
  // With no corner held, the cursor shows what a press would do: a pointing hand over an
  // upper-left corner (move) and a diagonal arrow over a lower-right corner (resize).
  if (m_grab.corner == Corner::None) {
    const CornerHit hover = cornerAt(m_rects, at);
    if (hover.corner == Corner::UpperLeft) {
      setCursor(Qt::PointingHandCursor);
    } else if (hover.corner == Corner::LowerRight) {
      setCursor(Qt::SizeFDiagCursor);
    } else {
      unsetCursor();
    }
    return;
  }
  const QRect start = toQRect(m_rects[static_cast<size_t>(m_grab.index)]);
  if (m_grab.corner == Corner::UpperLeft) {
    // A move shifts the whole outline by the pointer's offset.
    m_outline = start.translated(at.x - m_grabStart.x, at.y - m_grabStart.y);
  } else {
    // The outline grows evenly with the horizontal drag, as the resize will.
    const double f = start.width() > 1 ? static_cast<double>(at.x - start.left()) / (start.width() - 1) : 1.0;
    // Example: a rectangle 101 px wide at left 50 with the pointer at x 100 gives f = 50 / 100 =
    // 0.5, so the outline is 50 px wide (50.5 truncated) and half as tall; each side stays at
    // least 1.
    m_outline = QRect(start.topLeft(), QSize(std::max(1, static_cast<int>(start.width() * f)),
                                             std::max(1, static_cast<int>(start.height() * f))));
  }
  update();
}

void PageEditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing a slide reports the final offset, and the window then places the picture there.
  if (m_sliding && event->button() == Qt::LeftButton) {
    const Point at = onPage(event->position());
    m_sliding = false;
    unsetCursor();
    emit pictureSlid(QPoint(at.x - m_grabStart.x, at.y - m_grabStart.y));
    return;
  }
  // Releases without a held corner, or with any other button, are ignored.
  if (m_grab.corner == Corner::None || event->button() != Qt::LeftButton) return;
  const CornerHit grab = m_grab;
  const Point at = onPage(event->position());
  // The grab and outline are cleared before the signals go out, so any redraw they cause shows no
  // outline.
  m_grab = {};
  m_outline = QRect();
  update();
  // A press on a corner without a drag is a click.
  if (at.x == m_grabStart.x && at.y == m_grabStart.y) {
    emit clicked(QPoint(at.x, at.y));
  } else if (grab.corner == Corner::UpperLeft) {
    const PreviewRect& start = m_rects[static_cast<size_t>(grab.index)];
    // The new top-left is the rectangle's top-left plus the drag offset, in page pixels; the
    // window turns it into a printer placement.
    emit moveDropped(grab.index, QPoint(start.left + at.x - m_grabStart.x, start.top + at.y - m_grabStart.y));
  } else {
    // Only the pointer's x is passed; resizedPlacement derives the new size from it.
    emit resizeDropped(grab.index, at.x);
  }
}

void PageEditorCanvas::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // The arrow keys report one step in their direction; the window acts on them only in Freehand
    // layout.
    case Qt::Key_Left: emit nudged(-1, 0); return;
    case Qt::Key_Right: emit nudged(1, 0); return;
    case Qt::Key_Up: emit nudged(0, -1); return;
    case Qt::Key_Down: emit nudged(0, 1); return;
    case Qt::Key_Menu: {
      // The menu key opens the menu at the centre of the first rectangle, or at (10, 10) on a page
      // with no entries.
      const QPoint at = m_rects.empty() ? QPoint(10, 10) : toQRect(m_rects.front()).center();
      emit menuRequested(at, mapToGlobal(at + origin()));
      return;
    }
    // Every other key gets QWidget's own handling.
    default: QWidget::keyPressEvent(event);
  }
}

void PageEditorCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Lets the window redraw at the new size; the window waits until the layout has settled.
  emit roomChanged();
}

// --- The window ---

PageEditorWindow::PageEditorWindow(document::ui::Commands& commands, const document::ui::PictureSource& pictures,
                                   QWidget* parent)
    : QDialog(parent), m_commands(commands), m_document(commands.document()), m_pictures(pictures) {
  setObjectName(QStringLiteral("pageEditor"));
  // While the editor is open, input to its parent window is blocked.
  setWindowModality(Qt::WindowModal);
  setSizeGripEnabled(true);
  // annotate() asks through this callable, so the prompt used can be replaced.
  m_askAnnotation = [this](const QString& prompt, const QString& text, int limit) {
    return askAnnotationInWindow(this, prompt, text, limit);
  };

  m_canvas = new PageEditorCanvas(this);
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("editorStatus"));
  m_stopButton = new QPushButton(QStringLiteral("S&top Loading"), this);
  m_stopButton->setObjectName(QStringLiteral("stopLoading"));
  // Shown and hidden by every pass that loads pictures: the page beside it
  // must not change size with it.
  QSizePolicy stopPolicy = m_stopButton->sizePolicy();
  stopPolicy.setRetainSizeWhenHidden(true);
  m_stopButton->setSizePolicy(stopPolicy);
  m_stopButton->hide();
  // Stop only sets a flag; redraw's loading loop and pictureFor check it between pictures.
  connect(m_stopButton, &QPushButton::clicked, this, [this] {
    m_stopLoading = true;
    m_stopButton->setText(QStringLiteral("Stopping"));
  });
  auto* hint = new QLabel(
      QStringLiteral("Visual placement: click/drag upper left corner to move, lower right corner to resize"), this);

  // The side panel.
  auto* side = new QWidget(this);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);

  auto* pages = new QGroupBox(QStringLiteral("Page"), side);
  auto* pagesLayout = new QGridLayout(pages);
  m_previousButton = new QPushButton(QStringLiteral("&Prev Pg"), pages);
  m_previousButton->setObjectName(QStringLiteral("previousPage"));
  m_nextButton = new QPushButton(QStringLiteral("Ne&xt Pg"), pages);
  m_nextButton->setObjectName(QStringLiteral("nextPage"));
  m_goToBox = new QSpinBox(pages);
  m_goToBox->setObjectName(QStringLiteral("goToPage"));
  // With keyboard tracking off, the page changes once typing ends, not on every digit.
  m_goToBox->setKeyboardTracking(false);
  auto* goToLabel = new QLabel(QStringLiteral("&Go to:"), pages);
  goToLabel->setBuddy(m_goToBox);
  m_printButton = new QPushButton(QStringLiteral("Print P&age"), pages);
  m_printButton->setObjectName(QStringLiteral("printPage"));
  m_printButton->setToolTip(QStringLiteral("Print only this page"));
  connect(m_previousButton, &QPushButton::clicked, this, [this] { goToPage(m_page - 1); });
  connect(m_nextButton, &QPushButton::clicked, this, [this] { goToPage(m_page + 1); });
  // Choosing the page that is already shown does nothing.
  connect(m_goToBox, &QSpinBox::valueChanged, this, [this](int page) {
    if (page != m_page) goToPage(page);
  });
  // Only the page number is passed on; the printing happens wherever this signal is handled.
  connect(m_printButton, &QPushButton::clicked, this, [this] { emit printPageRequested(m_page); });
  pagesLayout->addWidget(m_previousButton, 0, 0);
  pagesLayout->addWidget(m_nextButton, 0, 1);
  pagesLayout->addWidget(goToLabel, 1, 0);
  pagesLayout->addWidget(m_goToBox, 1, 1);
  pagesLayout->addWidget(m_printButton, 2, 0, 1, 2);
  sideLayout->addWidget(pages);

  auto* options = new QGroupBox(QStringLiteral("Document"), side);
  auto* optionsLayout = new QGridLayout(options);
  m_pageOptions = new PageOptionBoxes(m_commands, options);
  m_pageOptions->addTo(optionsLayout, 0);
  sideLayout->addWidget(options);

  m_sizeGroup = new QGroupBox(QStringLiteral("Initial Bounds (in)"), side);
  auto* sizeLayout = new QGridLayout(m_sizeGroup);
  m_sizeXBox = new QLineEdit(m_sizeGroup);
  m_sizeXBox->setObjectName(QStringLiteral("printSizeX"));
  m_sizeXBox->setAccessibleName(QStringLiteral("Actual print width"));
  m_sizeYBox = new QLineEdit(m_sizeGroup);
  m_sizeYBox->setObjectName(QStringLiteral("printSizeY"));
  m_sizeYBox->setAccessibleName(QStringLiteral("Actual print height"));
  auto* sizeLabel = new QLabel(QStringLiteral("Actual Print Si&ze:"), m_sizeGroup);
  sizeLabel->setBuddy(m_sizeXBox);
  auto* swap = new QPushButton(QStringLiteral("S&wap"), m_sizeGroup);
  swap->setObjectName(QStringLiteral("swapSizes"));
  auto* refitSelected = new QPushButton(QStringLiteral("Sele&cted"), m_sizeGroup);
  refitSelected->setObjectName(QStringLiteral("refitSelected"));
  refitSelected->setToolTip(QStringLiteral("Fit the selected image to these bounds"));
  auto* refitAll = new QPushButton(QStringLiteral("A&ll"), m_sizeGroup);
  refitAll->setObjectName(QStringLiteral("refitAll"));
  refitAll->setToolTip(QStringLiteral("Fit every image of the queue to these bounds"));
  // Swap only trades the two texts; no entry is refitted until Selected or All is pressed.
  connect(swap, &QPushButton::clicked, this, [this] {
    const QString x = m_sizeXBox->text();
    m_sizeXBox->setText(m_sizeYBox->text());
    m_sizeYBox->setText(x);
  });
  connect(refitSelected, &QPushButton::clicked, this, [this] { refitFromBoxes(false); });
  connect(refitAll, &QPushButton::clicked, this, [this] { refitFromBoxes(true); });
  sizeLayout->addWidget(sizeLabel, 0, 0, 1, 3);
  sizeLayout->addWidget(m_sizeXBox, 1, 0);
  sizeLayout->addWidget(new QLabel(QStringLiteral("x"), m_sizeGroup), 1, 1);
  sizeLayout->addWidget(m_sizeYBox, 1, 2);
  sizeLayout->addWidget(swap, 2, 0);
  sizeLayout->addWidget(refitSelected, 2, 1);
  sizeLayout->addWidget(refitAll, 2, 2);
  sideLayout->addWidget(m_sizeGroup);

  auto* image = new QGroupBox(QStringLiteral("Image"), side);
  auto* imageLayout = new QVBoxLayout(image);
  m_fileLabel = new QLabel(image);
  m_fileLabel->setObjectName(QStringLiteral("detailsFile"));
  m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_resolutionLabel = new QLabel(image);
  m_resolutionLabel->setObjectName(QStringLiteral("detailsResolution"));
  m_createdLabel = new QLabel(image);
  m_createdLabel->setObjectName(QStringLiteral("detailsCreated"));
  m_locationLabel = new QLabel(image);
  m_locationLabel->setObjectName(QStringLiteral("detailsLocation"));
  m_printResolutionLabel = new QLabel(image);
  m_printResolutionLabel->setObjectName(QStringLiteral("detailsPrintResolution"));
  auto* details = new QPushButton(QStringLiteral("Deta&ils"), image);
  details->setObjectName(QStringLiteral("detailsButton"));
  details->setToolTip(QStringLiteral("Show the camera information of the selected image"));
  connect(details, &QPushButton::clicked, this, [this] {
    // A position of 0 means nothing is selected, so the button does nothing.
    if (m_selected > 0) {
      info::ui::showFileInformation(*m_information, m_document, qs(m_document.printQueue().entry(m_selected).fileName));
    }
  });
  for (QLabel* label : {m_fileLabel, m_resolutionLabel, m_printResolutionLabel, m_createdLabel, m_locationLabel}) {
    label->setWordWrap(true);
    imageLayout->addWidget(label);
  }
  imageLayout->addWidget(details);
  sideLayout->addWidget(image);

  auto* viewRow = new QHBoxLayout;
  m_viewBox = new QComboBox(side);
  m_viewBox->setObjectName(QStringLiteral("editorView"));
  for (std::string_view text : persist::kPageEditorDisplays) m_viewBox->addItem(qs(std::string(text)));
  auto* viewLabel = new QLabel(QStringLiteral("&View:"), side);
  viewLabel->setBuddy(m_viewBox);
  connect(m_viewBox, &QComboBox::activated, this, [this](int index) {
    // The index is kept within 0 to 3 before it reads kPageEditorDisplays; the choice goes into
    // the settings, so it lasts beyond this window.
    const std::string text(persist::kPageEditorDisplays[static_cast<size_t>(std::clamp(index, 0, 3))]);
    m_document.changeSettings([&text](persist::Settings& s) { s.pageEditorDisplay = text; });
    scheduleRedraw();
  });
  viewRow->addWidget(viewLabel);
  viewRow->addWidget(m_viewBox, 1);
  sideLayout->addLayout(viewRow);
  auto* softProof = new QCheckBox(side);
  softProof->setObjectName(QStringLiteral("softProof"));
  m_commands.bind(softProof, document::ui::Command::SoftProof);
  auto* markGamut = new QCheckBox(side);
  markGamut->setObjectName(QStringLiteral("markGamut"));
  m_commands.bind(markGamut, document::ui::Command::MarkGamut);
  sideLayout->addWidget(softProof);
  sideLayout->addWidget(markGamut);

  auto* editRow = new QHBoxLayout;
  auto* undoButton = new QPushButton(QStringLiteral("&Undo"), side);
  undoButton->setObjectName(QStringLiteral("undoButton"));
  auto* redoButton = new QPushButton(QStringLiteral("Re&do"), side);
  redoButton->setObjectName(QStringLiteral("redoButton"));
  editRow->addWidget(undoButton);
  editRow->addWidget(redoButton);
  sideLayout->addLayout(editRow);
  // The stretch keeps Done at the bottom of the side panel.
  sideLayout->addStretch();
  auto* doneButton = new QPushButton(QStringLiteral("Don&e"), side);
  doneButton->setObjectName(QStringLiteral("doneButton"));
  // Done does not become the default button when it takes focus, so Return does not close the
  // editor through it.
  doneButton->setAutoDefault(false);
  connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
  sideLayout->addWidget(doneButton);

  auto* pageColumn = new QVBoxLayout;
  pageColumn->addWidget(m_canvas, 1);
  pageColumn->addWidget(hint);
  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(m_status, 1);
  statusRow->addWidget(m_stopButton);
  pageColumn->addLayout(statusRow);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(pageColumn, 1);
  layout->addWidget(side);
  document::ui::keepReturnInBoxes(*this);

  buildMenu();
  // The document's one history: the same steps as the main window's Edit
  // menu, the edits made there included.
  m_commands.bind(undoButton, document::ui::Command::Undo, false);
  m_commands.bind(redoButton, document::ui::Command::Redo, false);

  connect(m_canvas, &PageEditorCanvas::clicked, this, &PageEditorWindow::clickPage);
  connect(m_canvas, &PageEditorCanvas::moveDropped, this, &PageEditorWindow::moveEntry);
  connect(m_canvas, &PageEditorCanvas::resizeDropped, this, &PageEditorWindow::resizeEntry);
  connect(m_canvas, &PageEditorCanvas::menuRequested, this, &PageEditorWindow::showMenu);
  connect(m_canvas, &PageEditorCanvas::nudged, this, &PageEditorWindow::nudge);
  // On a Shift press, the canvas asks the window whether a slide may start; startSlide answers and
  // prepares the slide.
  m_canvas->setSlideStart([this](QPoint at) { return startSlide(at); });
  connect(m_canvas, &PageEditorCanvas::pictureSliding, this, &PageEditorWindow::showSlide);
  connect(m_canvas, &PageEditorCanvas::pictureSlid, this, &PageEditorWindow::endSlide);
  // Drawn again for a new size only once the layout has settled: a size
  // passed through on the way back to the drawn one is not a change.
  connect(m_canvas, &PageEditorCanvas::roomChanged, this, [this] {
    // The zero-delay timer waits for the layout to settle, and the redraw runs only when the
    // canvas size differs from the one last drawn at.
    QTimer::singleShot(0, this, [this] {
      if (m_canvas->size() != m_drawnRoom) scheduleRedraw();
    });
  });

  setTabOrder(m_canvas, m_previousButton);
  m_fullScreen = new viewer::ui::FullScreenView(this);
  m_information = new info::ui::InformationWindow(this);
  // The information window's place is saved in the settings when it closes.
  connect(m_information, &info::ui::InformationWindow::closedAt, this, [this](int32_t top, int32_t left) {
    m_document.changeSettings([top, left](persist::Settings& s) {
      s.infoWindowTop = top;
      s.infoWindowLeft = left;
    });
  });
  // The listener is added only once every widget it touches exists, and the destructor removes it.
  m_listener = m_document.addListener([this](document::Changes changes) { showDocument(changes); });
  document::ui::keepOnScreen(*this);
}

PageEditorWindow::~PageEditorWindow() {
  m_document.removeListener(m_listener);
}

void PageEditorWindow::buildMenu() {
  // The page's pop-up menu is also the menu bar's: so it is found with the
  // keyboard and has its place among the window's controls for screen
  // readers.
  auto* menuBar = new QMenuBar(this);
  menuBar->setObjectName(QStringLiteral("editorMenuBar"));
  m_menu = menuBar->addMenu(QStringLiteral("I&mage"));
  m_menu->setObjectName(QStringLiteral("pageMenu"));
  // Placed through the layout, so the menu bar sits above both the page and the side panel.
  layout()->setMenuBar(menuBar);
  // Each item gets the same tool tip and status tip and runs `run`; the action is returned so
  // updateCommands can enable or disable it.
  const auto item = [this](const QString& text, const QString& hint, std::function<void()> run) {
    QAction* action = m_menu->addAction(text);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, std::move(run));
    return action;
  };
  m_largerAction = item(QStringLiteral("&LARGER"), QStringLiteral("Increase the horizontal and vertical bounds by 25%"),
                        [this] { stepSize(true); });
  m_smallerAction =
      item(QStringLiteral("&SMALLER"), QStringLiteral("Decrease the horizontal and vertical bounds by 25%"),
           [this] { stepSize(false); });
  m_rotateAction = item(QStringLiteral("&ROTATE 90 degrees"), QString(), [this] { rotate(); });
  // The result is not used here; the document's listener redraws the page after a change.
  m_pageBreakAction =
      item(QStringLiteral("&PUSH to next page"), QString(), [this] { (void)m_document.togglePageBreak(m_selected); });
  m_fullScreenAction = item(QStringLiteral("&VIEW full screen"), QString(), [this] {
    if (m_selected > 0) {
      viewer::ui::showFileAlone(*m_fullScreen, m_pictures, qs(m_document.printQueue().entry(m_selected).fileName),
                                *this);
    }
  });
  m_menu->addSeparator();
  m_copyAction = item(QStringLiteral("&COPY to clipboard"), QString(), [this] {
    // The copy is kept only in this window; updateCommands then enables the two Paste items.
    if (m_selected > 0) m_clipboard = clipboardOf(m_document.printQueue().entry(m_selected));
    updateCommands();
  });
  m_cutAction = item(QStringLiteral("C&UT to clipboard"), QString(), [this] { cut(); });
  m_pasteBeforeAction = item(QStringLiteral("PASTE &before"), QString(), [this] { paste(false); });
  m_pasteAfterAction = item(QStringLiteral("PASTE &after"), QString(), [this] { paste(true); });
  m_menu->addSeparator();
  m_annotateAction = item(QStringLiteral("&TEXT annotation"), QString(), [this] { annotate(); });
  m_menu->addSeparator();
  // Shift+drag on a picture chooses its part; this says which copies follow.
  m_menu->addAction(m_commands.action(document::ui::Command::CopiesFollowFrame));
  m_menu->addSeparator();
  for (const document::ui::Command command : {document::ui::Command::Undo, document::ui::Command::Redo}) {
    QAction* action = m_commands.action(command);
    m_menu->addAction(action);
    // The shortcuts work here too while the menu is closed.
    addAction(action);
  }
}

void PageEditorWindow::run() {
  const queue::PrintQueue& queue = m_document.printQueue();
  // An empty queue leaves the editor closed.
  if (queue.empty()) return;
  const queue::PageChoice shown = m_document.pageShown();
  // A sample page shown in the main window opens the editor on page 1; any other page is kept
  // within 1 to pageCount.
  m_page = std::clamp<int32_t>(shown.sample ? 1 : shown.page, 1, queue.pageCount());
  // Opening a page selects its first entry.
  m_selected = queue.pageRange(m_page).first;
  m_pictureCache.clear();
  const persist::Settings settings = m_document.settings();
  m_viewBox->setCurrentIndex(static_cast<int>(viewOfText(settings.pageEditorDisplay)));
  // A saved width of 0 or less means no geometry was saved, so the default 1000 x 760 is used.
  if (settings.pageEditorWindow.width > 0) {
    setGeometry(settings.pageEditorWindow.left, settings.pageEditorWindow.top, settings.pageEditorWindow.width,
                settings.pageEditorWindow.height);
  } else {
    resize(1000, 760);
  }
  showDetails();
  updateCommands();
  scheduleRedraw();
  (void)exec();
}

void PageEditorWindow::done(int result) {
  // Set first, so a picture loop still running in redraw stops before the window goes.
  m_stopLoading = true;
  m_pictureCache.clear();
  const QRect frame = geometry();
  m_document.changeSettings([frame](persist::Settings& s) {
    s.pageEditorWindow = {frame.left(), frame.top(), frame.width(), frame.height()};
  });
  m_document.rebuildQueueLines();
  if (m_fullScreen->isVisible()) m_fullScreen->close();
  if (m_information->isVisible()) m_information->close();
  QDialog::done(result);
}

void PageEditorWindow::showPrintStatus(const QString& text) {
  // Kept so that redraw can put the print status back after its loading messages.
  m_printStatus = text;
  m_status->setText(text);
  // repaint draws the label at once instead of waiting for the event loop.
  m_status->repaint();
}

void PageEditorWindow::showDocument(document::Changes changes) {
  // A hidden editor ignores changes; run redraws when the editor opens again.
  if (!isVisible()) return;
  if (changes & changed::Printing) {
    // The same button stops the job; its status shows in the label.
    const bool printing = m_document.printing();
    m_printButton->setText(printing ? QStringLiteral("C&ancel Print") : QStringLiteral("Print P&age"));
    if (printing) showPrintStatus(QString());
  }
  if (changes & changed::Entries) {
    // Entries may have gone (a cut, an undo): the selection stays in the queue.
    m_selected = std::min(m_selected, m_document.printQueue().entryCount());
    updateCommands();
  }
  // Settings hold the looks of the pictures: gamma, global filter, soft proof.
  if (changes & (changed::Entries | changed::Layout | changed::Options | changed::Settings)) m_pictureCache.clear();
  // A change of page alone redraws without clearing the cache, since the pictures themselves are
  // unchanged.
  if (changes & (changed::Entries | changed::Layout | changed::Options | changed::Page | changed::Settings)) {
    scheduleRedraw();
  }
}

void PageEditorWindow::scheduleRedraw() {
  // Any number of calls before the event loop runs again lead to a single redraw.
  if (m_redrawPending) return;
  m_redrawPending = true;
  // The zero-delay timer moves the redraw to the event loop, after the current handler has
  // finished.
  QTimer::singleShot(0, this, [this] {
    m_redrawPending = false;
    redraw();
  });
}

bool PageEditorWindow::wantsPicture(int position) const {
  // Decides, from the View box, whether a position gets its picture loaded or only its template.
  switch (static_cast<EditorView>(m_viewBox->currentIndex())) {
    case EditorView::TemplatesOnly: return false;
    case EditorView::SelectedImage: return position == m_selected;
    case EditorView::ThumbsSmallImages: {
      const std::string& file = m_document.printQueue().entry(position).fileName;
      // Pictures already in the cache are always shown; otherwise only small images are loaded,
      // and a file whose size cannot be read (width below 0) keeps its template.
      if (m_pictures.cache().isValid(file)) return true;
      const imaging::ImageFileInfo info = m_document.codec().readFileInfo(file);
      // The pixel count is taken as a 64-bit product so large dimensions do not overflow.
      return info.width >= 0 && imaging::isSmallImage(int64_t{info.width} * info.height);
    }
    case EditorView::AllImages: return true;
  }
  return true;
}

QImage PageEditorWindow::pictureFor(int position, QSize size) {
  const auto cached = m_pictureCache.constFind(position);
  // A cached picture is used only at the same size; any other size loads the picture again.
  if (cached != m_pictureCache.constEnd() && cached->size() == size) return *cached;
  const std::string& file = m_document.printQueue().entry(position).fileName;
  m_status->setText(
      QStringLiteral("Loading %1. Click Stop button once to stop loading.").arg(qs(print::fileNameOf(file))));
  // The status and the Stop button are seen and heard between pictures.
  QApplication::processEvents();
  // Checked after processEvents, because Stop or an edit may have come in meanwhile; the null
  // image this returns makes drawEntry draw the template.
  if (m_stopLoading || position > m_document.printQueue().entryCount()) return QImage();
  // Cut for the rectangle it prints on, bleed included.
  QueueEntry shown = m_document.printQueue().entry(position);
  shown.placement = pictureAreaOf(position);
  QImage picture = m_pictures.entryPicture(shown, size);
  // Scaled to the exact size without keeping the aspect, so the picture fills its rectangle.
  if (!picture.isNull() && picture.size() != size) {
    picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // A picture that failed to load is cached too, so that file is not read again at this size.
  m_pictureCache.insert(position, picture);
  return picture;
}

// m_finished holds the finishing of the page last drawn; positions not on it fall back to their
// placement.
Placement PageEditorWindow::pictureAreaOf(int position) const {
  for (const FinishedPrint& print : m_finished) {
    if (print.position == position) return print.picture;
  }
  return m_document.printQueue().entry(position).placement;
}

void PageEditorWindow::drawEntry(QPainter& painter, int position, const QRect& rect, bool withPicture) {
  const QueueEntry& entry = m_document.printQueue().entry(position);
  const PrinterMetrics& metrics = m_document.metrics();
  const bool captions = m_document.layout().printInformation;
  const QSize pageImage = m_canvas->image().size();
  const Size size{pageImage.width(), pageImage.height()};
  // The picture leaves room for the captions it prints with.
  QRect pictureArea = rect;
  // The picture as its filter delivers it (turned or cut by the filter), and
  // as the printer turns it, decides both the band and the arrow.
  const std::optional<ImageFacts> facts = m_document.imageFacts()(entry.fileName);
  // Without image facts, a 1 x 1 size still lets the turning and the band be worked out.
  const ImageSize filtered = facts ? facts->effective : ImageSize{1, 1};
  // When the printer turns the picture for this placement, its width and height are swapped before
  // the band is measured.
  const bool turned = turnsAtDrawTime(entry.placement, metrics.dpiX, metrics.dpiY, filtered);
  const ImageSize delivered = turned ? ImageSize{filtered.height, filtered.width} : filtered;
  // The band's height depends on whether captions print, whether there is an annotation, and the
  // delivered picture's size.
  const print::CaptionBand band = print::captionBand(captions, !entry.annotation.empty(), metrics.captionHeight,
                                                     std::max(delivered.width, 1), std::max(delivered.height, 1));
  const Placement area = pictureAreaOf(position);
  // The picture rectangle is worked out again only when a band or bleed changes the area;
  // otherwise the picture fills the entry's rectangle.
  if (band.height > 0 || area != entry.placement) {
    pictureArea = toQRect(toPreview(print::pictureRect(area, band), size, metrics));
  }
  QImage picture;
  // The size is at least 1 x 1, so neither the cache nor the loader is asked for an empty picture.
  if (withPicture && !m_stopLoading) picture = pictureFor(position, pictureArea.size().expandedTo(QSize(1, 1)));
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (!picture.isNull()) {
    painter.drawImage(pictureArea, picture);
    // Only rectangles recorded here hold a real picture, and startSlide accepts only these.
    m_picturesShownAt.insert(position, pictureArea);
  } else {
    // The template: outline, name, location and the way up.
    painter.fillRect(rect, Qt::white);
    QFont small = painter.font();
    small.setPointSize(7);
    painter.setFont(small);
    painter.setPen(Qt::black);
    const EntryDetails details = entryDetails(entry.placement, metrics, m_document.layout().unit);
    const QString text =
        QStringLiteral("%1\n(%2, %3)").arg(qs(print::fileNameOf(entry.fileName)), qs(details.left), qs(details.top));
    painter.drawText(rect.adjusted(3, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.save();
    if (turned) {
      // A turned picture's top is at the rectangle's right.
      painter.translate(rect.center());
      painter.rotate(90);
      painter.translate(-rect.center());
    }
    drawUprightArrow(painter, rect);
    painter.restore();
  }
  if (band.height > 0) {
    // The caption lines where the print puts them, in the band under the
    // picture: the information line (when captions print) first, the
    // annotation last, each at the band's share of the page's scale.
    const int lineCount = (captions ? 1 : 0) + (entry.annotation.empty() ? 0 : 1);
    const int bandTop = pictureArea.bottom() + 1;
    // Each line gets an equal share of the space under the picture. Example: 30 px with two lines
    // gives 15 px slots and a 14 px font.
    const int lineHeight = std::max(1, (rect.bottom() - pictureArea.bottom()) / std::max(lineCount, 1));
    QFont small = painter.font();
    // The font is one pixel smaller than its slot, but never below 6 px.
    small.setPixelSize(std::max(lineHeight - 1, 6));
    painter.setFont(small);
    const QFontMetrics fm(small);
    QStringList lines;
    if (captions) {
      // The information line is fitted to the rectangle's width with these font metrics; when it
      // gives no line, the file name stands in.
      const std::optional<std::string> line = print::informationLine(
          print::fileNameOf(entry.fileName), filtered.width, filtered.height, print::fileDateText(entry.fileName),
          rect.width(),
          [&fm](const std::string& text) { return static_cast<int32_t>(fm.horizontalAdvance(qs(text))); });
      lines << fm.elidedText(line ? qs(*line) : qs(print::fileNameOf(entry.fileName)), Qt::ElideRight,
                             rect.width() - 2);
    }
    if (!entry.annotation.empty()) lines << fm.elidedText(qs(entry.annotation), Qt::ElideRight, rect.width() - 2);
    painter.save();
    // The clip keeps caption text inside the entry's rectangle.
    painter.setClipRect(rect);
    painter.setPen(Qt::black);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      const QRect slot(rect.left() + 1, bandTop + i * lineHeight, rect.width() - 2, lineHeight);
      painter.drawText(slot, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lines[i]);
    }
    painter.restore();
  }
  painter.setBrush(Qt::NoBrush);
  // The selected entry gets a red outline and the others a black one, drawn last so they lie over
  // the picture and the captions.
  painter.setPen(QPen(position == m_selected ? QColor(255, 0, 0) : QColor(Qt::black), 1));
  painter.drawRect(rect);
}

void PageEditorWindow::redraw() {
  if (!isVisible()) return;
  // processEvents while pictures load can ask for another redraw; it is remembered and run after
  // this pass.
  if (m_loading) {
    // Drawn again once the pictures of this pass are in.
    m_redrawAgain = true;
    return;
  }
  const PrintQueue& queue = m_document.printQueue();
  if (queue.empty()) {
    // Once the queue is empty, the editor closes.
    accept();
    return;
  }
  const int32_t pageCount = queue.pageCount();
  if (m_selected > queue.entryCount()) m_selected = queue.entryCount();
  // The page follows the selected entry after every change.
  if (m_selected > 0) m_page = queue.entry(m_selected).pageNumber();
  m_page = std::clamp<int32_t>(m_page, 1, pageCount);
  setWindowTitle(qs(pageEditorTitle(m_page, pageCount)));
  {
    // The blocker stops setRange and setValue from calling goToPage through valueChanged.
    const QSignalBlocker blocker(m_goToBox);
    m_goToBox->setRange(1, pageCount);
    m_goToBox->setValue(m_page);
  }
  m_previousButton->setEnabled(m_page > 1);
  m_nextButton->setEnabled(m_page < pageCount);
  m_sizeGroup->setTitle(qs(std::string(boundsGroupTitle(m_document.layout().unit))));

  const PrinterMetrics& metrics = m_document.metrics();
  m_drawnRoom = m_canvas->size();
  const Size size = editorPageSize(metrics, m_canvas->width(), m_canvas->height() + 40);
  // The page image is at least 6 x 6.
  QImage image(std::max(size.width, 6), std::max(size.height, 6), QImage::Format_RGB32);
  drawPageFrame(image);
  std::vector<PreviewRect> rects;
  m_drawnPositions.clear();
  m_picturesShownAt.clear();
  // Worked out once for each redraw and used by pictureAreaOf, drawEntry and the cut marks.
  m_finished = pageFinishing(queue, m_page, finishingFrame(m_document.layout(), metrics));
  const PrintQueue::Range range = queue.pageRange(m_page);
  // Only a range whose first position is above 0 adds rectangles; otherwise the page has none.
  if (range.first > 0) {
    for (int position = range.first; position <= range.last; ++position) {
      rects.push_back(toPreview(queue.entry(position).placement, size, metrics));
      // Kept in the same order as rects, so index i of either names the same entry.
      m_drawnPositions.push_back(position);
    }
  }
  // Each photo of the page is read out by its file, size and place.
  std::vector<AccessiblePicture> described;
  for (size_t i = 0; i < rects.size(); ++i) {
    const int position = m_drawnPositions[i];
    AccessiblePicture picture = entryPicture(queue.entry(position), position, metrics, m_document.layout().unit,
                                             toQRect(rects[i]).translated(m_canvas->origin()));
    if (position == m_selected) picture.description += QStringLiteral(", selected");
    described.push_back(std::move(picture));
  }
  // The accessible rectangles are in widget coordinates, so the canvas origin is added.
  setAccessiblePictures(*m_canvas, std::move(described));
  // Templates first, so the page is there at once; then the pictures.
  m_canvas->setPage(image, rects);
  {
    QPainter painter(&image);
    for (size_t i = 0; i < rects.size(); ++i) drawEntry(painter, m_drawnPositions[i], toQRect(rects[i]), false);
    drawCutMarks(painter, m_finished, size, metrics);
  }
  // The second setPage shows the templates and cut marks before any picture loads.
  m_canvas->setPage(image, rects);
  std::vector<size_t> withPictures;
  for (size_t i = 0; i < rects.size(); ++i) {
    if (wantsPicture(m_drawnPositions[i])) withPictures.push_back(i);
  }
  if (!withPictures.empty()) {
    // m_loading makes a redraw wait and startSlide refuse while this pass runs.
    m_loading = true;
    m_stopLoading = false;
    m_stopButton->setText(QStringLiteral("S&top Loading"));
    m_stopButton->show();
    m_status->setText(QStringLiteral("Loading page information.  Please wait..."));
    // Input other than Stop waits while pictures load: the page it would
    // act on is being drawn.
    struct InputGate : QObject {
      QPushButton* stop;
      explicit InputGate(QPushButton* button) : stop(button) {}
      bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
          case QEvent::MouseButtonPress:
          case QEvent::MouseButtonRelease:
          case QEvent::MouseButtonDblClick:
          case QEvent::KeyPress:
          case QEvent::KeyRelease:
          case QEvent::Wheel:
            // Events for the Stop button, or for its window's QWindow, through which they reach
            // the widgets, pass; presses, releases, keys and wheel turns for anything else are
            // swallowed.
            return watched != stop && watched != static_cast<QObject*>(stop->window()->windowHandle());
          default: return false;
        }
      }
    } gate(m_stopButton);
    // Installed on the whole application, so other windows wait too; the gate lives only for this
    // loop and is removed right after it.
    qApp->installEventFilter(&gate);
    for (size_t i : withPictures) {
      // Each picture first checks Stop and whether the window is still shown; done() sets the stop
      // flag.
      if (m_stopLoading || !isVisible()) break;
      const int position = m_drawnPositions[i];
      // An edit handled during loading can remove entries, so the loop stops at a position that no
      // longer exists.
      if (position > m_document.printQueue().entryCount()) break;
      QPainter painter(&image);
      drawEntry(painter, position, toQRect(rects[i]), true);
      // Over the pictures, so no rounding of the page image hides a mark.
      drawCutMarks(painter, m_finished, size, metrics);
      painter.end();
      // The page is shown again after each picture, so the pictures appear one by one.
      m_canvas->setPage(image, rects);
    }
    qApp->removeEventFilter(&gate);
    m_stopButton->hide();
    m_loading = false;
  }
  // The loading text gives way to the last print status.
  m_status->setText(m_printStatus);
  showDetails();
  updateCommands();
  // A redraw asked for during loading is scheduled now.
  if (m_redrawAgain) {
    m_redrawAgain = false;
    scheduleRedraw();
  }
}

void PageEditorWindow::showDetails() {
  const PrintQueue& queue = m_document.printQueue();
  // Without a valid selection, the labels show only their headings.
  if (m_selected < 1 || m_selected > queue.entryCount()) {
    m_fileLabel->setText(QStringLiteral("File: "));
    m_resolutionLabel->setText(QStringLiteral("Resolution: "));
    m_createdLabel->setText(QStringLiteral("Created: "));
    m_locationLabel->clear();
    m_printResolutionLabel->clear();
    return;
  }
  const QueueEntry& entry = queue.entry(m_selected);
  const imaging::ImageFileInfo info = m_document.codec().readFileInfo(entry.fileName);
  const EntryDetails details = entryDetails(entry.placement, m_document.metrics(), m_document.layout().unit);
  m_fileLabel->setText(QStringLiteral("File: ") + qs(print::fileNameOf(entry.fileName)));
  m_fileLabel->setToolTip(qs(entry.fileName));
  m_resolutionLabel->setText(info.width > 0 && info.height > 0
                                 ? QStringLiteral("Resolution: %1 x %2").arg(info.width).arg(info.height)
                                 : QStringLiteral("Resolution: the file cannot be read"));
  m_createdLabel->setText(QStringLiteral("Created: ") + qs(print::fileDateText(entry.fileName)));
  m_locationLabel->setText(QStringLiteral("Top: %1  Bottom: %2\nLeft: %3  Right: %4 (in)")
                               .arg(qs(details.top), qs(details.bottomRoom), qs(details.left), qs(details.rightRoom)));
  const ResolutionReadout readout = resolutionReadout(m_document, m_selected);
  m_printResolutionLabel->setText(QStringLiteral("Prints at: ") + readout.text);
  m_printResolutionLabel->setToolTip(readout.hint);
  // A readout marked soft is shown in red.
  m_printResolutionLabel->setStyleSheet(readout.soft ? QStringLiteral("color: rgb(190, 0, 0);") : QString());
  // The boxes keep what the user typed until the entry or its size changes:
  // a redraw (a new view, a resized window) is no reason to lose it.
  const SizeShown shown{m_selected, entry.placement, m_document.layout().unit};
  if (shown != m_sizeShownFor) {
    m_sizeShownFor = shown;
    m_sizeXBox->setText(qs(details.printWidth));
    m_sizeYBox->setText(qs(details.printHeight));
  }
  // An open information window follows the selected entry.
  if (m_information->isVisible()) info::ui::showFileInformation(*m_information, m_document, qs(entry.fileName));
}

void PageEditorWindow::updateCommands() {
  // Commands that act on an entry need a selection that is still in the queue.
  const bool any = m_selected > 0 && m_selected <= m_document.printQueue().entryCount();
  const bool freehand = m_document.layout().layoutMode == LayoutMode::Freehand;
  for (QAction* action : {m_largerAction, m_smallerAction, m_rotateAction, m_fullScreenAction, m_copyAction,
                          m_cutAction, m_annotateAction}) {
    action->setEnabled(any);
  }
  // Page breaks are only offered outside Freehand layout.
  m_pageBreakAction->setEnabled(any && !freehand);
  if (any) {
    const std::string text = pageBreakItemText(m_document.printQueue().entry(m_selected));
    // The mnemonic goes on "PUSH" or "MOVE", depending on the item text's first letter.
    m_pageBreakAction->setText(withMnemonic(text, text.front() == 'P' ? u"PUSH" : u"MOVE"));
  }
  // Paste needs something copied or cut in this window.
  m_pasteBeforeAction->setEnabled(m_clipboard.has_value());
  m_pasteAfterAction->setEnabled(m_clipboard.has_value());
}

void PageEditorWindow::select(int position) {
  m_selected = position;
  showDetails();
  updateCommands();
  // Only "Selected Image" draws differently for another selection; the red
  // outline moves in every view.
  scheduleRedraw();
}

void PageEditorWindow::goToPage(int32_t page) {
  const PrintQueue& queue = m_document.printQueue();
  m_page = std::clamp<int32_t>(page, 1, queue.pageCount());
  // Going to a page selects its first entry.
  m_selected = queue.pageRange(m_page).first;
  showDetails();
  scheduleRedraw();
}

void PageEditorWindow::clickPage(QPoint point) {
  // The rectangle's index is mapped to its queue position; clicks outside every rectangle are
  // ignored.
  const int index = rectangleAt(m_canvas->rects(), {point.x(), point.y()});
  if (index < 0) return;
  select(m_drawnPositions[static_cast<size_t>(index)]);
}

void PageEditorWindow::moveEntry(int index, QPoint topLeft) {
  if (index < 0 || index >= static_cast<int>(m_drawnPositions.size())) return;
  const int position = m_drawnPositions[static_cast<size_t>(index)];
  const bool freehand = m_document.layout().layoutMode == LayoutMode::Freehand;
  // Moving an entry outside Freehand needs a Yes; No redraws the page as it was.
  if (!freehand && QMessageBox::question(this, windowTitle(), freehandQuestion(), QMessageBox::Yes | QMessageBox::No) !=
                       QMessageBox::Yes) {
    scheduleRedraw();
    return;
  }
  const QSize image = m_canvas->image().size();
  // The page-image point is turned into a printer placement using the image size and the printer
  // metrics.
  const Placement moved = movedPlacement(m_document.printQueue().entry(position).placement, {topLeft.x(), topLeft.y()},
                                         {image.width(), image.height()}, m_document.metrics());
  // The moved entry is selected before the edit, so the redraw the edit causes follows it.
  m_selected = position;
  (void)m_document.placeEntry(position, moved, true);
}

void PageEditorWindow::resizeEntry(int index, int pointerX) {
  if (index < 0 || index >= static_cast<int>(m_drawnPositions.size())) return;
  const int position = m_drawnPositions[static_cast<size_t>(index)];
  const std::optional<Placement> resized = resizedPlacement(m_document.printQueue().entry(position).placement,
                                                            m_canvas->rects()[static_cast<size_t>(index)], pointerX);
  m_selected = position;
  // When there is no new size, or the document refuses it, a redraw puts the page back as it was.
  if (!resized || !m_document.placeEntry(position, *resized)) scheduleRedraw();
}

void PageEditorWindow::nudge(int dx, int dy) {
  if (m_selected < 1 || m_document.layout().layoutMode != LayoutMode::Freehand) return;
  const PrinterMetrics& metrics = m_document.metrics();
  // One printer millimetre a key press.
  const int32_t stepX = std::max(1, roundToInt(metrics.dpiX / 25.4L));
  // Example: 300 dpi gives 300 / 25.4 ≈ 11.8, rounded to 12 printer pixels; a step is never below
  // 1.
  const int32_t stepY = std::max(1, roundToInt(metrics.dpiY / 25.4L));
  Placement placement = m_document.printQueue().entry(m_selected).placement;
  // Both edges move by the same amount, so the size stays the same.
  placement.left += dx * stepX;
  placement.right += dx * stepX;
  placement.top += dy * stepY;
  placement.bottom += dy * stepY;
  (void)m_document.placeEntry(m_selected, placement);
}

void PageEditorWindow::showMenu(QPoint point, QPoint global) {
  const int index = rectangleAt(m_canvas->rects(), {point.x(), point.y()});
  // A right click on another entry selects it first, so the menu's items act on the entry under
  // the pointer.
  if (index >= 0 && m_drawnPositions[static_cast<size_t>(index)] != m_selected) {
    m_selected = m_drawnPositions[static_cast<size_t>(index)];
    showDetails();
    scheduleRedraw();
  }
  updateCommands();
  m_menu->popup(global);
}

void PageEditorWindow::stepSize(bool larger) {
  if (m_selected < 1) return;
  const Placement& placement = m_document.printQueue().entry(m_selected).placement;
  // Grows or shrinks the placement through largerPlacement or smallerPlacement; nullopt means the
  // step is refused.
  const std::optional<Placement> stepped =
      larger ? largerPlacement(placement, m_document.metrics()) : smallerPlacement(placement, m_document.metrics());
  // Beyond the usable area or below 0.2 inch nothing happens.
  if (stepped) (void)m_document.placeEntry(m_selected, *stepped);
}

void PageEditorWindow::rotate() {
  if (m_selected < 1) return;
  // Rotating swaps the two size boxes, then refits the selected entry to the swapped size.
  const QString x = m_sizeXBox->text();
  m_sizeXBox->setText(m_sizeYBox->text());
  m_sizeYBox->setText(x);
  (void)m_document.refitEntriesTo({m_selected}, m_sizeXBox->text().toStdString(), m_sizeYBox->text().toStdString(),
                                  true);
}

void PageEditorWindow::refitFromBoxes(bool all) {
  std::vector<int> positions;
  if (all) {
    // All covers every queue position from 1 to entryCount, not only those on this page.
    for (int position = 1; position <= m_document.printQueue().entryCount(); ++position) positions.push_back(position);
  } else if (m_selected > 0) {
    positions.push_back(m_selected);
  }
  if (positions.empty()) return;
  (void)m_document.refitEntriesTo(positions, m_sizeXBox->text().toStdString(), m_sizeYBox->text().toStdString(), false);
}

void PageEditorWindow::cut() {
  if (m_selected < 1) return;
  // nullopt means nothing was cut, and the clipboard is left as it was.
  std::optional<EditorClipboard> clip = m_document.cutEntry(m_selected);
  if (!clip) return;
  m_clipboard = std::move(clip);
  // Cutting the last entry closes the editor.
  if (m_document.printQueue().empty()) {
    accept();
    return;
  }
  m_selected = std::min(m_selected, m_document.printQueue().entryCount());
  updateCommands();
}

void PageEditorWindow::paste(bool after) {
  if (!m_clipboard || m_selected < 1) return;
  // Example: with entry 3 selected, "before" pastes at 3 and "after" at 4; the new entry is then
  // selected.
  const int position = after ? m_selected + 1 : m_selected;
  if (m_document.pasteEntry(position, *m_clipboard, m_page)) {
    m_selected = position;
  } else if (m_document.printQueue().entryCount() >= PrintQueue::kCapacity) {
    QMessageBox::warning(this, windowTitle(), qs(queueFullMessage()));
  }
}

void PageEditorWindow::annotate() {
  if (m_selected < 1) return;
  const QueueEntry& entry = m_document.printQueue().entry(m_selected);
  // The limit follows from the entry's placement and the caption width, and the box takes no more
  // characters than that.
  const int limit = annotationLimit(entry.placement, m_document.metrics().captionWidth);
  const std::optional<QString> text =
      m_askAnnotation(QStringLiteral("Enter the annotation for ") + qs(entry.line), qs(entry.annotation), limit);
  if (!text) return;
  const int position = m_selected;
  (void)m_document.setAnnotation(position, text->toStdString());
}

bool PageEditorWindow::startSlide(QPoint at) {
  // No slide starts while pictures load, because the page image is still being drawn.
  if (m_loading) return false;
  const int index = rectangleAt(m_canvas->rects(), {at.x(), at.y()});
  if (index < 0) return false;
  const int position = m_drawnPositions[static_cast<size_t>(index)];
  // Only a picture on the page can be seen sliding; a template cannot.
  const auto shownAt = m_picturesShownAt.constFind(position);
  // begin refuses pictures that are not cut in their frame.
  if (shownAt == m_picturesShownAt.constEnd() || !m_slide.begin(m_pictures, position, *shownAt)) return false;
  // The page is kept without the slide's picture, so each move draws on a fresh copy.
  m_pageBeforeSlide = m_canvas->image();
  return true;
}

void PageEditorWindow::showSlide(QPoint moved) {
  if (!m_slide.active()) return;
  // Each move starts again from the stored page, so earlier positions leave no trace.
  QImage page = m_pageBeforeSlide;
  QPainter painter(&page);
  painter.drawImage(m_slide.shownAt(), m_slide.pictureAfter(moved));
  painter.end();
  m_canvas->setPage(page, m_canvas->rects());
}

void PageEditorWindow::endSlide(QPoint moved) {
  if (!m_slide.active()) return;
  const int position = m_slide.position();
  const FramePosition where = m_slide.positionAfter(moved);
  // The slide and the stored page are cleared before the document is changed.
  m_slide.end();
  m_pageBeforeSlide = QImage();
  m_selected = position;
  // Nothing changed (or the change was refused): the page as it was.
  if (!m_document.placePictureInFrame(position, where)) scheduleRedraw();
}

}  // namespace lumora::queue::ui
