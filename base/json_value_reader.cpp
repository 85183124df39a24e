// The reader over a value held in memory (a command's arguments, the entries a flattened record
// leaves): every read answers what the same read of the value's compact text would, without a
// place.
#include <fmt/format.h>

#include <cmath>
#include <set>

#include "base/json.hpp"
#include "base/json_parts.hpp"
#include "base/utf8.hpp"

namespace korvanta {

// Walks a Json value already in memory and gives the results and errors its compact text would
// give. The constructor keeps only a pointer, so the value must outlive the reader. Container
// reads call enter(), point node_ at each child, pass the same reader to the callback and call
// leave() once done. Broken UTF-8 is repaired, binary is seen as an array of numbers and a
// non-finite float as null, since the text would hold these. Helper arrays and repaired strings
// live in the reader, so references into them depend on it.
JsonReader::JsonReader(const Json& value) : node_(&value), from_value_(true) {}

// Takes the known fields out of a list of leftover entries and leaves the unmatched ones in place
// for the caller. On an error, the entries read before it are already gone from the list.
JsonResult<void> read_flat_fields(JsonEntries& entries, std::span<const JsonField> fields) {
  std::vector<bool> seen(fields.size(), false);
  for (auto it = entries.begin(); it != entries.end();) {
    std::size_t index = 0;
    while (index < fields.size() && fields[index].name != it->first) ++index;
    if (index == fields.size()) {
      ++it;
      continue;
    }
    if (seen[index]) return std::unexpected(json_error::duplicate_field(fields[index].name));
    seen[index] = true;
    JsonReader value(it->second);
    if (auto ok = fields[index].read(value); !ok) return ok;
    // Erasing comes after the read because the inner reader points into this entry. erase returns
    // the next position, so the loop does not step here.
    it = entries.erase(it);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Only a required field is an error when absent; for other presences the read is simply not
    // called.
    if (!seen[i] && fields[i].presence == JsonPresence::required) {
      return std::unexpected(json_error::missing_field(fields[i].name));
    }
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// JsonReader: a value in memory. Each read answers what the same read of the value's compact
// text answers (to_compact_text), without a place; nothing here is reached for a text.

const Json& JsonReader::elements_of(const Json& value) {
  if (!value.is_binary()) return value;
  // Bytes 01 ff become [1,255]. Each array has its own heap allocation, so a reference returned
  // earlier stays valid when converted_ grows, which nested binary values rely on.
  auto array = std::make_unique<Json>(Json::array());
  for (auto byte : value.get_binary()) array->push_back(static_cast<std::uint64_t>(byte));
  converted_.push_back(std::move(array));
  return *converted_.back();
}

JsonError JsonReader::value_invalid_type(std::string_view expected) const {
  const Json& value = node();
  std::string found;
  if (json_parts::null_in_text(value)) {
    found = json_found::null();
  } else if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // check_utf8 tests true when the text is broken, here and below, so repair_utf8 runs only
    // then.
    found = json_found::string(check_utf8(text) ? repair_utf8(text) : text);
  } else {
    found = json_found::of(value);
  }
  return json_error::invalid_type(found, expected);
}

JsonResult<JsonReader::Number> JsonReader::value_number(std::string_view expected) const {
  const Json& value = node();
  Number number{};
  switch (value.type()) {
    case Json::value_t::number_unsigned:
      number.kind = Number::Unsigned;
      number.u = value.get<std::uint64_t>();
      return number;
    case Json::value_t::number_integer: {
      const auto i = value.get<std::int64_t>();
      // Text does not tell a signed 5 from an unsigned 5, so a stored signed 5 gives Unsigned with
      // u = 5, and only negatives such as -5 give Signed.
      if (i >= 0) {
        number.kind = Number::Unsigned;
        number.u = static_cast<std::uint64_t>(i);
      } else {
        number.kind = Number::Signed;
        number.i = i;
      }
      return number;
    }
    case Json::value_t::number_float:
      // NaN and infinity are written as null in JSON text, so they leave the switch and are
      // refused as an invalid type.
      if (!std::isfinite(value.get<double>())) break;
      number.kind = Number::Float;
      number.f = value.get<double>();
      return number;
    default:
      break;
  }
  return std::unexpected(value_invalid_type(expected));
}

JsonResult<std::string_view> JsonReader::value_string(std::string_view expected) {
  if (!node().is_string()) return std::unexpected(value_invalid_type(expected));
  const auto& text = node().get_ref<const std::string&>();
  if (!check_utf8(text)) return std::string_view(text);
  // A valid string is returned as a view into the node, a repaired one as a view into scratch_,
  // which the next repaired read overwrites. Callers must copy text they want to keep.
  scratch_ = repair_utf8(text);
  return std::string_view(scratch_);
}

// Rebuilds a value recursively as parsing its text would. It works on its argument and leaves
// node_ alone, so callers can use it in the middle of a walk.
JsonResult<Json> JsonReader::value_copy(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean: return Json(value.get<bool>());
    case Json::value_t::number_unsigned: return Json(value.get<std::uint64_t>());
    case Json::value_t::number_integer: {
      const auto i = value.get<std::int64_t>();
      if (i >= 0) return Json(static_cast<std::uint64_t>(i));
      return Json(i);
    }
    case Json::value_t::number_float:
      if (!std::isfinite(value.get<double>())) return Json(nullptr);
      return Json(value.get<double>());
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return Json(check_utf8(text) ? repair_utf8(text) : text);
    }
    case Json::value_t::array:
    case Json::value_t::binary: {
      const Json& elements = elements_of(value);
      // A failed enter() returns without leave(); after a successful one, every exit below calls
      // leave() to keep the pair balanced.
      if (auto ok = enter(); !ok) return std::unexpected(ok.error());
      Json array = Json::array();
      for (const auto& element : elements) {
        auto copy = value_copy(element);
        if (!copy) {
          leave();
          return copy;
        }
        array.push_back(std::move(*copy));
      }
      leave();
      return array;
    }
    case Json::value_t::object: {
      if (auto ok = enter(); !ok) return std::unexpected(ok.error());
      Json object = Json::object();
      for (auto it = value.begin(); it != value.end(); ++it) {
        std::string key = check_utf8(it.key()) ? repair_utf8(it.key()) : it.key();
        // Keys in a Json object are unique as stored, but two different broken keys can become
        // equal once repaired.
        if (object.contains(key)) {
          leave();
          return std::unexpected(json_error::duplicate_field(key));
        }
        auto copy = value_copy(it.value());
        if (!copy) {
          leave();
          return copy;
        }
        object.emplace(std::move(key), std::move(*copy));
      }
      leave();
      return object;
    }
    default:
      return Json(nullptr);
  }
}

JsonResult<void> JsonReader::value_seq(std::string_view expected,
                                       JsonCallback<JsonResult<void>(JsonReader&)> element) {
  if (!node().is_array() && !node().is_binary()) return std::unexpected(value_invalid_type(expected));
  // The container is bound before the loop because node_ moves to each item and is not set back
  // afterwards.
  const Json& elements = elements_of(node());
  if (auto ok = enter(); !ok) return ok;
  for (const auto& item : elements) {
    node_ = &item;
    if (auto ok = element(*this); !ok) {
      leave();
      return ok;
    }
  }
  leave();
  return {};
}

JsonResult<void> JsonReader::value_map(std::string_view expected,
                                       JsonCallback<JsonResult<void>(std::string_view, JsonReader&)> entry) {
  if (!node().is_object()) return std::unexpected(value_invalid_type(expected));
  const Json& object = node();
  if (auto ok = enter(); !ok) return ok;
  // The set owns the repaired keys, so the view passed to entry stays valid until this method
  // returns, not beyond.
  std::set<std::string, std::less<>> seen;
  // Running the loop in a lambda gives its early returns one common exit, so leave() is called
  // exactly once.
  auto visit = [&]() -> JsonResult<void> {
    for (auto it = object.begin(); it != object.end(); ++it) {
      auto [key, fresh] = seen.insert(check_utf8(it.key()) ? repair_utf8(it.key()) : it.key());
      if (!fresh) return std::unexpected(json_error::duplicate_field(*key));
      node_ = &it.value();
      if (auto ok = entry(*key, *this); !ok) return ok;
    }
    return {};
  }();
  leave();
  return visit;
}

JsonResult<void> JsonReader::value_record(const JsonRecord& shape, std::span<const JsonField> fields) {
  const Json& value = node();
  // The array form matches fields by position, so it is not used for a shape that collects
  // leftover entries by name.
  if ((value.is_array() || value.is_binary()) && shape.array_form && !shape.rest) {
    const Json& elements = elements_of(value);
    if (auto ok = enter(); !ok) return ok;
    auto visit = [&]() -> JsonResult<void> {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i >= elements.size()) {
          // Only a defaulted field may lack its element. With three fields, two elements and a
          // third field that is not defaulted, the error reports length 2 against 3 elements.
          if (fields[i].presence == JsonPresence::defaulted) continue;
          return std::unexpected(json_error::invalid_length(
              i, fmt::format("struct {} with {} element{}", shape.name, fields.size(), fields.size() == 1 ? "" : "s")));
        }
        node_ = &elements[i];
        if (auto ok = fields[i].read(*this); !ok) return ok;
      }
      return {};
    }();
    leave();
    if (!visit) return visit;
    if (elements.size() <= fields.size()) return {};
    // The elements beyond the record are read through before the length is refused.
    for (std::size_t i = fields.size(); i < elements.size(); ++i) {
      // The copy is dropped; only its error matters, and it takes precedence over the length
      // error.
      if (auto skipped = value_copy(elements[i]); !skipped) return std::unexpected(std::move(skipped).error());
    }
    return std::unexpected(json_error::invalid_length(elements.size(), "fewer elements in array"));
  }
  if (value.is_object()) {
    if (auto ok = enter(); !ok) return ok;
    auto visit = value_record_map(shape, fields);
    leave();
    return visit;
  }
  return std::unexpected(value_invalid_type(fmt::format("struct {}", shape.name)));
}

// Runs between the enter() and leave() of value_record, so it can return early without cleaning
// up.
JsonResult<void> JsonReader::value_record_map(const JsonRecord& shape, std::span<const JsonField> fields) {
  const Json& object = node();
  std::vector<bool> seen(fields.size(), false);
  JsonEntries rest;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string key = check_utf8(it.key()) ? repair_utf8(it.key()) : it.key();
    std::size_t index = 0;
    while (index < fields.size() && fields[index].name != key) ++index;
    if (index < fields.size()) {
      if (seen[index]) return std::unexpected(json_error::duplicate_field(fields[index].name));
      node_ = &it.value();
      if (auto ok = fields[index].read(*this); !ok) return ok;
      seen[index] = true;
    } else if (shape.deny_unknown) {
      std::vector<std::string_view> names;
      for (const auto& field : fields) names.push_back(field.name);
      return std::unexpected(json_error::unknown_field(key, names));
    } else {
      // An unknown value is copied even when nothing collects it, so an error inside it still
      // fails the record.
      auto value = value_copy(it.value());
      if (!value) return std::unexpected(std::move(value).error());
      if (shape.rest) rest.emplace_back(key, std::move(*value));
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!seen[i] && fields[i].presence == JsonPresence::required) {
      return std::unexpected(json_error::missing_field(fields[i].name));
    }
  }
  // The leftovers are handed over last, once the required fields are known to be present.
  if (shape.rest) return shape.rest(rest);
  return {};
}

JsonResult<std::size_t> JsonReader::value_unit_variant(std::span<const std::string_view> names) {
  // A string, or an object with exactly one entry.
  if (node().is_string()) {
    auto name = value_string("variant identifier");
    if (!name) return std::unexpected(name.error());
    return variant_index(*name, names);
  }
  // Copying first means an error inside the value is reported before a wrong shape.
  auto value = value_copy(node());
  if (!value) return std::unexpected(value.error());
  if (!value->is_object()) return std::unexpected(json_error::invalid_type(json_found::of(*value), "string or map"));
  if (value->size() != 1) return std::unexpected(json_error::invalid_value(json_found::map(), "map with a single key"));
  auto index = variant_index(value->begin().key(), names);
  if (!index) return index;
  // With the single entry {"a": null} the payload passes as a unit. A NaN payload passes too,
  // since the copy has turned it into null.
  if (!value->begin().value().is_null()) {
    return std::unexpected(json_error::invalid_type(json_found::of(value->begin().value()), "unit"));
  }
  return index;
}

}  // namespace korvanta
