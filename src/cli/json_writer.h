#pragma once

// A small writer for the one-line JSON documents lumora-cli prints.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::cli {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(int64_t number);
  JsonWriter& value(int32_t number) { return value(static_cast<int64_t>(number)); }
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);

  [[nodiscard]] const std::string& text() const { return m_text; }

 private:
  void separate();
  std::string m_text;
  bool m_needComma = false;
};

// Quotes and escapes `text` as a JSON string; bytes that are not valid
// UTF-8 are replaced by U+FFFD so the output always parses.
[[nodiscard]] std::string jsonString(std::string_view text);

}  // namespace lumora::cli
