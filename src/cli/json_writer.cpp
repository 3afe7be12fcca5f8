#include "cli/json_writer.h"

#include <cmath>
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

JsonWriter& JsonWriter::value(std::string_view text) {
  m_tree->add(Json(std::string(text)));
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

const std::string& JsonWriter::text() const {
  m_tree->text = dump(m_tree->root);
  return m_tree->text;
}

std::string jsonString(std::string_view text) {
  return dump(Json(std::string(text)));
}

}  // namespace lumora::cli
