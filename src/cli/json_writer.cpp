#include "cli/json_writer.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace lumora::cli {

using Json = nlohmann::ordered_json;

namespace {

std::string dump(const Json& json) {
  // Invalid UTF-8 becomes U+FFFD instead of an exception.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

struct JsonWriter::Tree {
  Json root;
  // The containers being filled, innermost last. Only the innermost one
  // grows, so the pointers to those around it stay valid.
  std::vector<Json*> open;
  std::optional<std::string> key;
  std::string text;

  // Puts `value` where the next value goes; the place it took.
  Json* add(Json value) {
    if (open.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& parent = *open.back();
    if (parent.is_object()) {
      Json& slot = parent[key.value_or(std::string())];
      slot = std::move(value);
      key.reset();
      return &slot;
    }
    parent.push_back(std::move(value));
    return &parent.back();
  }
};

JsonWriter::JsonWriter() : m_tree(std::make_unique<Tree>()) {}

JsonWriter::~JsonWriter() = default;

JsonWriter& JsonWriter::beginObject() {
  m_tree->open.push_back(m_tree->add(Json::object()));
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  if (!m_tree->open.empty()) m_tree->open.pop_back();
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  m_tree->open.push_back(m_tree->add(Json::array()));
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  return endObject();
}

JsonWriter& JsonWriter::key(std::string_view name) {
  m_tree->key = std::string(name);
  return *this;
}

namespace {

bool isUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and points past Unicode are not UTF-8.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Camera texts are often Latin-1 (one byte, 0xE9, for an accented e): a text
// that is not UTF-8 is read as Latin-1, so it comes out whole, not as
// replacement marks.
std::string asUtf8(std::string_view text) {
  if (isUtf8(text)) return std::string(text);
  std::string converted;
  converted.reserve(text.size() + text.size() / 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      converted += c;
    } else {
      converted += static_cast<char>(0xC0 | (byte >> 6));
      converted += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return converted;
}

}  // namespace

JsonWriter& JsonWriter::value(std::string_view text) {
  m_tree->add(Json(asUtf8(text)));
  return *this;
}

JsonWriter& JsonWriter::value(int64_t number) {
  m_tree->add(Json(number));
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  if (!std::isfinite(number)) {
    m_tree->add(Json(nullptr));
  } else if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0) {
    m_tree->add(Json(static_cast<int64_t>(number)));
  } else {
    m_tree->add(Json(number));
  }
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  m_tree->add(Json(flag));
  return *this;
}

JsonWriter& JsonWriter::null() {
  m_tree->add(Json(nullptr));
  return *this;
}

const std::string& JsonWriter::text() const {
  m_tree->text = dump(m_tree->root);
  return m_tree->text;
}

std::string jsonString(std::string_view text) {
  return dump(Json(asUtf8(text)));
}

}  // namespace lumora::cli
