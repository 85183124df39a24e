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

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/json_valid_string.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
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

// Identifiers, instants and dates: every writer of the program stores them in the form they are
// written in, and such a stored text is its own JSON text.
template <class V>
constexpr bool kept_as_written = std::is_same_v<V, Identifier> || std::is_same_v<V, Timestamp> || std::is_same_v<V, Date>;

template <class V>
bool written_form(std::string_view text) {
  if constexpr (std::is_same_v<V, Identifier>) {
    return written_uuid_form(text);
  } else if constexpr (std::is_same_v<V, Timestamp>) {
    return written_timestamp_form(text);
  } else {
    static_assert(std::is_same_v<V, Date>);
    return written_date_form(text);
  }
}

template <class T>
struct OptionalValue {
  using type = T;
};
template <class T>
struct OptionalValue<std::optional<T>> {
  using type = T;
};

// One column's value as its field's C++ type T writes it. A text was checked as UTF-8 as it was
// taken, so it is not checked again.
template <class T>
ColumnResult<void> append_column_json(std::string& out, const Row& row, std::string_view column) {
  using Value = typename OptionalValue<T>::type;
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
  } else if constexpr (kept_as_written<Value>) {
    // Stored as written (ASCII, so valid UTF-8), the text is copied, and an absent value is null,
    // with one lookup of the column; anything else is read and written again, or fails as the
    // reader fails.
    const Statement& statement = row.statement();
    if (const auto at = statement.find_column(column)) {
      const StorageClass stored = row.storage(*at);
      if (IsOptional<T>::value && stored == StorageClass::Null) {
        out += "null";
        return {};
      }
      if (stored == StorageClass::Text) {
        const std::string_view text = statement.column_text(*at);
        if (written_form<Value>(text)) {
          append_json_plain_string(out, text);
          return {};
        }
      }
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

// The metadata members as append_record_meta writes the metadata record_meta_columns reads: each
// column, named as its member, in the same order.
inline ColumnResult<void> append_record_meta_from_row(std::string& out, const Row& row) {
  const RecordMeta shape;  // only its members' keys and types are used
  std::optional<ColumnError> failed;
  with_meta_members(shape, [&](const auto&... member) {
    const auto append_member = [&](const auto& each) {
      if (failed) return;
      using T = std::remove_cvref_t<decltype(each.value)>;
      out += ",\"";
      out += each.key;
      out += "\":";
      if (auto written = append_column_json<T>(out, row, each.key); !written) failed = std::move(written).error();
    };
    (append_member(member), ...);
  });
  if (failed) return std::unexpected(std::move(*failed));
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
  if constexpr (versioned<R>()) TRY(append_record_meta_from_row(out, row));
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
