// Cut marks, gutter and bleed set on the "Document" tab, seen on the page
// preview and in the page editor as the print job draws them; print
// sharpening chosen in the Options menu, kept in the settings and never
// shown on screen.

#include <QDoubleSpinBox>
#include <QMenu>
#include <QTabWidget>

#include "print/print_job.h"
#include "queue/print_finishing.h"
#include "queue/ui/page_editor_window.h"
#include "ui/main_window_fixture.h"

namespace lumora::app::test {
namespace {

using queue::Placement;
using queue::ui::PageEditorWindow;

// What the job draws, kept for comparing with the windows.
class RecordingSurface : public print::PrintSurface {
 public:
  std::vector<Placement> pictures;
  std::vector<Placement> lines;
  bool beginDocument() override { return true; }
  void endDocument() override {}
  void drawPicture(const imaging::Image&, const Placement& rect) override { pictures.push_back(rect); }
  void drawText(int32_t, int32_t, const std::string&) override {}
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()); }
  void drawFrame(const Placement&) override {}
  void drawLine(const Placement& line) override { lines.push_back(line); }
};

bool darkAt(const QImage& image, QPoint point) {
  return qGray(image.pixel(point)) < 128;
}

// The printed page on a page image of `image`'s size: every line the job
// drew is dark there, and each picture reaches into its bleed (a point
// half way between its cut line and its edge shows the photo's colour).
void expectPageAsPrinted(const QImage& image, const RecordingSurface& printed, const queue::PrintQueue& queue,
                         const queue::PrinterMetrics& metrics) {
  const queue::Size size{image.width(), image.height()};
  ASSERT_FALSE(printed.lines.empty());
  for (const Placement& line : printed.lines) {
    const queue::PreviewRect shown = queue::toPreview(line, size, metrics);
    const QPoint middle((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
    EXPECT_TRUE(darkAt(image, middle)) << middle.x() << ", " << middle.y();
  }
  ASSERT_EQ(printed.pictures.size(), 2u);
  for (size_t i = 0; i < printed.pictures.size(); ++i) {
    const Placement& picture = printed.pictures[i];
    const Placement& cut = queue.entry(static_cast<int>(i) + 1).placement;
    ASSERT_LT(picture.left, cut.left);
    const queue::PreviewRect bleed = queue::toPreview({picture.left, picture.top, cut.left, cut.bottom}, size, metrics);
    const QColor seen = image.pixelColor((bleed.left + bleed.right) / 2, (bleed.top + bleed.bottom) / 2);
    const QColor wanted = photoColour(queue.entry(static_cast<int>(i) + 1).fileName);
    EXPECT_NEAR(seen.red(), wanted.red(), 40);
    EXPECT_NEAR(seen.green(), wanted.green(), 40);
    EXPECT_NEAR(seen.blue(), wanted.blue(), 40);
  }
}

class PrintFinishingWindowTest : public MainWindowTest {};

TEST_F(PrintFinishingWindowTest, CuttingOptionsShowOnThePreviewAndInTheEditorAsPrinted) {
  // 3 x 2 inch prints: two fit side by side a half inch apart.
  ASSERT_TRUE(window->document().setBounds(3, 2));
  auto* fitMode = child<QComboBox>("fitModeBox");
  fitMode->setCurrentIndex(fitMode->findText(QStringLiteral("Crop Image")));
  emit fitMode->activated(fitMode->currentIndex());
  selectFiles({"a_land.jpg", "c_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  ASSERT_EQ(window->printQueue().entryCount(), 2);

  // The "Document" tab's cutting boxes, as a user fills them.
  auto* tabs = child<QTabWidget>("pageOptionsTabs");
  tabs->setCurrentIndex(1);
  auto* cutMarks = child<QCheckBox>("cutMarks");
  QTest::mouseClick(cutMarks, Qt::LeftButton, {}, QPoint(6, cutMarks->height() / 2));
  for (auto [name, text] : {std::pair{"gutter", "0.5"}, std::pair{"bleed", "0.13"}}) {
    auto* box = child<QDoubleSpinBox>(name);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromLatin1(text));
    QTest::keyClick(box, Qt::Key_Return);
  }
  const queue::Finishing finishing = window->layoutState().finishing;
  EXPECT_TRUE(finishing.cutMarks);
  EXPECT_DOUBLE_EQ(finishing.gutter, 0.5);
  EXPECT_DOUBLE_EQ(finishing.bleed, 0.13);
  const queue::PrintQueue& queue = window->printQueue();
  ASSERT_EQ(queue.pageCount(), 1);
  EXPECT_GE(queue.entry(2).placement.left - queue.entry(1).placement.right - 1, 150);
  // One step of the history takes them back.
  EXPECT_EQ(window->document().history().undoName(), "Cut Marks and Bleed");

  RecordingSurface printed;
  ASSERT_TRUE(window->document().print(printed, {}).has_value());
  const queue::PrinterMetrics& metrics = window->printerMetrics();

  choosePage(QStringLiteral("1"));
  auto* preview = window->findChild<queue::ui::PagePreviewWidget*>(QStringLiteral("samplePage"));
  ASSERT_NE(preview, nullptr);
  {
    SCOPED_TRACE("page preview");
    expectPageAsPrinted(preview->image(), printed, queue, metrics);
  }

  bool seen = false;
  whenModal<PageEditorWindow>(
      [&](PageEditorWindow* editor) {
        seen = true;
        SCOPED_TRACE("page editor");
        expectPageAsPrinted(editor->canvas()->image(), printed, queue, metrics);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("doneButton")), Qt::LeftButton);
      },
      200,
      [](PageEditorWindow* editor) {
        return editor->isVisible() && !editor->canvas()->rects().empty() &&
               !editor->findChild<QPushButton*>(QStringLiteral("stopLoading"))->isVisible();
      });
  QTest::mouseClick(child<QPushButton>("editButton"), Qt::LeftButton);
  EXPECT_TRUE(seen);

  // In millimetres the boxes show the same lengths, whole.
  ASSERT_TRUE(window->document().setUnit(queue::Unit::Metric));
  EXPECT_EQ(child<QDoubleSpinBox>("gutter")->text(), QStringLiteral("13 mm"));
  EXPECT_DOUBLE_EQ(window->layoutState().finishing.gutter, 0.5);
}

TEST_F(PrintFinishingWindowTest, SharpeningIsChosenInTheOptionsMenuAndNeverShownOnScreen) {
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  choosePage(QStringLiteral("1"));
  auto* preview = window->findChild<queue::ui::PagePreviewWidget*>(QStringLiteral("samplePage"));
  ASSERT_NE(preview, nullptr);
  const QImage before = preview->image();

  QAction* item = menuAction(QStringLiteral("Sharpen Printed Photos (off)"));
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->menu(), nullptr);
  EXPECT_TRUE(item->isEnabled());
  QAction* glossy = nullptr;
  for (QAction* choice : item->menu()->actions()) {
    if (choice->text() == QStringLiteral("Glossy, &Standard")) glossy = choice;
  }
  ASSERT_NE(glossy, nullptr);
  glossy->trigger();
  const persist::SharpeningChoice chosen{true, persist::SharpeningPaper::Glossy, persist::SharpeningStrength::Standard};
  EXPECT_EQ(window->document().settings().printSharpening, chosen);
  EXPECT_EQ(window->document().printJobSettings().sharpening, chosen);
  EXPECT_EQ(item->text(), QStringLiteral("Sharpen Printe&d Photos (Glossy, Standard)"));
  EXPECT_TRUE(glossy->isChecked());
  // Kept with the settings, after the described lines.
  const std::vector<std::string> extra = persist::settingsExtraLines(window->currentSettings());
  EXPECT_NE(std::find(extra.begin(), extra.end(), "PrintSharpening=Glossy:Standard"), extra.end());
  // The screen shows the photo as it was.
  choosePage(QStringLiteral("1"));
  EXPECT_EQ(preview->image(), before);
}

}  // namespace
}  // namespace lumora::app::test
