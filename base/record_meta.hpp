// The version metadata every versioned record carries. In rows these are the last six columns; in
// JSON (record_meta_json.hpp) the six keys are flattened into the record's own object, after its
// own keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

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

template <class T>
struct MetaMember {
  std::string_view key;
  T& value;
};

// The six members in their order, each with its key (the name of its column too): every form of the
// metadata (both JSON values, the text, the readers) is made from this one list.
template <class Meta, class Use>
decltype(auto) with_meta_members(Meta& meta, Use&& use) {
  return std::forward<Use>(use)(MetaMember{"version", meta.version}, MetaMember{"created_at", meta.created_at},
                                MetaMember{"updated_at", meta.updated_at}, MetaMember{"created_by", meta.created_by},
                                MetaMember{"updated_by", meta.updated_by}, MetaMember{"archived_at", meta.archived_at});
}

// The metadata of a record created at `at` by `actor`.
inline RecordMeta new_record_meta(Timestamp at, const Identifier& actor) {
  return RecordMeta{1, at, at, actor, actor, std::nullopt};
}

}  // namespace korvanta
