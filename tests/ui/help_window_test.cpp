// The help windows as a user meets them: the shipped guide opened from the
// build tree, its links between pages and to places inside them, the notice
// when the guide cannot be found, and buttons reachable by their mnemonics.

#include "app/ui/help_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest/QTest>
#include <filesystem>
#include <optional>

#include "support/temp_dir.h"

namespace lumora::app {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnvironment {
 public:
  // Keeps the earlier value only when the variable was set, so the destructor can tell a variable
  // that was unset from one that was set to an empty value.
  ScopedEnvironment(const char* name, const QByteArray& value) : m_name(name) {
    if (qEnvironmentVariableIsSet(name)) m_previous = qgetenv(name);
    qputenv(name, value);
  }
  // Puts back the earlier value, or removes the variable again if it was unset before the
  // constructor ran.
  ~ScopedEnvironment() {
    if (m_previous) {
      qputenv(m_name, *m_previous);
    } else {
      qunsetenv(m_name);
    }
  }
  // Copying is deleted so that only one object restores the variable when it is destroyed.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Only the pointer is stored, so the name must outlive this object; string literals do.
  const char* m_name;
  std::optional<QByteArray> m_previous;
};

// Returns null when the window has no QTextBrowser named helpText, so callers check the result
// before using it.
QTextBrowser* browserOf(const QWidget& window) {
  return window.findChild<QTextBrowser*>(QStringLiteral("helpText"));
}

// Every link target and every anchor name of the shown page.
struct PageLinks {
  QStringList hrefs;
  QSet<QString> anchors;
};

// Walks every fragment of every block. The hrefs keep their order and any repeats, while the
// anchor names are collected into a set.
PageLinks linksOf(const QTextDocument& document) {
  PageLinks links;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      // The href is kept as written, for example "layout.html#freehand", so the page and the
      // fragment can be split later.
      if (!format.anchorHref().isEmpty()) links.hrefs << format.anchorHref();
      for (const QString& name : format.anchorNames()) links.anchors.insert(name);
    }
  }
  return links;
}

// Clicks, as a user would, the first link of the shown page that leads to href.
void clickLink(QTextBrowser& browser, const QString& href) {
  QTextDocument* document = browser.document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().anchorHref() != href) continue;
      QTextCursor cursor(document);
      // Aims at the middle of the fragment rather than at its edges, which it shares with the text
      // around it. A fragment at position 120 with length 10 puts the cursor at 125.
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      browser.setTextCursor(cursor);
      // Scrolls the link into view, so the point taken from cursorRect lies inside the visible
      // viewport when it is clicked.
      browser.ensureCursorVisible();
      const QPoint point = browser.cursorRect(cursor).center();
      // Checks that the point really hits the link before the simulated click is sent.
      ASSERT_EQ(browser.anchorAt(point), href);
      QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, point);
      return;
    }
  }
  // Reached only when no fragment of any block has exactly this href.
  FAIL() << "no link to " << href.toStdString() << " on " << browser.source().toString().toStdString();
}

QPushButton* button(const QWidget& window, const char* name) {
  return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST(HelpWindow, OpensTheGuideOnItsContentsAndFollowsLinksToPagesAndAnchors) {
  TempDir startup;
  // Page 0 opens on the guide's contents, which the checks below show is index.html.
  HelpWindow window(0, startup.path());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Lumora Help"));
  QTextBrowser* browser = browserOf(window);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->source().fileName(), QStringLiteral("index.html"));
  EXPECT_EQ(browser->documentTitle(), QStringLiteral("Lumora User Guide"));
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Lumora User Guide")));
  // Screenshots are saved only when this variable names a folder.
  const QByteArray screenshots = qgetenv("LUMORA_SCREENSHOT_DIR");
  if (!screenshots.isEmpty()) window.grab().save(QString::fromLocal8Bit(screenshots) + "/help-contents.png");

  // A link to another page, and back.
  EXPECT_FALSE(button(window, "helpBack")->isEnabled());
  clickLink(*browser, QStringLiteral("printing.html"));
  EXPECT_EQ(browser->source().fileName(), QStringLiteral("printing.html"));
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Print Interpolation")));
  if (!screenshots.isEmpty()) window.grab().save(QString::fromLocal8Bit(screenshots) + "/help-printing.png");
  // Back becomes enabled only once the browser has history to return to.
  ASSERT_TRUE(button(window, "helpBack")->isEnabled());
  QTest::mouseClick(button(window, "helpBack"), Qt::LeftButton);
  EXPECT_EQ(browser->source().fileName(), QStringLiteral("index.html"));
  // Going back leaves a page ahead, so Forward becomes enabled.
  EXPECT_TRUE(button(window, "helpForward")->isEnabled());

  // A link to a place further down another page scrolls to it.
  clickLink(*browser, QStringLiteral("layout.html#freehand"));
  EXPECT_EQ(browser->source().fileName(), QStringLiteral("layout.html"));
  EXPECT_EQ(browser->source().fragment(), QStringLiteral("freehand"));
  // A scroll value above zero shows that the browser moved to the anchor rather than staying at
  // the top of the page.
  EXPECT_GT(browser->verticalScrollBar()->value(), 0);
  const QTextCursor heading = browser->document()->find(QStringLiteral("Working in Freehand"));
  ASSERT_FALSE(heading.isNull());
  EXPECT_TRUE(browser->viewport()->rect().contains(browser->cursorRect(heading).center()));
  if (!screenshots.isEmpty()) window.grab().save(QString::fromLocal8Bit(screenshots) + "/help-freehand.png");

  QTest::mouseClick(button(window, "helpContents"), Qt::LeftButton);
  EXPECT_EQ(browser->source().fileName(), QStringLiteral("index.html"));
}

TEST(HelpWindow, EveryLinkOfTheGuideLeadsToAPageAndPlaceThatExist) {
  // An empty path means no guide was found, as the missing-guide test below relies on.
  const fs::path folder = helpFolder();
  ASSERT_FALSE(folder.empty()) << "the build puts the guide in share/lumora/help";
  const QDir dir(QString::fromStdString(folder.string()));
  const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
  // At least two pages are needed for links between pages to be checked.
  ASSERT_GE(pages.size(), 2);
  QTextBrowser browser;
  // The search path lets relative links in the pages resolve against the guide's folder.
  browser.setSearchPaths({dir.path()});
  QHash<QString, PageLinks> links;
  for (const QString& page : pages) {
    browser.setSource(QUrl::fromLocalFile(dir.filePath(page)));
    EXPECT_FALSE(browser.documentTitle().isEmpty()) << page.toStdString();
    // Pages are keyed by bare file name, which matches the path part of the relative hrefs.
    links.insert(page, linksOf(*browser.document()));
  }
  for (auto page = links.cbegin(); page != links.cend(); ++page) {
    for (const QString& href : page->hrefs) {
      SCOPED_TRACE(page.key().toStdString() + " -> " + href.toStdString());
      const QUrl url(href);
      // An href of "#freehand" has an empty path, so it points into its own page;
      // "layout.html#freehand" points to page layout.html and anchor freehand.
      const QString target = url.path().isEmpty() ? page.key() : url.path();
      ASSERT_TRUE(links.contains(target)) << "no such page";
      if (url.hasFragment()) {
        EXPECT_TRUE(links[target].anchors.contains(url.fragment())) << "no such anchor";
      }
    }
  }
}

TEST(HelpWindow, AMissingGuideIsReportedWithTheFoldersSearched) {
  TempDir startup;
  TempDir empty;
  // Pointing the help folder at an empty directory makes the guide go missing; the variable is
  // restored when the test ends.
  const ScopedEnvironment helpDir("LUMORA_HELP_DIR", QByteArray::fromStdString(empty.path().string()));
  EXPECT_TRUE(helpFolder().empty());
  HelpWindow window(0, startup.path());
  const QByteArray screenshots = qgetenv("LUMORA_SCREENSHOT_DIR");
  if (!screenshots.isEmpty()) window.grab().save(QString::fromLocal8Bit(screenshots) + "/help-missing.png");
  const QString text = browserOf(window)->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("user guide was not found"))) << text.toStdString();
  // The path is normalised so that it matches the way the notice prints the folder that was
  // searched.
  EXPECT_TRUE(text.contains(QString::fromStdString(empty.path().lexically_normal().string()))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Quick Start")));
  // Contents is disabled because there is no guide to return to.
  EXPECT_FALSE(button(window, "helpContents")->isEnabled());
}

TEST(HelpWindow, EveryPageIsModelessAndEachButtonHasItsOwnMnemonic) {
  TempDir startup;
  // Opens each page from 0 to 3 in turn.
  for (int page = 0; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    HelpWindow window(page, startup.path());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    // Mnemonics are collected per window, so each key only has to be unique within one window.
    QSet<QChar> keys;
    const QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
    EXPECT_FALSE(buttons.isEmpty());
    for (const QAbstractButton* b : buttons) {
      const QString text = b->text();
      // Only the first '&' is checked. It must be followed by a letter, which is lower-cased so
      // that "&B" and "&b" count as the same key.
      const qsizetype amp = text.indexOf(QLatin1Char('&'));
      ASSERT_TRUE(amp >= 0 && amp + 1 < text.size() && text[amp + 1].isLetter()) << text.toStdString();
      EXPECT_FALSE(keys.contains(text[amp + 1].toLower())) << "shared mnemonic in " << text.toStdString();
      keys.insert(text[amp + 1].toLower());
    }
  }
}

}  // namespace
}  // namespace lumora::app
