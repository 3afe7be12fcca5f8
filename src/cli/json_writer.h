#pragma once

// The one-line JSON documents lumora-cli prints, written in the order of
// the calls; the document is held and printed by the JSON library
// (nlohmann-json), which this header keeps out of the commands' builds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumora::cli {

class JsonWriter {
 public:
  JsonWriter();
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(int64_t number);
  JsonWriter& value(int32_t number) { return value(static_cast<int64_t>(number)); }
  // Whole numbers print without a fraction; NaN and infinities as null.
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);
  JsonWriter& null();

  // The document on one line.
  [[nodiscard]] const std::string& text() const;

 private:
  struct Tree;
  std::unique_ptr<Tree> m_tree;
};

// Quotes and escapes `text` as a JSON string; bytes that are not valid
// UTF-8 are replaced by U+FFFD so the output always parses.
[[nodiscard]] std::string jsonString(std::string_view text);

}  // namespace lumora::cli
