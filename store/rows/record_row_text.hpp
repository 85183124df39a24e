// A record's text written straight from its row, for the long lists: the bytes that record_text
// gives for the record record_from_row reads from the same row, and the same first failure, without
// building the record. A text is escaped from where SQLite holds it; every other value is decoded
// as the reader decodes it, into a value that holds nothing on the heap, and written from there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/json_valid_string.hpp"
#include "base/record_meta_json.hpp"
#include "store/column.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

// An identifier stored in the form it is written in: lower-case digits with the four hyphens.
constexpr bool written_uuid_form(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ok = (i == 8 || i == 13 || i == 18 || i == 23) ? c == '-' : (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (!ok) return false;
  }
  return true;
}

// One column's value as its field's C++ type T writes it. A text was checked as UTF-8 as it was
// taken, so it is not checked again.
template <class T>
ColumnResult<void> append_column_json(std::string& out, const Row& row, std::string_view column) {
  if constexpr (std::is_same_v<T, std::string>) {
    auto text = row.text_view(column);
    if (!text) return std::unexpected(std::move(text).error());
    append_valid_json_string(out, *text);
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    auto text = row.optional_text_view(column);
    if (!text) return std::unexpected(std::move(text).error());
    if (*text) {
      append_valid_json_string(out, **text);
    } else {
      out += "null";
    }
  } else if constexpr (std::is_same_v<T, Identifier> || std::is_same_v<T, std::optional<Identifier>>) {
    // Stored as written, it is its own text; any other form is read and written again.
    if (const auto text = row.unchecked_text(column); text && written_uuid_form(*text)) {
      append_json_plain_string(out, *text);
      return {};
    }
    auto value = read_column<T>(row, column);
    if (!value) return std::unexpected(std::move(value).error());
    append_json(out, *value);
  } else {
    auto value = read_column<T>(row, column);
    if (!value) return std::unexpected(std::move(value).error());
    append_json(out, *value);
  }
  return {};
}

// The members of the record text without its braces (append_record_members of the record read).
// The fields read first are taken first, as the reader takes them; then each field in list order,
// then the metadata.
template <FieldRecord R>
ColumnResult<void> append_record_members_from_row(std::string& out, const Row& row) {
  TRY(take_fields_read_first<R>(row));
  std::optional<ColumnError> failed;
  const auto& keys = member_keys<R>();
  std::size_t next = 0;
  for_each_field<R>([&](const auto& field) {
    if (failed) return;
    using T = std::remove_cvref_t<decltype(field_of(std::declval<R&>(), field))>;
    out += keys[next++];
    if (auto written = append_column_json<T>(out, row, field.name); !written) failed = std::move(written).error();
  });
  if (failed) return std::unexpected(std::move(*failed));
  if constexpr (versioned<R>()) append_record_meta(out, TRY(record_meta_columns(row)));
  return {};
}

template <FieldRecord R>
ColumnResult<void> append_record_text_from_row(std::string& out, const Row& row) {
  out.push_back('{');
  TRY(append_record_members_from_row<R>(out, row));
  out.push_back('}');
  return {};
}

}  // namespace korvanta::store
