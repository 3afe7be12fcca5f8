// The slide show's editing mode opened with "Batch Filter": the filter
// panel with live refiltering, the crop frame, filter files loaded and
// saved, the question about unapplied changes, the filter application
// window, the lossless transforms and the blemish windows.

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTableWidget>
#include <fstream>

#include "enhance/filter_file.h"
#include "enhance/ui/blemish_windows.h"
#include "enhance/ui/filter_application_window.h"
#include "ui/main_window_fixture.h"
#include "viewer/ui/filter_editor_window.h"
#include "viewer/ui/filter_panel.h"

namespace lumora::app {
namespace {

using namespace lumora::app::test;
using enhance::ui::FilterApplicationWindow;
using viewer::ui::FilterEditorWindow;

// Test fixture built on the main-window fixture. Its helpers queue photos, drive the editor opened
// by the batchFilterButton, pre-register answers for message boxes, and send mouse events straight
// to widgets. Each test does its checking inside the callback it hands to runEditor, because that
// callback runs while the editor is up.
class FilterEditorTest : public MainWindowTest {
 protected:
  // Paths are built under the fixture's photos folder. The assertion requires every name to be
  // added, so a file that is not counted as added fails here. ASSERT_EQ inside a void helper ends
  // only this helper, not the calling test.
  void addFiles(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back((photos / name).string());
    ASSERT_EQ(window->document().addFiles(paths, 1).added, static_cast<int>(names.size()));
  }

  // Opens the editor with the button and runs `act` once it shows its
  // first picture; the editor closes when `act` returns unless it did.
  void runEditor(const std::function<void(FilterEditorWindow*)>& act) {
    // Set only after act returns, so the check after the click shows whether the handler ran at
    // all.
    bool acted = false;
    // The handler is registered before the button is clicked. The predicate holds it back until
    // the caption is non-empty, so act never sees an editor that has not yet loaded its first
    // picture.
    whenModal<FilterEditorWindow>(
        [&](FilterEditorWindow* show) {
          act(show);
          acted = true;
          // If act already closed the editor, for example through Done, clicking again is skipped.
          if (show->isVisible()) {
            // Leaving asks about changes not applied: answer No.
            if (show->hasUnappliedChanges()) answerNext(QMessageBox::No);
            // The "No" answer is registered before this click because Done raises the question
            // synchronously.
            show->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
          }
        },
        300, [](FilterEditorWindow* show) { return !show->caption().isEmpty(); });
    // The editor's whole life, including act and its closing, runs before this click returns;
    // EXPECT_TRUE(acted) depends on that.
    child<QPushButton>("batchFilterButton")->click();
    EXPECT_TRUE(acted);
  }

  // Answers the next message box with `button`, keeping its text.
  void answerNext(QMessageBox::StandardButton button, QString* text = nullptr) {
    // Only registers a handler, so it must be called before the action that shows the box.
    // `button` and `text` are captured by value; `text` must point at a string that is still alive
    // when the box appears, such as a local in the same callback.
    whenModal<QMessageBox>([button, text](QMessageBox* box) {
      if (text) *text = box->text();
      box->button(button)->click();
    });
  }

  // Looks up a named child of any widget, including the editor and the application window, which
  // the fixture's own child helper does not cover.
  template <typename T>
  static T* in(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    // EXPECT_NE records a failure tagged with the child's name and still returns what was found,
    // so the test keeps running.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // `at` is in the target's own coordinates; the global position is mapped from it. `button` is
  // the button that changed and `held` the buttons down after the event: a release passes
  // LeftButton with NoButton held.
  static void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget's handler has finished before the next line.
    QApplication::sendEvent(target, &event);
  }

  // Drags on the picture from one point of the shown picture to another.
  static void dragOnPicture(FilterEditorWindow* show, QPointF fromFraction, QPointF toFraction) {
    // The view is looked up once; the placement is read once before the drag, so all four points
    // use the same picture rectangle.
    QWidget* view = show->pictureView();
    const imaging::ViewPlacement placed = show->pictureView()->placement();
    // Turns a fraction of the shown picture into view pixels. With placement x = 20 and width =
    // 400, fraction 0.25 gives 20 + 100 = 120. The cast truncates, which is why crop checks allow
    // a tolerance.
    const auto at = [&](QPointF f) {
      return QPoint(placed.x + static_cast<int>(f.x() * placed.width),
                    placed.y + static_cast<int>(f.y() * placed.height));
    };
    mouse(view, QEvent::MouseButtonPress, at(fromFraction), Qt::LeftButton, Qt::LeftButton);
    // A move halfway between the two points gives the drag an intermediate step before it reaches
    // the end point.
    mouse(view, QEvent::MouseMove, at((fromFraction + toFraction) / 2), Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, at(toFraction), Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, at(toFraction), Qt::LeftButton, Qt::NoButton);
  }

  // Types the name into the file dialog's name box and accepts it.
  static void typeFileName(QFileDialog* dialog, const QString& name) {
    // Depends on the dialog exposing its name box under that object name; ASSERT_NE stops only
    // this helper if it does not.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    // Calls the accept slot directly, as pressing the dialog's accept button would, without
    // needing a visible button.
    QMetaObject::invokeMethod(dialog, "accept");
  }

  // Searches every QAction under the editor, not only the menu bar's menus, and returns the first
  // match.
  static QAction* menuItem(FilterEditorWindow* show, const QString& text) {
    for (QAction* action : show->findChildren<QAction*>()) {
      // Mnemonic ampersands are stripped before comparing, so "&Mirror" matches "Mirror". The text
      // must otherwise match exactly.
      if (QString(action->text()).remove(QLatin1Char('&')) == text) return action;
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
    return nullptr;
  }
};

TEST_F(FilterEditorTest, SlidersBoxesAndLockedChannelsRefilterThePictureLive) {
  addFiles({"a_land.jpg", "b_port.jpg"});
  runEditor([&](FilterEditorWindow* show) {
    EXPECT_EQ(show->windowTitle(), QStringLiteral("Batch Filter"));
    EXPECT_TRUE(show->filterPanel()->isVisible());
    EXPECT_TRUE(in<QMenuBar>(show, "editorMenus")->isVisible());
    EXPECT_EQ(in<QLabel>(show, "slideCaption")->text().left(10), QStringLiteral("a_land.jpg"));
    auto* sharpen = in<QSlider>(show, "sharpenSlider");
    auto* sharpenText = in<QLineEdit>(show, "sharpenText");
    // Sharpen uses different scales in the slider and the text. Slider 50 reads as text "0",
    // slider 100 as "9", and typed "3" moves the slider to 67.
    EXPECT_EQ(sharpen->value(), 50);
    EXPECT_EQ(sharpenText->text(), QStringLiteral("0"));
    sharpen->setValue(100);
    EXPECT_EQ(sharpenText->text(), QStringLiteral("9"));
    // Cleared first so keyClicks produces "3" and not "93".
    sharpenText->clear();
    QTest::keyClicks(sharpenText, "3");
    EXPECT_EQ(sharpen->value(), 67);
    // Brightness up: the shown picture turns brighter at once.
    const QColor before = show->pictureView()->picture().pixelColor(10, 10);
    // Brightness slider 100 reads back as text "100".
    in<QSlider>(show, "brightnessSlider")->setValue(100);
    EXPECT_EQ(in<QLineEdit>(show, "brightnessText")->text(), QStringLiteral("100"));
    EXPECT_GT(show->pictureView()->picture().pixelColor(10, 10).red(), before.red() + 50);
    // "Original" shows the picture unfiltered, "Filtered" with the filter.
    in<QPushButton>(show, "originalButton")->click();
    EXPECT_EQ(show->pictureView()->picture().pixelColor(10, 10), before);
    in<QPushButton>(show, "filteredButton")->click();
    EXPECT_GT(show->pictureView()->picture().pixelColor(10, 10).red(), before.red() + 50);
    // Locked, one channel moves all six.
    in<QCheckBox>(show, "lockChannels")->click();
    // Slider 75 reads as text "50" in each of the six channels, red being the one moved.
    in<QSlider>(show, "redSlider")->setValue(75);
    for (const char* name : {"redText", "greenText", "blueText", "yellowText", "magentaText", "cyanText"}) {
      EXPECT_EQ(in<QLineEdit>(show, name)->text(), QStringLiteral("50")) << name;
    }
    EXPECT_TRUE(show->hasUnappliedChanges());
    // "Clear" goes back to the neutral filter.
    in<QPushButton>(show, "clearButton")->click();
    EXPECT_EQ(sharpen->value(), 50);
    EXPECT_EQ(in<QLineEdit>(show, "cyanText")->text(), QStringLiteral("0"));
    EXPECT_FALSE(show->hasUnappliedChanges());
  });
}

TEST_F(FilterEditorTest, CropNeedsAFrameAndTheDraggedFrameSetsTheCrop) {
  addFiles({"a_land.jpg"});
  runEditor([&](FilterEditorWindow* show) {
    auto* crop = in<QCheckBox>(show, "cropBox");
    QString error;
    // Registered before the click because checking the box with no frame raises this message at
    // once; the box then stays unchecked.
    answerNext(QMessageBox::Ok, &error);
    crop->click();
    EXPECT_EQ(error, QStringLiteral("You must define the area to crop first.\nClick and drag on the image using the "
                                    "mouse."));
    EXPECT_FALSE(crop->isChecked());
    // Dragging from (0.25, 0.2) to (0.75, 0.6) defines the frame and checks the box on its own.
    // The 0.02 tolerance covers the pixel truncation in dragOnPicture.
    dragOnPicture(show, {0.25, 0.2}, {0.75, 0.6});
    EXPECT_TRUE(crop->isChecked());
    const enhance::FilterParams params = show->filterPanel()->params();
    EXPECT_NEAR(params.cropLeft, 0.25, 0.02);
    EXPECT_NEAR(params.cropRight, 0.75, 0.02);
    EXPECT_NEAR(params.cropTop, 0.2, 0.02);
    EXPECT_NEAR(params.cropBottom, 0.6, 0.02);
    // The frame is drawn in black and white over the blue picture.
    const viewer::CropFrame frame = show->cropFrame();
    const QImage& shown = show->pictureView()->picture();
    // Samples the top edge one pixel right of the frame's left corner. The min calls allow for a
    // frame whose corners are stored in either order.
    const QColor edge = shown.pixelColor(std::min(frame.x1, frame.x2) + 1, std::min(frame.y1, frame.y2));
    // Equal red and blue means a grey, black or white pixel, not the blue picture beneath.
    EXPECT_EQ(edge.red(), edge.blue());
    saveScreenshot(*show, "filter-editor-crop");
    // A drag inside the frame moves it.
    dragOnPicture(show, {0.5, 0.4}, {0.6, 0.4});
    EXPECT_NEAR(show->filterPanel()->params().cropLeft, 0.35, 0.02);
    EXPECT_NEAR(show->filterPanel()->params().cropRight, 0.85, 0.02);
    EXPECT_NEAR(show->filterPanel()->params().cropTop, 0.2, 0.02);
    // Typing a rotation drops the frame: it no longer fits the picture.
    QTest::keyClicks(in<QLineEdit>(show, "rotationText"), "5");
    EXPECT_FALSE(crop->isChecked());
    EXPECT_FALSE(show->cropFrame().usable());
  });
}

TEST_F(FilterEditorTest, UnappliedChangesAreAskedAboutBeforeTheNextImage) {
  addFiles({"a_land.jpg", "b_port.jpg", "c_land.jpg"});
  // Path of the second photo, used later to check that its filter file was written.
  const std::string second = (photos / "b_port.jpg").string();
  runEditor([&](FilterEditorWindow* show) {
    // No: the filter is dropped and the next image shows.
    in<QSlider>(show, "contrastSlider")->setValue(80);
    QString question;
    // Registered before Next, which asks about the unapplied contrast change before moving on.
    answerNext(QMessageBox::No, &question);
    in<QPushButton>(show, "nextSlide")->click();
    EXPECT_TRUE(question.startsWith(QStringLiteral("You have not applied the current filter using the\n\"Apply\"")));
    // Editor indices count from 0, so 1 is the second photo.
    EXPECT_EQ(show->currentIndex(), 1);
    EXPECT_FALSE(enhance::hasFilterFile((photos / "a_land.jpg").string()));
    // Yes: the application window comes first; "Ok" associates the filter.
    in<QSlider>(show, "contrastSlider")->setValue(80);
    // Two handlers are queued in the order the windows appear: first the question, then the
    // application window that "Yes" opens.
    answerNext(QMessageBox::Yes);
    whenModal<FilterApplicationWindow>([](FilterApplicationWindow* apply) {
      EXPECT_TRUE(in<QRadioButton>(apply, "associateChoice")->isChecked());
      EXPECT_TRUE(in<QRadioButton>(apply, "scopeDisplayed")->isChecked());
      in<QPushButton>(apply, "applyOk")->click();
    });
    // The filter is associated with the second photo, the one displayed, before the editor moves
    // on to the third (index 2).
    in<QPushButton>(show, "nextSlide")->click();
    EXPECT_EQ(show->currentIndex(), 2);
    ASSERT_TRUE(enhance::hasFilterFile(second));
    // Back on it, the editor shows its filter, with nothing unapplied.
    in<QPushButton>(show, "previousSlide")->click();
    EXPECT_EQ(show->currentIndex(), 1);
    // The filter read back from the second photo's file shows slider 80 as text "60". Slider 50
    // reads as 0 and 100 as 100.
    EXPECT_EQ(in<QLineEdit>(show, "contrastText")->text(), QStringLiteral("60"));
    EXPECT_FALSE(show->hasUnappliedChanges());
  });
  // The queue line tells the filter.
  EXPECT_TRUE(queueLines().at(1).endsWith(QStringLiteral(" - filtered>")));
}

TEST_F(FilterEditorTest, FilterParametersAreSavedToAndLoadedFromAFile) {
  addFiles({"a_land.jpg"});
  // The file chosen by name below is expected in the startup folder, with the .flt extension added
  // to the typed "mine".
  const QString saved = QString::fromStdString((startup.path() / "mine.flt").string());
  runEditor([&](FilterEditorWindow* show) {
    // Green slider 90 reads as text "80"; the checks after loading expect both values back.
    in<QSlider>(show, "greenSlider")->setValue(90);
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
      // The save dialog is expected to open in the startup folder.
      EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(startup.path().string()));
      typeFileName(dialog, QStringLiteral("mine"));
    });
    menuItem(show, QStringLiteral("Save Current Parameters to File"))->trigger();
    ASSERT_TRUE(std::filesystem::exists(saved.toStdString()));
    in<QPushButton>(show, "clearButton")->click();
    EXPECT_EQ(in<QLineEdit>(show, "greenText")->text(), QStringLiteral("0"));
    // The full path is typed here, so loading does not depend on the folder the dialog opens in.
    whenModal<QFileDialog>([&](QFileDialog* dialog) { typeFileName(dialog, saved); });
    menuItem(show, QStringLiteral("Load Filter Parameters From File"))->trigger();
    EXPECT_EQ(in<QLineEdit>(show, "greenText")->text(), QStringLiteral("80"));
    EXPECT_EQ(in<QSlider>(show, "greenSlider")->value(), 90);
    // Loaded is not applied: the image has no filter yet.
    EXPECT_TRUE(show->hasUnappliedChanges());
    // Saved as the image's own filter file, it becomes the image's filter.
    const QString own = QString::fromStdString(enhance::filterFileOf((photos / "a_land.jpg").string()));
    whenModal<QFileDialog>([&](QFileDialog* dialog) { typeFileName(dialog, own); });
    menuItem(show, QStringLiteral("Save Current Parameters to File"))->trigger();
    ASSERT_TRUE(std::filesystem::exists(own.toStdString()));
  });
  // The queue line shows the filter once the editor has closed.
  EXPECT_EQ(window->printQueue().entry(1).line,
            queue::queueLine(window->printQueue().entry(1).fileName, window->printQueue().entry(1).placement,
                             window->document().metrics().dpiX, window->document().metrics().dpiY,
                             window->document().layout().unit, true));
}

TEST_F(FilterEditorTest, TheNeutralFilterMadeGlobalSwitchesTheOptionOn) {
  addFiles({"a_land.jpg", "b_port.jpg"});
  // The global filter option starts off, so the change after the run is the editor's doing.
  ASSERT_FALSE(window->document().settings().globalFilter);
  runEditor([&](FilterEditorWindow* show) {
    // No slider is moved, so the filter offered is the neutral one. The note about it shows and
    // the file save options stay hidden.
    whenModal<FilterApplicationWindow>([&](FilterApplicationWindow* apply) {
      EXPECT_TRUE(in<QLabel>(apply, "neutralNote")->isVisible());
      EXPECT_FALSE(in<QGroupBox>(apply, "fileSaveOptions")->isVisible());
      // "Save as:" is for new images only.
      EXPECT_FALSE(in<QRadioButton>(apply, "saveTiff")->isEnabled());
      in<QRadioButton>(apply, "createNewChoice")->click();
      // "Save as" choices become enabled only once new images are chosen.
      EXPECT_TRUE(in<QRadioButton>(apply, "saveTiff")->isEnabled());
      saveScreenshot(*apply, "filter-application");
      // The global choice is taken even though createNewChoice was clicked just before.
      in<QRadioButton>(apply, "globalChoice")->click();
      in<QPushButton>(apply, "applyOk")->click();
    });
    // The menu item opens the application window, whose handler was registered above.
    menuItem(show, QStringLiteral("Current Filter"))->trigger();
    // "1/1": one item processed out of one.
    EXPECT_EQ(show->applicationWindow()->progressText(), QStringLiteral("1/1"));
  });
  EXPECT_TRUE(window->document().settings().globalFilter);
  // Making the neutral filter global both sets the option and writes the global filter file into
  // the startup folder.
  EXPECT_TRUE(std::filesystem::exists(enhance::globalFilterFile(startup.path())));
}

TEST_F(FilterEditorTest, NewImagesForAllImagesAreWrittenAsTif) {
  addFiles({"a_land.jpg", "b_port.jpg"});
  runEditor([&](FilterEditorWindow* show) {
    // A non-neutral filter, so the application window offers its file options.
    in<QSlider>(show, "blueSlider")->setValue(70);
    whenModal<FilterApplicationWindow>([&](FilterApplicationWindow* apply) {
      in<QRadioButton>(apply, "scopeAll")->click();
      in<QRadioButton>(apply, "createNewChoice")->click();
      in<QRadioButton>(apply, "saveTiff")->click();
      in<QPushButton>(apply, "applyOk")->click();
    });
    menuItem(show, QStringLiteral("Current Filter"))->trigger();
    // After the run the window still shows the last progress, "2/2" for two images, and the action
    // text naming the last image processed.
    EXPECT_EQ(show->applicationWindow()->progressText(), QStringLiteral("2/2"));
    EXPECT_EQ(show->applicationWindow()->actionText(),
              QStringLiteral("Applying filter to ") + QString::fromStdString((photos / "b_port.jpg").string()));
  });
  // New images are written beside the originals, named with a "{L}" prefix and a .tif extension.
  EXPECT_TRUE(std::filesystem::exists(photos / "{L}a_land.tif"));
  EXPECT_TRUE(std::filesystem::exists(photos / "{L}b_port.tif"));
  // The folder was read again: the new files are listed.
  EXPECT_FALSE(child<QListWidget>("fileList")->findItems(QStringLiteral("{L}b_port.tif"), Qt::MatchExactly).isEmpty());
}

TEST_F(FilterEditorTest, FiltersAppliedAgainAndAgainLeaveEveryPrintSizeAsItWas) {
  addFiles({"a_land.jpg", "b_port.jpg", "c_land.jpg", "d_port.jpg"});
  // Snapshot of every queue line before any filter exists, for comparison after ten runs.
  const QStringList before = queueLines();
  for (int round = 1; round <= 10; ++round) {
    // Tags any failure with the round number, since all rounds run the same code.
    SCOPED_TRACE(round);
    runEditor([&](FilterEditorWindow* show) {
      // Brightness is 51 in round 1, rising to 60 in round 10. Each round therefore moves the
      // slider to a value the previous round did not set.
      in<QSlider>(show, "brightnessSlider")->setValue(50 + round);
      whenModal<FilterApplicationWindow>([&](FilterApplicationWindow* apply) {
        in<QRadioButton>(apply, "scopeDisplayed")->click();
        in<QRadioButton>(apply, "associateChoice")->click();
        in<QPushButton>(apply, "applyOk")->click();
      });
      menuItem(show, QStringLiteral("Current Filter"))->trigger();
    });
    // Each round associates the filter with the first photo, the one the editor opens on,
    // rewriting its filter file.
    ASSERT_TRUE(enhance::hasFilterFile((photos / "a_land.jpg").string()));
  }
  // Only the filtered mark of the first line may differ.
  QStringList after = queueLines();
  ASSERT_EQ(after.size(), before.size());
  // Removing the mark from the first line must reproduce it exactly; sizes, placements and every
  // other line must be unchanged.
  after[0].replace(QStringLiteral(" - filtered"), QString());
  EXPECT_EQ(after, before);
}

TEST_F(FilterEditorTest, AQueuedPhotoTurnedLosslesslyIsFittedToItsNewShape) {
  // With this fit mode, the placement must follow the rotated photo's new shape.
  ASSERT_TRUE(window->document().setFitMode(queue::FitMode::RotateBounds));
  addFiles({"a_land.jpg", "c_land.jpg"});
  // Entry 1 is a_land.jpg, landscape in the queue before the turn.
  const queue::Placement before = window->printQueue().entry(1).placement;
  ASSERT_GT(before.width(), before.height());
  runEditor([&](FilterEditorWindow* show) {
    whenModal<FilterApplicationWindow>([&](FilterApplicationWindow* apply) {
      in<QRadioButton>(apply, "scopeDisplayed")->click();
      // Overwrites the source file instead of creating a new one, so the queued photo itself
      // changes shape.
      in<QRadioButton>(apply, "transformOverwrite")->click();
      in<QPushButton>(apply, "applyOk")->click();
    });
    menuItem(show, QStringLiteral("Rotate right (CW 90)"))->trigger();
  });
  // After the turn the file itself reports a width of 480.
  ASSERT_EQ(codec.readFileInfo((photos / "a_land.jpg").string()).width, 480);
  // The run must not change the fit mode.
  ASSERT_EQ(window->layoutState().fitMode, queue::FitMode::RotateBounds);
  const queue::Placement after = window->printQueue().entry(1).placement;
  EXPECT_GT(after.height(), after.width());  // the portrait photo prints upright
  // The new height equals the old width: the same print turned a quarter, not rescaled.
  EXPECT_EQ(after.height(), before.width());
  // The printed size is taken from the first queue line; the message shows the line on failure.
  EXPECT_TRUE(queueLines().at(0).contains(QStringLiteral("4.00 x 5.33"))) << queueLines().at(0).toStdString();
}

TEST_F(FilterEditorTest, CancelAfterAFailureInTheAllImagesRunStopsBeforeTheNextImage) {
  addFiles({"a_land.jpg", "b_port.jpg", "c_land.jpg"});
  const std::string second = (photos / "b_port.jpg").string();
  // A directory placed at the filter file's path makes writing that file fail for the second photo
  // only.
  std::filesystem::create_directories(enhance::filterFileOf(second));  // its filter file cannot be written
  runEditor([&](FilterEditorWindow* show) {
    in<QSlider>(show, "brightnessSlider")->setValue(60);
    QString error;
    bool cancelOffered = false;
    // The message box handler is registered inside this handler, before Ok starts the run, because
    // the error appears during the run while the application window is still up.
    whenModal<FilterApplicationWindow>([&](FilterApplicationWindow* apply) {
      in<QRadioButton>(apply, "scopeAll")->click();
      whenModal<QMessageBox>([&](QMessageBox* box) {
        error = box->text();
        // Records whether Cancel is offered before clicking it; the check runs after the editor
        // has closed.
        cancelOffered = box->button(QMessageBox::Cancel) != nullptr;
        box->button(QMessageBox::Cancel)->click();
      });
      in<QPushButton>(apply, "applyOk")->click();
    });
    menuItem(show, QStringLiteral("Current Filter"))->trigger();
    // The message names the image path, not the filter file path, followed by the reason.
    EXPECT_EQ(error, QString::fromStdString(second) + QStringLiteral(" could not be saved.\nWrite access denied."));
    EXPECT_TRUE(cancelOffered);
  });
  // The first photo was processed before the failure; the third never was, because Cancel stopped
  // the run.
  EXPECT_TRUE(enhance::hasFilterFile((photos / "a_land.jpg").string()));
  EXPECT_FALSE(enhance::hasFilterFile((photos / "c_land.jpg").string()));
}

TEST_F(FilterEditorTest, MirrorOnAMixedQueueWarnsThenTransformsOnlyTheJpeg) {
  // A 64 x 48 TIFF is queued alongside a JPEG to make the queue mixed.
  imaging::Image scan(64, 48);
  ASSERT_TRUE(codec.writeTiff(photos / "scan.tif", scan).ok());
  addFiles({"a_land.jpg", "scan.tif"});
  // Selection counts from 1, so {2} is the scan; in the editor the scan is index 1.
  window->document().setSelected({2});  // the editor starts on the scan
  runEditor([&](FilterEditorWindow* show) {
    ASSERT_EQ(show->currentIndex(), 1);
    QString warning;
    // The warning comes before the application window, so its handler is registered first.
    answerNext(QMessageBox::Ok, &warning);
    whenModal<FilterApplicationWindow>([&](FilterApplicationWindow* apply) {
      // For a transform the window shows the file save options and hides the filter application
      // group; creating new images is the default.
      EXPECT_TRUE(in<QGroupBox>(apply, "fileSaveOptions")->isVisible());
      EXPECT_FALSE(in<QGroupBox>(apply, "filterApplicationGroup")->isVisible());
      EXPECT_TRUE(in<QRadioButton>(apply, "transformCreateNew")->isChecked());
      // The scan shown cannot be transformed: all images it is.
      EXPECT_FALSE(in<QRadioButton>(apply, "scopeDisplayed")->isEnabled());
      EXPECT_TRUE(in<QRadioButton>(apply, "scopeAll")->isChecked());
      in<QPushButton>(apply, "applyOk")->click();
    });
    menuItem(show, QStringLiteral("Mirror"))->trigger();
    EXPECT_EQ(warning, QStringLiteral("WARNING - Not all images in the queue are in JPEG format.\nLossless xforms will "
                                      "ONLY be applied to JPEG images.\nContinue?"));
  });
  // Only the JPEG gets a "{L}" copy; the scan is skipped after the warning.
  EXPECT_TRUE(std::filesystem::exists(photos / "{L}a_land.jpg"));
  EXPECT_FALSE(std::filesystem::exists(photos / "{L}scan.jpg"));
}

TEST_F(FilterEditorTest, AQueueWithoutJpegFilesCannotBeTransformed) {
  // ".JPEG" does not count as JPEG for the transforms.
  ASSERT_TRUE(codec.writeJpeg(photos / "IMG.JPEG", imaging::Image(32, 24), 80).ok());
  addFiles({"IMG.JPEG"});
  runEditor([&](FilterEditorWindow* show) {
    QString error;
    // The error box is answered with Ok, and no application window handler is registered because
    // none should appear.
    answerNext(QMessageBox::Ok, &error);
    menuItem(show, QStringLiteral("Rotate left (CCW 90)"))->trigger();
    EXPECT_EQ(error, QStringLiteral("ERROR - Transforms cannot be applied.\nLossless xforms ONLY apply to JPEG images "
                                    "and\nthere are no JPEG images in the queue."));
    // The refusal happens before the application window opens.
    EXPECT_FALSE(show->applicationWindow()->isVisible());
  });
}

TEST_F(FilterEditorTest, TheMagnifierRecordsADraggedRedEyeSpot) {
  // A grey 800 x 600 photo with a red eye of radius 4 at (400, 300).
  imaging::Image eye(800, 600);
  for (int32_t y = 0; y < 600; ++y) {
    for (int32_t x = 0; x < 800; ++x) {
      // Squared distance 16 is radius 4; (403, 300) is red, while (404, 301), at distance squared
      // 17, is grey.
      const bool red = (x - 400) * (x - 400) + (y - 300) * (y - 300) <= 16;
      // Bgr stores blue, green, red in that order, so the eye has red 220 over a grey of 128.
      eye.setPixel(x, y, red ? imaging::Image::Bgr{30, 30, 220} : imaging::Image::Bgr{128, 128, 128});
    }
  }
  // Quality 95 keeps the red spot strong enough for the piece check below, which expects red above
  // 180 after compression.
  ASSERT_TRUE(codec.writeJpeg(photos / "eye.jpg", eye, 95).ok());
  addFiles({"eye.jpg", "a_land.jpg"});
  runEditor([&](FilterEditorWindow* show) {
    const imaging::ViewPlacement placed = show->pictureView()->placement();
    const QPoint middle(placed.x + placed.width / 2, placed.y + placed.height / 2);
    // A right click on the middle of the shown picture opens the magnifier there.
    mouse(show->pictureView(), QEvent::MouseButtonPress, middle, Qt::RightButton, Qt::RightButton);
    mouse(show->pictureView(), QEvent::MouseButtonRelease, middle, Qt::RightButton, Qt::NoButton);
    enhance::ui::BlemishMagnifier* magnifier = show->magnifier();
    ASSERT_TRUE(magnifier->isVisible());
    // Half is 100 image pixels, so the piece covers 200 x 200 image pixels around the centre.
    EXPECT_EQ(magnifier->half(), 100);
    // Centred near the pointed pixel of the 800 x 600 image, 2x.
    EXPECT_NEAR(magnifier->centre().x, 400, 4);
    EXPECT_NEAR(magnifier->centre().y, 300, 4);
    qint64 now = 1000;
    // A fake clock lets the test set how long a press lasts, by advancing `now` between press and
    // release.
    magnifier->setClock([&now] { return now; });
    QWidget* area = magnifier->area();
    // 2x: two magnifier pixels per image pixel.
    const QPoint eyeInPiece(400 - (magnifier->centre().x - 100), 300 - (magnifier->centre().y - 100));
    EXPECT_GT(magnifier->piece().pixelColor(eyeInPiece).red(), 180);
    // On the magnifier area that is (200, 200) at 2x.
    const QPoint eyeOnArea = eyeInPiece * 2;
    mouse(area, QEvent::MouseButtonPress, eyeOnArea, Qt::LeftButton, Qt::LeftButton);
    // Moves 10 area pixels left and 4 down while the button is held.
    mouse(area, QEvent::MouseMove, eyeOnArea + QPoint(-10, 4), Qt::NoButton, Qt::LeftButton);
    // The red-eye spot being dragged is corrected live in the piece.
    EXPECT_LT(magnifier->piece().pixelColor(eyeInPiece).red(), 60);
    saveScreenshot(*magnifier, "magnifier-drag");
    // The press lasts 700 ms on the fake clock, so the release counts as a drag.
    now += 700;
    mouse(area, QEvent::MouseButtonRelease, eyeOnArea + QPoint(-10, 4), Qt::LeftButton, Qt::NoButton);
    QTableWidget* grid = show->blemishList()->grid();
    ASSERT_TRUE(show->blemishList()->isVisible());
    // The row records the eye's image position 400, 300 and radius -5, and the release also checks
    // the blemish box.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("400"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("300"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("-5"));
    EXPECT_TRUE(in<QCheckBox>(show, "blemishBox")->isChecked());
    // A quick click takes the radius of the row above.
    mouse(area, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    // Only 100 ms held at one point: a quick click, which copies the radius of row 0 into row 1.
    now += 100;
    mouse(area, QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("-5"));
    EXPECT_EQ(show->filterPanel()->params().spotCount, 2);
    // The next image starts with its own filter and without the windows.
    answerNext(QMessageBox::No);
    in<QPushButton>(show, "nextSlide")->click();
    EXPECT_EQ(show->currentIndex(), 1);
    EXPECT_FALSE(magnifier->isVisible());
    EXPECT_FALSE(show->blemishList()->isVisible());
    EXPECT_FALSE(in<QCheckBox>(show, "blemishBox")->isChecked());
    EXPECT_EQ(show->filterPanel()->params().spotCount, 0);
  });
}

TEST_F(FilterEditorTest, ThePixelReadoutNamesTheImagePixelUnderATurnedPicture) {
  ASSERT_TRUE(codec.writeJpeg(photos / "plain.jpg", imaging::Image(800, 600), 90).ok());
  enhance::FilterParams turned;
  // Cleared to the neutral filter first, so only the rotation differs. parseFilterParams then
  // turns the rotation text "180" into the values used.
  enhance::clearFilterParams(turned);
  turned.texts.rotation = "180";
  enhance::parseFilterParams(turned);
  // Written as the image's own filter file before queueing, so the editor opens with the turn in
  // effect.
  ASSERT_TRUE(enhance::writeFilterFile(enhance::filterFileOf((photos / "plain.jpg").string()), turned));
  addFiles({"plain.jpg"});
  runEditor([&](FilterEditorWindow* show) {
    const imaging::ViewPlacement placed = show->pictureView()->placement();
    // Moves the pointer with no button held and reads the image pixel shown in the two labels.
    const auto pointAt = [&](QPoint at) {
      mouse(show->pictureView(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
      return QPoint(in<QLabel>(show, "pixelX")->text().toInt(), in<QLabel>(show, "pixelY")->text().toInt());
    };
    // Turned half round, the picture's upper left corner is the image's lower right.
    const QPoint corner = pointAt({placed.x + 1, placed.y + 1});
    EXPECT_NEAR(corner.x(), 799, 6);
    EXPECT_NEAR(corner.y(), 599, 6);
    // "Original" shows the image as it is.
    in<QPushButton>(show, "originalButton")->click();
    const QPoint original = pointAt({placed.x + 1, placed.y + 1});
    EXPECT_NEAR(original.x(), 0, 6);
    EXPECT_NEAR(original.y(), 0, 6);
  });
}

TEST_F(FilterEditorTest, RowsTypedIntoTheBlemishListAreNeitherLostNorBroughtBack) {
  addFiles({"a_land.jpg", "b_port.jpg"});
  runEditor([&](FilterEditorWindow* show) {
    // The list opens when the box is released checked.
    const auto clickBox = [&] {
      // QTest::mouseClick presses and releases; processEvents then runs anything the release
      // queued, such as opening the list.
      QTest::mouseClick(in<QCheckBox>(show, "blemishBox"), Qt::LeftButton);
      QApplication::processEvents();
    };
    clickBox();
    enhance::ui::BlemishListWindow* list = show->blemishList();
    ASSERT_TRUE(list->isVisible());
    QTableWidget* grid = list->grid();
    // As typed into the cells: x, then y, then the radius.
    const auto type = [&](int row, const char* x, const char* y, const char* radius) {
      int column = 0;
      for (const char* text : {x, y, radius}) {
        if (!grid->item(row, column)) grid->setItem(row, column, new QTableWidgetItem);
        grid->item(row, column++)->setText(QString::fromLatin1(text));
      }
    };
    type(0, "100", "80", "4");
    // Return in the grid presses no button: the row stays.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_NE(grid->item(0, 0), nullptr);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("100"));
    // Escape closes the list and hands its row to the filter.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    // The typed row reached the filter as one spot once the list closed.
    EXPECT_EQ(show->filterPanel()->params().spotCount, 1);
    // "Clear" empties an open list too: closing it brings nothing back.
    clickBox();
    clickBox();
    ASSERT_TRUE(list->isVisible());
    in<QPushButton>(show, "clearButton")->click();
    // Clear either removed the cell or emptied it; both count as an emptied list.
    EXPECT_TRUE(grid->item(0, 0) == nullptr || grid->item(0, 0)->text().isEmpty());
    list->close();
    EXPECT_EQ(show->filterPanel()->params().spotCount, 0);
    EXPECT_FALSE(show->hasUnappliedChanges());
    // A row only typed, the list still open, is a change "Next" asks about.
    // (The space bar opens the list as the mouse does.)
    list->close();
    auto* box = in<QCheckBox>(show, "blemishBox");
    if (box->isChecked()) clickBox();
    QTest::keyClick(box, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_TRUE(list->isVisible());
    // A row is typed but the list is not closed, so the spot exists only in the grid.
    type(0, "30", "40", "2");
    QString asked;
    answerNext(QMessageBox::No, &asked);
    in<QPushButton>(show, "nextSlide")->click();
    // Next still asks, though no spot has reached the filter yet.
    EXPECT_TRUE(asked.startsWith(QStringLiteral("You have not applied the current filter"))) << asked.toStdString();
    EXPECT_EQ(show->currentIndex(), 1);
  });
}

TEST_F(FilterEditorTest, AnImageThatCannotBeReadShowsHatched) {
  addFiles({"a_land.jpg"});
  // Spoiled after it was queued.
  std::ofstream(photos / "a_land.jpg", std::ios::binary | std::ios::trunc) << std::string(4000, '\x17');
  runEditor([&](FilterEditorWindow* show) {
    // A copy, so the checks read a fixed image even if the view repaints.
    const QImage shown = show->pictureView()->picture();
    ASSERT_FALSE(shown.isNull());
    QSet<QRgb> colours;
    // Samples up to the first 40 pixels of row 20, covering several stripes of the hatching.
    for (int x = 0; x < std::min(shown.width(), 40); ++x) colours.insert(shown.pixel(x, 20));
    // Hatching shows both white and a grey of 140 within that stretch.
    EXPECT_TRUE(colours.contains(qRgb(255, 255, 255)));
    EXPECT_TRUE(colours.contains(qRgb(140, 140, 140)));
  });
}

}  // namespace
}  // namespace lumora::app
