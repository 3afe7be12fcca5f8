#pragma once

// A line-per-value file format as one table: each row is one line (or one
// block of lines) of the file and says both how it is read into a record
// and how it is written from one. The reader and the writer walk the same
// rows in the same order, so a value is added, moved or re-encoded in one
// place and the two directions cannot drift apart.
//
// A row names its value by a path of members from the record:
// F::flag(&Settings::saveThumbnails) or F::integer(&Settings::mainWindow,
// &WindowGeometry::top). Any step may also be a callable that returns a
// reference for a mutable and a const record alike, such as
// [i](auto& s) -> auto& { return s.dropSizes[i].first; }.
//
// Reading keeps LineReader's rule: a line past the end of the file leaves
// its value as it was, so a short file keeps the defaults of its missing
// lines.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/line_file.h"

namespace lumora {

// One row: how its line is read into a `Record` and written from a
// `Source` (the same type unless the format reads into another shape than
// it writes from).
template <class Record, class Source = Record>
struct LineField {
  std::function<void(LineReader&, Record&)> read;
  std::function<void(LineWriter&, const Source&)> write;
};

namespace line_fields_detail {

// The value at the end of `path`, as a reference into `object`.
template <class Object, class First, class... Rest>
decltype(auto) at(Object& object, const First& first, const Rest&... rest) {
  if constexpr (sizeof...(Rest) == 0) {
    return std::invoke(first, object);
  } else {
    return at(std::invoke(first, object), rest...);
  }
}

}  // namespace line_fields_detail

// The rows of one format, in file order, and the builders of common rows.
template <class Record, class Source = Record>
class LineFields {
 public:
  using Field = LineField<Record, Source>;

  LineFields& operator<<(Field field) {
    m_fields.push_back(std::move(field));
    return *this;
  }
  LineFields& operator<<(const LineFields& more) {
    m_fields.insert(m_fields.end(), more.m_fields.begin(), more.m_fields.end());
    return *this;
  }

  [[nodiscard]] size_t size() const { return m_fields.size(); }
  [[nodiscard]] const Field& operator[](size_t index) const { return m_fields[index]; }

  // Reads rows [first, last) in order.
  void read(LineReader& reader, Record& record, size_t first = 0, size_t last = static_cast<size_t>(-1)) const {
    for (size_t i = first; i < last && i < m_fields.size(); ++i) m_fields[i].read(reader, record);
  }
  void write(LineWriter& writer, const Source& source) const {
    for (const Field& field : m_fields) field.write(writer, source);
  }

  // The value as it stands on the line.
  template <class... Path>
  static Field text(Path... path) {
    return {[=](LineReader& r, Record& record) { r.readText(line_fields_detail::at(record, path...)); },
            [=](LineWriter& w, const Source& source) { w.text(line_fields_detail::at(source, path...)); }};
  }
  // "TRUE" or "FALSE"; read as true exactly when the line is "TRUE".
  template <class... Path>
  static Field flag(Path... path) {
    return {[=](LineReader& r, Record& record) { r.readFlag(line_fields_detail::at(record, path...)); },
            [=](LineWriter& w, const Source& source) { w.flag(line_fields_detail::at(source, path...)); }};
  }
  // A flag compared after conversion to upper case.
  template <class... Path>
  static Field flagIgnoringCase(Path... path) {
    return {[=](LineReader& r, Record& record) { r.readFlag(line_fields_detail::at(record, path...), true); },
            [=](LineWriter& w, const Source& source) { w.flag(line_fields_detail::at(source, path...)); }};
  }
  template <class... Path>
  static Field integer(Path... path) {
    return {[=](LineReader& r, Record& record) { r.readInt(line_fields_detail::at(record, path...)); },
            [=](LineWriter& w, const Source& source) { w.integer(line_fields_detail::at(source, path...)); }};
  }
  // The 23-character form; read in any decimal notation.
  template <class... Path>
  static Field real(Path... path) {
    return {[=](LineReader& r, Record& record) { r.readReal(line_fields_detail::at(record, path...)); },
            [=](LineWriter& w, const Source& source) { w.real(line_fields_detail::at(source, path...)); }};
  }
  // A value kept as a text of its own: written as toText(value), read back
  // as fromText(line), which decides what a text that names nothing gives.
  template <class ToText, class FromText, class... Path>
  static Field converted(ToText toText, FromText fromText, Path... path) {
    return {[=](LineReader& r, Record& record) {
              std::string line;
              if (r.readText(line)) line_fields_detail::at(record, path...) = fromText(line);
            },
            [=](LineWriter& w, const Source& source) { w.text(toText(line_fields_detail::at(source, path...))); }};
  }
  // A line whose text is fixed: written as `text`, passed over when read.
  static Field fixed(std::string_view text) {
    return {[](LineReader& r, Record&) { r.skipLine(); },
            [kept = std::string(text)](LineWriter& w, const Source&) { w.text(kept); }};
  }

 private:
  std::vector<Field> m_fields;
};

}  // namespace lumora
