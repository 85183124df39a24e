#pragma once
// The update row of a versioned record: opId, id, version and the record's data, in that order,
// then the core update on the write frame, answered with the stored record's text. One place, so
// the argument order and the answer cannot drift between the records that share them.

#include <string_view>
#include <utility>

#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

template <typename Record, typename Update>
Outcome update_record_row(Call& c, std::string_view data_key, Update&& update) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto data = TRY(c.args.payload(data_key, store::read_record_data<Record>));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier record = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return update(tx, context, op, record, version, std::move(data));
                               }),
                store::record_text<Record>);
}

}  // namespace korvanta::desktop
