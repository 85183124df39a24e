// Helpers of the customer, vehicle and employee tests: data read from its argument text, the field
// errors of a validation, and texts of a given length.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "core/tests/frame_fixture.hpp"
#include "store/records/job.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta {
inline void PrintTo(const FieldError& error, std::ostream* out) { *out << error.field << " " << error.code; }
}  // namespace korvanta

namespace korvanta::core::testing {

// Reads the argument text with the data reader, as the dispatcher would hand it over.
template <class Reader>
auto read_argument(std::string_view text, Reader&& read) {
  auto value = parse_json(text);
  if (!value) throw std::runtime_error(value.error().message());
  JsonReader in(*value);
  auto data = read(in);
  if (!data) throw std::runtime_error(data.error().text());
  return std::move(*data);
}

// The field errors of a failed validation, empty for a success; any other error throws.
template <class T>
FieldErrors field_errors_of(const Result<T>& result) {
  if (result) return {};
  const auto* validation = result.error().template get_if<CoreError::Validation>();
  if (validation == nullptr) throw std::runtime_error("not a validation error: " + result.error().message());
  return validation->fields;
}

// `data` with one change made, for the case tables that start from one valid base.
template <class Data, class Change>
Data with(Data data, Change&& change) {
  change(data);
  return data;
}

// `count` copies of one character (which may take several bytes).
inline std::string repeated(std::string_view character, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += character;
  return text;
}

// The text of the reader's refusal of an argument, or "" when it reads.
template <class Reader>
std::string refusal_of(std::string_view text, Reader&& read) {
  auto value = parse_json(text);
  if (!value) throw std::runtime_error(value.error().message());
  JsonReader in(*value);
  auto data = read(in);
  return data ? std::string() : data.error().text();
}

// Runs one action in its own write transaction, as the command bodies do.
template <class Action>
auto in_write_transaction(FrameDatabase& db, Action&& action) {
  return store::write_transaction(db.store(), std::forward<Action>(action));
}

// A job row written straight into the table, for the open-job rules and the job lists.
struct JobRow {
  Identifier customer_id{};
  std::optional<Identifier> vehicle_id{};
  store::JobStatus status = store::JobStatus::anfrage;
  std::string job_number{};
  bool archived = false;
};
void insert_job(FrameDatabase& db, const store::OperationContext& context, const JobRow& row);

// The audit entries and outbox events of one entity, oldest first.
Json audit_of(FrameDatabase& db, const Identifier& entity_id);
Json outbox_of(FrameDatabase& db, const Identifier& entity_id);

}  // namespace korvanta::core::testing
