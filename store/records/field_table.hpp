// One field list per record type. A record's table columns, the values its row binds, the reader of
// its rows and its JSON forms all come from this one list, so that a new field is one line here (and
// the migration that adds its column). Nothing else spells a record's fields out.
//
// Adding a record type:
//   1. The struct, in store/records/<record>.hpp, its members in the order of its JSON text:
//        struct Vehicle { Identifier id; Identifier organization_id; VehicleData data; RecordMeta meta; };
//      `data` is the editable part (the command's `data` argument), a struct of its own; fields the
//      operations set (a job's status) stand beside it; `meta` comes last (base/record_meta.hpp).
//   2. Its field list beside it, in that same order (the reader reads the columns in this order, so it
//      decides which of several bad columns a failed read names; the metadata is always read last):
//        template <>
//        struct RecordFields<Vehicle> {
//          static constexpr std::string_view table = "vehicle";          // also NotFound's and Conflict's entity
//          static constexpr std::string_view name = "Vehicle";           // the JSON reader's "struct Vehicle"
//          static constexpr auto data = &Vehicle::data;
//          static constexpr std::string_view data_name = "VehicleData";
//          static constexpr std::tuple fields{
//              key_field<&Vehicle::id>("id"),
//              key_field<&Vehicle::organization_id>("organization_id"),
//              data_field<&VehicleData::customer_id>("customer_id"),
//              data_field<&VehicleData::mileage_km>("mileage_km", read_first),
//              ...};
//        };
//      A field's name is its column and its JSON key. Its C++ type picks its column codec
//      (store/rows/record_row.hpp: texts, identifiers, instants, dates, integers, keyed enumerations
//      with their `EnumKeys`); a type of its own adds a `ColumnCodec` specialisation. Options, each
//      with its default: `data_array_form = true` (the `data` argument may be the array of its members),
//      `update_archives = true` (an update writes `archived_at`), `columns` (the column list when the
//      table does not stand in field order, because a later migration appended columns; checked to
//      name every field and metadata column once), `versioned = true` (false for a fact written once
//      and never changed, an issued document or a payment: the struct has no `meta`, the row no
//      metadata columns, the text no metadata keys, and there is no update).
//   3. Nothing more: store/rows/record_row.hpp gives insert_row, update_row, find_record,
//      record_from_row and record_sql<R>() (the column list for the SELECTs of lists);
//      store/records/record_json.hpp gives the record text (`record_text`, `OrderedJson(record)`), its
//      reader (`read_json<R>`), the `data` argument's reader (`read_record_data<R>`) and the canonical
//      data value (`data_value<R>`).
//
// A JSON form without a table of its own (a record's part kept in one column, a setting's value,
// a stored description) has a field list too, with `name` and `fields` only, each a `member_field`
// (`defaulted_member_field`: may be absent when read, the member keeps its default;
// `omitted_member_field`: an optional member left out of the text when it is none, and so may be
// absent when read; never the first member):
//        template <>
//        struct RecordFields<SentAttachment> {
//          static constexpr std::string_view name = "SentAttachment";
//          static constexpr std::tuple fields{member_field<&SentAttachment::document_id>("document_id"),
//                                             member_field<&SentAttachment::file_name>("file_name")};
//        };
//      Its text (the members in list order, `OrderedJson(value)` in any namespace), its sorted
//      value (`Json(value)`), its reader (`read_json<V>`: any order, or the array of the members)
//      and, as a record's field, its column (the compact text) follow.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace korvanta::store {

// What a field is to the row writer, and which part of the record holds it.
enum class FieldRole : std::uint8_t {
  key,    // `id`, `organization_id`: written by the insert; an update finds the row by them
  fixed,  // written by the insert only (a job's number, the job of a calculation)
  field,  // set by the operations beside the data; written by every update (a job's status)
  data,   // the editable part; written by every update
  member, // a member of a JSON form without a table
};

// `first`: the reader takes the column's value before every other column, so a value of the wrong
// storage class there is named first; it is converted at the field's own place.
enum class ReadOrder : std::uint8_t { in_turn, first };
inline constexpr ReadOrder read_first = ReadOrder::first;

// One field: its name and its place, a path of member pointers into the record (into the data part
// for a data field).
template <FieldRole Role, auto... Path>
struct Field {
  static constexpr FieldRole role = Role;
  std::string_view name;
  ReadOrder order = ReadOrder::in_turn;
  bool defaulted = false;  // a member: may be absent when read
  bool omitted = false;    // a member: left out of the text when none

  template <class Object>
  static constexpr auto& in(Object& object) {
    return (object .* ... .* Path);
  }
};

template <auto... Path>
constexpr Field<FieldRole::key, Path...> key_field(std::string_view name) {
  return {name};
}
template <auto... Path>
constexpr Field<FieldRole::fixed, Path...> fixed_field(std::string_view name) {
  return {name};
}
template <auto... Path>
constexpr Field<FieldRole::field, Path...> record_field(std::string_view name, ReadOrder order = ReadOrder::in_turn) {
  return {name, order};
}
template <auto... Path>
constexpr Field<FieldRole::data, Path...> data_field(std::string_view name, ReadOrder order = ReadOrder::in_turn) {
  return {name, order};
}
template <auto... Path>
constexpr Field<FieldRole::member, Path...> member_field(std::string_view name) {
  return {name};
}
template <auto... Path>
constexpr Field<FieldRole::member, Path...> defaulted_member_field(std::string_view name) {
  return {name, ReadOrder::in_turn, true};
}
template <auto... Path>
constexpr Field<FieldRole::member, Path...> omitted_member_field(std::string_view name) {
  return {name, ReadOrder::in_turn, true, true};
}

// Specialised per record type as above.
template <class R>
struct RecordFields;

// Specialised for a JSON form that is written by hand rather than from a field list: its `name`, and
// `members(auto& shape)`, which names each member with its C++ type in the order the writer writes
// them (`shape.member("id", shape_type<Identifier>)`; store/records/json_shape.hpp has the rest).
// The front end's types are held against it, and the tests hold the writer's answers against it.
template <class T>
struct JsonShape;
template <class T>
inline constexpr std::type_identity<T> shape_type{};

template <class R>
concept FieldRecord = requires {
  RecordFields<R>::table;
  RecordFields<R>::fields;
};

template <class V>
concept FieldValue = !FieldRecord<V> && requires {
  RecordFields<V>::name;
  RecordFields<V>::fields;
};

template <class T>
concept HasFields = FieldRecord<T> || FieldValue<T>;

// The metadata columns, in row and JSON order, after the record's own fields.
inline constexpr std::array<std::string_view, 6> kMetaColumns{"version",    "created_at", "updated_at",
                                                              "created_by", "updated_by", "archived_at"};

// Whether a field's value stands in the text: every value but an omitted member that is none.
template <class F, class T>
constexpr bool written(const F& field, const T& value) {
  if constexpr (requires { value.has_value(); }) {
    return !field.omitted || value.has_value();
  } else {
    return true;
  }
}

// The field in a record (const or not).
template <class R, class F>
  requires HasFields<std::remove_const_t<R>>
constexpr auto& field_of(R& record, const F&) {
  if constexpr (F::role == FieldRole::data) {
    return F::in(record.*RecordFields<std::remove_const_t<R>>::data);
  } else {
    return F::in(record);
  }
}

template <FieldRecord R>
using DataOf = std::remove_cvref_t<decltype(std::declval<R&>().*RecordFields<R>::data)>;

template <FieldRecord R>
constexpr bool data_array_form() {
  if constexpr (requires { RecordFields<R>::data_array_form; }) {
    return RecordFields<R>::data_array_form;
  } else {
    return true;
  }
}

template <FieldRecord R>
constexpr bool versioned() {
  if constexpr (requires { RecordFields<R>::versioned; }) {
    return RecordFields<R>::versioned;
  } else {
    return true;
  }
}

template <FieldRecord R>
constexpr bool update_archives() {
  if constexpr (requires { RecordFields<R>::update_archives; }) {
    return RecordFields<R>::update_archives;
  } else {
    return true;
  }
}

namespace field_table_detail {

// Whether no two fields share a name, nor any field a metadata column's name where the record
// carries them: a name is a JSON key of the record's text and, for a record, a column of its row.
template <HasFields R>
constexpr bool names_distinct() {
  constexpr auto& fields = RecordFields<R>::fields;
  constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  std::array<std::string_view, count + kMetaColumns.size()> names{};
  std::size_t used = 0;
  std::apply([&](const auto&... field) { ((names[used++] = field.name), ...); }, fields);
  if constexpr (FieldRecord<R>) {
    if (versioned<R>()) {
      for (auto meta : kMetaColumns) names[used++] = meta;
    }
  }
  for (std::size_t i = 0; i < used; ++i) {
    for (std::size_t j = i + 1; j < used; ++j) {
      if (names[i] == names[j]) return false;
    }
  }
  return true;
}

}  // namespace field_table_detail

// The field list of R. Every use of a list passes here, so a list that names a field twice (or a
// metadata column as a field) does not compile.
template <HasFields R>
constexpr const auto& field_list() {
  static_assert(field_table_detail::names_distinct<R>(),
                "a field list names each field once, and no field as a metadata column");
  return RecordFields<R>::fields;
}

// Calls `f(field)` for each field, in list order.
template <HasFields R, class F>
constexpr void for_each_field(F&& f) {
  std::apply([&](const auto&... field) { (f(field), ...); }, field_list<R>());
}

namespace field_table_detail {

constexpr std::size_t count_in_list(std::string_view list, std::string_view name) {
  std::size_t count = 0;
  while (!list.empty()) {
    auto comma = list.find(", ");
    if (list.substr(0, comma) == name) ++count;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
  }
  return count;
}

constexpr std::size_t list_length(std::string_view list) {
  std::size_t count = list.empty() ? 0 : 1;
  for (std::size_t i = 0; i + 1 < list.size(); ++i) count += list[i] == ',' && list[i + 1] == ' ' ? 1 : 0;
  return count;
}

}  // namespace field_table_detail

// A column list given as `columns` names every field and every metadata column exactly once.
template <FieldRecord R>
constexpr bool columns_match_fields() {
  if constexpr (requires { RecordFields<R>::columns; }) {
    constexpr std::string_view columns = RecordFields<R>::columns;
    bool once = true;
    std::size_t fields = 0;
    for_each_field<R>([&](const auto& field) {
      ++fields;
      once = once && field_table_detail::count_in_list(columns, field.name) == 1;
    });
    if (versioned<R>()) {
      for (auto meta : kMetaColumns) once = once && field_table_detail::count_in_list(columns, meta) == 1;
      fields += kMetaColumns.size();
    }
    return once && field_table_detail::list_length(columns) == fields;
  } else {
    return true;
  }
}

}  // namespace korvanta::store
