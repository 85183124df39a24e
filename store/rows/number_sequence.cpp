/*
 * Draws the next number of a series in two steps: make sure its row exists, then raise the counter
 * and return the value it held.
 */
#include "store/rows/number_sequence.hpp"

#include <string>

namespace korvanta::store {

Result<std::uint64_t> next_sequence_value(Transaction& tx, const Identifier& organization_id,
                                          std::string_view series) {
  auto organization = uuid_string(organization_id);
  {
    // An existing series is left untouched by the conflict clause.
    auto create = TRY(tx.prepare(
        "INSERT INTO number_sequence (organization_id, series, next_value) VALUES (?1, ?2, 1) ON CONFLICT DO NOTHING"));
    TRY(create.bind(1, organization));
    TRY(create.bind(2, series));
    TRY(create.run());
  }
  // RETURNING sees the updated row, hence the minus one: a new row's 1 becomes 2 and 1 is
  // returned.
  auto draw = TRY(tx.prepare(
      "UPDATE number_sequence SET next_value = next_value + 1 WHERE organization_id = ?1 AND series = ?2 "
      "RETURNING next_value - 1"));
  TRY(draw.bind(1, organization));
  TRY(draw.bind(2, series));
  if (!TRY(draw.step())) return std::unexpected(CoreError::storage("number sequence row missing"));
  // Copied out before the statement runs to its end, when the column is no longer readable.
  auto value = draw.column_int64(0);
  // Finish the statement so the update is complete before the caller goes on.
  TRY(draw.run());
  if (value < 0) return std::unexpected(CoreError::storage("invalid sequence value"));
  return static_cast<std::uint64_t>(value);
}

}  // namespace korvanta::store
