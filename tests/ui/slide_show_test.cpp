// The slide show opened from the main window's "Slide Show" button and
// driven with its buttons, keys and timer.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>

#include "info/ui/information_window.h"
#include "ui/main_window_fixture.h"
#include "viewer/display_rules.h"
#include "viewer/ui/calibration_windows.h"
#include "viewer/ui/full_screen_view.h"
#include "viewer/ui/slide_show_options_window.h"
#include "viewer/ui/slide_show_window.h"

namespace lumora::app {
namespace {

using namespace lumora::app::test;
using viewer::ui::SlideShowWindow;

class SlideShowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Windowed, by hand, without the options window first.
    window->document().changeSettings([](persist::Settings& s) {
      s.showSlideShowOptions = false;
      s.slideShowFullScreen = false;
      s.userAdvance = true;
      // With slide numbers stamped, each caption ends with the slide's number, as in "Image 1 of 4
      // 1".
      s.stampSlideNumber = true;
      s.stampDateTime = false;
    });
  }

  // Queue entries 1 to 4 are these files in this order, which the index checks in the tests rely
  // on.
  void addFour() {
    selectFiles({"a_land.jpg", "b_port.jpg", "c_land.jpg", "d_port.jpg"});
    QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
    ASSERT_EQ(window->printQueue().entryCount(), 4);
  }

  // Starts the show with the button and runs `act` once it shows its first
  // picture; the show ends when `act` returns unless it ended it.
  void runShow(const std::function<void(SlideShowWindow*)>& act) {
    // If the show never becomes ready, the handler never runs, acted stays false and the test
    // fails.
    bool acted = false;
    whenModal<SlideShowWindow>(
        [&](SlideShowWindow* show) {
          act(show);
          acted = true;
          // Done is clicked only if act did not end the show itself, as the full-screen Exit item
          // does.
          if (show->isVisible()) show->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
        },
        300, [](SlideShowWindow* show) { return !show->caption().isEmpty(); });
    // The click runs the modal show and returns only after it closes, so acted can be checked
    // afterwards.
    child<QPushButton>("slideShowButton")->click();
    EXPECT_TRUE(acted);
  }

  template <typename T>
  static T* in(SlideShowWindow* show, const char* name) {
    // A missing widget is reported by its name and comes back as null.
    T* found = show->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

TEST_F(SlideShowTest, StepsThroughTheQueueWithButtonsAndKeys) {
  addFour();
  auto* slideShow = child<QPushButton>("slideShowButton");
  ASSERT_TRUE(slideShow->isEnabled());
  runShow([&](SlideShowWindow* show) {
    EXPECT_EQ(show->windowTitle(), QStringLiteral("Slide Show"));
    // The caption gives the file name, its pixel size and its place in the queue, then the stamped
    // slide number.
    EXPECT_EQ(show->caption(), QStringLiteral("a_land.jpg (640 x 480), Image 1 of 4 1"));
    EXPECT_FALSE(in<QPushButton>(show, "previousSlide")->isEnabled());
    QTest::mouseClick(in<QPushButton>(show, "nextSlide"), Qt::LeftButton);
    EXPECT_EQ(show->caption(), QStringLiteral("b_port.jpg (480 x 640), Image 2 of 4 2"));
    // The portrait photo shows upright in its own proportions.
    const QImage& shown = show->pictureView()->picture();
    EXPECT_GT(shown.height(), shown.width());
    saveScreenshot(*show, "slide-show");
    // The readouts tell the image pixel under the pointer and its colour.
    const imaging::ViewPlacement placed = show->pictureView()->placement();
    // The centre of the placed picture in the view's own coordinates, which is where the move
    // event is sent.
    const QPointF centre(placed.x + placed.width / 2, placed.y + placed.height / 2);
    QMouseEvent move(QEvent::MouseMove, centre, show->pictureView()->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(show->pictureView(), &move);
    // The centre of the 480 x 640 portrait photo is close to pixel (240, 320).
    EXPECT_NEAR(in<QLabel>(show, "pixelX")->text().toInt(), 240, 2);
    EXPECT_NEAR(in<QLabel>(show, "pixelY")->text().toInt(), 320, 2);
    // The readout is four characters long although the value is about 240.
    EXPECT_EQ(in<QLabel>(show, "pixelX")->text().size(), 4);
    EXPECT_NEAR(in<QLabel>(show, "colourG")->text().toInt(), 160, 8);
    EXPECT_NEAR(in<QLabel>(show, "colourR")->text().toInt(), 40, 8);
    QTest::keyClick(show, Qt::Key_Right);
    // Right and Space each step forward one slide, from index 1 to index 3.
    QTest::keyClick(show, Qt::Key_Space);
    // currentIndex counts from zero, so 3 is the fourth and last entry.
    EXPECT_EQ(show->currentIndex(), 3);
    EXPECT_FALSE(in<QPushButton>(show, "nextSlide")->isEnabled());
    QTest::keyClick(show, Qt::Key_Right);  // nothing after the last
    EXPECT_EQ(show->currentIndex(), 3);
    QTest::keyClick(show, Qt::Key_Left);
    EXPECT_EQ(show->currentIndex(), 2);
    // "R. Left" turns the view only.
    const QSize before = show->pictureView()->picture().size();
    QTest::mouseClick(in<QPushButton>(show, "turnLeft"), Qt::LeftButton);
    // A quarter turn swaps the width and height of the shown picture.
    EXPECT_EQ(show->pictureView()->picture().size(), before.transposed());
  });
  EXPECT_EQ(window->printQueue().entryCount(), 4);  // nothing unchecked, nothing removed
}

TEST_F(SlideShowTest, UncheckedEntriesLeaveTheQueueOnlyAfterTheQuestion) {
  addFour();
  // Entry 2 is selected before the show: it starts there, still in the queue.
  window->document().setSelected({2});
  // Layout passes are counted before the show, so the removal's own layouts can be counted
  // afterwards.
  const int passes = window->document().layoutPasses();
  QString asked;
  runShow([&](SlideShowWindow* show) {
    EXPECT_EQ(show->currentIndex(), 1);
    auto* inQueue = in<QCheckBox>(show, "inQueue");
    EXPECT_TRUE(inQueue->isChecked());
    QTest::mouseClick(in<QPushButton>(show, "nextSlide"), Qt::LeftButton);
    ASSERT_TRUE(inQueue->isChecked());
    // Unchecking only marks entry 3; it leaves the queue when the show ends and the question is
    // answered Yes.
    inQueue->click();  // image 3 out
    EXPECT_FALSE(inQueue->isChecked());
    // The question comes up when the show closes, so its answer is arranged inside the handler,
    // before Done is clicked.
    answerMessageBox(QStringLiteral("Yes"), &asked);
  });
  EXPECT_TRUE(asked.startsWith(QStringLiteral("Remove 1 image from the queue?"))) << asked.toStdString();
  // Removing c_land.jpg moves d_port.jpg from position 4 to position 3.
  ASSERT_EQ(window->printQueue().entryCount(), 3);
  EXPECT_TRUE(window->printQueue().entry(2).fileName.ends_with("b_port.jpg"));
  EXPECT_TRUE(window->printQueue().entry(3).fileName.ends_with("d_port.jpg"));
  EXPECT_EQ(window->document().layoutPasses() - passes, 1);  // one removal, one layout

  // "No" keeps every photo, and the selection made before the show.
  window->document().setSelected({1});
  runShow([&](SlideShowWindow* show) {
    in<QCheckBox>(show, "inQueue")->click();
    QTest::mouseClick(in<QPushButton>(show, "nextSlide"), Qt::LeftButton);
    in<QCheckBox>(show, "inQueue")->click();
    answerMessageBox(QStringLiteral("No"), &asked);
  });
  EXPECT_TRUE(asked.startsWith(QStringLiteral("Remove 2 images from the queue?"))) << asked.toStdString();
  ASSERT_EQ(window->printQueue().entryCount(), 3);
  EXPECT_TRUE(window->printQueue().entry(1).selected);
  EXPECT_EQ(window->printQueue().selectedCount(), 1);
}

// Draws nothing; the job runs through every entry.
class SilentSurface : public print::PrintSurface {
 public:
  bool beginDocument() override { return true; }
  void endDocument() override {}
  void drawPicture(const imaging::Image&, const queue::Placement&) override {}
  void drawText(int32_t, int32_t, const std::string&) override {}
  // The width is the text's character count, which gives the job a width for any text it measures.
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()); }
  void drawFrame(const queue::Placement&) override {}
};

TEST_F(SlideShowTest, APrintJobLeavesNothingForTheShowToRemove) {
  addFour();
  window->document().setSelected({3});
  // The factory replaces the printer surface, so pressing Print runs the whole job against
  // SilentSurface.
  window->setSurfaceFactory([] { return std::make_unique<SilentSurface>(); });
  QTest::mouseClick(child<QPushButton>("printButton"), Qt::LeftButton);
  ASSERT_EQ(window->statusText(), QStringLiteral("Finished Printing"));
  // The job's progress marks are gone; the user's own choice is back.
  EXPECT_EQ(window->printQueue().selectedCount(), 1);
  EXPECT_TRUE(window->printQueue().entry(3).selected);

  bool everyPictureInQueue = true;
  runShow([&](SlideShowWindow* show) {
    // Before each step the current slide's box is read; once Next is disabled on the last slide,
    // the extra click does nothing.
    for (int step = 0; step < 4; ++step) {
      everyPictureInQueue = everyPictureInQueue && in<QCheckBox>(show, "inQueue")->isChecked();
      QTest::mouseClick(in<QPushButton>(show, "nextSlide"), Qt::LeftButton);
    }
  });
  EXPECT_TRUE(everyPictureInQueue);
  EXPECT_EQ(window->printQueue().entryCount(), 4);

  // The filter editor too opens with every picture in the queue.
  bool editorInQueue = false;
  // The batch filter button opens a SlideShowWindow as well, so the same readiness check applies.
  whenModal<SlideShowWindow>(
      [&](SlideShowWindow* show) {
        editorInQueue = in<QCheckBox>(show, "inQueue")->isChecked();
        show->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
      },
      300, [](SlideShowWindow* show) { return !show->caption().isEmpty(); });
  child<QPushButton>("batchFilterButton")->click();
  EXPECT_TRUE(editorInQueue);
  EXPECT_EQ(window->printQueue().entryCount(), 4);
}

TEST_F(SlideShowTest, AQueueOfOneHasNoStepsAndNoTimer) {
  window->document().changeSettings([](persist::Settings& s) {
    s.userAdvance = false;
    // With userAdvance off the timer advances slides, using the display time set here.
    s.displayForText = "1";
  });
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  runShow([&](SlideShowWindow* show) {
    EXPECT_FALSE(in<QPushButton>(show, "previousSlide")->isEnabled());
    EXPECT_FALSE(in<QPushButton>(show, "nextSlide")->isEnabled());
    // qWait runs the event loop for 1300 ms, which gives any timer the chance to fire; the index
    // must still be 0.
    QTest::qWait(1300);
    EXPECT_EQ(show->currentIndex(), 0);
  });
}

TEST_F(SlideShowTest, AutoAdvanceWrapsFromTheLastToTheFirst) {
  window->document().changeSettings([](persist::Settings& s) {
    s.userAdvance = false;
    s.nextSlideOrder = true;
    s.displayForText = "1";
  });
  addFour();
  // Entry 4 is index 3, the last slide, so the timer's next step has to wrap.
  window->document().setSelected({4});  // start on the last
  runShow([&](SlideShowWindow* show) {
    EXPECT_EQ(show->currentIndex(), 3);
    EXPECT_TRUE(in<QCheckBox>(show, "inQueue")->isChecked());  // starting there is no removal
    // Polls for up to 3000 ms until the timer has moved from index 3 back to 0.
    QTRY_COMPARE_WITH_TIMEOUT(show->currentIndex(), 0, 3000);
  });
  EXPECT_EQ(window->printQueue().entryCount(), 4);
}

TEST_F(SlideShowTest, RightClickShowsThePictureFullScreenAndARightClickThereReturns) {
  addFour();
  runShow([&](SlideShowWindow* show) {
    QTest::mouseClick(show->pictureView(), Qt::RightButton, {}, show->pictureView()->rect().center());
    viewer::ui::FullScreenView* full = show->fullScreenView();
    ASSERT_TRUE(full->isVisible());
    const QRect screen = full->geometry();
    // 640 x 480 as large as fits, the screen's pixel shape corrected, centred.
    const QRect placed = full->placed();
    // The expected rectangle comes from fullScreenRect with the image size, the screen size and
    // the aspect that screenAspectFor gives for this view.
    const viewer::ScreenRect expected =
        viewer::fullScreenRect(640, 480, screen.width(), screen.height(), viewer::ui::screenAspectFor(*full, 1.33));
    EXPECT_EQ(placed, QRect(expected.left, expected.top, expected.width, expected.height));
    // QRect::right() is left + width - 1, so width - right() - 1 is the right margin; both margin
    // pairs must match within one pixel.
    EXPECT_LE(std::abs(placed.left() - (screen.width() - placed.right() - 1)), 1);
    EXPECT_LE(std::abs(placed.top() - (screen.height() - placed.bottom() - 1)), 1);
    EXPECT_FALSE(full->picture().isNull());
    saveScreenshot(*full, "full-screen");
    // Keys sent to the full-screen view step the show too, from index 0 to index 1.
    QTest::keyClick(full, Qt::Key_Right);  // steps there too
    EXPECT_EQ(show->currentIndex(), 1);
    QTest::mouseClick(full, Qt::RightButton, {}, full->rect().center());
    EXPECT_FALSE(full->isVisible());
    EXPECT_TRUE(show->isVisible());
  });
}

TEST_F(SlideShowTest, TheOptionsComeFirstWhenAskedAndCancelStopsTheShow) {
  window->document().changeSettings([](persist::Settings& s) { s.showSlideShowOptions = true; });
  addFour();
  bool started = false;
  whenModal<viewer::ui::SlideShowOptionsWindow>([](viewer::ui::SlideShowOptionsWindow* options) {
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Slide Show Options"));
    options->findChild<QPushButton*>(QStringLiteral("optionsCancel"))->click();
  });
  // After 1500 ms this looks for a show running as the active modal widget and closes it, so the
  // check cannot hang the test.
  QTimer::singleShot(1500, [&] {
    if (auto* show = qobject_cast<SlideShowWindow*>(QApplication::activeModalWidget())) {
      started = true;
      show->close();
    }
  });
  child<QPushButton>("slideShowButton")->click();
  // Waiting 1600 ms lets the timer's check run before started is read.
  QTest::qWait(1600);
  EXPECT_FALSE(started);

  // OK with "Date/Time" chosen: the show starts and stamps the file time.
  whenModal<viewer::ui::SlideShowOptionsWindow>([](viewer::ui::SlideShowOptionsWindow* options) {
    options->findChild<QCheckBox*>(QStringLiteral("stampDateTime"))->setChecked(true);
    options->findChild<QPushButton*>(QStringLiteral("optionsOk"))->click();
  });
  runShow([&](SlideShowWindow* show) {
    // After slide number 1 come two spaces and a date and time, which must end the caption.
    EXPECT_TRUE(
        show->caption().contains(QRegularExpression(QStringLiteral(" 1  \\d{4}:\\d{2}:\\d{2} \\d{2}:\\d{2}:\\d{2}$"))))
        << show->caption().toStdString();
  });
  // The choice made with OK is kept in the settings.
  EXPECT_TRUE(window->currentSettings().stampDateTime);
}

TEST_F(SlideShowTest, GammaAndAspectBoxesCalibrateTheDisplay) {
  addFour();
  runShow([&](SlideShowWindow* show) {
    auto* gamma = in<QPushButton>(show, "gammaButton");
    EXPECT_EQ(gamma->text(), QStringLiteral("1.00"));
    // Slid to 2.20 and cancelled: in force for this run, not saved.
    whenModal<viewer::ui::GammaWindow>([](viewer::ui::GammaWindow* calibrate) {
      EXPECT_EQ(calibrate->windowTitle(), QStringLiteral("Monitor Gamma Correction"));
      // The test expects slider value 88 to read as 2.20 on the gamma button.
      calibrate->findChild<QSlider*>(QStringLiteral("gammaSlider"))->setValue(88);
      calibrate->findChild<QPushButton*>(QStringLiteral("cancelGamma"))->click();
    });
    gamma->click();
    EXPECT_EQ(gamma->text(), QStringLiteral("2.20"));
    // The document uses 2.2 for this run while the saved settings keep 1.0 until Save is clicked.
    EXPECT_DOUBLE_EQ(window->document().monitorGamma(), 2.2);
    EXPECT_DOUBLE_EQ(window->currentSettings().monitorGamma, 1.0);
    whenModal<viewer::ui::GammaWindow>([](viewer::ui::GammaWindow* calibrate) {
      calibrate->findChild<QPushButton*>(QStringLiteral("saveGamma"))->click();
    });
    gamma->click();
    EXPECT_DOUBLE_EQ(window->currentSettings().monitorGamma, 2.2);

    whenModal<viewer::ui::AspectWindow>([](viewer::ui::AspectWindow* measure) {
      EXPECT_EQ(measure->windowTitle(), QStringLiteral("Set Screen Aspect Ratio"));
      const QList<QLineEdit*> boxes = measure->findChildren<QLineEdit*>();
      ASSERT_EQ(boxes.size(), 2);
      // 16 / 9 is 1.777..., which the button and the settings hold as 1.78.
      boxes[0]->setText(QStringLiteral("16"));
      boxes[1]->setText(QStringLiteral("9"));
      measure->findChild<QPushButton*>(QStringLiteral("saveAspect"))->click();
    });
    in<QPushButton>(show, "aspectButton")->click();
    EXPECT_EQ(in<QPushButton>(show, "aspectButton")->text(), QStringLiteral("1.78"));
  });
  EXPECT_DOUBLE_EQ(window->currentSettings().screenAspect, 1.78);
}

TEST_F(SlideShowTest, DetailsAndTheThumbnailMenuShowTheEmbeddedInformation) {
  addFour();
  runShow([&](SlideShowWindow* show) {
    QTest::mouseClick(in<QPushButton>(show, "detailsButton"), Qt::LeftButton);
    info::ui::InformationWindow* information = window->informationWindow();
    ASSERT_TRUE(information->isVisible());
    EXPECT_EQ(information->windowTitle(), QStringLiteral("Embedded Image Information"));
    // The window is not modal, so the show keeps running and it follows the show to the next
    // image.
    EXPECT_FALSE(information->isModal());
    EXPECT_EQ(information->valueOf("Name"), QStringLiteral("a_land.jpg"));
    saveScreenshot(*information, "information");
    // Open, it follows the show to the next image.
    show->showNext();
    EXPECT_EQ(information->valueOf("Name"), QStringLiteral("b_port.jpg"));
    information->close();
  });
  selectFiles({"c_land.jpg"});
  // Row 2 is the third file, c_land.jpg, whose size is 800 x 600.
  child<QListWidget>("fileList")->setCurrentRow(2);
  menuAction(QStringLiteral("Display Image Info (current thumb)"))->trigger();
  ASSERT_TRUE(window->informationWindow()->isVisible());
  EXPECT_EQ(window->informationWindow()->valueOf("Name"), QStringLiteral("c_land.jpg"));
  EXPECT_EQ(window->informationWindow()->valueOf("Resolution"), QStringLiteral("800 x 600"));
  window->informationWindow()->close();
}

TEST_F(SlideShowTest, AFullScreenRandomShowStartsAtARandomPictureWithItsMenu) {
  window->document().changeSettings([](persist::Settings& s) {
    s.slideShowFullScreen = true;
    s.nextSlideOrder = false;
  });
  addFour();
  // With four entries the random choice gives 4 - 2 = 2, so the show starts at index 2.
  window->slideShow()->setRandom([](int count) { return count - 2; });
  runShow([&](SlideShowWindow* show) {
    EXPECT_EQ(show->currentIndex(), 2);
    viewer::ui::FullScreenView* full = show->fullScreenView();
    ASSERT_TRUE(full->isVisible());
    EXPECT_TRUE(full->windowFlags().testFlag(Qt::FramelessWindowHint));
    QStringList enabled;
    for (QAction* item : full->menu()->actions()) {
      if (item->isEnabled()) enabled << item->text().remove('&');
    }
    // Exactly these three items are enabled, and the triggers below take "Next" and "Exit" by
    // their places in the menu.
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("Previous"), QStringLiteral("Next"), QStringLiteral("Exit")}));
    full->menu()->actions().at(1)->trigger();  // "Next"
    EXPECT_EQ(show->currentIndex(), 3);
    full->menu()->actions().at(2)->trigger();  // "Exit" ends the show
    EXPECT_FALSE(full->isVisible());
    EXPECT_FALSE(show->isVisible());
  });
}

TEST_F(SlideShowTest, TheSlideShowButtonWaitsForAQueue) {
  EXPECT_FALSE(child<QPushButton>("slideShowButton")->isEnabled());
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  EXPECT_TRUE(child<QPushButton>("slideShowButton")->isEnabled());
}

TEST_F(SlideShowTest, TheSoftProofShowsTheSlideInThePrintersColours) {
  addFour();
  const fs::path profile = fs::path(LUMORA_FIXTURES_DIR) / "colour" / "small-gamut-printer.icc";
  // The show is set up to proof against a small-gamut printer profile.
  ASSERT_TRUE(window->document().setPrinterColour({profile}).ok());
  runShow([&](SlideShowWindow* show) {
    const auto centre = [show] {
      const QImage& shown = show->pictureView()->picture();
      return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    const QColor plain = centre();  // the red photo
    auto* proof = in<QCheckBox>(show, "softProof");
    ASSERT_TRUE(proof->isEnabled());
    proof->click();
    const QColor proofed = centre();
    // Proofing must narrow the red photo's lead of red over green by more than 20.
    EXPECT_LT(proofed.red() - proofed.green(), plain.red() - plain.green() - 20)
        << plain.name().toStdString() << " " << proofed.name().toStdString();
    proof->click();
    // Turning the proof off brings back exactly the colour shown before.
    EXPECT_EQ(centre(), plain);
  });
}

}  // namespace
}  // namespace lumora::app
