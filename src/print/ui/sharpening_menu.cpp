/*
 * Builds an exclusive, checkable menu of the sharpening choices and keeps it in step with the
 * document's settings. Each action stores its choice's text form as data, and triggering an action
 * writes that choice into the settings. Every document change rechecks the action whose data
 * equals the text of the current setting, looked up through itemOf, so choices are matched by
 * their text rather than by comparing fields.
 */
#include "print/ui/sharpening_menu.h"

#include <QActionGroup>

#include "document/print_document.h"

namespace lumora::print::ui {

using persist::SharpeningChoice;
using persist::SharpeningPaper;
using persist::SharpeningStrength;

namespace {

// Each choice with its caption; the mnemonics differ within the menu.
struct Item {
  SharpeningChoice choice;
  const char* caption;
};

// The array order is the menu's order; Off comes first and is followed by a separator.
const Item kItems[] = {
    {{}, "&Off"},
    {{true, SharpeningPaper::Glossy, SharpeningStrength::Low}, "Glossy, &Low"},
    {{true, SharpeningPaper::Glossy, SharpeningStrength::Standard}, "Glossy, &Standard"},
    {{true, SharpeningPaper::Glossy, SharpeningStrength::High}, "Glossy, &High"},
    {{true, SharpeningPaper::Matte, SharpeningStrength::Low}, "Matte, Lo&w"},
    {{true, SharpeningPaper::Matte, SharpeningStrength::Standard}, "Matte, S&tandard"},
    {{true, SharpeningPaper::Matte, SharpeningStrength::High}, "Matte, H&igh"},
};

}  // namespace

SharpeningMenu::SharpeningMenu(document::ui::DocumentSignals& documentSignals, QWidget* parent)
    : QMenu(parent), m_document(documentSignals.document()) {
  setObjectName(QStringLiteral("sharpeningMenu"));
  m_choices = new QActionGroup(this);
  m_choices->setExclusive(true);
  for (const Item& item : kItems) {
    QAction* action = addAction(QString::fromUtf8(item.caption));
    action->setCheckable(true);
    action->setData(QString::fromStdString(persist::sharpeningText(item.choice)));
    action->setStatusTip(item.choice.on ? QStringLiteral("Sharpen every printed picture for this paper")
                                        : QStringLiteral("Print pictures as they are, unsharpened"));
    m_choices->addAction(action);
    // Any item whose choice is off gets a separator after it, setting it apart from the paper
    // choices.
    if (!item.choice.on) addSeparator();
    // The choice is captured by value, so each action writes its own choice.
    connect(action, &QAction::triggered, this, [this, choice = item.choice] {
      m_document.changeSettings([choice](persist::Settings& s) { s.printSharpening = choice; });
    });
  }
  connect(&documentSignals, &document::ui::DocumentSignals::changed, this, &SharpeningMenu::showChoice);
  // Called once here so the menu shows the stored choice before any change signal arrives.
  showChoice();
}

QAction* SharpeningMenu::itemOf(const SharpeningChoice& choice) const {
  const QString text = QString::fromStdString(persist::sharpeningText(choice));
  for (QAction* action : m_choices->actions()) {
    if (action->data().toString() == text) return action;
  }
  return nullptr;
}

void SharpeningMenu::showChoice() {
  const SharpeningChoice choice = m_document.settings().printSharpening;
  // A setting that matches no item leaves the current check as it is.
  if (QAction* checked = itemOf(choice)) checked->setChecked(true);
}

}  // namespace lumora::print::ui
