// The shape of a type's JSON text, as the front end's types must state it: which JSON type each
// value is, what a text holds where the back end knows (an identifier, a date, a timestamp, a
// decimal), and each form and enumeration by its name. The shapes are made from the same field
// lists and key tables the writers write from, so a member renamed, retyped or added in a list
// changes the shape with it; a form written by hand states its shape beside its writer
// (`JsonShape<T>` with `name` and `members`), and the tests hold its answers against it.
//
//   shape                                    C++ type
//   "string" "boolean" "integer" "number"    std::string, bool, the integers, double
//   "identifier" "date" "timestamp"          Identifier, Date, Timestamp
//   "decimal" "json"                         Decimal, Json (any value)
//   {"nullable": s}                          std::optional
//   {"array": s}  {"tuple": [s, …]}          std::vector, std::pair
//   {"map": s} {"map": s, "keys": "E"}       std::map by texts, by a keyed enumeration
//   {"enum": "E"}                            a keyed enumeration (its keys in `enums`)
//   {"form": "F"}                            a form with a field list or a shape of its own
//   {"object": {member: …}}                  an object without a name of its own
//   {"literal": "text"}                      a member that always holds that text
//
// A form in the catalogue is {"type": its C++ type, "members": {name: member}}, or, for one
// written in several sets of members told apart by a literal member (a panel's pricing),
// {"type", "alternatives": [{name: member}, …]}. A member is {"shape": s, "omitted": left out of
// the text when none, "defaulted": may be absent when read}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/date.hpp"
#include "base/decimal.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The named forms and enumerations that shapes refer to, gathered as the shapes are made.
struct ShapeCatalogue {
  // name → the form, in the order first met.
  OrderedJson forms = OrderedJson::object();
  // name → the keys in declaration order.
  OrderedJson enums = OrderedJson::object();
  // Each name that a second C++ type gave its form as well: the front end has one type per name.
  std::vector<std::string> clashes;
};

// How a row or a list names a shape without making it: the function that makes it.
using ShapeOf = OrderedJson (*)(ShapeCatalogue&);

// A type whose shape is neither a field list's nor one of those above specialises JsonShape
// (field_table.hpp): `name` and `members(shape)` for a form written by hand, or `of(catalogue)`
// for a shape of its own.

template <class T>
OrderedJson shape_of(ShapeCatalogue& catalogue);

namespace shape_detail {

// The type's name as the compiler spells it, without the project's namespace.
template <class T>
constexpr std::string_view spelled_type() {
  constexpr std::string_view signature = __PRETTY_FUNCTION__;
  constexpr std::size_t start = signature.find("T = ") + 4;
  constexpr std::size_t end = signature.find_first_of(";]", start);
  std::string_view name = signature.substr(start, end - start);
  constexpr std::string_view project = "korvanta::";
  if (name.starts_with(project)) name.remove_prefix(project.size());
  return name;
}

// The last part of a qualified name: the name a form or enumeration goes by.
constexpr std::string_view unqualified(std::string_view name) {
  const auto colons = name.rfind("::");
  return colons == std::string_view::npos ? name : name.substr(colons + 2);
}

inline OrderedJson member(OrderedJson shape, bool omitted, bool defaulted) {
  OrderedJson out = OrderedJson::object();
  out["shape"] = std::move(shape);
  out["omitted"] = omitted;
  out["defaulted"] = defaulted;
  return out;
}

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class T>
concept HandForm = requires { JsonShape<T>::name; };

}  // namespace shape_detail

// The members of a form whose shape is written by hand, in the order its writer writes them. A
// form that comes in several sets of members, told apart by a literal member, names each set after
// `alternative()`.
class FormShape {
 public:
  // `form` is the catalogue's entry being made, which holds its members.
  FormShape(ShapeCatalogue& catalogue, OrderedJson& form) : catalogue_(catalogue), form_(form), members_(&form["members"]) {}

  // A member always written.
  template <class T>
  FormShape& member(std::string_view name, std::type_identity<T> /*type*/) {
    return add(name, shape_of<T>(catalogue_), false);
  }
  // An optional member left out of the text when it is none.
  template <class T>
  FormShape& omitted(std::string_view name, std::type_identity<T> /*type*/) {
    static_assert(shape_detail::is_optional<T>, "only a member that may be none is left out");
    return add(name, shape_of<T>(catalogue_), true);
  }
  // A member always written that its readers take as its default when absent.
  template <class T>
  FormShape& defaulted(std::string_view name, std::type_identity<T> /*type*/) {
    (*members_)[std::string(name)] = shape_detail::member(shape_of<T>(catalogue_), false, true);
    return *this;
  }
  // A member that always holds the same text.
  FormShape& literal(std::string_view name, std::string_view text) {
    OrderedJson shape = OrderedJson::object();
    shape["literal"] = std::string(text);
    return add(name, std::move(shape), false);
  }
  // Every member of another form, in its order: a writer that writes that form's members first and
  // then its own.
  template <class T>
  FormShape& members_of(std::type_identity<T> /*type*/) {
    const std::string form = shape_of<T>(catalogue_)["form"].template get<std::string>();
    for (const auto& [name, member] : catalogue_.forms[form]["members"].items()) (*members_)[name] = member;
    return *this;
  }
  // The members after this are one more way the form is written.
  FormShape& alternative() {
    if (!form_.contains("alternatives")) {
      form_.erase("members");
      form_["alternatives"] = OrderedJson::array();
    }
    form_["alternatives"].push_back(OrderedJson::object());
    members_ = &form_["alternatives"].back();
    return *this;
  }

 private:
  FormShape& add(std::string_view name, OrderedJson shape, bool omitted) {
    (*members_)[std::string(name)] = shape_detail::member(std::move(shape), omitted, omitted);
    return *this;
  }

  ShapeCatalogue& catalogue_;
  OrderedJson& form_;
  OrderedJson* members_;
};

namespace shape_detail {

// Adds the form once, its members made after its name is taken, so that a form that holds itself
// (through a list) does not recurse without end.
template <class T, class Members>
OrderedJson form_reference(ShapeCatalogue& catalogue, std::string_view name, Members&& fill) {
  const std::string key(name);
  if (catalogue.forms.contains(key)) {
    const auto& known = catalogue.forms[key];
    const std::string type(spelled_type<T>());
    if (known.contains("type") && known["type"].template get<std::string>() != type) {
      catalogue.clashes.push_back(key + ": " + known["type"].template get<std::string>() + " and " + type);
    }
  } else {
    catalogue.forms[key] = OrderedJson::object();
    OrderedJson form = OrderedJson::object();
    form["type"] = std::string(spelled_type<T>());
    form["members"] = OrderedJson::object();
    fill(form);
    catalogue.forms[key] = std::move(form);
  }
  OrderedJson reference = OrderedJson::object();
  reference["form"] = key;
  return reference;
}

// The members of a field list (and, for a versioned record, the metadata after them), with what
// the writers make of each: an omitted member is left out when none, any other optional is null.
template <HasFields T>
void field_list_members(ShapeCatalogue& catalogue, OrderedJson& form) {
  OrderedJson& members = form["members"];
  for_each_field<T>([&](const auto& field) {
    using Value = std::remove_cvref_t<decltype(field_of(std::declval<T&>(), field))>;
    members[std::string(field.name)] = member(shape_of<Value>(catalogue), field.omitted, field.defaulted);
  });
  if constexpr (FieldRecord<T>) {
    if constexpr (versioned<T>()) {
      FormShape shape(catalogue, form);
      shape.members_of(shape_type<RecordMeta>);
    }
  }
}

inline OrderedJson single(std::string_view key, OrderedJson inner) {
  OrderedJson out = OrderedJson::object();
  out[std::string(key)] = std::move(inner);
  return out;
}

}  // namespace shape_detail

template <class T>
OrderedJson shape_of(ShapeCatalogue& catalogue) {
  using shape_detail::single;
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return "string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char>) {
    return "integer";
  } else if constexpr (std::is_same_v<T, double>) {
    return "number";
  } else if constexpr (std::is_same_v<T, Identifier>) {
    return "identifier";
  } else if constexpr (std::is_same_v<T, Date>) {
    return "date";
  } else if constexpr (std::is_same_v<T, Timestamp>) {
    return "timestamp";
  } else if constexpr (std::is_same_v<T, Decimal>) {
    return "decimal";
  } else if constexpr (std::is_same_v<T, Json> || std::is_same_v<T, OrderedJson>) {
    return "json";
  } else if constexpr (KeyedEnum<T>) {
    constexpr std::string_view name = shape_detail::unqualified(shape_detail::spelled_type<T>());
    if (!catalogue.enums.contains(std::string(name))) {
      OrderedJson keys = OrderedJson::array();
      for (auto key : keys_of<T>()) keys.push_back(std::string(key));
      catalogue.enums[std::string(name)] = std::move(keys);
    }
    return single("enum", std::string(name));
  } else if constexpr (shape_detail::HandForm<T>) {
    return shape_detail::form_reference<T>(catalogue, JsonShape<T>::name, [&](OrderedJson& form) {
      FormShape shape(catalogue, form);
      JsonShape<T>::members(shape);
    });
  } else if constexpr (requires { JsonShape<T>::of(catalogue); }) {
    return JsonShape<T>::of(catalogue);
  } else if constexpr (HasFields<T>) {
    return shape_detail::form_reference<T>(catalogue, RecordFields<T>::name, [&](OrderedJson& form) {
      shape_detail::field_list_members<T>(catalogue, form);
    });
  } else {
    static_assert(!std::is_same_v<T, T>, "a type that travels as JSON states its shape (json_shape.hpp)");
  }
}

template <class T>
struct JsonShape<std::optional<T>> {
  static OrderedJson of(ShapeCatalogue& catalogue) { return shape_detail::single("nullable", shape_of<T>(catalogue)); }
};
template <class T>
struct JsonShape<std::vector<T>> {
  static OrderedJson of(ShapeCatalogue& catalogue) { return shape_detail::single("array", shape_of<T>(catalogue)); }
};
template <class A, class B>
struct JsonShape<std::pair<A, B>> {
  static OrderedJson of(ShapeCatalogue& catalogue) {
    OrderedJson parts = OrderedJson::array({shape_of<A>(catalogue), shape_of<B>(catalogue)});
    return shape_detail::single("tuple", std::move(parts));
  }
};
template <class K, class T>
struct JsonShape<std::map<K, T>> {
  static OrderedJson of(ShapeCatalogue& catalogue) {
    OrderedJson shape = shape_detail::single("map", shape_of<T>(catalogue));
    if constexpr (KeyedEnum<K>) {
      shape["keys"] = shape_of<K>(catalogue)["enum"];
    } else {
      static_assert(std::is_same_v<K, std::string>, "a map is keyed by texts or by a keyed enumeration");
    }
    return shape;
  }
};

// The six metadata members of every versioned record.
template <>
struct JsonShape<RecordMeta> {
  static constexpr std::string_view name = "RecordMeta";
  static void members(FormShape& shape) {
    shape.member(kMetaColumns[0], shape_type<std::uint64_t>)
        .member(kMetaColumns[1], shape_type<Timestamp>)
        .member(kMetaColumns[2], shape_type<Timestamp>)
        .member(kMetaColumns[3], shape_type<Identifier>)
        .member(kMetaColumns[4], shape_type<Identifier>)
        .member(kMetaColumns[5], shape_type<std::optional<Timestamp>>);
  }
};

// The `data` argument of a record's create and update: its data fields, named by the list's
// `data_name`.
template <FieldRecord R>
struct RecordData {};

template <FieldRecord R>
struct JsonShape<RecordData<R>> {
  static OrderedJson of(ShapeCatalogue& catalogue) {
    return shape_detail::form_reference<DataOf<R>>(catalogue, RecordFields<R>::data_name, [&](OrderedJson& form) {
      OrderedJson& members = form["members"];
      for_each_field<R>([&](const auto& field) {
        if constexpr (std::remove_cvref_t<decltype(field)>::role == FieldRole::data) {
          using Value = std::remove_cvref_t<decltype(field_of(std::declval<R&>(), field))>;
          members[std::string(field.name)] = shape_detail::member(shape_of<Value>(catalogue), false, false);
        }
      });
    });
  }
};

// An object without a name of its own, its members given as (name, shape).
inline OrderedJson object_shape(std::initializer_list<std::pair<std::string_view, OrderedJson>> members) {
  OrderedJson object = OrderedJson::object();
  for (const auto& [name, shape] : members) object[std::string(name)] = shape_detail::member(shape, false, false);
  return shape_detail::single("object", std::move(object));
}

inline OrderedJson literal_shape(std::string_view text) { return shape_detail::single("literal", std::string(text)); }

}  // namespace korvanta::store
