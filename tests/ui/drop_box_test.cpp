// The bound drop box opened from the main window.

#include "main_window_fixture.h"
#include "queue/ui/drop_box_window.h"

namespace lumora::app::test {
namespace {

using queue::ui::CustomizeDropBoxDialog;
using queue::ui::DropBoxWindow;

class DropBoxTest : public MainWindowTest {
 protected:
  // Finds the box by object name after the click, so a null result means the button made no window
  // named dropBoxWindow; EXPECT rather than ASSERT lets each test do its own ASSERT on the result.
  DropBoxWindow* openBox() {
    QTest::mouseClick(child<QPushButton>("dropBoxButton"), Qt::LeftButton);
    auto* box = window->findChild<DropBoxWindow*>(QStringLiteral("dropBoxWindow"));
    EXPECT_NE(box, nullptr);
    if (box != nullptr) {
      EXPECT_TRUE(box->isVisible());
    }
    return box;
  }

  // Trimmed so that whitespace around the field's text cannot upset the exact string comparisons.
  QString boundText(const char* name) { return child<QLineEdit>(name)->text().trimmed(); }

  // A point in the lower (landscape) part of the 4 x 6 cell, the third.
  static QPoint lowerOfFourBySix() { return {200, 75}; }
};

TEST_F(DropBoxTest, OpensFromItsButtonOnTopAndAClickSetsTheBounds) {
  DropBoxWindow* box = openBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Bound Drop Box"));
  EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(box->toolTip().contains(QStringLiteral("Right click to customize a size.")));
  // Counted before the click so the check below can require exactly one layout pass for one chosen
  // size.
  const int passes = window->document().layoutPasses();
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, lowerOfFourBySix());
  EXPECT_EQ(window->document().layoutPasses() - passes, 1);
  // The lower part of a cell gives the landscape order, so the 4 x 6 cell yields 6 wide by 4 high.
  EXPECT_EQ(boundText("boundX"), QStringLiteral("6.00"));
  EXPECT_EQ(boundText("boundY"), QStringLiteral("4.00"));
  // The upper part of the first cell gives 8 x 10, a size with no standard name.
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(40, box->splitLine()));
  // A point exactly on splitLine falls in the upper part, which keeps the portrait order, 8 wide
  // by 10 high.
  EXPECT_EQ(boundText("boundX"), QStringLiteral("8.00"));
  EXPECT_EQ(boundText("boundY"), QStringLiteral("10.00"));
  // With no standard name for the bounds, the size box shows Custom.
  EXPECT_EQ(child<QComboBox>("standardSizeBox")->currentText(), QStringLiteral("Custom"));
}

TEST_F(DropBoxTest, FilesDroppedOnASizeAreAppendedWithItsBounds) {
  DropBoxWindow* box = openBox();
  ASSERT_NE(box, nullptr);
  // Two local photos are handed over as file URLs, the form a drag from a file manager takes.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((photos / "a_land.jpg").string())),
                QUrl::fromLocalFile(QString::fromStdString((photos / "d_port.jpg").string()))});
  const QPoint at = lowerOfFourBySix();
  // Enter, move and drop are sent in the order a real drag produces, and the enter must be
  // accepted for a drag to go on.
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &drop);

  // The drop also chooses the size under the cursor, so the bounds match a plain click at the same
  // point.
  EXPECT_EQ(boundText("boundX"), QStringLiteral("6.00"));
  EXPECT_EQ(boundText("boundY"), QStringLiteral("4.00"));
  const queue::PrintQueue& printQueue = window->printQueue();
  // Queue positions start at 1.
  ASSERT_EQ(printQueue.entryCount(), 2);
  EXPECT_EQ(fs::path(printQueue.entry(1).fileName).filename(), "a_land.jpg");
  EXPECT_EQ(fs::path(printQueue.entry(2).fileName).filename(), "d_port.jpg");
  // 4:3 pictures fitted to 6 x 4 inches at 300 dpi: 1600 x 1200 pixels.
  for (int position = 1; position <= 2; ++position) {
    // At 300 dpi, 6 x 4 inches is 1800 x 1200 pixels; a 4:3 picture is limited by the height,
    // giving 1200 x 4/3 = 1600 wide, and each span is expected one below its pixel count, within
    // 1.
    EXPECT_NEAR(printQueue.entry(position).placement.spanX(), 1599, 1) << position;
    EXPECT_NEAR(printQueue.entry(position).placement.spanY(), 1199, 1) << position;
  }
}

TEST_F(DropBoxTest, CustomizeStoresTheSizeAtTheCellAndCancelChangesNothing) {
  DropBoxWindow* box = openBox();
  ASSERT_NE(box, nullptr);
  // This point lies in the last cell, which the checks read as dropSizes[8], holding 3 x 2 before
  // it is customized.
  const QPoint lastCell(200, 200);
  bool cancelled = false;
  // The handler is registered before the right click because the dialog's modal loop keeps
  // mouseClick from returning until the dialog closes.
  whenModal<CustomizeDropBoxDialog>([&cancelled](CustomizeDropBoxDialog* dialog) {
    dialog->setTexts(QStringLiteral("9"), QStringLiteral("9"));
    dialog->reject();
    cancelled = true;
  });
  QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, lastCell);
  // Nothing changes only if there was something to cancel.
  ASSERT_TRUE(cancelled) << "no Customize Drop Box window came up";
  EXPECT_EQ(window->currentSettings().dropSizes[8], (persist::DropSize{3, 2}));
  EXPECT_EQ(boundText("boundX"), QStringLiteral("4.00"));

  QString shownX;
  QString shownY;
  QString refusal;
  QString shownAgain;
  // The handlers nest: accepting the dialog with bad text brings up the refusal, and accepting the
  // refusal reopens the dialog, so each inner handler is registered before the step that opens its
  // window.
  whenModal<CustomizeDropBoxDialog>([&](CustomizeDropBoxDialog* dialog) {
    shownX = dialog->horizontalText();
    shownY = dialog->verticalText();
    // A size that is none is refused, and the window comes back with it.
    dialog->setTexts(QStringLiteral("abc"), QStringLiteral("8.5"));
    whenModal<QMessageBox>([&](QMessageBox* message) {
      refusal = message->text();
      whenModal<CustomizeDropBoxDialog>([&](CustomizeDropBoxDialog* again) {
        shownAgain = again->horizontalText();
        again->setTexts(QStringLiteral("5.5"), QStringLiteral("8.5"));
        again->accept();
      });
      message->accept();
    });
    dialog->accept();
  });
  QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, lastCell);
  EXPECT_EQ(shownX, QStringLiteral("4.00"));
  EXPECT_EQ(shownY, QStringLiteral("6.00"));
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("Enter a size greater than 0"))) << refusal.toStdString();
  // The reopened dialog keeps the refused text, so the user can correct it.
  EXPECT_EQ(shownAgain, QStringLiteral("abc"));
  EXPECT_EQ(window->currentSettings().dropSizes[8], (persist::DropSize{5.5, 8.5}));
  EXPECT_EQ(boundText("boundX"), QStringLiteral("5.50"));
  EXPECT_EQ(boundText("boundY"), QStringLiteral("8.50"));

  // The settings saved at the end of the run are read back from the startup path to show the
  // customized cell was written.
  ASSERT_TRUE(finishRun(*window, startup.path(), false));
  const persist::Settings saved = persist::readSettings(startup.path(), false).settings;
  EXPECT_EQ(saved.dropSizes[8], (persist::DropSize{5.5, 8.5}));
}

TEST_F(DropBoxTest, TheUnitSwitchConvertsTheTable) {
  // Metric converts the stored table to millimetres: 4 in x 25.4 = 101.6 and 6 in x 25.4 = 152.4.
  menuAction(QStringLiteral("Metric"))->trigger();
  EXPECT_DOUBLE_EQ(window->currentSettings().dropSizes[2].first, 101.6);
  EXPECT_DOUBLE_EQ(window->currentSettings().dropSizes[2].second, 152.4);
  DropBoxWindow* box = openBox();
  ASSERT_NE(box, nullptr);
  // Millimetre sizes still give inch bounds, shown in millimetres.
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, lowerOfFourBySix());
  // Shown as whole millimetres: 152.4 rounds to 152 and 101.6 rounds to 102.
  EXPECT_EQ(boundText("boundX"), QStringLiteral("152"));
  EXPECT_EQ(boundText("boundY"), QStringLiteral("102"));
  // English converts back: 101.6 / 25.4 = 4.
  menuAction(QStringLiteral("English"))->trigger();
  EXPECT_DOUBLE_EQ(window->currentSettings().dropSizes[2].first, 4);
}

TEST_F(DropBoxTest, ADoubleClickChoosesAndCloses) {
  DropBoxWindow* box = openBox();
  ASSERT_NE(box, nullptr);
  // A double click both chooses the size and hides the box.
  QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(120, 75));  // 5 x 7, lower part
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(boundText("boundX"), QStringLiteral("7.00"));
  EXPECT_EQ(boundText("boundY"), QStringLiteral("5.00"));
}

TEST_F(DropBoxTest, TheRecommendedSymbolIsRed) {
  DropBoxWindow* box = openBox();
  ASSERT_NE(box, nullptr);
  // The colours are read from a rendering of the box and compared exactly.
  const QImage grid = box->grab().toImage();
  const int t = box->splitLine() - 33;
  const auto red = [&](int x, int y) { return grid.pixelColor(x, y) == QColor(Qt::red); };
  const auto black = [&](int x, int y) { return grid.pixelColor(x, y) == QColor(Qt::black); };
  // On the 8 x 10.5 inch usable area 4 x 6 fits as many upright: portrait red.
  EXPECT_TRUE(red(160 + 40, t + 15));
  // Cells are probed at x offsets 0, 80 and 160 plus 40; 4 x 6 gives 8/4 x 10.5/6 = 2 upright and
  // 8/6 x 10.5/4 = 2 turned, and the tie goes to portrait.
  EXPECT_TRUE(black(160 + 40, t + 45));
  // 5 x 7 fits twice turned: landscape red.
  EXPECT_TRUE(black(80 + 40, t + 15));
  // 5 x 7 fits 8/5 x 10.5/7 = 1 upright but 8/7 x 10.5/5 = 2 turned, so the landscape symbol is
  // red.
  EXPECT_TRUE(red(80 + 40, t + 45));
}

}  // namespace
}  // namespace lumora::app::test
