#include "store/export/export_all.hpp"

#include <sqlite3.h>

#include <cmath>
#include <string>

#include "base/timestamp.hpp"
#include "base/utf8.hpp"
#include "store/migrate.hpp"

namespace korvanta::store {

namespace {

constexpr int max_embedded_depth = 127;

// Whether objects and lists nest at most `max_embedded_depth` levels; brackets inside strings do
// not count. A text that is not JSON at all may pass here: the parser decides that.
bool nests_within_limit(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > max_embedded_depth) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

Json text_value(std::string text) {
  if (!text.empty() && (text.front() == '{' || text.front() == '[') && nests_within_limit(text)) {
    // nlohmann's reader keeps the last of a key given twice and reads numbers as the export wants
    // them; a text that does not parse whole stays a string.
    Json embedded = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!embedded.is_discarded()) return embedded;
  }
  return Json(std::move(text));
}

}  // namespace

Json sqlite_value_to_json(const Statement& row, int column) {
  switch (row.column_type(column)) {
    case SQLITE_INTEGER:
      return row.column_int64(column);
    case SQLITE_FLOAT: {
      const double value = row.column_double(column);
      return std::isfinite(value) ? Json(value) : Json();
    }
    case SQLITE_TEXT:
      return text_value(repair_utf8(row.column_text(column)));
    default:
      return Json();
  }
}

Result<Json> export_all_tables(Store& store) {
  Json tables = Json::object();
  for (std::string_view table : exported_tables) {
    // The name comes from the fixed list above.
    auto query = TRY(store.connection.prepare("SELECT * FROM " + std::string(table) + " ORDER BY rowid"));
    const int columns = query.column_count();
    Json rows = Json::array();
    while (TRY(query.step())) {
      Json row = Json::object();
      for (int column = 0; column < columns; ++column) {
        row[std::string(query.column_name(column))] = sqlite_value_to_json(query, column);
      }
      rows.push_back(std::move(row));
    }
    tables[std::string(table)] = std::move(rows);
  }
  Json data = Json::object();
  data["format"] = "korvanta-export";
  data["format_version"] = 1;
  data["exported_at"] = fmt_timestamp(now_millis());
  data["schema_version"] = TRY(current_schema_version(store.connection));
  data["note"] = export_note;
  data["tables"] = std::move(tables);
  return data;
}

}  // namespace korvanta::store
