#include "files/ui/user_prompt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora::files::ui {

UserPrompt::UserPrompt(const QString& title, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("promptLabel"));
  m_box = new QLineEdit(this);
  m_box->setObjectName(QStringLiteral("promptBox"));
  m_box->setMinimumWidth(320);
  // The label is the caller's free text (often a file name): no mnemonic is
  // taken from it. The box has the focus when the prompt opens and reads
  // out the label as its name.
  layout->addWidget(m_label);
  layout->addWidget(m_box);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("promptOk"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("promptCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

std::optional<QString> UserPrompt::ask(const QString& label, const QString& text) {
  // A "&" in a file name is shown as it is, not taken as a mnemonic.
  m_label->setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
  m_box->setAccessibleName(label);
  m_box->setText(text);
  m_box->selectAll();
  m_box->setFocus();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return m_box->text();
}

}  // namespace lumora::files::ui
