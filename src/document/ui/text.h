#pragma once

// The core's UTF-8 texts as Qt shows them.

#include <QString>
#include <string_view>

namespace lumora::document::ui {

[[nodiscard]] inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace lumora::document::ui
