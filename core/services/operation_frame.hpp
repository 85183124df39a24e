// The frame every write action runs in, inside its write transaction:
//
//   1. hash the request (action name, a zero byte, the request's compact sorted JSON);
//   2. look the operation id up in the idempotency log;
//   3. found: the same action, hash and organization answer the stored result and write
//      nothing; anything else is an idempotency mismatch;
//   4. not found: run the action's body, which checks, writes its rows and records each change
//      through its ActionScope;
//   5. write the result as compact JSON and, after every change record, the log's row.
//
// Any error leaves the transaction to be rolled back by its runner, so a failed run leaves no
// log row and a retry under the same operation id runs afresh. One frame serves every action:
// an action supplies its name, its request object and its body, never a copy of these steps.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/services/change_record.hpp"
#include "store/rows/applied_operation.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

// SHA-256, lowercase hex, over the action name, one 0x00 byte and the request's compact text
// (members sorted by key at every depth, as the sorted JSON value keeps them).
std::string request_hash(std::string_view action, const Json& request);

// The log row of a successful run: who and when from the context, the instant being the one the
// command began with.
store::AppliedOperation operation_result_record(const store::OperationContext& context,
                                                const Identifier& operation_id, std::string_view action,
                                                std::string request_hash, std::string result);

// How an action's result is stored in the log and read back on a replay. By default the value is
// written through its `to_json` in declared member order and read with its `JsonRead`; an action
// without a value stores "null".
template <class T>
struct ActionResultText {
  static Result<std::string> write(const T& value) {
    try {
      return to_compact_text(OrderedJson(value));
    } catch (const nlohmann::json::exception& error) {
      return std::unexpected(CoreError::serialization(error.what()));
    }
  }
  static Result<T> read(std::string_view text) {
    auto value = from_json_text<T>(text);
    if (!value) return std::unexpected(serialization_error(value.error()));
    return std::move(*value);
  }
};

template <>
struct ActionResultText<Json> {
  static Result<std::string> write(const Json& value) { return to_compact_text(value); }
  static Result<Json> read(std::string_view text) { return parse_json(text); }
};

template <>
struct ActionResultText<void> {
  static std::string write() { return "null"; }
  static Result<void> read(std::string_view text);
};

// What an action's body works with: its transaction, its context and operation id, and the
// recording of its changes.
class ActionScope {
 public:
  ActionScope(store::Transaction& tx, const store::OperationContext& context, const Identifier& operation_id,
              std::string_view action)
      : tx_(&tx), context_(&context), operation_id_(&operation_id), action_(action) {}

  store::Transaction& tx() const { return *tx_; }
  const store::OperationContext& context() const { return *context_; }
  const Identifier& operation_id() const { return *operation_id_; }
  std::string_view action() const { return action_; }

  // Records one change under the operation. A change the action's row of the change table does
  // not list is refused before anything is written: it would leave a wrong audit entry for good.
  Result<void> record(ChangeRecord change);
  Result<void> record(Result<ChangeRecord> change);

 private:
  store::Transaction* tx_;
  const store::OperationContext* context_;
  const Identifier* operation_id_;
  std::string_view action_;
};

namespace frame_detail {

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

// Steps 1 to 3: the stored result text when the operation was applied with this same request,
// none when it was not applied, IdempotencyMismatch when it was applied otherwise.
Result<std::optional<std::string>> replayed_result(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& operation_id, std::string_view action,
                                                   const std::string& hash);

// Step 5's insert.
Result<void> insert_result(store::Transaction& tx, const store::OperationContext& context,
                           const Identifier& operation_id, std::string_view action, std::string hash,
                           std::string result);

}  // namespace frame_detail

// Steps 1 to 3 alone, for a caller that must know before the action runs whether its operation was
// applied with this request (a send or a letter that must not go out twice): the stored result
// read back as T, none when the id is unused, IdempotencyMismatch when it was applied otherwise.
template <class T>
Result<std::optional<T>> find_replayed_result(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id, std::string_view action,
                                              const Json& request) {
  auto stored =
      TRY(frame_detail::replayed_result(tx, context, operation_id, action, request_hash(action, request)));
  if (!stored) return std::nullopt;
  return TRY(ActionResultText<T>::read(*stored));
}

// Runs `body(ActionScope&) -> Result<T>` under the frame and answers its value, or on a replay
// the stored value read back as T.
template <class Body>
  requires frame_detail::IsResult<std::invoke_result_t<Body, ActionScope&>>::value
std::invoke_result_t<Body, ActionScope&> run_action(store::Transaction& tx, const store::OperationContext& context,
                                                    const Identifier& operation_id, std::string_view action,
                                                    const Json& request, Body&& body) {
  using Value = typename std::invoke_result_t<Body, ActionScope&>::value_type;
  using Text = ActionResultText<std::remove_cvref_t<Value>>;

  std::string hash = request_hash(action, request);
  if (auto stored = TRY(frame_detail::replayed_result(tx, context, operation_id, action, hash))) {
    return Text::read(*stored);
  }
  ActionScope scope(tx, context, operation_id, action);
  if constexpr (std::is_void_v<Value>) {
    TRY(std::forward<Body>(body)(scope));
    return frame_detail::insert_result(tx, context, operation_id, action, std::move(hash), Text::write());
  } else {
    Value value = TRY(std::forward<Body>(body)(scope));
    std::string text = TRY(Text::write(value));
    TRY(frame_detail::insert_result(tx, context, operation_id, action, std::move(hash), std::move(text)));
    return value;
  }
}

}  // namespace korvanta::core
