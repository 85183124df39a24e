// Running a select of whole records: each row goes through the table's reader, and any refusal
// of a reader ends the query as CoreError::Storage with the reader's text. A row that exists but
// does not read is never reported as "none", and a list is never returned in part.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/column.hpp"
#include "store/rows/connection.hpp"
#include "store/sqlite.hpp"

namespace korvanta::store {

template <class Record>
using RowReader = ColumnResult<Record> (*)(const Row&);

// Steps a bound statement once: none when there is no row; a further row is not looked at.
template <class Record>
Result<std::optional<Record>> read_first_record(Statement& stmt, RowReader<Record> reader) {
  if (!TRY(stmt.step())) return std::nullopt;
  auto record = reader(Row(stmt));
  if (!record) return std::unexpected(CoreError(record.error()));
  return std::optional<Record>(std::move(*record));
}

// Takes the records of a read one by one, as they are read: a caller that turns records into items
// of its own holds a long list once, as its items, not a second time as records. After a refusal
// the caller must drop what it took.
template <class Record>
using RecordSink = std::function<void(Record&&)>;

// Every row of a bound statement into `take`, in the order the statement gives them.
template <class Record>
Result<void> for_each_record(Statement& stmt, RowReader<Record> reader, const RecordSink<Record>& take) {
  while (TRY(stmt.step())) {
    auto record = reader(Row(stmt));
    if (!record) return std::unexpected(CoreError(record.error()));
    take(std::move(*record));
  }
  return {};
}

// Every row of a bound statement, in the order the statement gives them. Room for `expected`
// records is made at once where the caller knows their number: a list of large records costs more
// to move on every growth than to read.
template <class Record>
Result<std::vector<Record>> read_all_records(Statement& stmt, RowReader<Record> reader, std::size_t expected = 0) {
  std::vector<Record> records;
  records.reserve(expected);
  TRY(for_each_record<Record>(stmt, reader, [&](Record&& record) { records.push_back(std::move(record)); }));
  return records;
}

// Every row of `sql` bound with the organization as ?1 and one id as ?2: the records of an invoice,
// a job, a document, in the statement's order.
template <class Record>
Result<std::vector<Record>> read_records_of(Connection connection, const std::string& sql, RowReader<Record> reader,
                                            const Identifier& organization_id, const Identifier& id) {
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(id)));
  return read_all_records<Record>(stmt, reader);
}

// `sql` bound with the organization as ?1 and the first and the last day of a period, both
// included, as ?2 and ?3.
inline Result<Statement> prepare_in_period(Connection connection, const std::string& sql,
                                           const Identifier& organization_id, Date from, Date to) {
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, fmt_date(from)));
  TRY(stmt.bind(3, fmt_date(to)));
  return stmt;
}

}  // namespace korvanta::store
