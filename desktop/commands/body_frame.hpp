// The command body frame: the one place where a command meets the store; core never opens a write
// transaction for a command. A row hands its body to run_read_body, run_write_body or
// run_file_write_body, which run the steps of its column, in this order, under one hold of the store:
//
//   step                                                   read     write        file write
//   1. hold     take the store mutex, held to the end, the   x        x            x
//               store first opened again where the state
//               allows (AppState::lock_store_for_command)
//   2. open     no open store: "database_unavailable",       x        x            x
//               nothing read
//   3. context  the workspace row and the command's one      (a)      (a)          x
//               instant `at`, before any transaction
//   4. before   outside every write transaction              -        check (b)    prepare (c)
//   5. make     the file, outside every transaction          -        -            make (d)
//   6. body     the read, or the write in BEGIN IMMEDIATE    read (e) write        record
//               ... COMMIT, rolled back on any error
//   7. after    what step 6 answered                         -        fresh read   take the file
//                                                                     (f)          back (g)
//   8. map      the first error onto the command's, once,    x        x            x
//               while the mutex is still held (`mapped`)
//
// (a) Only for a body that takes `const OperationContext&`; its failure ("workspace_not_initialized")
//     is mapped in step 8. A body without it works on the database as a whole, with or without a
//     workspace: a read of its state, a backup, the export of all data, the audit trail, and the
//     write that sets the workspace up.
// (b) `check(const Store&) -> Result<void>`, named before the write: it refuses before the
//     transaction begins (a file that a setting is about to name).
// (c) `prepare(Store&, context)`, the row's call of the service's reads and rules
//     (core/services/file_step.hpp). It answers the plan of the file, or the command's answer when
//     there is no file to make (a replay, a file made before), which ends the run.
// (d) `make(Store&, plan)`: the bytes of a rendered PDF, which the frame keeps in the file store,
//     or a file the command has kept itself (an import). Then `record(Transaction&, context, plan,
//     file)`, the row's call of the service's recording, is step 6.
// (e) `read(Store&, ...)` runs on the connection, each statement on its own; `read(Transaction&,
//     context)` in BEGIN DEFERRED ... ROLLBACK, for statements that must agree (a setting and its
//     version, a preview over several tables). Neither writes.
// (f) `fresh_read(Transaction&, context, T)` in BEGIN DEFERRED ... ROLLBACK on what the write
//     answered, so the answer is the state the command left (also after a replay, which wrote
//     nothing); no read when step 6 failed.
// (g) Step 6 failed and the row asks for RefusedFile::taken_back: a PDF that step 5 added to the
//     file store is removed again, one that was there before stays. A COMMIT of unknown outcome takes nothing
//     back (store/store.hpp): its row may be stored after all, and the file stays for it.
//
// The photo import runs the file write's steps 5 and 6 once per chosen file (run_file_writes_body),
// under the one hold and the one context of steps 1-3, so the files of one choice share their
// instant. The body never looks inside the operation's outcome: every business error reaches the
// caller through step 8, as command_error.hpp maps it.
#pragma once

#include <concepts>
#include <filesystem>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/not_found.hpp"
#include "base/expected.hpp"
#include "desktop/app_state.hpp"
#include "desktop/command_error.hpp"
#include "store/files/document_files.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {

template <class T>
using CommandResult = Expected<T, CommandError>;

// Step 8: a result of the store, a service or a step of the frame as a command's. A CoreError or a
// refusal is mapped by command_error_from_service; a command error stays as it is.
template <class T, class E>
CommandResult<T> mapped(Expected<T, E> result) {
  if (!result) {
    if constexpr (std::is_same_v<E, CommandError>) {
      return std::unexpected(std::move(result).error());
    } else {
      return std::unexpected(command_error_from_service(std::move(result).error()));
    }
  }
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

namespace body_frame_detail {

template <class F, class... Args>
using ValueOf = typename std::invoke_result_t<F, Args...>::value_type;

// A body without `const OperationContext&` skips step 3.
template <class Body>
concept WithoutContext = std::invocable<Body&, store::Store&>;

template <class Body>
struct BodyAnswer {
  using type = std::invoke_result_t<Body&, store::Store&, const store::OperationContext&>;
};
template <WithoutContext Body>
struct BodyAnswer<Body> {
  using type = std::invoke_result_t<Body&, store::Store&>;
};

// Steps 1, 2, 3 and 8 of every form: `body(Store&)`, or `body(Store&, const OperationContext&)`
// after step 3, runs the steps between them.
template <class Body>
auto run_body(AppState& state, Body&& body) {
  using Value = typename BodyAnswer<Body>::type::value_type;
  auto guard = state.lock_store_for_command();
  if (!guard.is_open()) return CommandResult<Value>(std::unexpected(database_unavailable_error()));
  store::Store& store = guard.store();
  if constexpr (WithoutContext<Body>) {
    return mapped(body(store));
  } else {
    auto context = store::operation_context(store);
    if (!context) return mapped(Result<Value>(std::unexpected(std::move(context).error())));
    return mapped(body(store, *context));
  }
}

// Step 6 of a write: `write(Transaction&, context)`, or `write(Transaction&)` for the set-up.
template <class Write>
auto write_step(store::Store& store, const store::OperationContext* context, Write& write) {
  return store::write_transaction(store, [&](store::Transaction& tx) {
    if constexpr (std::invocable<Write&, store::Transaction&>) {
      return write(tx);
    } else {
      return write(tx, *context);
    }
  });
}

// The write's form, by its first step's parameters.
template <class Write>
concept WritesWithoutContext = std::invocable<Write&, store::Transaction&>;

template <class Check>
concept ChecksFirst = std::invocable<Check&, const store::Store&>;

// Step 7 of the file write. A file left behind is only space: the refusal is what the command
// answers, and the log says which file stayed.
void take_back_file(const store::Store& store, const store::GeneratedPdf& kept);

// What a file write's step 4 answers: the variant of its answer and its plan.
template <class Prepare>
using PreparedOf = ValueOf<Prepare&, store::Store&, const store::OperationContext&>;

}  // namespace body_frame_detail

// The read: `read(Store&)`, `read(Store&, const OperationContext&)` or `read(Transaction&, const
// OperationContext&)`, answering Result<T> or a service's ServiceResult<T>.
template <class Read>
auto run_read_body(AppState& state, Read&& read) {
  if constexpr (std::invocable<Read&, store::Transaction&, const store::OperationContext&>) {
    return body_frame_detail::run_body(state, [&](store::Store& store, const store::OperationContext& context) {
      return store::read_transaction(store, [&](store::Transaction& tx) { return read(tx, context); });
    });
  } else {
    return body_frame_detail::run_body(state, std::forward<Read>(read));
  }
}

// The write: `write(Transaction&, const OperationContext&) -> Result<T>`, or `write(Transaction&)`
// for the set-up of the workspace, which has no context yet.
template <class Write>
auto run_write_body(AppState& state, Write&& write) {
  if constexpr (body_frame_detail::WritesWithoutContext<Write>) {
    return body_frame_detail::run_body(
        state, [&](store::Store& store) { return body_frame_detail::write_step(store, nullptr, write); });
  } else {
    return body_frame_detail::run_body(state, [&](store::Store& store, const store::OperationContext& context) {
      return body_frame_detail::write_step(store, &context, write);
    });
  }
}

// The write with step 4, `run_write_body(state, check, write)`, or with step 7,
// `run_write_body(state, write, fresh_read)`: `fresh_read(Transaction&, const OperationContext&, T)
// -> Result<U>`, and the command answers U.
template <class First, class Second>
auto run_write_body(AppState& state, First&& first, Second&& second) {
  using store::OperationContext;
  using store::Transaction;
  if constexpr (body_frame_detail::ChecksFirst<First>) {
    using Written = std::invoke_result_t<Second&, Transaction&, const OperationContext&>;
    return body_frame_detail::run_body(state, [&](store::Store& store, const OperationContext& context) -> Written {
      TRY(first(std::as_const(store)));
      return body_frame_detail::write_step(store, &context, second);
    });
  } else {
    using T = body_frame_detail::ValueOf<First&, Transaction&, const OperationContext&>;
    using Read = std::invoke_result_t<Second&, Transaction&, const OperationContext&, T>;
    return body_frame_detail::run_body(state, [&](store::Store& store, const OperationContext& context) -> Read {
      T written = TRY(body_frame_detail::write_step(store, &context, first));
      return store::read_transaction(store, [&](Transaction& tx) { return second(tx, context, std::move(written)); });
    });
  }
}

// What step 7 of a file write does with a PDF whose recording was refused.
enum class RefusedFile { stays, taken_back };

// The file write: `prepare(Store&, const OperationContext&)` answering the service's
// Prepared<Answer, Plan>, `make(Store&, const Plan&)` answering CommandResult<std::string>, the
// bytes of a rendered PDF, or CommandResult<store::DocumentFile>, a file it kept itself, and
// `record(Transaction&, const OperationContext&, const Plan&, const DocumentFile&) -> Result<Answer>`.
template <class Prepare, class Make, class Record, class Prepared = body_frame_detail::PreparedOf<Prepare>>
auto run_file_write_body(AppState& state, Prepare&& prepare, Make&& make, Record&& record,
                         RefusedFile refused = RefusedFile::stays) {
  using Reply = std::variant_alternative_t<0, Prepared>;
  using Plan = std::variant_alternative_t<1, Prepared>;
  return body_frame_detail::run_body(
      state, [&](store::Store& store, const store::OperationContext& context) -> CommandResult<Reply> {
        auto prepared = TRY(mapped(prepare(store, context)));
        if (auto* reply = std::get_if<Reply>(&prepared)) return std::move(*reply);
        const Plan& plan = std::get<Plan>(prepared);
        auto made = TRY(make(store, plan));
        const auto write = [&](const store::DocumentFile& file) {
          return store::write_transaction(store,
                                          [&](store::Transaction& tx) { return record(tx, context, plan, file); });
        };
        if constexpr (std::is_same_v<decltype(made), store::DocumentFile>) {
          return mapped(write(made));
        } else {
          const store::GeneratedPdf kept = TRY(mapped(store::store_keep_generated_pdf(store, made)));
          auto recorded = write(kept.file);
          if (!recorded && refused == RefusedFile::taken_back && !store.connection.in_failed_state()) {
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

// The file write's steps 5 and 6 for each chosen entry in turn: `locate(entry) ->
// CommandResult<path>`, `keep(Store&, const path&) -> Result<File>` as step 5, then
// `record(Transaction&, context, path, File) -> Result<T>` in a write transaction of its own. A file
// that fails is answered in its place, unmapped, and undoes none of the others; a kept file whose
// recording fails stays kept. An entry that cannot be located ends the run with its refusal, the
// files before it recorded all the same.
template <class Entry, class Locate, class Keep, class Record>
auto run_file_writes_body(AppState& state, std::span<const Entry> chosen, Locate&& locate, Keep&& keep,
                          Record&& record) {
  using File = body_frame_detail::ValueOf<Keep&, store::Store&, const std::filesystem::path&>;
  using T = body_frame_detail::ValueOf<Record&, store::Transaction&, const store::OperationContext&,
                                       const std::filesystem::path&, File>;
  return body_frame_detail::run_body(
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

}  // namespace korvanta::desktop
