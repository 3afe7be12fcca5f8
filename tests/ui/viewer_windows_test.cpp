// The viewer's small windows as a user meets them: the monitor gamma and
// screen aspect calibrations, the slide show options and the embedded image
// information, each opened, used with the mouse and keyboard, and checked
// by what it shows and what it hands back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <optional>

#include "info/ui/information_window.h"
#include "viewer/ui/calibration_windows.h"
#include "viewer/ui/slide_show_options_window.h"

namespace lumora {
namespace {

using info::CameraInfo;
using info::ui::InformationWindow;
using viewer::SlideShowOptions;
using viewer::ui::AspectWindow;
using viewer::ui::GammaWindow;
using viewer::ui::SlideShowOptionsWindow;

// Looks a child up by object name, so a renamed control shows up as a failure that names it; the
// pointer is still returned (null when missing), so callers use it as it comes back.
template <typename T>
T* child(const QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Writes a PNG of the window into the folder named by LUMORA_SCREENSHOT_DIR, e.g.
// "<folder>/gamma-2.2.png"; when the variable is unset or empty nothing is written, so ordinary
// runs leave no files.
void saveScreenshot(QWidget& window, const char* name) {
  const QByteArray folder = qgetenv("LUMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) window.grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromLatin1(name) + ".png");
}

// The colour the user sees at `offset` inside `control` (its centre when
// none is given), read from the whole window's picture.
QColor seenAt(QWidget& window, const QWidget& control, std::optional<QPoint> offset = std::nullopt) {
  // The whole window is grabbed rather than the control alone, so the check sees what is actually
  // drawn at that spot once the layout and parents have painted; mapTo turns the control-local
  // point into window coordinates.
  const QImage picture = window.grab().toImage();
  return picture.pixelColor(control.mapTo(&window, offset.value_or(control.rect().center())));
}

// Runs `act` on the next modal window once it is open (a message box or a
// dialog's own event loop).
void whenModalOpens(std::function<void(QWidget*)> act) {
  // A zero-delay timer fires only once an event loop runs, which here is the loop started by the
  // modal exec; the callback therefore finds the dialog or message box as the active modal widget
  // and acts on it before the blocking call returns.
  QTimer::singleShot(0, [act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(modal);
  });
}

// Clears the box by selecting all and pressing Delete, then types key by key, so the box's editing
// signals fire as they would for a user instead of a direct setText.
void typeInto(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
}

// The slider, the text box and the grey sample have to stay in step; the expected slider positions
// fit 0.025 gamma per step (88 × 0.025 = 2.2, 40 × 0.025 = 1.00, the right end 2.50 at 100), with
// position 0 held at 0.01.
TEST(GammaWindow, SliderAndBoxSetTheGammaAndTheGreySampleFollows) {
  GammaWindow window;
  QSignalSpy changed(&window, &GammaWindow::gammaChanged);
  // Setting the gamma in code before show seeds all three controls; the spy created above must
  // stay empty, because only user changes are expected to emit gammaChanged.
  window.setGamma(2.2);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Monitor Gamma Correction"));
  auto* slider = child<QSlider>(window, "gammaSlider");
  auto* box = child<QLineEdit>(window, "gammaBox");
  auto* grey = child<QWidget>(window, "greySample");
  auto* pattern = child<QWidget>(window, "patternSample");
  EXPECT_EQ(box->text(), QStringLiteral("2.20"));
  EXPECT_EQ(slider->value(), 88);
  // The expected greys match 255 × 0.5^(1/gamma) rounded: 2.2 gives about 186, 1.0 gives 128, 2.5
  // gives about 193, and 0.01 drives it to 0.
  EXPECT_EQ(seenAt(window, *grey), QColor(186, 186, 186));
  // The left sample is the one-pixel checkerboard: black where row and column
  // differ in parity.
  for (const QPoint at : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(50, 50), QPoint(51, 50),
                          QPoint(50, 51), QPoint(51, 51)}) {
    SCOPED_TRACE(std::to_string(at.x()) + "," + std::to_string(at.y()));
    // (x + y) odd means row and column differ in parity, e.g. (1,0) and (50,51) are black, (0,0)
    // and (51,51) white.
    EXPECT_EQ(seenAt(window, *pattern, at), QColor((at.x() + at.y()) % 2 == 1 ? Qt::black : Qt::white));
  }
  // Confirms setGamma itself sent no signal before any user input.
  EXPECT_TRUE(changed.isEmpty());
  saveScreenshot(window, "gamma-2.2");

  // The slider moved with the keyboard: its ends and 40 steps from the left.
  slider->setFocus();
  // End and Home jump the slider to its limits, and the box text and the window's gamma are
  // checked to follow each move at once.
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(box->text(), QStringLiteral("2.50"));
  EXPECT_DOUBLE_EQ(window.gamma(), 2.5);
  EXPECT_EQ(seenAt(window, *grey), QColor(193, 193, 193));
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(box->text(), QStringLiteral("0.01"));  // never 0
  EXPECT_DOUBLE_EQ(window.gamma(), 0.01);
  EXPECT_EQ(seenAt(window, *grey), QColor(0, 0, 0));
  // From position 0 (shown as 0.01), forty Right presses land on 1.00, so each step adds 0.025 and
  // the held-up 0.01 at the left end does not shift the later steps.
  for (int step = 0; step < 40; ++step) QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(box->text(), QStringLiteral("1.00"));
  EXPECT_EQ(seenAt(window, *grey), QColor(128, 128, 128));
  // The spy's last entry carries the value of the final slider move, which is 1.0 here.
  ASSERT_FALSE(changed.isEmpty());
  EXPECT_DOUBLE_EQ(changed.last().at(0).toDouble(), 1.0);

  // Typing: the slider and the sample follow; a text that is not a number
  // leaves the gamma in force.
  typeInto(box, QStringLiteral("2.2"));
  EXPECT_EQ(slider->value(), 88);
  EXPECT_DOUBLE_EQ(window.gamma(), 2.2);
  EXPECT_EQ(seenAt(window, *grey), QColor(186, 186, 186));
  // Non-numeric text leaves the gamma at 2.2, the last value that parsed.
  typeInto(box, QStringLiteral("abc"));
  EXPECT_DOUBLE_EQ(window.gamma(), 2.2);
  // 0 typed is held at 0.01, and the box says so once the user leaves it.
  typeInto(box, QStringLiteral("0"));
  EXPECT_DOUBLE_EQ(window.gamma(), 0.01);
  EXPECT_EQ(slider->value(), 0);
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_EQ(box->text(), QStringLiteral("0.01"));
}

// ask opens the window modally and returns an Answer; the gamma the user set comes back even on
// Cancel, and only Save marks it saved and emits gammaSaved.
TEST(GammaWindow, CancelKeepsTheGammaInForceButOnlySaveAsksToKeepIt) {
  GammaWindow window;
  QSignalSpy saved(&window, &GammaWindow::gammaSaved);
  whenModalOpens([](QWidget* modal) {
    typeInto(child<QLineEdit>(*modal, "gammaBox"), QStringLiteral("1.8"));
    QTest::mouseClick(child<QPushButton>(*modal, "cancelGamma"), Qt::LeftButton);
  });
  // Starts at 1.0; the queued callback types 1.8 and cancels, so the answer holds 1.8 with saved
  // false and gammaSaved stays silent.
  const GammaWindow::Answer cancelled = window.ask(1.0);
  EXPECT_DOUBLE_EQ(cancelled.gamma, 1.8);
  EXPECT_FALSE(cancelled.saved);
  EXPECT_TRUE(saved.isEmpty());

  whenModalOpens([](QWidget* modal) {
    QTest::keyClick(child<QSlider>(*modal, "gammaSlider"), Qt::Key_End);
    QTest::mouseClick(child<QPushButton>(*modal, "saveGamma"), Qt::LeftButton);
  });
  // The second ask starts from the cancelled 1.8; the End key takes the slider to 2.5, and Save
  // returns it with saved true and exactly one gammaSaved carrying 2.5.
  const GammaWindow::Answer kept = window.ask(cancelled.gamma);
  EXPECT_DOUBLE_EQ(kept.gamma, 2.5);
  EXPECT_TRUE(kept.saved);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_DOUBLE_EQ(saved.first().at(0).toDouble(), 2.5);

  // A gamma of 0 handed in opens at 0.01.
  window.setGamma(0);
  EXPECT_DOUBLE_EQ(window.gamma(), 0.01);
  EXPECT_EQ(child<QLineEdit>(window, "gammaBox")->text(), QStringLiteral("0.01"));
}

// The ratio saved is horizontal over vertical, rounded to two decimals: 40.6 / 30.5 = 1.3311…,
// saved as 1.33.
TEST(AspectWindow, SavesTheRatioOfTheMeasurementsAtTwoDecimals) {
  AspectWindow window;
  QSignalSpy saved(&window, &AspectWindow::aspectSaved);
  window.setAspect(1.33);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Set Screen Aspect Ratio"));
  // Collects every label's text so the instructions and the two captions can be checked regardless
  // of layout order.
  QStringList texts;
  for (const QLabel* label : window.findChildren<QLabel*>()) texts << label->text();
  for (const char* text : {"To be able to display images accurately, Lumora needs to know your screen size",
                           "Units are not important as long as you use the same units for both the horizontal and "
                           "vertical measurements.",
                           "&Horizontal measurement:", "&Vertical measurement:"}) {
    EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;
  }
  auto* horizontal = child<QLineEdit>(window, "horizontalMeasurement");
  auto* vertical = child<QLineEdit>(window, "verticalMeasurement");
  // The measurement boxes open at 0.00 whatever aspect was set, so the current ratio is never
  // shown as measurements.
  EXPECT_EQ(horizontal->text(), QStringLiteral("0.00"));
  EXPECT_EQ(vertical->text(), QStringLiteral("0.00"));
  EXPECT_EQ(child<QPushButton>(window, "cancelAspect")->toolTip(), QStringLiteral("Ignore the above entries."));
  saveScreenshot(window, "aspect");

  typeInto(horizontal, QStringLiteral("40.6"));
  typeInto(vertical, QStringLiteral("30.5"));
  // Save with a valid ratio hides the window and ends it as Accepted, then emits aspectSaved once.
  QTest::mouseClick(child<QPushButton>(window, "saveAspect"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_DOUBLE_EQ(saved.first().at(0).toDouble(), 1.33);
  EXPECT_DOUBLE_EQ(window.aspect(), 1.33);

  // Opening again starts from empty measurements; the other button changes
  // nothing.
  whenModalOpens([](QWidget* modal) {
    EXPECT_EQ(child<QLineEdit>(*modal, "horizontalMeasurement")->text(), QStringLiteral("0.00"));
    typeInto(child<QLineEdit>(*modal, "horizontalMeasurement"), QStringLiteral("16"));
    typeInto(child<QLineEdit>(*modal, "verticalMeasurement"), QStringLiteral("9"));
    QTest::mouseClick(child<QPushButton>(*modal, "cancelAspect"), Qt::LeftButton);
  });
  // Cancel makes ask return no value and leaves the earlier 1.33 and the single saved signal
  // unchanged.
  EXPECT_EQ(window.ask(1.33), std::nullopt);
  EXPECT_DOUBLE_EQ(window.aspect(), 1.33);
  EXPECT_EQ(saved.size(), 1);
}

// Each case is typed into the still-open window and saved; the expected outcome is a message box
// mentioning "positive numbers" while the window stays open and nothing is saved.
TEST(AspectWindow, MeasurementsThatGiveNoPositiveRatioAreRefusedWithAMessage) {
  AspectWindow window;
  QSignalSpy saved(&window, &AspectWindow::aspectSaved);
  window.setAspect(1.33);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Case {
    const char* horizontal;
    const char* vertical;
  };
  // The untouched boxes (0.00 by 0.00) would divide by zero.
  const Case cases[] = {{"0.00", "0.00"}, {"4", "0"}, {"4", "-3"}, {"0", "3"}, {"four", "3"}, {"4", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.horizontal) + " by " + c.vertical);
    typeInto(child<QLineEdit>(window, "horizontalMeasurement"), QString::fromLatin1(c.horizontal));
    typeInto(child<QLineEdit>(window, "verticalMeasurement"), QString::fromLatin1(c.vertical));
    QString message;
    // The callback is queued before the click because the message box runs its own modal loop
    // inside the click; it records the text and accepts the box so the click returns.
    whenModalOpens([&message](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      message = box->text();
      box->accept();
    });
    QTest::mouseClick(child<QPushButton>(window, "saveAspect"), Qt::LeftButton);
    EXPECT_TRUE(message.contains(QStringLiteral("positive numbers"))) << message.toStdString();
    EXPECT_TRUE(window.isVisible());
  }
  EXPECT_TRUE(saved.isEmpty());
  EXPECT_DOUBLE_EQ(window.aspect(), 1.33);
}

// The three auto-advance controls are enabled only while Auto advance is chosen, and OK turns the
// current choices into a SlideShowOptions value.
TEST(SlideShowOptionsWindow, AutoAdvanceControlsFollowTheFlowAndOkTakesTheChoices) {
  SlideShowOptionsWindow window;
  window.setOptions(SlideShowOptions{});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Slide Show Options"));
  QStringList groups;
  for (const QGroupBox* group : window.findChildren<QGroupBox*>()) groups << group->title();
  groups.sort();
  EXPECT_EQ(groups, (QStringList{"Auto advance", "Flow", "Presentation", "Stamp on image:", "View"}));
  // The defaults as the window shows them.
  EXPECT_TRUE(child<QRadioButton>(window, "windowed")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(window, "stampSlideNumber")->isChecked());
  EXPECT_FALSE(child<QCheckBox>(window, "stampDateTime")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(window, "userAdvance")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(window, "nextSlide")->isChecked());
  EXPECT_EQ(child<QSpinBox>(window, "displaySeconds")->value(), 5);
  EXPECT_TRUE(child<QCheckBox>(window, "showBeforeShow")->isChecked());
  // These controls are checked after each radio change; under User advance all three must be
  // disabled, under Auto advance all three enabled.
  const char* automatic[] = {"displaySeconds", "nextSlide", "random"};
  for (const char* name : automatic) EXPECT_FALSE(child<QWidget>(window, name)->isEnabled()) << name;

  QTest::mouseClick(child<QRadioButton>(window, "autoAdvance"), Qt::LeftButton);
  for (const char* name : automatic) EXPECT_TRUE(child<QWidget>(window, name)->isEnabled()) << name;
  saveScreenshot(window, "slide-show-options-auto");
  QTest::mouseClick(child<QRadioButton>(window, "userAdvance"), Qt::LeftButton);
  for (const char* name : automatic) EXPECT_FALSE(child<QWidget>(window, name)->isEnabled()) << name;
  saveScreenshot(window, "slide-show-options");

  // Choices made with the keyboard's mnemonics (a button's mnemonic clicks
  // it a moment later, as a click shown on screen), then OK.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Sends Alt plus the key, then polls until the expected effect appears, since a button mnemonic
  // clicks with a short delay rather than at once.
  const auto press = [&window](Qt::Key key, const std::function<bool()>& done) {
    QTest::keyClick(&window, key, Qt::AltModifier);
    return QTest::qWaitFor(done);
  };
  EXPECT_TRUE(press(Qt::Key_A, [&] { return child<QRadioButton>(window, "autoAdvance")->isChecked(); }));
  EXPECT_TRUE(press(Qt::Key_F, [&] { return child<QRadioButton>(window, "fullScreen")->isChecked(); }));
  EXPECT_TRUE(press(Qt::Key_D, [&] { return child<QCheckBox>(window, "stampDateTime")->isChecked(); }));
  EXPECT_TRUE(press(Qt::Key_R, [&] { return child<QRadioButton>(window, "random")->isChecked(); }));
  QSpinBox* seconds = child<QSpinBox>(window, "displaySeconds");
  // Alt+P moves the focus to the seconds box through its label's mnemonic; the value is then
  // selected and replaced by typing 12.
  EXPECT_TRUE(press(Qt::Key_P, [&] { return seconds->hasFocus(); }));  // "Display for"
  seconds->selectAll();
  QTest::keyClicks(seconds, QStringLiteral("12"));
  // Alt+S toggles "show before show", which starts checked, so success means it is now unchecked.
  EXPECT_TRUE(press(Qt::Key_S, [&] { return !child<QCheckBox>(window, "showBeforeShow")->isChecked(); }));
  QTest::mouseClick(child<QPushButton>(window, "optionsOk"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.cancelled());
  // Every field changed through a mnemonic appears here along with the untouched slide-number
  // stamp; displaySeconds 12 is the typed value.
  const SlideShowOptions expected{.fullScreen = true,
                                  .stampSlideNumber = true,
                                  .stampDateTime = true,
                                  .autoAdvance = true,
                                  .randomOrder = true,
                                  .displaySeconds = 12,
                                  .showBeforeShow = false};
  EXPECT_EQ(window.options(), expected);
}

// ask with Cancel returns no value and sets cancelled(), and options() goes back to what was
// handed in, dropping any choice made while the window was open.
TEST(SlideShowOptionsWindow, CancelTellsTheShowNotToStartAndKeepsTheOptions) {
  SlideShowOptionsWindow window;
  const SlideShowOptions current{.autoAdvance = true, .displaySeconds = 8};
  // The window has to open with the handed-in options, auto advance on and the seconds box
  // enabled, before full screen is clicked and then cancelled.
  whenModalOpens([](QWidget* modal) {
    EXPECT_TRUE(child<QRadioButton>(*modal, "autoAdvance")->isChecked());
    EXPECT_TRUE(child<QWidget>(*modal, "displaySeconds")->isEnabled());
    QTest::mouseClick(child<QRadioButton>(*modal, "fullScreen"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*modal, "optionsCancel"), Qt::LeftButton);
  });
  EXPECT_EQ(window.ask(current), std::nullopt);
  EXPECT_TRUE(window.cancelled());
  EXPECT_EQ(window.options(), current);  // the abandoned choice is gone

  // Escape is Cancel too; OK after it clears the flag.
  whenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  EXPECT_EQ(window.ask(current), std::nullopt);
  EXPECT_TRUE(window.cancelled());
  whenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
  EXPECT_EQ(window.ask(current), current);
  EXPECT_FALSE(window.cancelled());
}

// Twelve filled camera and image fields, one for each row checked below.
CameraInfo sampleInfo() {
  CameraInfo info;
  info.make = "Example Camera Co.";
  info.model = "Model 7";
  info.dateTime = "1999:05:25 21:00:09";
  info.flash = "Off";
  info.fNumber = "2.8";
  info.shutter = "1/60 s";
  info.focalLength = "8.0 mm (1.0x)";
  info.resolution = "1600 x 1200 (ISO 100)";
  info.imageType = "JPEG";
  info.imageSize = "81,901 bytes";
  info.depth = "24 bit";
  info.name = "beach.jpg";
  return info;
}

// The window is owned by another widget yet opens non-modal, and each caption sits in its group
// with a read-only buddy box holding the value.
TEST(InformationWindow, ShowsTheTwelveTextsInTheirGroupsAtTheSavedPlace) {
  QWidget owner;
  InformationWindow window(&owner);
  // The arguments are top then left: 40 and 50 give pos() = (50, 40), checked at the end of the
  // loop below.
  window.setSavedPosition(40, 50);
  window.showInfo(sampleInfo());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Embedded Image Information"));
  EXPECT_FALSE(window.isModal());
  // No modal widget may be active, so the viewer stays usable while the information is shown.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QStringList groups;
  for (const QGroupBox* group : window.findChildren<QGroupBox*>()) groups << group->title();
  EXPECT_EQ(groups, (QStringList{"&Camera", "&Image"}));

  struct Row {
    const char* caption;
    const char* label;
    const char* value;
    const char* group;
  };
  // Each row gives the caption with its mnemonic, the plain label used by valueOf, the value
  // expected from sampleInfo and the group title that must hold it.
  const Row rows[] = {
      {"&Make:", "Make", "Example Camera Co.", "&Camera"},
      {"M&odel:", "Model", "Model 7", "&Camera"},
      {"&Date/Time:", "Date/Time", "1999:05:25 21:00:09", "&Camera"},
      {"&Flash:", "Flash", "Off", "&Camera"},
      {"F-&Number:", "F-Number", "2.8", "&Camera"},
      {"&Shutter:", "Shutter", "1/60 s", "&Camera"},
      {"Focal &Len:", "Focal Len", "8.0 mm (1.0x)", "&Camera"},
      {"&Resolution:", "Resolution", "1600 x 1200 (ISO 100)", "&Image"},
      {"Image &Type:", "Image Type", "JPEG", "&Image"},
      {"Image Si&ze:", "Image Size", "81,901 bytes", "&Image"},
      {"Dept&h:", "Depth", "24 bit", "&Image"},
      {"N&ame:", "Name", "beach.jpg", "&Image"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(window.valueOf(QString::fromLatin1(row.label)), QString::fromLatin1(row.value));
    // The caption names its value box, both inside the right group.
    const QLabel* caption = nullptr;
    // The last label whose text equals the caption is the one kept; it is then checked through its
    // buddy and its parent group.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
      if (label->text() == QString::fromLatin1(row.caption)) caption = label;
    }
    ASSERT_NE(caption, nullptr);
    // The buddy is the box that the caption's mnemonic focuses, so a null or non-QLineEdit buddy
    // fails the row.
    auto* box = qobject_cast<QLineEdit*>(caption->buddy());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromLatin1(row.value));
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(qobject_cast<QGroupBox*>(caption->parentWidget())->title(), QString::fromLatin1(row.group));
  }
  EXPECT_EQ(window.pos(), QPoint(50, 40));
  saveScreenshot(window, "information");

  // Showing other information while open keeps the place; unset fields read
  // "N/A".
  window.move(70, 60);
  window.showInfo(CameraInfo{});
  EXPECT_EQ(window.pos(), QPoint(70, 60));
  EXPECT_EQ(window.valueOf(QStringLiteral("Make")), QStringLiteral("N/A"));
  EXPECT_EQ(window.valueOf(QStringLiteral("Name")), QStringLiteral("N/A"));
}

// A saved place with no visible screen opens the window centred on the primary screen's available
// area, and a place near the edge is pulled in until the whole frame fits.
TEST(InformationWindow, OpensCentredWhenTheSavedPlaceIsOffEveryScreen) {
  InformationWindow window;
  window.setSavedPosition(-20000, -20000);
  window.showInfo(sampleInfo());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  // Centred to within the window frame, whose size is known only once shown.
  const int frame = std::max(window.frameGeometry().width() - window.width(), 1);
  EXPECT_LE(std::abs(window.frameGeometry().center().x() - area.center().x()), frame);
  EXPECT_LE(std::abs(window.frameGeometry().center().y() - area.center().y()), frame);
  window.close();

  // A corner on the screen whose window would stick out is moved in.
  window.setSavedPosition(area.bottom() - 5, area.right() - 5);
  window.showInfo(sampleInfo());
  EXPECT_TRUE(area.contains(window.frameGeometry()));
}

// Activating another window closes the information window and reports its place through closedAt
// as (top, left), which also becomes the saved place.
TEST(InformationWindow, ClosesWhenAnotherWindowIsActivatedAndReportsWhereItWas) {
  QWidget other;
  other.resize(200, 100);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  InformationWindow window;
  QSignalSpy closed(&window, &InformationWindow::closedAt);
  window.setSavedPosition(30, 45);
  window.showInfo(sampleInfo());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(window.isVisible());

  // Losing activation is what closes it; no close call is made on the window itself.
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(closed.size(), 1);
  // Argument 0 is top and argument 1 is left, matching setSavedPosition(30, 45).
  EXPECT_EQ(closed.first().at(0).toInt(), 30);  // top
  EXPECT_EQ(closed.first().at(1).toInt(), 45);  // left
  EXPECT_EQ(window.savedTop(), 30);
  EXPECT_EQ(window.savedLeft(), 45);

  // Moved, then closed with Escape: the new place is reported and used next.
  window.showInfo(sampleInfo());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.move(80, 90);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(closed.size(), 2);
  EXPECT_EQ(closed.last().at(0).toInt(), 90);
  EXPECT_EQ(closed.last().at(1).toInt(), 80);
  window.showInfo(sampleInfo());
  EXPECT_EQ(window.pos(), QPoint(80, 90));
}

// What each window offers the keyboard and a screen reader.
struct KeyboardCase {
  // Used only in SCOPED_TRACE to tell the cases apart.
  const char* name;
  std::function<std::unique_ptr<QWidget>()> open;
  QStringList tabOrder;  // object names (or accessible names) from the first control on
};

// Falls back to the accessible name for controls that have no object name, so tabOrder can list
// either kind.
QString nameOf(const QWidget* widget) {
  return widget->objectName().isEmpty() ? widget->accessibleName() : widget->objectName();
}

// For each window: every button, buddy label or group caption with an "&" has a letter mnemonic
// not shared with any other caption, every focusable control has an accessible name, and Tab moves
// through tabOrder.
TEST(ViewerWindowsKeyboard, EveryControlIsNamedHasItsOwnMnemonicAndTabFollowsTheLayout) {
  const KeyboardCase cases[] = {
      {"gamma",
       [] { return std::make_unique<GammaWindow>(); },
       {"gammaSlider", "gammaBox", "saveGamma", "cancelGamma"}},
      {"aspect",
       [] { return std::make_unique<AspectWindow>(); },
       {"horizontalMeasurement", "verticalMeasurement", "saveAspect", "cancelAspect"}},
      {"options",
       [] { return std::make_unique<SlideShowOptionsWindow>(); },
       {"windowed", "stampSlideNumber", "stampDateTime", "userAdvance", "showBeforeShow", "optionsOk",
        "optionsCancel"}},
      {"information",
       [] {
         // The information window is filled before showing so its value boxes hold text when focus
         // and names are checked.
         auto window = std::make_unique<InformationWindow>();
         window->showInfo(sampleInfo());
         return window;
       },
       {"infoMake", "infoModel", "infoDateTime", "infoFlash", "infoFNumber", "infoShutter", "infoFocalLen",
        "infoResolution", "infoImageType", "infoImageSize", "infoDepth", "infoName", "closeInformation"}},
  };
  for (const KeyboardCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> window = c.open();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Captions: one mnemonic each, no letter twice in a window.
    QSet<QChar> keys;
    // Captions are gathered from buttons, from labels that have a buddy, and from group titles
    // that contain "&"; other labels have no mnemonic to check.
    QStringList captions;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) captions << button->text();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (label->buddy()) captions << label->text();
    }
    for (const QGroupBox* group : window->findChildren<QGroupBox*>()) {
      if (group->title().contains(QLatin1Char('&'))) captions << group->title();
    }
    for (const QString& caption : captions) {
      // Only the first "&" is read; it must be followed by a letter, and the key is compared
      // lowercased, so "&Make" and "&make" count as the same letter.
      const qsizetype amp = caption.indexOf(QLatin1Char('&'));
      ASSERT_TRUE(amp >= 0 && amp + 1 < caption.size() && caption[amp + 1].isLetter()) << caption.toStdString();
      const QChar key = caption[amp + 1].toLower();
      EXPECT_FALSE(keys.contains(key)) << "shared mnemonic in " << caption.toStdString();
      keys.insert(key);
    }

    // Every control that takes the focus has a name a screen reader reads.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      // Skips controls that take no focus, are hidden, are top-level (no widget parent) or pass
      // their focus on to a proxy, since none of them is reached on its own.
      if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible() ||
          qobject_cast<QWidget*>(widget->parent()) == nullptr || widget->focusProxy()) {
        continue;
      }
      // The name is read through Qt's accessibility interface, the same one a screen reader
      // queries.
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      ASSERT_NE(accessible, nullptr);
      EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
          << widget->metaObject()->className() << " " << nameOf(widget).toStdString();
    }

    // Tab from the first control visits the controls in reading order.
    QWidget* first = window->findChild<QWidget*>(c.tabOrder.first());
    // The first name in tabOrder must exist; focus starts there and each Tab adds the next focus
    // widget's name.
    ASSERT_NE(first, nullptr);
    first->setFocus();
    QStringList visited{nameOf(QApplication::focusWidget())};
    // Presses Tab one time fewer than the list is long, so the visited list ends up the same
    // length as tabOrder.
    for (qsizetype step = 1; step < c.tabOrder.size(); ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << nameOf(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, c.tabOrder);
    // Closed before the next case so its window does not compete for activation.
    window->close();
  }
}

}  // namespace
}  // namespace lumora
