/*
 * Supplies the untyped Json form of the generic JSON column decoding.
 */
#include "store/column_json.hpp"

namespace korvanta::store {

ColumnResult<Json> read_json_column(const Row& row, std::string_view name) {
  return json_document_column<Json>(row, name);
}

}  // namespace korvanta::store
