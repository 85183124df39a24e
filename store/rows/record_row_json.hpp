// The column codecs of JSON values and of the JSON forms with a field list (field_table.hpp): a
// record that keeps one in a column reads and writes its rows with this header in sight.
#pragma once

#include <string_view>
#include <vector>

#include "store/column_json.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

// Any JSON value, kept as its compact text (a case document's source).
template <>
struct ColumnCodec<Json> {
  static ColumnResult<Json> take(const Row& row, std::string_view column) { return read_json_column(row, column); }
  static RowValues::Value value(const Json& json) { return to_compact_text(json); }
};

// A JSON form with its own field list, kept as its compact text; a text that does not read as the
// form fails the row.
template <FieldValue V>
struct ColumnCodec<V> {
  static ColumnResult<V> take(const Row& row, std::string_view column) { return json_document_column<V>(row, column); }
  static ColumnResult<void> take_into(const Row& row, std::string_view column, V& target)
    requires CompactReadable<V>
  {
    return json_document_column_into(row, column, target);
  }
  static RowValues::Value value(const V& value) { return json_text(value); }
};

// A list of such forms, kept as one compact JSON array (a draft's lines).
template <FieldValue V>
struct ColumnCodec<std::vector<V>> {
  static ColumnResult<std::vector<V>> take(const Row& row, std::string_view column) {
    return json_document_column<std::vector<V>>(row, column);
  }
  static RowValues::Value value(const std::vector<V>& values) { return json_text(values); }
};

}  // namespace korvanta::store
