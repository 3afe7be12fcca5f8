#pragma once

// The core's UTF-8 texts as Qt shows them.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::document::ui {

[[nodiscard]] inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text of the core as a caption whose mnemonic is the first letter of
// `key` within it: "Mirror &vertical" from "Mirror vertical" and "vertical".
// A "&" of the text shows as itself ("&&"); a key that is empty or not in
// the text gives no mnemonic.
[[nodiscard]] inline QString withMnemonic(std::string_view text, QStringView key) {
  QString caption = qs(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
  const qsizetype at = key.isEmpty() ? -1 : caption.indexOf(key);
  if (at >= 0) caption.insert(at, QLatin1Char('&'));
  return caption;
}

// File paths from the windows as the core takes them.
[[nodiscard]] inline std::vector<std::string> toPaths(const QStringList& files) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(files.size()));
  for (const QString& file : files) paths.push_back(file.toStdString());
  return paths;
}

}  // namespace lumora::document::ui
