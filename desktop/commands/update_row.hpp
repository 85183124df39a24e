#pragma once
// The rows the records share: a create (opId, then the record's data), a write of a versioned
// record (opId, id, version, then the one value it changes: its data, its archived flag, a
// status) and the list of a job's records. One place each, so the argument order, and with it the
// refusal a page sees first, and the answer cannot drift between the records that share them.

#include <string_view>
#include <utility>

#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

template <typename Record, typename Create>
Outcome create_record_row(Call& c, Create&& create) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto data = TRY(c.args.payload("data", store::read_record_data<Record>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return create(tx, context, op, std::move(data));
                               }),
                store::record_text<Record>);
}

// `take(const Arguments&)` reads the value after the version; `write(tx, context, op, id, version,
// value)` is the core operation.
template <typename Record, typename Take, typename Write>
Outcome versioned_write_row(Call& c, Take&& take, Write&& write) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto value = TRY(std::forward<Take>(take)(c.args));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier record = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return write(tx, context, op, record, version, std::move(value));
                               }),
                store::record_text<Record>);
}

template <typename Record, typename Update>
Outcome update_record_row(Call& c, std::string_view data_key, Update&& update) {
  return versioned_write_row<Record>(
      c, [&](const Arguments& args) { return args.payload(data_key, store::read_record_data<Record>); },
      std::forward<Update>(update));
}

template <typename Record, typename SetArchived>
Outcome archive_record_row(Call& c, SetArchived&& set_archived) {
  return versioned_write_row<Record>(c, [](const Arguments& args) { return args.flag("archived"); },
                                     std::forward<SetArchived>(set_archived));
}

// `list(connection, organization, job, include_archived)` answers the job's records; the job is
// not looked up, an unknown one has none.
template <typename Record, typename List>
Outcome job_records_row(Call& c, List&& list) {
  AppState* state = TRY(c.state());
  auto job_id = TRY(c.args.text("jobId"));
  auto include_archived = TRY(c.args.flag("includeArchived"));
  const Identifier job = TRY(parse_id(job_id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return list(store.connection, context.organization_id, job, include_archived);
                              }),
                store::record_list_text<Record>);
}

}  // namespace korvanta::desktop
