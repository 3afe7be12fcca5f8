// The program on a desktop as a photographer meets it: windows that open
// whole on the screen and above the window that asked for them, a full
// screen that keeps circles round, the keys where a user presses them, and
// what a screen reader hears.

#include <QAccessible>
#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTableWidget>
#include <QWindow>

#include "enhance/ui/blemish_windows.h"
#include "info/ui/information_window.h"
#include "queue/ui/drop_box_window.h"
#include "queue/ui/page_editor_window.h"
#include "queue/ui/page_preview_widget.h"
#include "queue/ui/queue_panel.h"
#include "ui/main_window_fixture.h"
#include "viewer/display_rules.h"
#include "viewer/ui/filter_editor_window.h"
#include "viewer/ui/full_screen_view.h"
#include "viewer/ui/slide_show_window.h"

namespace lumora::app {
namespace {

using namespace lumora::app::test;
using queue::ui::PageEditorWindow;
using viewer::ui::FilterEditorWindow;
using viewer::ui::SlideShowWindow;

// Whether the whole frame (title bar and borders too) lies in the screen's
// available area.
::testing::AssertionResult frameOnScreen(const QWidget* window) {
  const QRect area = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  if (area.contains(frame)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << window->windowTitle().toStdString() << ": frame " << frame.x() << ","
                                       << frame.y() << " " << frame.width() << "x" << frame.height() << " outside "
                                       << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
}

QString nameOf(QAccessibleInterface* accessible) {
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The accessible children of `widget` that are no widgets: the pictures it
// paints.
std::vector<QAccessibleInterface*> picturesOf(QWidget* widget) {
  std::vector<QAccessibleInterface*> pictures;
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (!accessible) return pictures;
  for (int i = 0; i < accessible->childCount(); ++i) {
    QAccessibleInterface* child = accessible->child(i);
    if (child && child->object() == nullptr) pictures.push_back(child);
  }
  return pictures;
}

class DesktopWindowsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Windowed, by hand, without the options window first.
    window->document().changeSettings([](persist::Settings& s) {
      s.showSlideShowOptions = false;
      s.slideShowFullScreen = false;
      s.userAdvance = true;
    });
  }

  void addFour() {
    std::vector<std::string> files;
    for (const char* name : {"a_land.jpg", "b_port.jpg", "c_land.jpg", "d_port.jpg"}) {
      files.push_back((photos / name).string());
    }
    ASSERT_EQ(window->document().addFiles(files, 1).added, 4);
  }

  // Opens the slide show (or the filter editor) with its button and runs
  // `act` once the first picture shows; the window closes afterwards.
  void runShow(const char* button, const std::function<void(SlideShowWindow*)>& act) {
    bool acted = false;
    whenModal<SlideShowWindow>(
        [&](SlideShowWindow* show) {
          act(show);
          acted = true;
          if (!show->isVisible()) return;
          auto* editor = qobject_cast<FilterEditorWindow*>(show);
          if (editor && editor->hasUnappliedChanges()) answerMessageBox(QStringLiteral("No"), nullptr);
          show->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
        },
        300, [](SlideShowWindow* show) { return !show->caption().isEmpty(); });
    child<QPushButton>(button)->click();
    EXPECT_TRUE(acted);
  }

  // Opens the page editor and runs `act` once its page is drawn.
  void inEditor(const std::function<void(PageEditorWindow*)>& act) {
    bool ran = false;
    whenModal<PageEditorWindow>(
        [&](PageEditorWindow* editor) {
          ran = true;
          act(editor);
          if (editor->isVisible()) editor->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
        },
        200, [](PageEditorWindow* editor) { return drawn(editor); });
    QTest::mouseClick(child<QPushButton>("editButton"), Qt::LeftButton);
    EXPECT_TRUE(ran);
  }

  static bool drawn(PageEditorWindow* editor) {
    return editor->isVisible() && !editor->canvas()->rects().empty() &&
           !editor->findChild<QPushButton*>(QStringLiteral("stopLoading"))->isVisible();
  }

  static void settle(PageEditorWindow* editor) {
    EXPECT_TRUE(QTest::qWaitFor([editor] { return drawn(editor); }, 2000));
  }

  template <typename T>
  static T* in(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  static void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  // Three pages of one photo each.
  void threePages() {
    auto* boundX = child<QLineEdit>("boundX");
    boundX->selectAll();
    QTest::keyClicks(boundX, "8");
    auto* boundY = child<QLineEdit>("boundY");
    boundY->selectAll();
    QTest::keyClicks(boundY, "10");
    QTest::keyClick(boundY, Qt::Key_Return);
    ASSERT_EQ(window->document()
                  .addFiles({(photos / "a_land.jpg").string(), (photos / "b_port.jpg").string(),
                             (photos / "c_land.jpg").string()},
                            1)
                  .added,
              3);
    ASSERT_EQ(window->printQueue().pageCount(), 3);
  }
};

// --- Windows under a window manager ---

TEST_F(DesktopWindowsTest, TheShowTheEditorAndItsToolWindowsOpenWholeOnTheScreen) {
  addFour();
  runShow("slideShowButton", [&](SlideShowWindow* show) {
    EXPECT_TRUE(frameOnScreen(show));
    // The window is as large as the area allows: a portrait photo is not cut.
    const QRect area = show->screen()->availableGeometry();
    EXPECT_GE(show->frameGeometry().height(), area.height() - 2);
    saveScreenshot(*show, "slide-show-on-screen");
  });
  runShow("batchFilterButton", [&](SlideShowWindow* show) {
    auto* editor = qobject_cast<FilterEditorWindow*>(show);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(frameOnScreen(show));
    // The magnifier opens beside the spot clicked, below the editor's menus.
    const imaging::ViewPlacement placed = show->pictureView()->placement();
    const QPoint spot(placed.x + placed.width / 3, placed.y + placed.height / 2);
    mouse(show->pictureView(), QEvent::MouseButtonPress, spot, Qt::RightButton, Qt::RightButton);
    mouse(show->pictureView(), QEvent::MouseButtonRelease, spot, Qt::RightButton, Qt::NoButton);
    enhance::ui::BlemishMagnifier* magnifier = editor->magnifier();
    ASSERT_TRUE(magnifier->isVisible());
    EXPECT_TRUE(frameOnScreen(magnifier));
    auto* menus = show->findChild<QMenuBar*>(QStringLiteral("editorMenus"));
    ASSERT_NE(menus, nullptr);
    EXPECT_GE(magnifier->frameGeometry().top(), menus->mapToGlobal(QPoint(0, menus->height())).y());
    EXPECT_FALSE(magnifier->frameGeometry().contains(show->pictureView()->mapToGlobal(spot)));
    // A spot clicked in it opens the list beside it, title bar on the screen.
    QWidget* area = magnifier->area();
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    ASSERT_TRUE(editor->blemishList()->isVisible());
    EXPECT_TRUE(frameOnScreen(editor->blemishList()));
    magnifier->close();
  });
}

TEST_F(DesktopWindowsTest, DetailsFromTheShowOpenAboveItAndTakeTheKeyboard) {
  addFour();
  runShow("slideShowButton", [&](SlideShowWindow* show) {
    QTest::mouseClick(in<QPushButton>(show, "detailsButton"), Qt::LeftButton);
    info::ui::InformationWindow* information = window->informationWindow();
    ASSERT_TRUE(information->isVisible());
    // A child of the modal show, so not blocked by it and kept above it.
    EXPECT_EQ(information->parentWidget(), show);
    EXPECT_TRUE(QTest::qWaitForWindowActive(information));
    EXPECT_TRUE(frameOnScreen(information));
    information->close();
  });
  // Closed, it belongs to the main window again and opens there.
  EXPECT_EQ(window->informationWindow()->parentWidget(), window.get());
}

TEST_F(DesktopWindowsTest, ASavedEditorPlaceOffTheScreenAndTheDropBoxAtTheCornerOpenOnIt) {
  addFour();
  window->document().changeSettings([](persist::Settings& s) { s.pageEditorWindow = {-300, -200, 5000, 4000}; });
  inEditor([&](PageEditorWindow* editor) {
    const QRect area = editor->screen()->availableGeometry();
    if (editor->minimumWidth() < area.width() && editor->minimumHeight() < area.height()) {
      EXPECT_TRUE(frameOnScreen(editor));
    } else {
      // A test screen smaller than the window's least size: its title bar
      // at least is on the screen.
      EXPECT_TRUE(area.contains(editor->frameGeometry().topLeft()));
    }
  });
  auto* dropBox = window->findChild<queue::ui::DropBoxWindow*>(QStringLiteral("dropBoxWindow"));
  ASSERT_NE(dropBox, nullptr);
  dropBox->openAt(window->screen()->availableGeometry().topLeft() + QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dropBox));
  EXPECT_TRUE(frameOnScreen(dropBox));
  dropBox->close();
}

// --- The full screen's shape ---

TEST_F(DesktopWindowsTest, FullScreenTakesTheScreensOwnShapeUnlessAnAspectWasMeasured) {
  addFour();
  const QSizeF physical = window->screen()->physicalSize();
  ASSERT_GT(physical.height(), 0) << "the test screen reports no physical size";
  // The test screen's pixels are square: its physical shape is its pixel shape.
  runShow("slideShowButton", [&](SlideShowWindow* show) {
    EXPECT_EQ(in<QPushButton>(show, "aspectButton")->text(),
              QString::number(physical.width() / physical.height(), 'f', 2));
    show->showFullScreen();
    viewer::ui::FullScreenView* full = show->fullScreenView();
    ASSERT_TRUE(full->isVisible());
    // 640 x 480 keeps its proportions: a circle stays round.
    EXPECT_NEAR(static_cast<double>(full->placed().width()) / full->placed().height(), 640.0 / 480.0, 0.01);
    full->close();
  });
  // A measured aspect wins over the screen's own.
  window->document().changeSettings([](persist::Settings& s) { s.screenAspect = 1.60; });
  runShow("slideShowButton", [&](SlideShowWindow* show) {
    EXPECT_EQ(in<QPushButton>(show, "aspectButton")->text(), QStringLiteral("1.60"));
    show->showFullScreen();
    viewer::ui::FullScreenView* full = show->fullScreenView();
    const QRect screen = full->geometry();
    const viewer::ScreenRect expected = viewer::fullScreenRect(640, 480, screen.width(), screen.height(), 1.60);
    EXPECT_EQ(full->placed(), QRect(expected.left, expected.top, expected.width, expected.height));
    full->close();
  });
  EXPECT_DOUBLE_EQ(window->currentSettings().screenAspect, 1.60);
}

// --- Keys ---

TEST_F(DesktopWindowsTest, PageKeysTurnThePagesFromTheQueueAndFromThePage) {
  threePages();
  auto* pageBox = child<QComboBox>("pageBox");
  auto* queueList = child<QListWidget>("queueList");
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("3"));
  queueList->setFocus();
  QTest::keyClick(queueList, Qt::Key_PageUp);
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("2"));
  // The list shows the page's line as the current one, without marking it.
  EXPECT_EQ(queueList->currentRow(), 1);
  EXPECT_EQ(window->printQueue().selectedCount(), 0);
  QTest::keyClick(queueList, Qt::Key_PageUp);
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("1"));
  QTest::keyClick(queueList, Qt::Key_PageDown);
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("2"));
  auto* page = child<queue::ui::PagePreviewWidget>("samplePage");
  page->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(page->hasFocus());
  QTest::keyClick(page, Qt::Key_PageDown);
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("3"));
  QTest::keyClick(page, Qt::Key_PageUp);
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("2"));
}

TEST_F(DesktopWindowsTest, RedoAsTheEditorsMenuShowsIt) {
  addFour();
  inEditor([&](PageEditorWindow* editor) {
    QAction* redo = nullptr;
    QAction* larger = nullptr;
    for (QAction* action : editor->pageMenu()->actions()) {
      const QString text = QString(action->text()).remove(QLatin1Char('&'));
      if (text == QStringLiteral("Redo")) redo = action;
      if (text == QStringLiteral("LARGER")) larger = action;
    }
    ASSERT_NE(redo, nullptr);
    ASSERT_NE(larger, nullptr);
    // The menu shows Ctrl+Shift+Z; every key of the action is bound once
    // (a key bound twice triggers nothing), the desktop's own ones among them.
    EXPECT_EQ(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    const QList<QKeySequence> keys = redo->shortcuts();
    EXPECT_EQ(QSet<QKeySequence>(keys.begin(), keys.end()).size(), keys.size());
    for (const QKeySequence& desktop : QKeySequence::keyBindings(QKeySequence::Redo)) {
      EXPECT_TRUE(keys.contains(desktop)) << desktop.toString().toStdString();
    }
    const int selected = editor->selected();
    const int32_t before = window->printQueue().entry(selected).placement.spanX();
    larger->trigger();
    settle(editor);
    const int32_t enlarged = window->printQueue().entry(selected).placement.spanX();
    ASSERT_GT(enlarged, before);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    settle(editor);
    EXPECT_EQ(window->printQueue().entry(selected).placement.spanX(), before);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle(editor);
    EXPECT_EQ(window->printQueue().entry(selected).placement.spanX(), enlarged);
  });
}

TEST_F(DesktopWindowsTest, ArrowsAndSpaceStepTheShowWhateverButtonHasTheFocus) {
  addFour();
  runShow("slideShowButton", [&](SlideShowWindow* show) {
    auto* done = in<QPushButton>(show, "doneButton");
    // The show opens with the picture focused, not the button used last.
    EXPECT_EQ(QApplication::focusWidget(), show->pictureView());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(show->currentIndex(), 1);
    done->setFocus();
    QTest::keyClick(done, Qt::Key_Right);
    EXPECT_EQ(show->currentIndex(), 2);
    EXPECT_TRUE(done->hasFocus());
    auto* thumbs = in<QRadioButton>(show, "thumbsView");
    auto* images = in<QRadioButton>(show, "imagesView");
    const bool thumbsBefore = thumbs->isChecked();
    const bool imagesBefore = images->isChecked();
    thumbs->setFocus();
    QTest::keyClick(thumbs, Qt::Key_Left);
    EXPECT_EQ(show->currentIndex(), 1);
    QTest::keyClick(thumbs, Qt::Key_Space);
    EXPECT_EQ(show->currentIndex(), 2);
    QTest::keyClick(thumbs, Qt::Key_Down);
    EXPECT_EQ(show->currentIndex(), 3);
    QTest::keyClick(thumbs, Qt::Key_Up);
    EXPECT_EQ(show->currentIndex(), 2);
    EXPECT_EQ(thumbs->isChecked(), thumbsBefore);
    EXPECT_EQ(images->isChecked(), imagesBefore);
    EXPECT_TRUE(thumbs->hasFocus());
  });
  // The filter editor's sliders keep their arrows.
  runShow("batchFilterButton", [&](SlideShowWindow* show) {
    auto* editor = qobject_cast<FilterEditorWindow*>(show);
    ASSERT_NE(editor, nullptr);
    auto* sharpen = in<QSlider>(show, "sharpenSlider");
    sharpen->setFocus();
    const int before = sharpen->value();
    QTest::keyClick(sharpen, Qt::Key_PageUp);
    EXPECT_GT(sharpen->value(), before);
    EXPECT_EQ(show->currentIndex(), 0);
    in<QPushButton>(show, "nextSlide")->setFocus();
    // Leaving the changed filter asks about it first.
    ASSERT_TRUE(editor->hasUnappliedChanges());
    answerMessageBox(QStringLiteral("No"), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(show->currentIndex(), 1);
  });
}

// --- What a screen reader hears ---

TEST_F(DesktopWindowsTest, TheStatusLineAndTheQueueLinesAreReadWithTheirTexts) {
  auto* status = child<QLabel>("status");
  QAccessibleInterface* statusAccessible = QAccessible::queryAccessibleInterface(status);
  ASSERT_NE(statusAccessible, nullptr);
  EXPECT_FALSE(statusAccessible->text(QAccessible::Name).isEmpty());
  // The threshold above every photo's resolution: all print soft.
  window->document().changeSettings([](persist::Settings& s) { s.interpolationThreshold = 5000; });
  addFour();
  // The name follows the text.
  ASSERT_FALSE(status->text().isEmpty());
  EXPECT_TRUE(statusAccessible->text(QAccessible::Name).contains(status->text()));
  EXPECT_EQ(statusAccessible->text(QAccessible::Description), status->text());

  auto* queueList = child<QListWidget>("queueList");
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(queueList);
  ASSERT_NE(list, nullptr);
  QStringList heard;
  for (int i = 0; i < list->childCount(); ++i) heard << nameOf(list->child(i));
  const QString first = QString::fromStdString(window->printQueue().entry(1).line);
  const auto line = std::find_if(heard.begin(), heard.end(), [&](const QString& h) { return h.startsWith(first); });
  ASSERT_NE(line, heard.end()) << heard.join('|').toStdString();
  EXPECT_TRUE(line->contains(QStringLiteral(" ppi (soft)"))) << line->toStdString();
  // The line itself stays as the queue keeps it.
  EXPECT_EQ(queueList->item(0)->text(), first);
}

TEST_F(DesktopWindowsTest, ThePicturesOfThePagesAndTheDropBoxSizesAreReadOut) {
  addFour();
  choosePage(QStringLiteral("1"));
  auto* page = child<queue::ui::PagePreviewWidget>("samplePage");
  const queue::PrintQueue& queue = window->printQueue();
  const queue::PrintQueue::Range range = queue.pageRange(1);
  const std::vector<QAccessibleInterface*> onPage = picturesOf(page);
  ASSERT_EQ(static_cast<int>(onPage.size()), range.last - range.first + 1);
  for (QAccessibleInterface* picture : onPage) {
    SCOPED_TRACE(nameOf(picture).toStdString());
    EXPECT_TRUE(nameOf(picture).endsWith(QStringLiteral(".jpg")));
    const QString description = picture->text(QAccessible::Description);
    EXPECT_TRUE(description.contains(QStringLiteral(" in., ")) && description.contains(QStringLiteral("from the top")))
        << description.toStdString();
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_TRUE(page->rect().translated(page->mapToGlobal(QPoint(0, 0))).contains(picture->rect()));
  }
  EXPECT_EQ(nameOf(onPage.front()), QStringLiteral("a_land.jpg"));

  inEditor([&](PageEditorWindow* editor) {
    const std::vector<QAccessibleInterface*> edited = picturesOf(editor->canvas());
    ASSERT_EQ(edited.size(), editor->canvas()->rects().size());
    EXPECT_EQ(nameOf(edited.front()), QStringLiteral("a_land.jpg"));
    EXPECT_TRUE(edited.front()->text(QAccessible::Description).endsWith(QStringLiteral(", selected")));
    // The pop-up menu is in the tree: its parent lists it among its children
    // and leads up to the editor.
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(editor->pageMenu());
    ASSERT_NE(menu, nullptr);
    QAccessibleInterface* parent = menu->parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_GE(parent->indexOfChild(menu), 0);
    bool reachesEditor = false;
    for (QAccessibleInterface* up = parent; up && !reachesEditor; up = up->parent()) {
      reachesEditor = up->object() == editor;
      if (up->role() == QAccessible::Application) break;
    }
    EXPECT_TRUE(reachesEditor);
  });

  auto* dropBox = window->findChild<queue::ui::DropBoxWindow*>(QStringLiteral("dropBoxWindow"));
  ASSERT_NE(dropBox, nullptr);
  const std::vector<QAccessibleInterface*> sizes = picturesOf(dropBox);
  // Nine sizes, none square by default: a portrait and a landscape part each.
  ASSERT_EQ(sizes.size(), 18u);
  QStringList names;
  for (QAccessibleInterface* size : sizes) {
    names << nameOf(size);
    EXPECT_FALSE(size->text(QAccessible::Description).isEmpty());
  }
  EXPECT_TRUE(names.contains(QStringLiteral("4.00 x 6.00 in. portrait"))) << names.join('|').toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("6.00 x 4.00 in. landscape")));
}

// --- The editor's captions and the queue's long paths ---

TEST_F(DesktopWindowsTest, TheEditorDrawsAnAnnotationAsItPrints) {
  addFour();
  ASSERT_FALSE(window->layoutState().printInformation);
  ASSERT_TRUE(window->document().setAnnotation(1, "WEDDING 2026"));
  choosePage(QStringLiteral("1"));
  inEditor([&](PageEditorWindow* editor) {
    const QImage page = editor->canvas()->image();
    const QRect rect = queue::ui::toQRect(editor->canvas()->rects().at(0));
    // The band under the picture is one caption high at the page's scale.
    const queue::PrinterMetrics& metrics = window->printerMetrics();
    const int band = std::max(2, metrics.captionHeight * (page.height() - 5) / metrics.pageHeight);
    int black = 0;
    for (int y = rect.bottom() - band + 1; y < rect.bottom(); ++y) {
      for (int x = rect.left() + 1; x < rect.right(); ++x) {
        const QColor c = page.pixelColor(x, y);
        if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++black;
      }
    }
    EXPECT_GT(black, 5) << "the annotation band is blank";
    saveScreenshot(*editor, "editor-annotation");
  });
}

TEST(QueueLineShown, TheFolderGivesWayBeforeTheNameAndTheSize) {
  const QFontMetrics metrics(QApplication::font());
  const QString line = QStringLiteral(
      "/home/photographer/Pictures/Events/2026-12-05 Wedding of Anna and Tom/card 2/DSC_0412.JPG <4.00 x 6.00>");
  EXPECT_EQ(queue::ui::shownQueueLine(line, metrics, metrics.horizontalAdvance(line) + 10), line);
  const int width = metrics.horizontalAdvance(QStringLiteral("/home/pho.../DSC_0412.JPG <4.00 x 6.00>")) + 4;
  const QString shown = queue::ui::shownQueueLine(line, metrics, width);
  EXPECT_LE(metrics.horizontalAdvance(shown), width);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/h"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/DSC_0412.JPG <4.00 x 6.00>"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  // Narrower still: the name is shortened in its middle, the size stays.
  const int narrow = metrics.horizontalAdvance(QStringLiteral("DSC_04... <4.00 x 6.00>"));
  const QString narrowShown = queue::ui::shownQueueLine(line, metrics, narrow);
  EXPECT_LE(metrics.horizontalAdvance(narrowShown), narrow);
  EXPECT_TRUE(narrowShown.endsWith(QStringLiteral(" <4.00 x 6.00>"))) << narrowShown.toStdString();
}

TEST_F(DesktopWindowsTest, AQueueLinesTipHoldsTheWholePath) {
  addFour();
  auto* queueList = child<QListWidget>("queueList");
  const QString tip = queueList->item(0)->data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.startsWith(QString::fromStdString((photos / "a_land.jpg").string()))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("pixels per inch")));
}

}  // namespace
}  // namespace lumora::app
