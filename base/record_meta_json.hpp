// The JSON forms of a record's version metadata: six keys flattened into the record's own object,
// after its own keys.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/record_meta.hpp"

namespace korvanta {

// Appends the six keys, in the order of RecordMeta's members, to an object being written: the
// declared-order text (`OrderedJson`) or the sorted value (`Json`, where they fall into key order).
void write_record_meta(const RecordMeta& meta, OrderedJson& object);
void write_record_meta(const RecordMeta& meta, Json& object);
// The same six members written straight into an object's text, each after a comma.
void append_record_meta(std::string& out, const RecordMeta& meta);

// Takes the six keys out of the entries the record's own fields left (any other key is ignored).
// The first of the five required keys that is absent gives "missing field `…`"; a key present twice
// "duplicate field `…`"; `archived_at` absent or null is none.
JsonResult<RecordMeta> parse_record_meta_flat(const JsonEntries& rest);

// Reads a record whose metadata is flattened into its object: the record's own fields, then the
// metadata from what they left. Such a record has no array form.
JsonResult<void> read_record_with_meta(JsonReader& in, std::string_view name, std::span<const JsonField> fields,
                                       RecordMeta& meta);
inline JsonResult<void> read_record_with_meta(JsonReader& in, std::string_view name,
                                              std::initializer_list<JsonField> fields, RecordMeta& meta) {
  return read_record_with_meta(in, name, std::span<const JsonField>(fields.begin(), fields.size()), meta);
}

}  // namespace korvanta
