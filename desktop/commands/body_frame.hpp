// The command body frame: the one place where a command meets the store. Every write command runs
// its core operation on `run_write_body`, every read command its queries on `run_read_body`; they
// differ in nothing else. Core never opens a write transaction for a command: the frame does.
//
// Write frame, in this order:
//   1. take the store mutex (AppState::with_store) and hold it to the end;
//   2. no open store: "database_unavailable", nothing read;
//   3. read the operation context (workspace row and the command's one instant `at`), before
//      the transaction; a failure ("workspace_not_initialized") is mapped;
//   4. run the operation in BEGIN IMMEDIATE ... COMMIT, rolled back on any error;
//   5. only with a fresh read: after the commit, run it in BEGIN DEFERRED ... ROLLBACK on what the
//      operation answered, still under the same hold of the store, so the answer is the state the
//      command left (also after a replay, which wrote nothing); no read when step 4 failed;
//   6. map a CoreError with command_error_from_core, a service's refusal with
//      command_error_from_service, while the lock is still held.
// The read frame is the same without the transactions: its queries run on the connection, each
// statement on its own, and write nothing; run_read_transaction_body holds them in one read
// transaction where they must agree. run_database_body is the read frame without step 3, for the
// commands that work on the database as a whole, with or without a workspace.
//
// File, then write (run_file_write_body), for a command that makes a file, keeps it in the file
// store and records it; its service names the first and the last step (core/services/file_step.hpp):
//   1-3. as the write frame;
//   4. service.prepare(Store&, context): the service's reads and rules, outside every write
//      transaction; it answers the plan of the file, or the command's answer when there is no file
//      to make (a replay, a file made before), which ends the run;
//   5. make(Store&, plan): the file, outside every transaction: the bytes of a rendered PDF, which
//      the frame keeps in the file store, or a file the command has kept itself (an import);
//   6. service.record(Transaction&, context, plan, file) in BEGIN IMMEDIATE ... COMMIT;
//   7. step 6 failed and the service takes its file back: a PDF that step 5 added to the file store
//      is removed again, one that was there before stays.
// run_file_writes_body runs steps 5 and 6 once per chosen file, each file recorded in a
// transaction of its own.
//
// The body never looks inside the operation's outcome: every business error reaches the caller
// through the mapping of step 6.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/expected.hpp"
#include "desktop/app_state.hpp"
#include "desktop/command_error.hpp"
#include "store/files/document_files.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {

template <class T>
using CommandResult = Expected<T, CommandError>;

namespace body_frame_detail {
template <class F, class... Args>
using ValueOf = typename std::invoke_result_t<F, Args...>::value_type;
}  // namespace body_frame_detail

// `operation(Transaction&, const OperationContext&) -> Result<T>`.
template <class Operation>
auto run_write_body(AppState& state, Operation&& operation)
    -> CommandResult<body_frame_detail::ValueOf<Operation, store::Transaction&, const store::OperationContext&>> {
  using T = body_frame_detail::ValueOf<Operation, store::Transaction&, const store::OperationContext&>;
  return state.with_store([&](store::Store& store) -> Result<T> {
    const store::OperationContext context = TRY(store::operation_context(store));
    return store::write_transaction(store, [&](store::Transaction& tx) { return operation(tx, context); });
  });
}

// `operation(Transaction&, const OperationContext&) -> Result<T>`, then
// `fresh_read(Transaction&, const OperationContext&, T) -> Result<U>` in a read transaction of its own;
// the command answers U.
template <class Operation, class FreshRead>
auto run_write_body(AppState& state, Operation&& operation, FreshRead&& fresh_read)
    -> CommandResult<body_frame_detail::ValueOf<
        FreshRead, store::Transaction&, const store::OperationContext&,
        body_frame_detail::ValueOf<Operation, store::Transaction&, const store::OperationContext&>>> {
  using T = body_frame_detail::ValueOf<Operation, store::Transaction&, const store::OperationContext&>;
  using U = body_frame_detail::ValueOf<FreshRead, store::Transaction&, const store::OperationContext&, T>;
  return state.with_store([&](store::Store& store) -> Result<U> {
    const store::OperationContext context = TRY(store::operation_context(store));
    T written = TRY(store::write_transaction(store, [&](store::Transaction& tx) { return operation(tx, context); }));
    return store::read_transaction(
        store, [&](store::Transaction& tx) { return fresh_read(tx, context, std::move(written)); });
  });
}

// The write frame with a check of the file store between steps 3 and 4: `check(const Store&) ->
// Result<void>` refuses before the transaction begins (a file that a setting is about to name).
template <class Check, class Operation>
auto run_checked_write_body(AppState& state, Check&& check, Operation&& operation)
    -> CommandResult<body_frame_detail::ValueOf<Operation, store::Transaction&, const store::OperationContext&>> {
  using T = body_frame_detail::ValueOf<Operation, store::Transaction&, const store::OperationContext&>;
  return state.with_store([&](store::Store& store) -> Result<T> {
    const store::OperationContext context = TRY(store::operation_context(store));
    TRY(std::forward<Check>(check)(std::as_const(store)));
    return store::write_transaction(store, [&](store::Transaction& tx) { return operation(tx, context); });
  });
}

// The set-up of the workspace, before there is an operation context: `operation(Transaction&) ->
// Result<T>` in BEGIN IMMEDIATE ... COMMIT under the store mutex, its error mapped as above.
template <class Operation>
auto run_setup_body(AppState& state, Operation&& operation)
    -> CommandResult<body_frame_detail::ValueOf<Operation, store::Transaction&>> {
  return state.with_store([&](store::Store& store) { return store::write_transaction(store, operation); });
}

// `read(Store&, const OperationContext&) -> Result<T>` (or a service's ServiceResult<T>).
template <class Read>
auto run_read_body(AppState& state, Read&& read)
    -> CommandResult<body_frame_detail::ValueOf<Read, store::Store&, const store::OperationContext&>> {
  using R = std::invoke_result_t<Read, store::Store&, const store::OperationContext&>;
  return state.with_store([&](store::Store& store) -> R {
    const store::OperationContext context = TRY(store::operation_context(store));
    return read(store, context);
  });
}

// `read(Transaction&, const OperationContext&) -> Result<T>` in BEGIN DEFERRED ... ROLLBACK: a read
// whose statements must all see the same state (a setting and its version, a preview over several
// tables), under the read frame.
template <class Read>
auto run_read_transaction_body(AppState& state, Read&& read)
    -> CommandResult<body_frame_detail::ValueOf<Read, store::Transaction&, const store::OperationContext&>> {
  return run_read_body(state, [&](store::Store& store, const store::OperationContext& context) {
    return store::read_transaction(store, [&](store::Transaction& tx) { return read(tx, context); });
  });
}

// A core or service result as a command's: its error mapped as the frames map it.
template <class T, class E>
CommandResult<T> mapped(Expected<T, E> result) {
  if (!result) return std::unexpected(command_error_from_service(std::move(result).error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// `body(Store&) -> Result<T>` under the store mutex, without the operation context: for the
// commands that work on the database as a whole (its state, a backup, the export of all data,
// the audit trail), which answer with or without a workspace.
template <class Body>
auto run_database_body(AppState& state, Body&& body)
    -> CommandResult<body_frame_detail::ValueOf<Body, store::Store&>> {
  return state.with_store(std::forward<Body>(body));
}

namespace body_frame_detail {

// Step 7 of the file-then-write frame. A file left behind is only space: the refusal is what
// the command answers, and the log says which file stayed.
void take_back_file(const store::Store& store, const store::GeneratedPdf& kept);

// What a file-then-write service's first step answers: the variant of its answer and its plan.
template <class Service>
using PreparedOf = ValueOf<decltype(&Service::prepare), const Service&, store::Store&, const store::OperationContext&>;

template <class Service>
constexpr bool takes_back_file() {
  if constexpr (requires { Service::takes_back_file; }) {
    return Service::takes_back_file;
  } else {
    return false;
  }
}

// Steps 1 to 3 of the frames, then `body(Store&, const OperationContext&) -> CommandResult<T>`.
template <class Body>
auto with_operation_context(AppState& state, Body&& body)
    -> std::invoke_result_t<Body, store::Store&, const store::OperationContext&> {
  auto guard = state.lock_store();
  if (!guard.is_open()) return std::unexpected(database_unavailable_error());
  const auto context = TRY(mapped(store::operation_context(guard.store())));
  return std::forward<Body>(body)(guard.store(), context);
}

}  // namespace body_frame_detail

// `make(Store&, const Plan&)` answers CommandResult<std::string>, the bytes of a rendered PDF, or
// CommandResult<store::DocumentFile>, a file it kept itself.
template <class Service, class Make, class Prepared = body_frame_detail::PreparedOf<Service>>
auto run_file_write_body(AppState& state, const Service& service, Make&& make)
    -> CommandResult<std::variant_alternative_t<0, Prepared>> {
  using Reply = std::variant_alternative_t<0, Prepared>;
  using Plan = std::variant_alternative_t<1, Prepared>;
  return body_frame_detail::with_operation_context(
      state, [&](store::Store& store, const store::OperationContext& context) -> CommandResult<Reply> {
        auto prepared = TRY(mapped(service.prepare(store, context)));
        if (auto* reply = std::get_if<Reply>(&prepared)) return std::move(*reply);
        const Plan& plan = std::get<Plan>(prepared);
        auto made = TRY(std::forward<Make>(make)(store, plan));
        const auto record = [&](const store::DocumentFile& file) {
          return store::write_transaction(
              store, [&](store::Transaction& tx) { return service.record(tx, context, plan, file); });
        };
        if constexpr (std::is_same_v<decltype(made), store::DocumentFile>) {
          return mapped(record(made));
        } else {
          const store::GeneratedPdf kept = TRY(mapped(store::store_keep_generated_pdf(store, made)));
          auto recorded = record(kept.file);
          if (!recorded && body_frame_detail::takes_back_file<Service>()) {
            body_frame_detail::take_back_file(store, kept);
          }
          return mapped(std::move(recorded));
        }
      });
}

// One file of a choice: where it was found, and what recording it answered.
template <class T>
struct FileOutcome {
  std::filesystem::path path;
  Result<T> outcome;
};

// Steps 5 and 6 of the file-then-write frame for each chosen entry in turn, under one hold of the
// store and one operation context, so the files of one choice share their instant:
// `locate(entry) -> CommandResult<path>`, `keep(Store&, const path&) -> Result<File>`, then
// `record(Transaction&, context, path, File) -> Result<T>` in a write transaction of its own. A
// file that fails is answered in its place and undoes none of the others; a kept file whose
// recording fails stays kept. An entry that cannot be located ends the run with its refusal, the
// files before it recorded all the same.
template <class Entry, class Locate, class Keep, class Record>
auto run_file_writes_body(AppState& state, std::span<const Entry> chosen, Locate&& locate, Keep&& keep,
                          Record&& record) {
  using File = body_frame_detail::ValueOf<Keep, store::Store&, const std::filesystem::path&>;
  using T = body_frame_detail::ValueOf<Record, store::Transaction&, const store::OperationContext&,
                                       const std::filesystem::path&, File>;
  return body_frame_detail::with_operation_context(
      state,
      [&](store::Store& store, const store::OperationContext& context) -> CommandResult<std::vector<FileOutcome<T>>> {
        std::vector<FileOutcome<T>> outcomes;
        outcomes.reserve(chosen.size());
        for (const auto& entry : chosen) {
          std::filesystem::path path = TRY(locate(entry));
          auto outcome = [&]() -> Result<T> {
            File file = TRY(keep(store, path));
            return store::write_transaction(
                store, [&](store::Transaction& tx) { return record(tx, context, path, std::move(file)); });
          }();
          outcomes.push_back({std::move(path), std::move(outcome)});
        }
        return outcomes;
      });
}

// A read that found no record answers {not_found, entity, "{entity} not found"}.
template <class T>
CommandResult<T> found_or_not_found(CommandResult<std::optional<T>> found, std::string_view entity) {
  if (!found) return std::unexpected(std::move(found).error());
  if (!*found) return std::unexpected(command_not_found_error(entity));
  return std::move(**found);
}

}  // namespace korvanta::desktop
