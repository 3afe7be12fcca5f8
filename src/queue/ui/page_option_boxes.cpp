/*
 * Builds the orientation box, the positioning box and the print-information check box as children
 * of the given widget, and keeps all three in step with the print document. Each choice the user
 * makes goes to a document operation; the document's changed signal calls showDocument, which
 * refills the boxes from the layout state. When the orientation warning is declined or an
 * operation is refused, the boxes are refilled from the document, so they never keep a value the
 * document does not hold. The widgets exist from construction on; addTo only places them in a
 * grid.
 */
#include "queue/ui/page_option_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>
#include <optional>

#include "document/ui/text.h"
#include "queue/page_setup.h"
#include "queue/ui/page_setup_dialogs.h"

namespace lumora::queue::ui {

using document::ui::qs;

PageOptionBoxes::PageOptionBoxes(document::ui::Commands& commands, QWidget* parent)
    : QObject(parent), m_parent(parent), m_document(commands.document()) {
  m_orientationBox = new QComboBox(parent);
  m_orientationBox->setObjectName(QStringLiteral("orientationBox"));
  m_orientationBox->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  connect(m_orientationBox, &QComboBox::activated, this, &PageOptionBoxes::chooseOrientation);
  m_layoutModeBox = new QComboBox(parent);
  m_layoutModeBox->setObjectName(QStringLiteral("layoutModeBox"));
  for (LayoutMode mode : kLayoutModes) m_layoutModeBox->addItem(qs(layoutModeText(mode)));
  connect(m_layoutModeBox, &QComboBox::activated, this, &PageOptionBoxes::chooseLayoutMode);
  m_printInformation = new QCheckBox(QStringLiteral("Print image/file i&nformation"), parent);
  m_printInformation->setObjectName(QStringLiteral("printInformation"));
  m_printInformation->setToolTip(QStringLiteral(
      "Check this box to print the file name, image size, and file date below each image on the printed page."));
  connect(m_printInformation, &QCheckBox::clicked, this, [this](bool on) { (void)m_document.setPrintInformation(on); });
  m_manualDialog = new ManualPositionDialog(parent);
  connect(&commands.documentSignals(), &document::ui::DocumentSignals::changed, this, &PageOptionBoxes::showDocument);
  // Fills the boxes from the document at once; until the first change signal they would otherwise
  // show their first items.
  showDocument(document::changed::Everything);
}

void PageOptionBoxes::addTo(QGridLayout* grid, int row) {
  // Each caption gets its box as buddy, so its & mnemonic moves the focus to that box.
  const auto label = [this](const QString& caption, QWidget* buddy) {
    auto* shown = new QLabel(caption, m_parent);
    shown->setBuddy(buddy);
    return shown;
  };
  grid->addWidget(label(QStringLiteral("Page Orien&tation:"), m_orientationBox), row, 0);
  grid->addWidget(m_orientationBox, row, 1);
  grid->addWidget(label(QStringLiteral("Image Po&sitioning:"), m_layoutModeBox), row + 1, 0);
  grid->addWidget(m_layoutModeBox, row + 1, 1);
  // The check box spans both columns of the third row.
  grid->addWidget(m_printInformation, row + 2, 0, 1, 2);
}

void PageOptionBoxes::showDocument(document::Changes changes) {
  // Only option and layout changes can alter what these boxes show.
  if (!(changes & (document::changed::Options | document::changed::Layout))) return;
  const LayoutState& state = m_document.layout();
  // Row 0 is Portrait and row 1 Landscape, the order the items were added in.
  m_orientationBox->setCurrentIndex(state.orientation == Orientation::Landscape ? 1 : 0);
  // Row i of this box holds kLayoutModes[i], both when filled and when read back in
  // chooseLayoutMode, so this cast relies on that table listing the modes in the order of their
  // values.
  m_layoutModeBox->setCurrentIndex(static_cast<int>(state.layoutMode));
  m_printInformation->setChecked(state.printInformation);
}

void PageOptionBoxes::chooseOrientation(int index) {
  const Orientation chosen = index == 1 ? Orientation::Landscape : Orientation::Portrait;
  QWidget* window = m_parent->window();
  // The warning is asked only when orientationChangeNeedsWarning says so; any answer but Yes puts
  // the box back to the orientation the document still holds.
  if (orientationChangeNeedsWarning(m_document.layout(), m_document.printQueue().empty(), chosen) &&
      QMessageBox::warning(window, window->windowTitle(), qs(orientationChangeWarning()),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    showDocument(document::changed::Options);
    return;
  }
  // A refused change also puts the box back.
  if (!m_document.setOrientation(chosen)) showDocument(document::changed::Options);
}

void PageOptionBoxes::chooseLayoutMode(int index) {
  // The row is clamped to 0..5, so a row past the sixth falls on the sixth mode.
  const LayoutMode mode = kLayoutModes[static_cast<size_t>(std::clamp(index, 0, 5))];
  std::optional<ManualPosition> manual;
  if (mode == LayoutMode::Manual) {
    const LayoutState& state = m_document.layout();
    // Only the Manual mode asks for a position, prefilled with the document's current manual X and
    // Y in its unit; for every other mode `manual` stays empty.
    manual = m_manualDialog->ask({state.manualX, state.manualY}, state.unit, m_document.metrics());
  }
  // A refused mode puts the box back to the document's mode.
  if (!m_document.setLayoutMode(mode, manual)) showDocument(document::changed::Options);
}

}  // namespace lumora::queue::ui
