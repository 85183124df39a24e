// Columns that hold a JSON document.
#pragma once

#include <string_view>
#include <utility>

#include "base/json.hpp"
#include "store/column.hpp"

namespace korvanta::store {

// Any JSON value, objects held by key. A text that is no JSON value: conversion failure at 0.
ColumnResult<Json> read_json_column(const Row& row, std::string_view name);

// A JSON document read as its type by `read(JsonReader&) -> JsonResult<T>`; the whole text must be
// the one value (whitespace may surround it). Failure: conversion failure at 0 with the reader's text.
template <class T, class F>
ColumnResult<T> json_document_column(const Row& row, std::string_view name, F&& read) {
  const std::string_view text = TRY(row.text_view(name));
  auto value = from_json_text<T>(text, std::forward<F>(read));
  if (!value) return std::unexpected(ColumnError::conversion(0, value.error().text()));
  return std::move(*value);
}

// The same by its type's own reader, into `target`, which holds its type's defaults: the compact
// path reads straight into it. A snapshot is the largest value a row holds, and moving it from
// value to value on its way into the record cost more than reading its short members.
//
// The compact path takes the column's bytes unchecked: a text it reads whole is valid UTF-8 (it
// checks every string, and all between them is ASCII). Any other text is read as a checked column
// by the strict reader, which gives every refusal.
template <CompactReadable T>
ColumnResult<void> json_document_column_into(const Row& row, std::string_view name, T& target) {
  if (const auto bytes = row.unchecked_text(name); bytes && read_compact_text(*bytes, target)) return {};
  target = TRY(json_document_column<T>(row, name, read_json<T>));
  return {};
}

// By its type's own reader, on the compact path first where the type has one.
template <class T>
ColumnResult<T> json_document_column(const Row& row, std::string_view name) {
  if constexpr (CompactReadable<T>) {
    T value{};
    TRY(json_document_column_into(row, name, value));
    return value;
  } else {
    return json_document_column<T>(row, name, read_json<T>);
  }
}

}  // namespace korvanta::store
