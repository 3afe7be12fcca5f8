// The full page editor driven with the mouse and keys as a user drives it:
// selecting, moving (with the Freehand question), resizing, the 25% steps,
// undo and redo, the clipboard, annotations, and Print Page.

#include <QMenu>

#include "common/numeric.h"
#include "enhance/filter_file.h"
#include "queue/page_editing.h"
#include "queue/ui/page_editor_window.h"
#include "support/image_fixtures.h"
#include "ui/main_window_fixture.h"

namespace lumora::app::test {
namespace {

using queue::ui::PageEditorWindow;

// The editor once its page is drawn, pictures and all.
bool drawn(PageEditorWindow* editor) {
  return editor->isVisible() && !editor->canvas()->rects().empty() &&
         !editor->findChild<QPushButton*>(QStringLiteral("stopLoading"))->isVisible();
}

class PageEditorTest : public MainWindowTest {
 protected:
  // Opens the editor with "Edit" and runs `act` on it once its page is drawn.
  void inEditor(const std::function<void(PageEditorWindow*)>& act) {
    bool ran = false;
    whenModal<PageEditorWindow>(
        [&](PageEditorWindow* editor) {
          ran = true;
          act(editor);
          if (editor->isVisible()) QTest::mouseClick(editor->findChild<QPushButton*>("doneButton"), Qt::LeftButton);
        },
        200, drawn);
    QTest::mouseClick(child<QPushButton>("editButton"), Qt::LeftButton);
    EXPECT_TRUE(ran);
  }

  // Waits until the editor has drawn the change just made.
  static void settle(PageEditorWindow* editor) {
    for (int i = 0; i < 50; ++i) {
      QTest::qWait(10);
      if (drawn(editor)) return;
    }
  }

  static QPoint corner(PageEditorWindow* editor, int index, bool upperLeft) {
    const queue::PreviewRect& r = editor->canvas()->rects().at(static_cast<size_t>(index));
    return upperLeft ? QPoint(r.left, r.top) : QPoint(r.right, r.bottom);
  }

  static void triggerMenuItem(PageEditorWindow* editor, const QString& text) {
    for (QAction* action : editor->pageMenu()->actions()) {
      if (action->text().remove(QLatin1Char('&')) == text) {
        ASSERT_TRUE(action->isEnabled()) << text.toStdString();
        action->trigger();
        settle(editor);
        return;
      }
    }
    ADD_FAILURE() << "no item " << text.toStdString();
  }

  const queue::Placement& placementOf(int position) { return window->printQueue().entry(position).placement; }
};

TEST_F(PageEditorTest, MovingInCenterAsksOnceAndThenEveryImageKeepsItsPlaceInFreehand) {
  ASSERT_TRUE(window->document().setLayoutMode(queue::LayoutMode::Center));
  addThreeWithTwoCopies();
  choosePage(QStringLiteral("1"));
  const std::vector<queue::QueueEntry> before = window->printQueue().entries();
  inEditor([&](PageEditorWindow* editor) {
    EXPECT_EQ(editor->windowTitle(),
              QString::fromStdString(queue::pageEditorTitle(1, window->printQueue().pageCount())));
    EXPECT_EQ(editor->selected(), 1);
    saveScreenshot(*editor, "page-editor-all-images");
    QString question;
    answerMessageBox(QStringLiteral("Yes"), &question);
    const QPoint from = corner(editor, 1, true);
    const QPoint to = from + QPoint(30, 20);
    QTest::mousePress(editor->canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(editor->canvas(), to);
    QTest::mouseRelease(editor->canvas(), Qt::LeftButton, {}, to);
    settle(editor);
    EXPECT_EQ(question.toStdString(),
              "By moving this image, you are selecting Freehand placement\nfor ALL images.  Do you want to continue?");
    EXPECT_EQ(window->layoutState().layoutMode, queue::LayoutMode::Freehand);
    // The moved image sits under the outline; the others have not moved.
    EXPECT_NEAR(corner(editor, 1, true).x(), to.x(), 1);
    EXPECT_NEAR(corner(editor, 1, true).y(), to.y(), 1);
    for (int position = 1; position <= window->printQueue().entryCount(); ++position) {
      if (position == 2) continue;
      EXPECT_EQ(placementOf(position), before[static_cast<size_t>(position - 1)].placement) << position;
    }
    // Once in Freehand, a move asks nothing more.
    const QPoint again = corner(editor, 0, true);
    QTest::mousePress(editor->canvas(), Qt::LeftButton, {}, again);
    QTest::mouseRelease(editor->canvas(), Qt::LeftButton, {}, again + QPoint(5, 5));
    settle(editor);
    EXPECT_EQ(QApplication::activeModalWidget(), editor);
  });
  // The main window's box shows the mode the editor chose.
  EXPECT_EQ(child<QComboBox>("layoutModeBox")->currentText(), QStringLiteral("Freehand"));
}

TEST_F(PageEditorTest, ResizeStepsAndUndoRedo) {
  addThreeWithTwoCopies();
  choosePage(QStringLiteral("1"));
  const queue::Placement original = placementOf(1);
  inEditor([&](PageEditorWindow* editor) {
    // Drag the lower right corner half the on-screen width to the right.
    const queue::PreviewRect r = editor->canvas()->rects().at(0);
    const QPoint from = corner(editor, 0, false);
    const QPoint to(r.left + (r.right - r.left) * 3 / 2, from.y());
    QTest::mousePress(editor->canvas(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(editor->canvas(), Qt::LeftButton, {}, to);
    settle(editor);
    const double f = static_cast<double>(to.x() - r.left) / (r.right - r.left);
    EXPECT_NEAR(placementOf(1).spanX(), original.spanX() * f, 1.0);
    EXPECT_NEAR(placementOf(1).spanY(), original.spanY() * f, 1.0);
    const queue::Placement resized = placementOf(1);

    triggerMenuItem(editor, QStringLiteral("SMALLER"));
    EXPECT_EQ(placementOf(1).spanX(), roundToInt(resized.spanX() / 1.25L));
    triggerMenuItem(editor, QStringLiteral("LARGER"));
    EXPECT_NEAR(placementOf(1).spanX(), resized.spanX(), 1);

    // Undo takes back every step; redo gives the last one again.
    for (int i = 0; i < 3; ++i) QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    settle(editor);
    EXPECT_EQ(placementOf(1).spanX(), original.spanX());
    EXPECT_EQ(placementOf(1).spanY(), original.spanY());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle(editor);
    EXPECT_NEAR(placementOf(1).spanX(), resized.spanX(), 1);
  });
  // The queue list shows the sizes the editor left.
  EXPECT_EQ(queueLines().first().toStdString(), window->printQueue().entry(1).line);
}

TEST_F(PageEditorTest, ClipboardAnnotationAndCuttingTheLastEntryClosesTheEditor) {
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  ASSERT_EQ(window->printQueue().entryCount(), 1);
  bool closedByCut = false;
  inEditor([&](PageEditorWindow* editor) {
    triggerMenuItem(editor, QStringLiteral("COPY to clipboard"));
    // "PASTE after" on the last entry appends.
    triggerMenuItem(editor, QStringLiteral("PASTE after"));
    ASSERT_EQ(window->printQueue().entryCount(), 2);
    EXPECT_EQ(window->printQueue().entry(2).fileName, window->printQueue().entry(1).fileName);
    EXPECT_EQ(editor->selected(), 2);

    int offeredLimit = -1;
    QString prompt;
    editor->setAnnotationAsk([&](const QString& asked, const QString&, int limit) -> std::optional<QString> {
      prompt = asked;
      offeredLimit = limit;
      return QString(200, QLatin1Char('x'));
    });
    triggerMenuItem(editor, QStringLiteral("TEXT annotation"));
    EXPECT_EQ(prompt.toStdString(), "Enter the annotation for " + window->printQueue().entry(2).line);
    EXPECT_EQ(offeredLimit,
              queue::annotationLimit(window->printQueue().entry(2).placement, window->printerMetrics().captionWidth));
    EXPECT_EQ(static_cast<int>(window->printQueue().entry(2).annotation.size()), offeredLimit);

    triggerMenuItem(editor, QStringLiteral("CUT to clipboard"));
    ASSERT_EQ(window->printQueue().entryCount(), 1);
    EXPECT_TRUE(editor->isVisible());
    triggerMenuItem(editor, QStringLiteral("CUT to clipboard"));
    closedByCut = !editor->isVisible();
  });
  EXPECT_TRUE(closedByCut);
  EXPECT_TRUE(window->printQueue().empty());
}

TEST_F(PageEditorTest, TemplatesOnlyDrawsOutlinesAndTheViewIsKept) {
  addThreeWithTwoCopies();
  choosePage(QStringLiteral("1"));
  inEditor([&](PageEditorWindow* editor) {
    // A size typed but not yet applied survives the page drawn again.
    auto* sizeX = editor->findChild<QLineEdit*>(QStringLiteral("printSizeX"));
    sizeX->setText(QStringLiteral("3.25"));
    auto* view = editor->findChild<QComboBox*>(QStringLiteral("editorView"));
    view->setCurrentIndex(0);
    emit view->activated(0);
    QTest::qWait(50);
    settle(editor);
    EXPECT_EQ(sizeX->text(), QStringLiteral("3.25"));
    saveScreenshot(*editor, "page-editor-templates-only");
    // The first photo is a flat blue; as a template its centre is white.
    const queue::PreviewRect r = editor->canvas()->rects().at(0);
    const QColor centre = editor->canvas()->image().pixelColor((r.left + r.right) / 2, (r.top + r.bottom) * 2 / 3);
    EXPECT_GT(centre.red(), 200);
    EXPECT_GT(centre.green(), 200);
  });
  EXPECT_EQ(window->currentSettings().pageEditorDisplay, "Templates Only");
}

TEST_F(PageEditorTest, PagesChangeWithTheButtonsAndArrowKeysNudgeInFreehand) {
  ASSERT_TRUE(window->document().chooseStandardSize(3));  // two prints a page
  addThreeWithTwoCopies();
  choosePage(QStringLiteral("1"));
  const int32_t pages = window->printQueue().pageCount();
  ASSERT_GE(pages, 3);
  inEditor([&](PageEditorWindow* editor) {
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("nextPage")), Qt::LeftButton);
    settle(editor);
    EXPECT_EQ(editor->page(), 2);
    EXPECT_EQ(editor->windowTitle(), QString::fromStdString(queue::pageEditorTitle(2, pages)));
    EXPECT_EQ(window->printQueue().entry(editor->selected()).pageNumber(), 2);
    auto* goTo = editor->findChild<QSpinBox*>(QStringLiteral("goToPage"));
    goTo->setValue(pages);
    settle(editor);
    EXPECT_EQ(editor->page(), pages);
    EXPECT_FALSE(editor->findChild<QPushButton*>(QStringLiteral("nextPage"))->isEnabled());

    // Outside Freehand the arrows move nothing; in Freehand a millimetre.
    const int position = editor->selected();
    const queue::Placement before = placementOf(position);
    editor->canvas()->setFocus();
    QTest::keyClick(editor->canvas(), Qt::Key_Right);
    EXPECT_EQ(placementOf(position), before);
    ASSERT_TRUE(window->document().setLayoutMode(queue::LayoutMode::Freehand));
    settle(editor);
    const queue::Placement freehand = placementOf(position);
    QTest::keyClick(editor->canvas(), Qt::Key_Right);
    QTest::keyClick(editor->canvas(), Qt::Key_Down);
    settle(editor);
    const int step = static_cast<int>(std::lround(window->printerMetrics().dpiX / 25.4));
    EXPECT_EQ(placementOf(position).left, freehand.left + step);
    EXPECT_EQ(placementOf(position).top, freehand.top + step);
    EXPECT_EQ(placementOf(position).spanX(), freehand.spanX());
  });
}

TEST_F(PageEditorTest, PrintPagePrintsOnlyTheEditorPage) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const fs::path pdf = startup.path() / "page.pdf";
  reopenPrintingToPdf(pdf);
  ASSERT_TRUE(window->document().chooseStandardSize(3));  // 7 x 5: two prints a page
  addThreeWithTwoCopies();
  ASSERT_GE(window->printQueue().pageCount(), 2);
  choosePage(QStringLiteral("2"));
  const QString statusBefore = window->statusText();
  std::vector<bool> selectedBefore;
  for (int position = 1; position <= window->printQueue().entryCount(); ++position) {
    selectedBefore.push_back(window->printQueue().entry(position).selected);
  }
  inEditor([&](PageEditorWindow* editor) {
    EXPECT_EQ(editor->page(), 2);
    // Idle, the editor draws nothing more.
    int redraws = 0;
    const QMetaObject::Connection counting =
        QObject::connect(editor->canvas(), &queue::ui::PageEditorCanvas::pageSet, [&redraws] { ++redraws; });
    QTest::qWait(200);
    EXPECT_EQ(redraws, 0);
    QObject::disconnect(counting);
    answerMessageBox(QStringLiteral("Print to PDF File..."), nullptr);
    auto* printButton = editor->findChild<QPushButton*>(QStringLiteral("printPage"));
    QTest::mouseClick(printButton, Qt::LeftButton);
    // The job told the editor how it went and gave its button back.
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("editorStatus"))->text(), QStringLiteral("Finished Printing"));
    EXPECT_EQ(printButton->text(), QStringLiteral("Print P&age"));
  });
  // The main window's status line and the queue selection are left alone.
  EXPECT_EQ(window->statusText(), statusBefore);
  for (int position = 1; position <= window->printQueue().entryCount(); ++position) {
    EXPECT_EQ(window->printQueue().entry(position).selected, selectedBefore[static_cast<size_t>(position - 1)]);
  }
  ASSERT_TRUE(fs::exists(pdf));
  // One page, holding the photos of page 2 at their places.
  const QImage page = rasterisedPage(pdf, 1, 30);
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(rasterisedPage(pdf, 2, 30).isNull());
  EXPECT_GT(expectPhotosPrinted(page, 2, 30), 0);
  window.reset();
}

}  // namespace
}  // namespace lumora::app::test

namespace lumora::app::test {
namespace {

// Two copies of a 4 : 1 photo whose quarters are red, green, blue and
// yellow (top left, top right, bottom left, bottom right), cut to 3 x 2
// inch "Crop Image" frames: each keeps 450 of its 1200 columns.
class PictureInFrameTest : public PageEditorTest {
 protected:
  void SetUp() override {
    PageEditorTest::SetUp();
    ASSERT_TRUE(codec.writeJpeg(photos / "quarters.jpg", test_support::quadrantImage(1200, 300), 95).ok());
    ASSERT_TRUE(window->document().setBounds(3, 2));
    auto* fitMode = child<QComboBox>("fitModeBox");
    fitMode->setCurrentIndex(fitMode->findText(QStringLiteral("Crop Image")));
    emit fitMode->activated(fitMode->currentIndex());
    ASSERT_EQ(window->document().addFiles({(photos / "quarters.jpg").string()}, 2).added, 2);
    choosePage(QStringLiteral("1"));
  }

  // Whether `image` shows `colour` at the fractions (fx, fy) of `rect`.
  static bool shows(const QImage& image, const QRect& rect, double fx, double fy, QColor colour) {
    const QColor seen = image.pixelColor(rect.left() + static_cast<int>(fx * rect.width()),
                                         rect.top() + static_cast<int>(fy * rect.height()));
    return std::abs(seen.red() - colour.red()) < 60 && std::abs(seen.green() - colour.green()) < 60 &&
           std::abs(seen.blue() - colour.blue()) < 60;
  }

  static void slide(QWidget* widget, QPoint from, QPoint by) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(widget, from + by / 2);
    QTest::mouseMove(widget, from + by);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::ShiftModifier, from + by);
  }

  const QColor red{220, 30, 30};
  const QColor green{30, 200, 30};
  const QColor blue{30, 30, 220};
};

TEST_F(PictureInFrameTest, ShiftDraggingOnThePreviewMovesEveryCopyAndUndoPutsItBack) {
  auto* preview = child<queue::ui::PagePreviewWidget>("samplePage");
  const QPoint origin((preview->width() - preview->image().width()) / 2,
                      (preview->height() - preview->image().height()) / 2);
  const auto frame = [&](int position) {
    return queue::ui::toQRect(
        queue::toPreview(placementOf(position), preview->previewSize(), window->printerMetrics()));
  };
  // In the middle the frame shows the photo's middle: red and green above.
  for (int position : {1, 2}) {
    EXPECT_TRUE(shows(preview->image(), frame(position), 0.25, 0.25, red)) << position;
    EXPECT_TRUE(shows(preview->image(), frame(position), 0.75, 0.25, green)) << position;
  }

  // The picture dragged a whole frame to the right: the frame reaches the
  // photo's left end, red above blue all across, and the copy follows.
  const QRect first = frame(1);
  slide(preview, origin + first.center(), QPoint(first.width(), 0));
  for (int position : {1, 2}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(window->printQueue().entry(position).framePosition, (queue::FramePosition{0, 0.5}));
    EXPECT_TRUE(shows(preview->image(), frame(position), 0.75, 0.25, red));
    EXPECT_TRUE(shows(preview->image(), frame(position), 0.75, 0.75, blue));
  }

  // Edit > Undo takes the one step back.
  QAction* undo = menuAction(QStringLiteral("Undo Move Picture in Frame"));
  ASSERT_NE(undo, nullptr);
  undo->trigger();
  for (int position : {1, 2}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(window->printQueue().entry(position).framePosition, queue::FramePosition{});
    EXPECT_TRUE(shows(preview->image(), frame(position), 0.75, 0.25, green));
  }
}

TEST_F(PictureInFrameTest, InTheEditorTheSwitchLetsOnePictureMoveAlone) {
  inEditor([&](PageEditorWindow* editor) {
    triggerMenuItem(editor, QStringLiteral("All copies of this photo at this size follow"));
    EXPECT_FALSE(window->document().copiesFollowFrame());
    const QRect first = queue::ui::toQRect(editor->canvas()->rects().at(0));
    const QRect second = queue::ui::toQRect(editor->canvas()->rects().at(1));
    // Dragged a whole frame to the left: the photo's right end.
    slide(editor->canvas(), first.center(), QPoint(-first.width(), 0));
    settle(editor);
    EXPECT_EQ(window->printQueue().entry(1).framePosition, (queue::FramePosition{1, 0.5}));
    EXPECT_EQ(window->printQueue().entry(2).framePosition, queue::FramePosition{});
    EXPECT_TRUE(shows(editor->canvas()->image(), first, 0.25, 0.25, green));
    EXPECT_TRUE(shows(editor->canvas()->image(), second, 0.25, 0.25, red));
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("undoButton")), Qt::LeftButton);
    settle(editor);
    EXPECT_EQ(window->printQueue().entry(1).framePosition, queue::FramePosition{});
    EXPECT_TRUE(shows(editor->canvas()->image(), first, 0.25, 0.25, red));
  });
}

// A filter cutting the photo's left half shows red across the top of the
// frame; without filters the frame shows the whole photo's middle, green
// on the right.
TEST_F(PictureInFrameTest, ThePreviewShowsThePhotoAsItIsWhenFiltersDoNotApply) {
  enhance::FilterParams leftHalf;
  enhance::clearFilterParams(leftHalf);
  leftHalf.cropRight = 0.5;
  leftHalf.cropBottom = 1;
  ASSERT_TRUE(enhance::writeFilterFile(enhance::filterFileOf((photos / "quarters.jpg").string()), leftHalf));
  ASSERT_TRUE(window->document().filtersChanged());
  auto* preview = child<queue::ui::PagePreviewWidget>("samplePage");
  const auto first = [&] {
    return queue::ui::toQRect(queue::toPreview(placementOf(1), preview->previewSize(), window->printerMetrics()));
  };
  EXPECT_TRUE(shows(preview->image(), first(), 0.75, 0.25, red));
  ASSERT_TRUE(window->document().setFiltersApplied(false));
  EXPECT_TRUE(shows(preview->image(), first(), 0.25, 0.25, red));
  EXPECT_TRUE(shows(preview->image(), first(), 0.75, 0.25, green));
}

// The switch turned off is still off in the next run, and its menu item
// shows it.
TEST_F(MainWindowTest, TheCopiesFollowSwitchIsKeptForTheNextRun) {
  const QString caption = QStringLiteral("All copies of this photo at this size follow");
  QAction* follow = menuAction(caption);
  ASSERT_NE(follow, nullptr);
  ASSERT_TRUE(follow->isChecked());
  follow->trigger();
  ASSERT_TRUE(finishRun(*window, startup.path(), false));
  window.reset();
  window = std::make_unique<MainWindow>(codec, imaging::CodecBackend::factory(), device, startup.path(),
                                        persist::readSettings(startup.path(), false));
  EXPECT_FALSE(window->document().copiesFollowFrame());
  follow = menuAction(caption);
  ASSERT_NE(follow, nullptr);
  EXPECT_FALSE(follow->isChecked());
}

}  // namespace
}  // namespace lumora::app::test
