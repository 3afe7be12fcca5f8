// Edit > Undo and Redo in the main window: the menu names the step, the
// keys and the menu take it back and do it again, a box being typed in
// keeps its own Undo, and the slide show's removal is one step.

#include <QMenu>

#include "ui/main_window_fixture.h"
#include "viewer/ui/slide_show_window.h"

namespace lumora::app::test {
namespace {

class EditMenuTest : public MainWindowTest {
 protected:
  QMenu* editMenu() { return child<QMenu>("editMenu"); }

  // The Edit menu's items as the user reads them, up to its first separator:
  // the history's.
  QStringList editItems() {
    QStringList items;
    for (QAction* action : editMenu()->actions()) {
      if (action->isSeparator()) break;
      items << QString(action->text()).remove(QLatin1Char('&')) + (action->isEnabled() ? "" : " (disabled)");
    }
    return items;
  }

  // Opens the Edit menu from the menu bar with the mouse and clicks `item`.
  void clickEditItem(int item) {
    auto* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(editMenu()->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([this] { return editMenu()->isVisible(); }, 2000));
    QAction* action = editMenu()->actions().at(item);
    QTest::mouseClick(editMenu(), Qt::LeftButton, {}, editMenu()->actionGeometry(action).center());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !editMenu()->isVisible(); }, 2000));
  }
};

TEST_F(EditMenuTest, UndoAfterADeleteBringsThePhotosBackAndRedoTakesThemAgain) {
  EXPECT_EQ(editItems(), (QStringList{"Undo (disabled)", "Redo (disabled)"}));
  addThreeWithTwoCopies();
  ASSERT_EQ(window->printQueue().entryCount(), 6);
  const QStringList six = queueLines();
  EXPECT_EQ(editItems(), (QStringList{"Undo Add 6 Photos", "Redo (disabled)"}));

  // Three lines selected with the mouse, Delete in the queue list.
  auto* list = child<QListWidget>("queueList");
  list->clearSelection();
  for (int row : {0, 2, 5}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(row)).center());
  }
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(window->printQueue().entryCount(), 3);
  EXPECT_EQ(editItems(), (QStringList{"Undo Remove 3 Photos", "Redo (disabled)"}));

  clickEditItem(0);
  EXPECT_EQ(queueLines(), six);
  EXPECT_EQ(window->printQueue().entryCount(), 6);
  EXPECT_EQ(editItems(), (QStringList{"Undo Add 6 Photos", "Redo Remove 3 Photos"}));
  EXPECT_EQ(child<QGroupBox>("queueGroup")->title(), QStringLiteral("View/Print Queue: 6 images"));

  // The keys do the same where the focus is.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window->printQueue().entryCount(), 3);
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(queueLines(), six);
}

TEST_F(EditMenuTest, ABoxBeingTypedInTakesCtrlZForItsOwnText) {
  addThreeWithTwoCopies();
  auto* boundX = child<QLineEdit>("boundX");
  boundX->setFocus();
  boundX->selectAll();
  QTest::keyClicks(boundX, "7");
  ASSERT_EQ(boundX->text(), QStringLiteral("7"));
  QTest::keyClick(boundX, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(boundX->text(), QStringLiteral("7"));
  EXPECT_EQ(window->printQueue().entryCount(), 6);
}

TEST_F(EditMenuTest, TheSlideShowsRemovalIsOneStep) {
  window->document().changeSettings([](persist::Settings& s) {
    s.showSlideShowOptions = false;
    s.slideShowFullScreen = false;
    s.userAdvance = true;
  });
  addThreeWithTwoCopies();
  const QStringList six = queueLines();
  bool shown = false;
  whenModal<viewer::ui::SlideShowWindow>(
      [&](viewer::ui::SlideShowWindow* show) {
        shown = true;
        auto* inQueue = show->findChild<QCheckBox*>(QStringLiteral("inQueue"));
        auto* next = show->findChild<QPushButton*>(QStringLiteral("nextSlide"));
        inQueue->click();
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        inQueue->click();
        answerMessageBox(QStringLiteral("Yes"), nullptr);
        show->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
      },
      300, [](viewer::ui::SlideShowWindow* show) { return !show->caption().isEmpty(); });
  child<QPushButton>("slideShowButton")->click();
  ASSERT_TRUE(shown);
  ASSERT_EQ(window->printQueue().entryCount(), 4);
  EXPECT_EQ(editItems().first(), QStringLiteral("Undo Remove 2 Photos"));
  clickEditItem(0);
  EXPECT_EQ(queueLines(), six);
}

}  // namespace
}  // namespace lumora::app::test
