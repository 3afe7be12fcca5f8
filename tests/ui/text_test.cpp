// Captions made from the core's texts: the mnemonic goes before the first
// letter of its key, and a "&" of the text shows as itself.

#include "document/ui/text.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QString>

namespace lumora::document::ui {
namespace {

struct MnemonicCase {
  const char* text;
  const char16_t* key;
  const char* caption;
};

TEST(WithMnemonic, MarksTheKeysFirstLetterAndKeepsAmpersandsAsText) {
  const MnemonicCase cases[] = {
      {"Mirror vertical", u"vertical", "Mirror &vertical"},
      {"REMOVE page break", u"MOVE", "RE&MOVE page break"},  // the key inside a word
      {"Rotate 90 rotate", u"rotate", "Rotate 90 &rotate"},  // case counts
      {"Crop", u"Crop", "&Crop"},
      {"Rotate 180", u"Mirror", "Rotate 180"},      // no key, no mnemonic
      {"Rotate 180", u"", "Rotate 180"},            // an empty key neither
      {"Tom & Jerry", u"Jerry", "Tom && &Jerry"},   // "&" stays a character
      {"Salt&Pepper", u"Pepper", "Salt&&&Pepper"},  // even right before the key
      {"Caf\xc3\xa9 noir", u"noir", "Caf\xc3\xa9 &noir"},
  };
  for (const MnemonicCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(withMnemonic(c.text, QStringView(c.key)), QString::fromUtf8(c.caption));
  }
}

TEST(WithMnemonic, TheCaptionShowsTheTextAndTheKeyItsLetter) {
  // What a menu shows and which key it answers to.
  QAction action(withMnemonic("Tom & Jerry", u"Jerry"));
  EXPECT_EQ(action.iconText(), QStringLiteral("Tom & Jerry"));
  EXPECT_EQ(QKeySequence::mnemonic(action.text()), QKeySequence(Qt::ALT | Qt::Key_J));
}

}  // namespace
}  // namespace lumora::document::ui
