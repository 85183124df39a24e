/*
 * Walks a declared shape and a JSON value side by side and notes each place where they part; it
 * can also build a small value from a shape. A shape is either a text naming a scalar or an object
 * whose key tells its kind. Enumerations and forms appear in it by name and are looked up in the
 * catalogue, so the catalogue has to be filled by the call that produced the shape before either
 * walk starts.
 */
#include "desktop/tests/answer_shapes.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "base/date.hpp"
#include "base/decimal.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"

namespace korvanta::desktop {

namespace {

// Collects differences instead of stopping at the first, so one run shows them together. It keeps
// a reference to the catalogue, which must outlive it.
class Differences {
 public:
  explicit Differences(const store::ShapeCatalogue& catalogue) : catalogue_(catalogue) {}

  // Recurses with the path grown by one step, so a fault in the second element of a list ends up
  // as "answer[1].version: ...". A value of the wrong basic type is reported once and not entered.
  void check(const OrderedJson& shape, const Json& value, const std::string& at) {
    if (shape.is_string()) return scalar(shape.get<std::string>(), value, at);
    if (shape.contains("nullable")) {
      // Null is enough here; anything else has to fit the inner shape, under the same path.
      if (!value.is_null()) check(shape["nullable"], value, at);
      return;
    }
    if (shape.contains("array")) {
      if (!value.is_array()) return differ(at, "is no array");
      for (std::size_t i = 0; i < value.size(); ++i) check(shape["array"], value[i], fmt::format("{}[{}]", at, i));
      return;
    }
    if (shape.contains("tuple")) {
      // The length is settled first because the loop indexes the shape by the value's positions; a
      // longer value would read past its end.
      if (!value.is_array() || value.size() != shape["tuple"].size()) {
        return differ(at, fmt::format("is no array of {}", shape["tuple"].size()));
      }
      for (std::size_t i = 0; i < value.size(); ++i) check(shape["tuple"][i], value[i], fmt::format("{}[{}]", at, i));
      return;
    }
    if (shape.contains("map")) {
      if (!value.is_object()) return differ(at, "is no object");
      for (const auto& [key, item] : value.items()) {
        // The key list is optional. A key outside it is reported, and its value is still checked.
        if (shape.contains("keys") && !is_key(shape["keys"].get<std::string>(), key)) {
          differ(at, fmt::format("has the key `{}`, which is none of {}", key, shape["keys"].get<std::string>()));
        }
        check(shape["map"], item, at + "." + key);
      }
      return;
    }
    if (shape.contains("enum")) {
      const std::string name = shape["enum"].get<std::string>();
      // The type is tested before get, which throws on a value that is no text.
      if (!value.is_string() || !is_key(name, value.get<std::string>())) differ(at, fmt::format("is no key of {}: {}", name, value.dump()));
      return;
    }
    if (shape.contains("literal")) {
      if (value != Json(shape["literal"].get<std::string>())) differ(at, fmt::format("is not {}", shape["literal"].dump()));
      return;
    }
    if (shape.contains("object")) return members(shape["object"], value, at);
    if (shape.contains("form")) return form(shape["form"].get<std::string>(), value, at);
    // An unknown kind of shape counts as a difference, so a newly added kind cannot pass
    // unchecked.
    differ(at, fmt::format("has a shape this check does not know: {}", shape.dump()));
  }

  std::vector<std::string> found;

 private:
  void differ(const std::string& at, const std::string& what) { found.push_back(at + ": " + what); }

  // Throws through at when the enumeration was not entered in the catalogue.
  bool is_key(const std::string& name, const std::string& key) const {
    const auto& keys = catalogue_.enums.at(name);
    return std::ranges::any_of(keys, [&](const OrderedJson& k) { return k.get<std::string>() == key; });
  }

  // The order of the branches matters: the kinds that are no text come first, then whatever is no
  // text is refused, so the parsers below only see texts. "json" accepts any value.
  void scalar(const std::string& kind, const Json& value, const std::string& at) {
    const auto text = [&]() -> std::string { return value.is_string() ? value.get<std::string>() : std::string(); };
    if (kind == "json") return;
    if (kind == "null") {
      if (!value.is_null()) differ(at, "is not null");
    } else if (kind == "boolean") {
      if (!value.is_boolean()) differ(at, "is no boolean: " + value.dump());
    } else if (kind == "integer") {
      // A number with a fraction such as 1.5 fails here but passes as "number".
      if (!value.is_number_integer()) differ(at, "is no integer: " + value.dump());
    } else if (kind == "number") {
      if (!value.is_number()) differ(at, "is no number: " + value.dump());
    } else if (!value.is_string()) {
      differ(at, fmt::format("is no text ({}): {}", kind, value.dump()));
    } else if (kind == "identifier" && !parse_identifier(text())) {
      differ(at, "is no identifier: " + value.dump());
    } else if (kind == "date" && !parse_date(text())) {
      differ(at, "is no date: " + value.dump());
    } else if (kind == "timestamp" && !parse_timestamp(text())) {
      differ(at, "is no timestamp: " + value.dump());
    } else if (kind == "decimal" && !Decimal::parse(text())) {
      differ(at, "is no decimal: " + value.dump());
    } else if (kind != "string" && kind != "identifier" && kind != "date" && kind != "timestamp" && kind != "decimal") {
      // Valid texts of the known kinds reach the condition above too, so it has to list them. A
      // new text kind needs its own branch and a place in that list.
      differ(at, "has a shape this check does not know: " + kind);
    }
  }

  // A form has either one set of members or several alternatives. An alternative is picked by its
  // literal members alone, so faults in its other members are reported against that alternative.
  void form(const std::string& name, const Json& value, const std::string& at) {
    const auto& form = catalogue_.forms.at(name);
    if (!form.contains("alternatives")) return members(form["members"], value, at);
    for (const auto& alternative : form["alternatives"]) {
      // An alternative without a literal member stays tagged and matches any value, which makes
      // the order of the alternatives count.
      bool tagged = true;
      for (const auto& [member, entry] : alternative.items()) {
        if (entry["shape"].is_object() && entry["shape"].contains("literal")) {
          tagged = tagged && value.is_object() && value.contains(member) &&
                   value[member] == Json(entry["shape"]["literal"].get<std::string>());
        }
      }
      if (tagged) return members(alternative, value, at);
    }
    differ(at, fmt::format("is none of the forms of {}: {}", name, value.dump()));
  }

  // Goes both ways: first from the shape to the value for missing members, then from the value to
  // the shape for extra ones.
  void members(const OrderedJson& members, const Json& value, const std::string& at) {
    if (!value.is_object()) return differ(at, "is no object: " + value.dump());
    for (const auto& [name, member] : members.items()) {
      if (!value.contains(name)) {
        // Only a member marked as omitted may be absent; being nullable does not excuse it.
        if (!member["omitted"].get<bool>()) differ(at + "." + name, "is missing");
        continue;
      }
      check(member["shape"], value[name], at + "." + name);
    }
    for (const auto& [name, item] : value.items()) {
      if (!members.contains(name)) differ(at + "." + name, "is not in the shape");
    }
  }

  const store::ShapeCatalogue& catalogue_;
};

}  // namespace

std::vector<std::string> shape_differences(const OrderedJson& shape, const store::ShapeCatalogue& catalogue,
                                           const Json& value) {
  Differences differences(catalogue);
  differences.check(shape, value, "answer");
  // The explicit move is needed because a member of a local object would otherwise be copied.
  return std::move(differences.found);
}

const CommandRow* row_of(std::string_view command) {
  const auto rows = all_command_rows();
  auto it = std::ranges::find(rows, command, &CommandRow::name);
  return it == rows.end() ? nullptr : &*it;
}

std::vector<std::string> answer_differences(std::string_view command, std::string_view answer_json) {
  const CommandRow* row = row_of(command);
  if (row == nullptr) return {};
  store::ShapeCatalogue catalogue;
  const OrderedJson shape = row->answer(catalogue);
  // An answer of raw bytes is not JSON, so there is nothing to compare.
  if (shape == OrderedJson("bytes")) return {};
  auto value = parse_json(answer_json);
  // Text that does not parse is reported as the one difference.
  if (!value) return {"answer: is no JSON: " + std::string(answer_json)};
  return shape_differences(shape, catalogue, *value);
}

Json shape_sample(const OrderedJson& shape, const store::ShapeCatalogue& catalogue) {
  if (shape.is_string()) {
    const std::string kind = shape.get<std::string>();
    if (kind == "string") return "x";
    if (kind == "identifier") return "0190a4e2-7b7c-7000-8000-000000000001";
    if (kind == "date") return "2026-03-01";
    if (kind == "timestamp") return "2026-03-01T10:00:00.000Z";
    if (kind == "decimal") return "1";
    if (kind == "integer" || kind == "number") return 1;
    if (kind == "boolean") return false;
    // Reached for "null" and "json", and for any kind not named above.
    return nullptr;
  }
  // Null and the empty containers below end the descent; the inner shape is not sampled.
  if (shape.contains("nullable")) return nullptr;
  if (shape.contains("array")) return Json::array();
  if (shape.contains("map")) return Json::object();
  if (shape.contains("tuple")) {
    Json parts = Json::array();
    for (const auto& part : shape["tuple"]) parts.push_back(shape_sample(part, catalogue));
    return parts;
  }
  // Takes the first key, so the enumeration must have at least one.
  if (shape.contains("enum")) return catalogue.enums.at(shape["enum"].get<std::string>())[0].get<std::string>();
  if (shape.contains("literal")) return shape["literal"].get<std::string>();
  // A named form comes from the catalogue, while an inline object is its own form. The members
  // then lie under the first alternative, "members" or "object".
  const auto& form = shape.contains("form") ? catalogue.forms.at(shape["form"].get<std::string>()) : shape;
  const auto& members = form.contains("alternatives") ? form["alternatives"][0]
                        : form.contains("members")    ? form["members"]
                                                      : form["object"];
  Json object = Json::object();
  for (const auto& [name, member] : members.items()) {
    if (!member["omitted"].get<bool>()) object[name] = shape_sample(member["shape"], catalogue);
  }
  return object;
}

}  // namespace korvanta::desktop
