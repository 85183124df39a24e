// The version metadata every versioned record carries. In rows these are the last six columns; in
// JSON (record_meta_json.hpp) the six keys are flattened into the record's own object, after its
// own keys.
#pragma once

#include <cstdint>
#include <optional>

#include "base/identifier.hpp"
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
inline RecordMeta new_record_meta(Timestamp at, const Identifier& actor) {
  return RecordMeta{1, at, at, actor, actor, std::nullopt};
}

}  // namespace korvanta
