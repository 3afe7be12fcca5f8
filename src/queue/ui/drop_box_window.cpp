/*
 * Shows a small tool window with a 3 x 3 grid of print sizes taken from the settings, and a
 * package row below it. A left click on a cell makes its portrait or landscape part the bounds
 * through the document; a double click does the same and hides the window. A right click edits the
 * cell's size through CustomizeDropBoxDialog until the document accepts it. Files dropped on a
 * cell first choose that size and then go out as filesDropped. The package button emits
 * packageRequested with the package chosen in the combo box. The packages are reread on every
 * show, while painting and the accessible descriptions follow every document change.
 */
#include "queue/ui/drop_box_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "document/print_document.h"
#include "document/ui/document_signals.h"
#include "document/ui/text.h"
#include "document/ui/window_fitting.h"
#include "queue/ui/picture_accessibility.h"

namespace lumora::queue::ui {

using document::ui::qs;

namespace {

// Only local file URLs count. A null MIME object or a drag without local files yields an empty
// list, and the callers refuse such drags.
QStringList localFiles(const QMimeData* mime) {
  QStringList files;
  if (mime == nullptr) return files;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

// "Add as Package": clicked, it adds the files selected; files dropped on
// it are added instead.
class PackageButton : public QPushButton {
 public:
  PackageButton(const QString& text, QWidget* parent, std::function<void(const QStringList&)> dropped)
      : QPushButton(text, parent), m_dropped(std::move(dropped)) {
    setAcceptDrops(true);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    // A disabled button, which happens when no packages exist, refuses the drag, so nothing can be
    // dropped on it.
    if (isEnabled() && !localFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    const QStringList files = localFiles(event->mimeData());
    if (!isEnabled() || files.isEmpty()) return;
    event->acceptProposedAction();
    m_dropped(files);
  }

 private:
  std::function<void(const QStringList&)> m_dropped;
};

}  // namespace

CustomizeDropBoxDialog::CustomizeDropBoxDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("customizeDropBox"));
  setWindowTitle(QStringLiteral("Customize Drop Box"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter the customized size for the selected drop box and\n"
                                              "click the Ok button to store the new size."),
                               this));
  m_horizontal = new QLineEdit(this);
  m_horizontal->setObjectName(QStringLiteral("horizontalBound"));
  m_horizontal->setAccessibleName(QStringLiteral("Horizontal bound"));
  m_vertical = new QLineEdit(this);
  m_vertical->setObjectName(QStringLiteral("verticalBound"));
  m_vertical->setAccessibleName(QStringLiteral("Vertical bound"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Horizontal bound:"), m_horizontal);
  form->addRow(QStringLiteral("&Vertical bound:"), m_vertical);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CustomizeDropBoxDialog::setTexts(const QString& x, const QString& y) {
  m_horizontal->setText(x);
  m_vertical->setText(y);
  // The horizontal text is selected with focus so that typing replaces it at once.
  m_horizontal->setFocus();
  m_horizontal->selectAll();
}

QString CustomizeDropBoxDialog::horizontalText() const {
  return m_horizontal->text();
}
QString CustomizeDropBoxDialog::verticalText() const {
  return m_vertical->text();
}

// Qt::Tool with WindowStaysOnTopHint makes this a floating tool window that stays above other
// windows.
DropBoxWindow::DropBoxWindow(document::ui::DocumentSignals& documentSignals, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_signals(documentSignals),
      m_customize(new CustomizeDropBoxDialog(this)) {
  setObjectName(QStringLiteral("dropBoxWindow"));
  setWindowTitle(QStringLiteral("Bound Drop Box"));
  setAccessibleName(QStringLiteral("Bound Drop Box"));
  setAccessibleDescription(QStringLiteral("Nine print sizes to choose as bounds or to drop images on"));
  // Below the sizes, a print package to add the files with.
  auto* packageRow = new QWidget(this);
  auto* rowLayout = new QHBoxLayout(packageRow);
  rowLayout->setContentsMargins(2, 2, 2, 2);
  auto* packageLabel = new QLabel(QStringLiteral("Pac&kage:"), packageRow);
  m_packageBox = new QComboBox(packageRow);
  m_packageBox->setObjectName(QStringLiteral("dropBoxPackage"));
  m_packageBox->setAccessibleName(QStringLiteral("Package"));
  m_packageBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_packageBox->setMinimumContentsLength(6);
  packageLabel->setBuddy(m_packageBox);
  // The index check covers an empty combo box, whose current index is -1. A drop sends the dropped
  // files.
  m_addPackage = new PackageButton(QStringLiteral("&Add as Package"), packageRow, [this](const QStringList& files) {
    const int chosen = m_packageBox->currentIndex();
    if (chosen >= 0 && chosen < static_cast<int>(m_packages.size())) {
      emit packageRequested(files, m_packages[static_cast<size_t>(chosen)]);
    }
  });
  m_addPackage->setObjectName(QStringLiteral("dropBoxAddPackage"));
  m_addPackage->setToolTip(QStringLiteral("Drop thumbnails here, or click, to add them in every size of the package"));
  connect(m_addPackage, &QPushButton::clicked, this, [this] {
    const int chosen = m_packageBox->currentIndex();
    if (chosen >= 0 && chosen < static_cast<int>(m_packages.size())) {
      // A click sends an empty list, which tells the receiver that no files were dropped.
      emit packageRequested({}, m_packages[static_cast<size_t>(chosen)]);
    }
  });
  rowLayout->addWidget(packageLabel);
  rowLayout->addWidget(m_packageBox, 1);
  rowLayout->addWidget(m_addPackage);
  // The row sits just below the grid, and the window's fixed size is the grid plus the row's own
  // height.
  const int rowHeight = packageRow->sizeHint().height();
  packageRow->setGeometry(0, kDropGridSize, kDropGridSize, rowHeight);
  setFixedSize(kDropGridSize, kDropGridSize + rowHeight);
  setAcceptDrops(true);
  setMouseTracking(true);
  m_font.setFamily(QStringLiteral("Sans Serif"));
  m_font.setStyleHint(QFont::SansSerif);
  m_font.setPointSize(7);
  const int parenthesis = QFontMetrics(m_font).height();
  // Cell labels get the font height plus 4 pixels. dropSplitLine turns that height into the y
  // where a cell's upper part ends.
  m_textHeight = parenthesis + 4;
  m_splitLine = dropSplitLine(parenthesis);
  // The help text shows as the box's tooltip, aqua on the shadow colour.
  setToolTip(QStringLiteral("<span style=\"color:aqua; background-color:%1; font-family:Arial\">Select thumbnails, "
                            "drag and drop them onto the size/orientation of your choice.&nbsp;&nbsp;&nbsp; Click to "
                            "select a size.&nbsp; Double click to select a size and close the drag box.&nbsp; Right "
                            "click to customize a size.&nbsp; Red box indicates recommended orientation "
                            "(portrait/landscape).</span>")
                 .arg(palette().color(QPalette::Dark).name()));
  // Sizes, bounds, unit and page all change what the box shows.
  connect(&m_signals, &document::ui::DocumentSignals::changed, this, [this] {
    // Any document change redoes the accessible parts and repaints the window.
    describeSizes();
    update();
  });
  describeSizes();
  document::ui::keepOnScreen(*this);
}

void DropBoxWindow::reloadPackages() {
  const QString chosen = m_packageBox->currentText();
  // Any problems in the file are dropped here. A missing file simply leaves the box empty.
  m_packages = readPrintPackages(m_signals.document().startupFolder() / kPrintPackagesFileName).packages;
  m_packageBox->clear();
  const Unit unit = m_signals.document().layout().unit;
  for (const PrintPackage& package : m_packages) {
    m_packageBox->addItem(qs(package.name));
    m_packageBox->setItemData(m_packageBox->count() - 1, qs(packageSummary(package, unit)), Qt::ToolTipRole);
  }
  // The package chosen before stays chosen while it is there.
  m_packageBox->setCurrentIndex(std::max(0, m_packageBox->findText(chosen)));
  // With no packages, both the box and the button are disabled.
  m_addPackage->setEnabled(!m_packages.empty());
  m_packageBox->setEnabled(!m_packages.empty());
}

void DropBoxWindow::showEvent(QShowEvent* event) {
  reloadPackages();
  QWidget::showEvent(event);
}

void DropBoxWindow::describeSizes() {
  // Each size's portrait and landscape parts (one part for a square) are
  // read out as the sizes they choose.
  const document::PrintDocument& document = m_signals.document();
  const LayoutState& state = document.layout();
  const persist::Settings settings = document.settings();
  const bool metric = state.unit == Unit::Metric;
  // Metric lengths show whole millimetres, and inches show 2 decimals.
  const auto length = [metric](double v) { return QString::number(v, 'f', metric ? 0 : 2); };
  const QString unit = metric ? QStringLiteral("mm") : QStringLiteral("in.");
  std::vector<AccessiblePicture> parts;
  for (int index = 0; index < 9; ++index) {
    // The index runs row by row: index 4 is column 1, row 1, so its top-left corner is one
    // kDropCellSize in and one down.
    const int left = (index % 3) * kDropCellSize;
    const int top = (index / 3) * kDropCellSize;
    const double w = settings.dropSizes[static_cast<size_t>(index)].first;
    const double h = settings.dropSizes[static_cast<size_t>(index)].second;
    const bool isCurrent = isCurrentDropSize(w, h, state.unit, state.boundX, state.boundY);
    const QString current = QStringLiteral(", the current bounds");
    const double shortSide = std::min(w, h);
    const double longSide = std::max(w, h);
    // A square size has a single part covering the whole cell, since portrait and landscape are
    // the same.
    if (w == h) {
      parts.push_back({QRect(left, top, kDropCellSize, kDropCellSize),
                       QStringLiteral("%1 x %2 %3").arg(length(w), length(h), unit),
                       QStringLiteral("Square") + (isCurrent ? current : QString())});
      continue;
    }
    const bool upper = recommendedSymbol(w, h, state.unit, document.metrics()) == DropSymbol::Upper;
    const QString recommended = QStringLiteral(", recommended: more prints fit on the page");
    // The upper part runs from the cell's top through m_splitLine inclusive, and the lower part
    // takes the rest of the cell. Portrait gives short x long, landscape long x short.
    parts.push_back({QRect(left, top, kDropCellSize, m_splitLine + 1),
                     QStringLiteral("%1 x %2 %3 portrait").arg(length(shortSide), length(longSide), unit),
                     QStringLiteral("Portrait") + (upper ? recommended : QString()) +
                         (isCurrent && state.boundX <= state.boundY ? current : QString())});
    parts.push_back({QRect(left, top + m_splitLine + 1, kDropCellSize, kDropCellSize - m_splitLine - 1),
                     QStringLiteral("%1 x %2 %3 landscape").arg(length(longSide), length(shortSide), unit),
                     QStringLiteral("Landscape") + (upper ? QString() : recommended) +
                         (isCurrent && state.boundX >= state.boundY ? current : QString())});
  }
  setAccessiblePictures(*this, std::move(parts));
}

void DropBoxWindow::openAt(QPoint globalPoint) {
  // The window opens with its bottom-right corner at the given point.
  move(globalPoint - QPoint(width(), height()));
  show();
  raise();
  activateWindow();
}

DropCell DropBoxWindow::cellAt(QPoint point) const {
  return dropCellAt(point.x(), point.y(), m_splitLine);
}

void DropBoxWindow::paintEvent(QPaintEvent* /*event*/) {
  const document::PrintDocument& document = m_signals.document();
  const LayoutState& state = document.layout();
  const persist::Settings settings = document.settings();
  const auto& sizes = settings.dropSizes;
  QPainter painter(this);
  painter.setFont(m_font);
  const int t = m_textHeight;
  for (int index = 0; index < 9; ++index) {
    const int left = (index % 3) * kDropCellSize;
    const int top = (index / 3) * kDropCellSize;
    const double w = sizes[static_cast<size_t>(index)].first;
    const double h = sizes[static_cast<size_t>(index)].second;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // One pixel is taken off because drawRect's outline extends one pixel past the given size, and
    // each cell must stay within kDropCellSize.
    painter.drawRect(left, top, kDropCellSize - 1, kDropCellSize - 1);
    painter.setPen(isCurrentDropSize(w, h, state.unit, state.boundX, state.boundY) ? Qt::red : Qt::black);
    painter.drawText(QRect(left + 2, top + 2, kDropCellSize - 4, t), Qt::AlignLeft | Qt::AlignTop,
                     qs(dropSizeLabel(w, h)));
    painter.setPen(Qt::black);
    if (w == h) {
      painter.setBrush(Qt::red);
      // A square size shows one red square below the label.
      painter.drawRect(QRect(QPoint(left + 25, top + t + 10), QPoint(left + 55, top + t + 40)));
      continue;
    }
    // The upper symbol is tall (portrait) and the lower one is wide (landscape). Red marks the
    // recommended orientation, black the other.
    const bool upper = recommendedSymbol(w, h, state.unit, document.metrics()) == DropSymbol::Upper;
    painter.setBrush(upper ? Qt::red : Qt::black);
    painter.drawRect(QRect(QPoint(left + 30, top + t), QPoint(left + 50, top + t + 30)));
    painter.setBrush(upper ? Qt::black : Qt::red);
    painter.drawRect(QRect(QPoint(left + 20, top + t + 35), QPoint(left + 60, top + t + 55)));
  }
}

void DropBoxWindow::mouseMoveEvent(QMouseEvent* event) {
  m_current = cellAt(event->position().toPoint());
}

void DropBoxWindow::mousePressEvent(QMouseEvent* event) {
  m_current = cellAt(event->position().toPoint());
  // Cell 0 is a point outside every cell, such as the package row, and it does nothing.
  if (m_current.cell == 0) return;
  // The right button customizes the cell. The left button chooses its size, and that result is
  // ignored.
  if (event->button() == Qt::RightButton) {
    customize(m_current.cell);
  } else if (event->button() == Qt::LeftButton) {
    (void)m_signals.document().chooseDropSize(m_current.cell, m_current.upper);
  }
}

void DropBoxWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_current = cellAt(event->position().toPoint());
  if (m_current.cell == 0) return;
  // As a click, and the box closes.
  (void)m_signals.document().chooseDropSize(m_current.cell, m_current.upper);
  // The window hides even when chooseDropSize refused.
  hide();
}

void DropBoxWindow::customize(int cell) {
  const document::BoundTexts& texts = m_signals.document().boundTexts();
  m_customize->setTexts(qs(texts.x).trimmed(), qs(texts.y).trimmed());
  document::PrintDocument& document = m_signals.document();
  // The window comes back with what was typed until both are sizes.
  for (;;) {
    // Cancel ends the loop with nothing stored.
    if (m_customize->exec() != QDialog::Accepted) return;
    if (document.customizeDropSize(cell, m_customize->horizontalText().toStdString(),
                                   m_customize->verticalText().toStdString())) {
      break;
    }
    // A refusal while the document is printing ends the loop without a warning.
    if (document.printing()) return;
    QMessageBox::warning(this, m_customize->windowTitle(),
                         QStringLiteral("Enter a size greater than 0 in both boxes (for example 4 or 4.5)."));
  }
  update();
}

void DropBoxWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!localFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void DropBoxWindow::dragMoveEvent(QDragMoveEvent* event) {
  // Drags are accepted only over a cell, so releasing over the package row or outside the grid
  // drops nothing.
  m_current = cellAt(event->position().toPoint());
  if (m_current.cell != 0 && !localFiles(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void DropBoxWindow::dropEvent(QDropEvent* event) {
  m_current = cellAt(event->position().toPoint());
  const QStringList files = localFiles(event->mimeData());
  if (m_current.cell == 0 || files.isEmpty()) return;
  event->acceptProposedAction();
  // Files go out only when the cell's size was chosen. A refused size accepts the drop but adds
  // nothing.
  if (!m_signals.document().chooseDropSize(m_current.cell, m_current.upper)) return;
  emit filesDropped(files);
}

}  // namespace lumora::queue::ui
