// The version metadata every versioned record carries. In rows these are the last six columns; in
// JSON the six keys are flattened into the record's own object, after its own keys.
#pragma once

#include <cstdint>
#include <optional>

#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/timestamp.hpp"

namespace korvanta {

struct RecordMeta {
  std::uint64_t version = 1;  // 1 when created; one more with every stored change
  Timestamp created_at;
  Timestamp updated_at;
  Identifier created_by;
  Identifier updated_by;
  std::optional<Timestamp> archived_at;

  friend bool operator==(const RecordMeta&, const RecordMeta&) = default;
};

// The metadata of a record created at `at` by `actor`.
RecordMeta new_record_meta(Timestamp at, const Identifier& actor);

// Appends the six keys, in the order above, to an object being written: the declared-order text
// (`OrderedJson`) or the sorted value (`Json`, where they fall into key order).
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
