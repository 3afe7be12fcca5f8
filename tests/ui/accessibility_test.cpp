// Every window as a keyboard or screen-reader user meets it: opened from its
// menu item, each control that takes the focus has a name to read out, and
// each caption with a letter in it (buttons, labels of boxes, menu items)
// has a mnemonic.

#include <QAccessible>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <map>
#include <optional>
#include <set>

#include "print/ui/calibration_window.h"
#include "print/ui/printer_colour_tab.h"
#include "print/ui/printer_paper_tabs.h"
#include "ui/main_window_fixture.h"

namespace lumora::app {
namespace {

using namespace lumora::app::test;

// Captions without letters ("<", "1.00") take no mnemonic, nor do the
// one-letter channel initials of the filter panel, whose letters the window's
// other captions already use; their boxes are named in full.
bool needsMnemonic(const QString& caption) {
  return caption.size() > 1 && std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetter(); }) &&
         !caption.contains(QLatin1Char('&'));
}

// The window's own widgets, not those of the windows it owns.
template <typename T>
QList<T*> ownWidgets(QWidget* window) {
  QList<T*> own;
  for (T* widget : window->findChildren<T*>()) {
    if (widget->window() == window && widget->isVisibleTo(window)) own << widget;
  }
  return own;
}

// What a keyboard or screen-reader user would miss in `window`, one line each.
std::string accessProblems(QWidget* window) {
  QStringList problems;
  for (QWidget* widget : ownWidgets<QWidget>(window)) {
    if (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy()) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible == nullptr || accessible->text(QAccessible::Name).isEmpty()) {
      problems << QStringLiteral("unnamed %1 %2").arg(widget->metaObject()->className(), widget->objectName());
    }
  }
  for (QAbstractButton* button : ownWidgets<QAbstractButton>(window)) {
    // The platform names the standard buttons of a button box (OK, Cancel).
    auto* box = qobject_cast<QDialogButtonBox*>(button->parent());
    if (box && box->standardButton(button) != QDialogButtonBox::NoButton) continue;
    if (needsMnemonic(button->text())) problems << QStringLiteral("button '%1'").arg(button->text());
  }
  for (QLabel* label : ownWidgets<QLabel>(window)) {
    if (label->buddy() && needsMnemonic(label->text())) problems << QStringLiteral("label '%1'").arg(label->text());
  }
  // Menus are windows of their own: those the window's menu bar and
  // controls hold.
  for (QMenu* menu : window->findChildren<QMenu*>()) {
    if (menu->parentWidget() && menu->parentWidget()->window() != window) continue;
    if (needsMnemonic(menu->title())) problems << QStringLiteral("menu '%1'").arg(menu->title());
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator() && needsMnemonic(action->text())) {
        problems << QStringLiteral("menu item '%1'").arg(action->text());
      }
    }
  }
  return problems.join(QLatin1Char('\n')).toStdString();
}

// The letter after the first single "&" of a caption, lower case; none
// without one.
std::optional<QChar> mnemonicOf(const QString& caption) {
  for (qsizetype at = caption.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < caption.size();
       at = caption.indexOf(QLatin1Char('&'), at + 2)) {
    if (caption[at + 1] != QLatin1Char('&')) return caption[at + 1].toLower();
  }
  return std::nullopt;
}

// Captions sharing a mnemonic where that stops the Alt key from working:
// a control of a window with one of its menu bar's menus, or two items of
// one menu. (Controls sharing a letter among themselves take the focus in
// turn, as Qt does for every repeated mnemonic.)
std::string sharedMnemonics(QWidget* window) {
  QStringList shared;
  std::map<QChar, QString> menuKeys;
  for (QMenuBar* bar : ownWidgets<QMenuBar>(window)) {
    for (QAction* menu : bar->actions()) {
      if (const std::optional<QChar> key = mnemonicOf(menu->text())) menuKeys.emplace(*key, menu->text());
    }
  }
  QStringList controls;
  for (QAbstractButton* button : ownWidgets<QAbstractButton>(window)) controls << button->text();
  for (QLabel* label : ownWidgets<QLabel>(window)) {
    if (label->buddy()) controls << label->text();
  }
  for (QTabBar* tabs : ownWidgets<QTabBar>(window)) {
    for (int tab = 0; tab < tabs->count(); ++tab) controls << tabs->tabText(tab);
  }
  for (const QString& caption : controls) {
    const std::optional<QChar> key = mnemonicOf(caption);
    if (key && menuKeys.count(*key)) shared << caption + QStringLiteral(" / ") + menuKeys[*key];
  }
  for (QMenu* menu : window->findChildren<QMenu*>()) {
    if (menu->parentWidget() && menu->parentWidget()->window() != window) continue;
    std::map<QChar, QString> taken;
    for (QAction* action : menu->actions()) {
      const std::optional<QChar> key = mnemonicOf(action->text());
      if (!key) continue;
      if (taken.count(*key)) shared << taken[*key] + QStringLiteral(" / ") + action->text();
      taken.emplace(*key, action->text());
    }
  }
  return shared.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowTest, EveryWindowNamesItsControlsAndGivesItsCaptionsMnemonics) {
  // Each tab of the page options shows its own controls.
  auto* pageTabs = window->findChild<QTabWidget*>(QStringLiteral("pageOptionsTabs"));
  ASSERT_NE(pageTabs, nullptr);
  for (int tab = 0; tab < pageTabs->count(); ++tab) {
    pageTabs->setCurrentIndex(tab);
    EXPECT_EQ(sharedMnemonics(window.get()), "") << pageTabs->tabText(tab).toStdString();
    EXPECT_EQ(accessProblems(window.get()), "") << pageTabs->tabText(tab).toStdString();
  }
  pageTabs->setCurrentIndex(0);
  ASSERT_EQ(window->document().addFiles({(photos / "a_land.jpg").string(), (photos / "b_port.jpg").string()}, 1).added,
            2);
  selectFiles({"a_land.jpg"});
  // Menu item, and the window's title as it opens.
  const std::pair<const char*, const char*> items[] = {
      {"Flash Card Copy/Move", "Flash card copy/move"},
      {"Print Interpolation (160 dpi)", "Print Interpolation"},
      {"Page Margins", "Margins - printed page"},
      {"Slide Show Options", "Slide Show Options"},
      {"File Manager Setup", "Location of File Manager"},
      {"Batch Filter", "Batch Filter"},
      {"Edit", "Full Page Editor (page 1 of 1)"},
      {"Drop Box", "Bound Drop Box"},
      {"Print Packages...", "Print Packages"},
      {"Print Contact Sheet...", "Print Contact Sheet"},
      {"Contents", "Lumora Help"},
      {"Display Full Screen (current thumb)", ""},
      {"Display Image Info (current thumb)", "Embedded Image Information"},
      {"Hot Folder Printing...", "Hot Folder Printing"},
      {"Printer Queue...", "Printer Queue"},
  };
  for (const auto& [caption, title] : items) {
    SCOPED_TRACE(caption);
    QAction* action = menuAction(QString::fromLatin1(caption));
    ASSERT_NE(action, nullptr);
    std::set<QWidget*> before;
    for (QWidget* shown : QApplication::topLevelWidgets()) {
      if (shown->isVisible()) before.insert(shown);
    }
    // Modal windows hold the trigger until they close: look from a timer.
    QStringList titles;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (!shown->isVisible() || before.count(shown) || qobject_cast<QMenu*>(shown)) continue;
        look.stop();
        titles << shown->windowTitle();
        EXPECT_EQ(accessProblems(shown), "") << shown->windowTitle().toStdString();
        EXPECT_EQ(sharedMnemonics(shown), "") << shown->windowTitle().toStdString();
        shown->close();
      }
    });
    look.start(20);
    action->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !look.isActive(); }, 3000));
    look.stop();
    ASSERT_EQ(titles.size(), 1) << titles.join(QLatin1Char('|')).toStdString();
    if (*title) {
      EXPECT_EQ(titles.first().toStdString(), title);
    }
  }
  // Printer Setup needs a real printer's dialog; its own tab is ours.
  print::ui::PrinterColourTab colourTab;
  colourTab.show();
  EXPECT_EQ(accessProblems(&colourTab), "");
  print::ui::PrinterBorderlessTab borderlessTab;
  print::QueuePapers papers;
  papers.sizes.push_back({"4x6.Fullbleed", "4 x 6 in (Borderless)", 288, 432, 0, 0, 0, 0});
  borderlessTab.showPrinter(QStringLiteral("Photo"), papers, true, 1.5);
  borderlessTab.show();
  EXPECT_EQ(accessProblems(&borderlessTab), "");
  print::ui::PrinterCalibrationTab calibrationTab;
  calibrationTab.showState(QStringLiteral("Photo, Letter, portrait: not calibrated."), true);
  calibrationTab.show();
  EXPECT_EQ(accessProblems(&calibrationTab), "");
  print::ui::CalibrationWindow measurements(*print::calibrationSheet({}, {}), QStringLiteral("Photo"), true);
  measurements.show();
  EXPECT_EQ(accessProblems(&measurements), "");
}

}  // namespace
}  // namespace lumora::app
