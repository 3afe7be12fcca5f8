/*
 * Builds three tab pages beside the page preview and keeps them in step with the print document.
 * Every widget hands its edit to a document operation, and the document's changed signal returns
 * to showDocument, which refreshes only the parts the change flags name. The gutter and bleed
 * boxes show inches or millimetres by the layout's unit: showFinishing scales the held inch values
 * up for display, and finishingChanged scales the shown values back, keeping the held value
 * wherever the box still shows it. The orientation and positioning boxes belong to a
 * PageOptionBoxes, which follows the document on its own; the command buttons are only bound here,
 * and ApplyToQueue is the one command this class also serves.
 */
#include "queue/ui/page_options_tabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "document/ui/text.h"
#include "queue/bound_fitting.h"
#include "queue/page_setup.h"
#include "queue/ui/page_option_boxes.h"
#include "queue/units.h"

namespace lumora::queue::ui {

using document::ui::qs;

using document::ui::Command;

namespace {

// The buddy lets the caption's & mnemonic move the focus to the box.
QLabel* labelFor(const QString& caption, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

PageOptionsTabs::PageOptionsTabs(document::ui::Commands& commands, QWidget* parent)
    : QTabWidget(parent), m_commands(commands), m_document(commands.document()) {
  setObjectName(QStringLiteral("pageOptionsTabs"));
  // "Images": the bounds of new images.
  auto* images = new QWidget(this);
  auto* imagesLayout = new QVBoxLayout(images);
  m_boundsGroup = new QGroupBox(QStringLiteral("Initial Bounds (in)"), images);
  auto* bounds = new QGridLayout(m_boundsGroup);
  m_fitModeBox = new QComboBox(m_boundsGroup);
  m_fitModeBox->setObjectName(QStringLiteral("fitModeBox"));
  for (FitMode mode : kFitModes) m_fitModeBox->addItem(qs(fitModeText(mode)));
  // The row is clamped to 0..2, so a row past the third falls on the third fit mode.
  connect(m_fitModeBox, &QComboBox::activated, this,
          [this](int index) { (void)m_document.setFitMode(kFitModes[static_cast<size_t>(std::clamp(index, 0, 2))]); });
  m_standardSizeBox = new QComboBox(m_boundsGroup);
  m_standardSizeBox->setObjectName(QStringLiteral("standardSizeBox"));
  // Editable, so a size can be typed; showDocument sets its edit text from the document's
  // standard-size text.
  m_standardSizeBox->setEditable(true);
  for (const StandardSize& size : kStandardSizes) m_standardSizeBox->addItem(qs(size.name));
  connect(m_standardSizeBox, &QComboBox::activated, this,
          [this](int index) { (void)m_document.chooseStandardSize(index); });
  auto* dropBox = new QPushButton(m_boundsGroup);
  dropBox->setObjectName(QStringLiteral("dropBoxButton"));
  m_commands.bind(dropBox, Command::DropBox);
  m_boundXBox = new QLineEdit(m_boundsGroup);
  m_boundXBox->setObjectName(QStringLiteral("boundX"));
  m_boundXBox->setAccessibleName(QStringLiteral("Custom width"));
  m_boundYBox = new QLineEdit(m_boundsGroup);
  m_boundYBox->setObjectName(QStringLiteral("boundY"));
  m_boundYBox->setAccessibleName(QStringLiteral("Custom height"));
  m_boundsOk = new QPushButton(QStringLiteral("O&k"), m_boundsGroup);
  m_boundsOk->setObjectName(QStringLiteral("boundsOk"));
  // Ok starts disabled; boundsTyped enables it on an edit, and showDocument disables it again on
  // any layout or options change.
  m_boundsOk->setEnabled(false);
  for (QLineEdit* box : {m_boundXBox, m_boundYBox}) {
    connect(box, &QLineEdit::textEdited, this, &PageOptionsTabs::boundsTyped);
    // Enter in either box clicks Ok, so it confirms the bounds just as the button does.
    connect(box, &QLineEdit::returnPressed, m_boundsOk, &QPushButton::click);
  }
  connect(m_boundsOk, &QPushButton::clicked, this, [this] { (void)m_document.confirmBounds(); });
  auto* applyToQueue = new QPushButton(m_boundsGroup);
  applyToQueue->setObjectName(QStringLiteral("applyToQueue"));
  m_commands.bind(applyToQueue, Command::ApplyToQueue);
  // Every control bound to ApplyToQueue runs applyBoundsToQueue, with its confirmation and
  // question.
  m_commands.serve(Command::ApplyToQueue, [this] { applyBoundsToQueue(); });
  bounds->addWidget(labelFor(QStringLiteral("For be&st fit:"), m_fitModeBox, m_boundsGroup), 0, 0);
  // Rows: fit mode spanning three columns, the standard size with the drop-box button, the custom
  // width, an "x" and the height, Ok under the height, and apply-to-queue across all four columns.
  bounds->addWidget(m_fitModeBox, 0, 1, 1, 3);
  bounds->addWidget(labelFor(QStringLiteral("S&td:"), m_standardSizeBox, m_boundsGroup), 1, 0);
  bounds->addWidget(m_standardSizeBox, 1, 1);
  bounds->addWidget(dropBox, 1, 2, 1, 2);
  bounds->addWidget(labelFor(QStringLiteral("Custo&m:"), m_boundXBox, m_boundsGroup), 2, 0);
  bounds->addWidget(m_boundXBox, 2, 1);
  bounds->addWidget(new QLabel(QStringLiteral("x"), m_boundsGroup), 2, 2);
  bounds->addWidget(m_boundYBox, 2, 3);
  bounds->addWidget(m_boundsOk, 3, 3);
  bounds->addWidget(applyToQueue, 4, 0, 1, 4);
  imagesLayout->addWidget(m_boundsGroup);
  imagesLayout->addStretch();
  addTab(images, QStringLiteral("&Images"));

  // "Document": page options.
  auto* documentPage = new QWidget(this);
  auto* documentLayout = new QVBoxLayout(documentPage);
  auto* options = new QGroupBox(QStringLiteral("Document Options"), documentPage);
  auto* optionsLayout = new QGridLayout(options);
  // The option boxes subscribe to the document themselves, so this class never refreshes them.
  m_pageOptions = new PageOptionBoxes(m_commands, options);
  m_pageOptions->addTo(optionsLayout, 0);
  documentLayout->addWidget(options);
  // "Cutting": what the page prints to be cut apart.
  auto* cutting = new QGroupBox(QStringLiteral("Cutting"), documentPage);
  auto* cuttingLayout = new QGridLayout(cutting);
  m_cutMarks = new QCheckBox(QStringLiteral("Cut mar&ks"), cutting);
  m_cutMarks->setObjectName(QStringLiteral("cutMarks"));
  m_cutMarks->setToolTip(
      QStringLiteral("Print short hairlines at the corners of every picture, in the room around it"));
  // toggled also fires on setChecked from code, which is why showFinishing blocks this box's
  // signals while filling it.
  connect(m_cutMarks, &QCheckBox::toggled, this, &PageOptionsTabs::finishingChanged);
  const auto lengthBox = [&](const char* name, const char* accessible, const char* hint) {
    auto* box = new QDoubleSpinBox(cutting);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(QString::fromLatin1(accessible));
    box->setToolTip(QString::fromLatin1(hint));
    // Typing changes the layout once, when the box is left or Enter pressed.
    box->setKeyboardTracking(false);
    connect(box, &QDoubleSpinBox::valueChanged, this, &PageOptionsTabs::finishingChanged);
    return box;
  };
  m_gutter = lengthBox("gutter", "Gutter", "The least room kept between pictures, for cutting and for the cut marks");
  m_bleed = lengthBox("bleed", "Bleed",
                      "How far a Crop Image picture runs on past its cut line (at most half the room to the next "
                      "picture)");
  cuttingLayout->addWidget(m_cutMarks, 0, 0, 1, 2);
  cuttingLayout->addWidget(labelFor(QStringLiteral("&Gutter:"), m_gutter, cutting), 1, 0);
  cuttingLayout->addWidget(m_gutter, 1, 1);
  cuttingLayout->addWidget(labelFor(QStringLiteral("&Bleed:"), m_bleed, cutting), 2, 0);
  cuttingLayout->addWidget(m_bleed, 2, 1);
  documentLayout->addWidget(cutting);
  documentLayout->addStretch();
  addTab(documentPage, QStringLiteral("Docu&ment"));

  // "Queue Actions": the queue's commands as buttons.
  auto* actions = new QWidget(this);
  auto* actionsLayout = new QGridLayout(actions);
  const auto button = [&](Command command, const char* name, int row, int column) {
    auto* shown = new QPushButton(actions);
    shown->setObjectName(QString::fromLatin1(name));
    m_commands.bind(shown, command);
    actionsLayout->addWidget(shown, row, column);
  };
  button(Command::BatchFilter, "batchFilterButton", 0, 0);
  button(Command::PrinterSetup, "printerSetupButton", 0, 1);
  button(Command::SlideShow, "slideShowButton", 1, 0);
  button(Command::Print, "printButton", 1, 1);
  actionsLayout->setRowStretch(2, 1);
  addTab(actions, QStringLiteral("&Queue Actions"));

  connect(&m_commands.documentSignals(), &document::ui::DocumentSignals::changed, this, &PageOptionsTabs::showDocument);
  showDocument(document::changed::Everything);
}

void PageOptionsTabs::showDocument(document::Changes changes) {
  // The bound texts, fit mode and group title are refreshed for options, bound-text or layout
  // changes.
  if (changes & (document::changed::Options | document::changed::BoundTexts | document::changed::Layout)) {
    const LayoutState& state = m_document.layout();
    m_boundsGroup->setTitle(qs(boundsGroupTitle(state.unit)));
    m_fitModeBox->setCurrentIndex(static_cast<int>(state.fitMode));
    const document::BoundTexts& texts = m_document.boundTexts();
    // Typing keeps its cursor: only text the user did not type is set.
    if (m_boundXBox->text() != qs(texts.x)) m_boundXBox->setText(qs(texts.x));
    if (m_boundYBox->text() != qs(texts.y)) m_boundYBox->setText(qs(texts.y));
    if (m_standardSizeBox->currentText() != qs(texts.standardSize))
      m_standardSizeBox->setEditText(qs(texts.standardSize));
  }
  // Any layout or options change disables Ok until the next edit.
  if (changes & (document::changed::Layout | document::changed::Options)) m_boundsOk->setEnabled(false);
  // The cutting boxes are refilled only on an options change.
  if (changes & document::changed::Options) showFinishing();
}

void PageOptionsTabs::showFinishing() {
  const LayoutState& state = m_document.layout();
  const bool metric = state.unit == Unit::Metric;
  // Lengths are held in inches; in millimetres each is multiplied by kMmPerInch for display.
  const double scale = metric ? kMmPerInch : 1.0;
  // The blockers keep setChecked, setDecimals, setRange and setValue from firing finishingChanged,
  // which would write the rounded display values back into the document.
  const QSignalBlocker cutMarksBlocker(m_cutMarks);
  m_cutMarks->setChecked(state.finishing.cutMarks);
  // Each length box gets its held value and its own maximum, kMaxGutter or kMaxBleed, both in
  // inches.
  for (auto [box, value, most] : {std::tuple{m_gutter, state.finishing.gutter, kMaxGutter},
                                  std::tuple{m_bleed, state.finishing.bleed, kMaxBleed}}) {
    const QSignalBlocker blocker(box);
    // Inches with 2 decimals, millimetres whole, as every length is shown.
    box->setDecimals(metric ? 0 : 2);
    box->setSingleStep(metric ? 1.0 : 0.05);
    box->setSuffix(metric ? QStringLiteral(" mm") : QStringLiteral(" in"));
    // The range is set before the value, so the new value is not clamped to the range left from
    // the other unit.
    box->setRange(0, most * scale);
    box->setValue(value * scale);
  }
}

void PageOptionsTabs::finishingChanged() {
  const double scale = m_document.layout().unit == Unit::Metric ? kMmPerInch : 1.0;
  // Starting from the held finishing keeps every field these boxes do not show.
  Finishing finishing = m_document.layout().finishing;
  finishing.cutMarks = m_cutMarks->isChecked();
  // A box that shows what the document holds keeps its exact value (a
  // millimetre box rounds it).
  const auto read = [&](QDoubleSpinBox* box, double held) {
    const QString shown = box->textFromValue(held * scale);
    return box->text() == box->prefix() + shown + box->suffix() ? held : box->value() / scale;
  };
  finishing.gutter = read(m_gutter, finishing.gutter);
  finishing.bleed = read(m_bleed, finishing.bleed);
  // When the document refuses, the boxes are refilled with what it still holds.
  if (!m_document.setFinishing(finishing)) showFinishing();
}

void PageOptionsTabs::boundsTyped() {
  (void)m_document.typeBoundTexts(m_boundXBox->text().toStdString(), m_boundYBox->text().toStdString());
  // Ok stays disabled while the document is printing.
  m_boundsOk->setEnabled(!m_document.printing());
}

void PageOptionsTabs::applyBoundsToQueue() {
  // When the bounds cannot be confirmed, no question is asked and nothing is refit.
  if (!m_document.confirmBounds()) return;
  const int selected = m_document.printQueue().selectedCount();
  // The question is built from the number of selected queue entries; only Yes refits the queue.
  if (QMessageBox::question(window(), window()->windowTitle(), qs(applyBoundsQuestion(selected)),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  (void)m_document.refitQueue();
}

}  // namespace lumora::queue::ui
