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
  auto text = row.text_view(name);
  if (!text) return std::unexpected(std::move(text).error());
  auto value = from_json_text<T>(*text, std::forward<F>(read));
  if (!value) return std::unexpected(ColumnError::conversion(0, value.error().text()));
  return std::move(*value);
}
template <class T>
ColumnResult<T> json_document_column(const Row& row, std::string_view name) {
  return json_document_column<T>(row, name, read_json<T>);
}

}  // namespace korvanta::store
