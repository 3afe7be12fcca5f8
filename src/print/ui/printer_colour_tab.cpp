/*
 * Builds the Colour tab's form: an ICC profile path with a Browse button, a two-entry rendering
 * intent combo and a black point compensation check box, laid out on a grid. The widgets are the
 * only state: setColour copies a PrinterColour into them and colour() builds a new one from them.
 * The constructor ends with setColour on a default PrinterColour, so the tab starts from that
 * value rather than from the widgets' own defaults.
 */
#include "print/ui/printer_colour_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumora::print::ui {

PrinterColourTab::PrinterColourTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("printerColourTab"));
  setWindowTitle(QStringLiteral("Colour"));
  auto* layout = new QGridLayout(this);
  m_profile = new QLineEdit(this);
  m_profile->setObjectName(QStringLiteral("printerProfile"));
  m_profile->setPlaceholderText(QStringLiteral("None: pictures print as sRGB"));
  auto* profileLabel = new QLabel(QStringLiteral("Printer &profile (ICC):"), this);
  profileLabel->setBuddy(m_profile);
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
  browse->setObjectName(QStringLiteral("browseProfile"));
  connect(browse, &QPushButton::clicked, this, [this] {
    // Browse opens in the system ICC folder while the field is empty, otherwise in the folder of
    // the entered path; e.g. "/profiles/printer.icc" opens in "/profiles".
    const QString start = m_profile->text().isEmpty() ? QStringLiteral("/usr/share/color/icc")
                                                      : QFileInfo(m_profile->text()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Printer Profile"), start,
                                                        QStringLiteral("ICC profiles (*.icc *.icm *.ICC *.ICM)"));
    // A cancelled dialog returns an empty string, so the profile already entered stays.
    if (!chosen.isEmpty()) m_profile->setText(chosen);
  });
  m_intent = new QComboBox(this);
  m_intent->setObjectName(QStringLiteral("renderingIntent"));
  // The item index encodes the intent, 0 Perceptual and 1 Relative colorimetric; setColour and
  // colour() both depend on this order.
  m_intent->addItems({QStringLiteral("Perceptual"), QStringLiteral("Relative colorimetric")});
  auto* intentLabel = new QLabel(QStringLiteral("Rendering &intent:"), this);
  intentLabel->setBuddy(m_intent);
  m_blackPoint = new QCheckBox(QStringLiteral("Black point &compensation"), this);
  m_blackPoint->setObjectName(QStringLiteral("blackPointCompensation"));
  auto* note = new QLabel(QStringLiteral("With a profile, each picture is converted from its own colour profile "
                                         "(sRGB when it has none) to the printer's before it is printed."),
                          this);
  note->setWordWrap(true);
  layout->addWidget(profileLabel, 0, 0);
  layout->addWidget(m_profile, 0, 1);
  layout->addWidget(browse, 0, 2);
  layout->addWidget(intentLabel, 1, 0);
  layout->addWidget(m_intent, 1, 1, 1, 2);
  layout->addWidget(m_blackPoint, 2, 0, 1, 3);
  layout->addWidget(note, 3, 0, 1, 3);
  layout->setRowStretch(4, 1);
  setColour({});
}

void PrinterColourTab::setColour(const PrinterColour& colour) {
  m_profile->setText(QString::fromStdString(colour.profile.string()));
  // Every intent other than RelativeColorimetric shows as index 0, so it reads back as Perceptual.
  m_intent->setCurrentIndex(colour.intent == RenderingIntent::RelativeColorimetric ? 1 : 0);
  m_blackPoint->setChecked(colour.blackPointCompensation);
}

PrinterColour PrinterColourTab::colour() const {
  PrinterColour colour;
  // Trimmed, so a field of only spaces gives an empty profile path.
  colour.profile = m_profile->text().trimmed().toStdString();
  colour.intent = m_intent->currentIndex() == 1 ? RenderingIntent::RelativeColorimetric : RenderingIntent::Perceptual;
  colour.blackPointCompensation = m_blackPoint->isChecked();
  return colour;
}

}  // namespace lumora::print::ui
