// The JSON forms of every record with a field list (field_table.hpp), made from that list:
//
//   form                               writer / reader                 key order
//   record text (answers, stored       record_text, OrderedJson(r)     the fields in list order, then the
//   results, change payloads)          read_json<R>                      six metadata keys (any order read)
//   the `data` argument                read_record_data<R>             any order; or the array of the data
//                                                                        members in list order
//   canonical data value (requests)    data_value<R>                   sorted
//
// A change payload is the record text as a sorted value (`json_value_of` of the change record).
// Keyed enumerations travel as their key (enum_keys_json.hpp). A record header leaves this one out:
// what writes or reads a record's JSON includes it, so the JSON library is compiled only there.
//
// A JSON form without a table (`FieldValue`, field_table.hpp) has the text of its members in list
// order (`OrderedJson(value)`, `append_json`), its sorted value (`Json(value)`) and its reader
// (`read_json<V>`: members in any order, unknown ones ignored, or the array of the members).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/date_json.hpp"
#include "base/decimal_json.hpp"
#include "base/error.hpp"
#include "base/identifier_json.hpp"
#include "base/json.hpp"
#include "base/record_meta_json.hpp"
#include "base/timestamp_json.hpp"
#include "store/records/enum_keys_json.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The record text, as nlohmann converts a record (the operation frame stores results this way).
template <FieldRecord R>
void to_json(OrderedJson& json, const R& record) {
  json = OrderedJson::object();
  for_each_field<R>([&](const auto& field) { json[std::string(field.name)] = field_of(record, field); });
  if constexpr (versioned<R>()) write_record_meta(record.meta, json);
}

// `"name":` of each field in list order, with the comma before it from the second one on; made
// once per record type, since a long list writes them for every row.
template <HasFields R>
const std::vector<std::string>& member_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> texts;
    for_each_field<R>([&](const auto& field) {
      std::string key = texts.empty() ? "" : ",";
      append_json_key(key, field.name);
      texts.push_back(std::move(key));
    });
    return texts;
  }();
  return keys;
}

// The fields as members of an object's text, without its braces.
template <HasFields R>
void append_field_members(std::string& out, const R& record) {
  static_assert(!std::get<0>(field_list<R>()).omitted, "the first member carries the object's first key");
  const auto& keys = member_keys<R>();
  std::size_t next = 0;
  for_each_field<R>([&](const auto& field) {
    const auto& value = field_of(record, field);
    if (written(field, value)) {
      out += keys[next];
      append_json(out, value);
    }
    ++next;
  });
}

// The members of the record text without its braces, for an item that adds members of its own.
// Written straight into the text: the same bytes as the record converted to its value.
template <FieldRecord R>
void append_record_members(std::string& out, const R& record) {
  append_field_members(out, record);
  if constexpr (store::versioned<R>()) append_record_meta(out, record.meta);
}

template <FieldRecord R>
void append_record_text(std::string& out, const R& record) {
  out.push_back('{');
  append_record_members(out, record);
  out.push_back('}');
}

template <FieldRecord R>
std::string record_text(const R& record) {
  std::string out;
  append_record_text(out, record);
  return out;
}

// The items' texts as one array, each written by `append(out, item)`.
template <class T, class Append>
std::string json_list_text(const std::vector<T>& items, Append&& append) {
  std::string out = "[";
  for (const auto& item : items) {
    if (out.size() > 1) out.push_back(',');
    append(out, item);
  }
  out.push_back(']');
  return out;
}

// The records' texts as one array.
template <FieldRecord R>
std::string record_list_text(const std::vector<R>& records) {
  return json_list_text(records, append_record_text<R>);
}

// The `data` argument of a create or an update, taken exactly as sent: the data fields by name
// (unknown keys ignored), or in the array of the members when the record allows it.
template <FieldRecord R>
JsonResult<DataOf<R>> read_record_data(JsonReader& in) {
  DataOf<R> data;
  std::vector<JsonField> fields;
  for_each_field<R>([&](const auto& field) {
    if constexpr (std::remove_cvref_t<decltype(field)>::role == FieldRole::data) {
      fields.push_back(json_field(field.name, field.in(data)));
    }
  });
  TRY(in.read_record({.name = RecordFields<R>::data_name, .array_form = data_array_form<R>()}, fields));
  return data;
}

// Every data field, absent ones null, texts as received.
template <FieldRecord R>
Json data_value(const DataOf<R>& data) {
  Json value = Json::object();
  for_each_field<R>([&](const auto& field) {
    if constexpr (std::remove_cvref_t<decltype(field)>::role == FieldRole::data) {
      value[std::string(field.name)] = field.in(data);
    }
  });
  return value;
}

}  // namespace korvanta::store

// Found for a value of any namespace, as nested members (a vector of them, an optional one) need.
template <korvanta::store::FieldValue V>
struct nlohmann::adl_serializer<V> {
  template <class BasicJson>
  static void to_json(BasicJson& json, const V& value) {
    json = BasicJson::object();
    korvanta::store::for_each_field<V>([&](const auto& field) {
      const auto& member = korvanta::store::field_of(value, field);
      if (korvanta::store::written(field, member)) json[std::string(field.name)] = member;
    });
  }
};

namespace korvanta {

template <store::FieldValue V>
struct JsonText<V> {
  static void append(std::string& out, const V& value) {
    out.push_back('{');
    store::append_field_members(out, value);
    out.push_back('}');
  }
};

namespace store {
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A member's field, bound to its place in a record being read afresh: a nested form, and each
// element of a list of them, is read straight into its place, which holds its type's defaults (a
// snapshot holds a dozen nested forms, and reading each into a value of its own first, then moving
// it, cost more than reading its members).
template <class F, class T>
JsonMember<T> json_member(const F& field, T& target) {
  const JsonPresence presence = field.defaulted         ? JsonPresence::defaulted
                                : IsOptional<T>::value ? JsonPresence::optional
                                                       : JsonPresence::required;
  return {field.name, presence, target};
}

// The reader's field of each field, bound to its place in `value`, which is being read afresh.
// Held in place, not on the heap: a long list reads thousands of records.
template <HasFields T>
auto json_fields_of(T& value) {
  constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(field_list<T>())>>;
  return std::apply(
      [&](const auto&... field) {
        return std::array<JsonField, count>{json_member_field(json_member(field, field_of(value, field)))...};
      },
      field_list<T>());
}

// Whether the source S reads every member of V (the compact path reads a form only when it reads
// all its members).
template <FieldValue V, class S>
constexpr bool fields_readable_from() {
  return std::apply(
      [](const auto&... field) {
        return (JsonReadableFrom<std::remove_cvref_t<decltype(field_of(std::declval<V&>(), field))>, S> && ...);
      },
      field_list<V>());
}
}  // namespace store

// A form's grammar: its members by name in any order (unknown ones skipped), or the array of the
// members, on the strict reader; on the compact path its members in list order, as the writer
// writes them.
template <store::FieldValue V>
struct JsonGrammar<V> {
  template <class S>
    requires(store::fields_readable_from<V, S>())
  static typename S::Step read(S& in, V& value) {
    return std::apply(
        [&](const auto&... field) {
          return in.record({store::RecordFields<V>::name}, store::json_member(field, store::field_of(value, field))...);
        },
        store::field_list<V>());
  }
};

// The record text: keys in any order, unknown keys ignored, a key given twice refused. A fact's text
// (no metadata) may also be the array of its fields.
template <store::FieldRecord R>
struct JsonRead<R> {
  static JsonResult<R> read(JsonReader& in) {
    R record;
    auto fields = store::json_fields_of(record);
    if constexpr (store::versioned<R>()) {
      TRY(read_record_with_meta(in, store::RecordFields<R>::name, fields, record.meta));
    } else {
      TRY(in.read_record({store::RecordFields<R>::name}, fields));
    }
    return record;
  }
};

}  // namespace korvanta
