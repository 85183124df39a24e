/*
 * Drives the command dispatcher through invoke_handler, dispatch and dispatch_request and checks
 * how a call travels from its name and body to one answer. The fixture's call helpers turn that
 * answer into text that starts with "ok " or "error ", so the tests compare whole strings. They
 * show that a name is looked up before anything else, that arguments are then taken one after
 * another until one fails, and that the command runs after that. The later tests look at what
 * surrounds a call: the managed state, the thread that answers, and exceptions turned into
 * internal errors.
 */
#include "desktop/dispatcher.hpp"

#include <gtest/gtest.h>

#include <future>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// Opens the state but creates no workspace, which is why app_status answers needs_setup below.
class DispatcherTest : public CommandTest {
 protected:
  DispatcherTest() { open_state(); }
};

// Arguments that were all taken reach the command, whatever it then answers: anything but the
// dispatcher's own refusal, a JSON string.
constexpr std::string_view taken = "taken";
// A dispatcher refusal is a JSON string, so its text starts with error and a quote, while a
// command's own error is an object and starts with error and a brace. Folding everything but the
// first form into one word lets the argument table ignore whether the command then succeeds on the
// empty database.
std::string taken_or_refused(const std::string& answer) { return answer.starts_with("error \"") ? answer : std::string(taken); }

// Lookup neither trims nor folds case and accepts no prefix, so each near miss, and the empty name
// too, is reported as not found with the name quoted back as it came.
TEST_F(DispatcherTest, NamesMatchByteForByte) {
  for (std::string_view name : {"get_customers", "GET_CUSTOMER", "get_customer ", " get_customer", "get_custome", ""}) {
    EXPECT_EQ(call_text(name, "{}"), "error " + json_string_text(fmt::format("Command {} not found", name)));
  }
  // The exact name gets past the lookup, and the refusal is now about its argument instead.
  EXPECT_EQ(call_text("get_customer"), bad_arg("id", "get_customer", "command get_customer missing required key id"));
}

TEST_F(DispatcherTest, ARefusalQuotesAtMostTwoHundredCharactersOfTheCallersText) {
  // A million characters make sure that a cut is needed, both for a name and for an argument
  // value.
  const std::string huge(1'000'000, 'x');
  const std::string quoted(200, 'x');
  EXPECT_EQ(call_text(huge, "{}"), "error " + json_string_text(fmt::format("Command {} not found", quoted)));
  const std::string answer = call("get_customer", Json{{"id", huge}});
  // The closing quote right after the 200th x shows that the text ends there; without it in the
  // search, a longer quotation would match as well.
  EXPECT_NE(answer.find("invalid id " + quoted + "\""), std::string::npos) << answer.substr(0, 300);
  // Bounds the whole answer, so the long text cannot come back through another field of the error
  // either.
  EXPECT_LT(answer.size(), 1000u);
}

// An unknown name makes invoke_handler return false and leaves the responder alone, so the caller
// still has to answer. dispatch_request does that itself, as its own test shows with the same
// name.
TEST_F(DispatcherTest, AnUnknownNameIsNotHandledAndNotAnswered) {
  Dispatcher dispatcher(state_.get(), app_, pool_);
  Body body = Json::object();
  bool answered = false;
  Responder respond = [&](Answer) { answered = true; };
  EXPECT_FALSE(dispatcher.invoke_handler("nope", body, respond));
  EXPECT_FALSE(answered);
}

TEST(CommandTable, HoldsTheHundredCommandsOnceWithTheFourteenAsynchronousOnes) {
  auto list = command_list();
  ASSERT_EQ(list.size(), 100u);
  // Sets drop duplicates, so a name listed twice would leave fewer than 100 entries here although
  // the list itself still had 100.
  std::set<std::string_view> names;
  std::set<std::string_view> asynchronous;
  for (const auto& command : list) {
    names.insert(command.name);
    if (command.asynchronous) asynchronous.insert(command.name);
  }
  EXPECT_EQ(names.size(), 100u);
  // Compared as a set, so the order of the table does not matter, but a command that gains or
  // loses the asynchronous flag fails here until this list is changed with it.
  EXPECT_EQ(asynchronous, (std::set<std::string_view>{"import_photos", "save_photo", "upload_case_document",
                                                      "save_case_document", "choose_logo", "statistics_report",
                                                      "send_email", "send_test_email", "save_export", "create_backup",
                                                      "choose_backup_for_restore", "export_all_data",
                                                      "check_for_update", "install_update"}));
}

TEST_F(DispatcherTest, ArgumentsAreTakenInRowOrderAndTheFirstBadOneEndsTheCall) {
  struct Case {
    const char* command;
    const char* args;
    std::string expected;
  };
  // The numbers sit just past their limits: 9223372036854775808 is 2^63, one more than an i64
  // holds, and 4294967296 is 2^32, one more than a u32 holds. 2026-02-29 is well formed, but 2026
  // is no leap year. Keys that a command does not know, such as extra, are ignored.
  const Case cases[] = {
      // A missing optional argument is absent; the required flag is not.
      {"list_customers", R"({})",
       bad_arg("includeArchived", "list_customers", "command list_customers missing required key includeArchived")},
      {"list_customers", R"({"includeArchived": false})", std::string(taken)},
      {"list_customers", R"({"includeArchived": false, "search": null, "extra": [1, 2]})", std::string(taken)},
      // opId is reported although every other argument is missing too.
      {"update_customer", R"({})", bad_arg("opId", "update_customer", "command update_customer missing required key opId")},
      {"update_customer", R"({"opId": "x", "id": 5})",
       bad_arg("id", "update_customer", "invalid type: integer `5`, expected a string")},
      {"set_customer_archived", R"({"opId": "o", "id": "i", "version": 9223372036854775808, "archived": true})",
       bad_arg("version", "set_customer_archived", "invalid value: integer `9223372036854775808`, expected i64")},
      {"set_customer_archived", R"({"opId": "o", "id": "i", "version": 1.5, "archived": true})",
       bad_arg("version", "set_customer_archived", "invalid type: floating point `1.5`, expected i64")},
      {"set_customer_archived", R"({"opId": "o", "id": "i", "version": 0, "archived": true})",
       std::string(taken)},
      // An array counts as an object without keys.
      {"list_vehicles", R"([1, 2])", std::string(taken)},
      {"get_case", R"(["id"])", bad_arg("id", "get_case", "command get_case missing required key id")},
      {"photo_thumbnail", R"({"id": "i", "size": 4294967296})",
       bad_arg("size", "photo_thumbnail", "invalid value: integer `4294967296`, expected u32")},
      {"issue_invoice", R"({"opId": "o", "draftId": "d", "version": 1, "issueDate": "2026-02-29"})",
       bad_arg("issueDate", "issue_invoice", "input is out of range")},
      {"log_frontend_error", R"({"message": 3})",
       bad_arg("message", "log_frontend_error", "invalid type: integer `3`, expected a string")},
  };
  for (const auto& c : cases) EXPECT_EQ(taken_or_refused(call_text(c.command, c.args)), c.expected) << c.command << " " << c.args;
}

TEST_F(DispatcherTest, ABytesBodyReachesOnlyCommandsThatTakeNoJsonArgument) {
  // app_status needs the state and nothing from the body, so bytes that are not JSON do not
  // disturb it.
  EXPECT_TRUE(call_body("app_status", RawBody{0xff, 0x00}, state_.get()).starts_with("ok {\"state\":\"needs_setup\""));
  // Asking for a key is what fails on a bytes body, and the message therefore names the first key,
  // id.
  EXPECT_EQ(call_body("get_customer", RawBody{1}, state_.get()),
            bad_arg("id", "get_customer",
                    "command get_customer expected a value for key id but the IPC call used a bytes payload"));
}

TEST_F(DispatcherTest, WithoutTheStateOnlyCommandsThatTakeNoneRun) {
  EXPECT_EQ(call_body("app_status", Json::object(), nullptr),
            "error " + json_string_text("state not managed for field `state` on command `app_status`: the "
                                        "application state must be registered before the command is used"));
  // log_frontend_error takes no state, so an error from the frontend can be logged before the
  // state is registered.
  EXPECT_EQ(call_body("log_frontend_error", parsed(R"({"message": "early"})"), nullptr), "ok null");
}

// The bad argument is refused on the worker as well, which shows that an asynchronous command
// leaves even the reading of its arguments to the pool.
TEST_F(DispatcherTest, AsynchronousCommandsTakeTheirArgumentsOnAWorkerThread) {
  Dispatcher dispatcher(state_.get(), app_, pool_);
  std::promise<std::pair<std::thread::id, Answer>> answered;
  auto answer = answered.get_future();
  dispatcher.dispatch("send_test_email", parsed(R"({"to": 5})"),
                      [&](Answer a) { answered.set_value({std::this_thread::get_id(), std::move(a)}); });
  // Blocks until the worker has answered; the responder refers to the local promise, so the test
  // must not return earlier.
  auto [thread, result] = answer.get();
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(shown(result), bad_arg("to", "send_test_email", "invalid type: integer `5`, expected a string"));
}

TEST_F(DispatcherTest, SynchronousCommandsAnswerOnTheCallingThreadBeforeReturning) {
  Dispatcher dispatcher(state_.get(), app_, pool_);
  // Stays empty unless the responder ran, and an empty optional equals no thread id, so the one
  // comparison after dispatch proves both that the answer came in time and that it came on this
  // thread.
  std::optional<std::thread::id> thread;
  dispatcher.dispatch("update_status", Json::object(), [&](Answer a) {
    thread = std::this_thread::get_id();
    EXPECT_EQ(shown(a), R"(ok {"configured":false,"current_version":"0.4.0"})");
  });
  EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(DispatcherTest, ACommandThatThrowsIsAnsweredWithAnInternalErrorAndLogsAPanic) {
  // Makes the fake application throw from inside the command; the exception must end as an answer
  // and a log line instead of leaving the dispatcher.
  app_.throws = true;
  std::string answer = call_text("open_log_folder");
  EXPECT_TRUE(answer.starts_with(R"(error {"code":"internal","fields":[],"kind":"internal",)")) << answer;
  EXPECT_NE(answer.find("opener exploded"), std::string::npos) << answer;
  EXPECT_TRUE(last_log_message().starts_with("PANIC opener exploded at ")) << last_log_message();
}

TEST_F(DispatcherTest, ABodyThatCannotBeReadIsAnsweredAsAThrowingCommandIs) {
  Dispatcher dispatcher(state_.get(), app_, pool_);
  // The answer is read as soon as dispatch_request returns, so this helper suits just those calls
  // that are answered on the calling thread.
  const auto answer_of = [&](std::string_view name, BodyReader read) {
    std::optional<std::string> answered;
    dispatcher.dispatch_request(name, std::move(read), [&](Answer a) { answered = shown(a); });
    EXPECT_TRUE(answered.has_value()) << name;
    return answered.value_or("");
  };

  // The reader throws before there is a body, yet the answer has the same internal kind and code
  // as that of a throwing command, and it names the command.
  const std::string failed = answer_of("update_status", []() -> Expected<Body, Rejection> { throw std::bad_alloc(); });
  EXPECT_TRUE(failed.starts_with(R"(error {"code":"internal","fields":[],"kind":"internal",)"
                                 R"("message":"command update_status panicked: std::bad_alloc at )"))
      << failed;
  EXPECT_TRUE(last_log_message().starts_with("PANIC std::bad_alloc at ")) << last_log_message();

  // A rejection that the reader returns is passed on unchanged and is no panic, unlike the
  // exception above.
  EXPECT_EQ(answer_of("update_status", [] { return Expected<Body, Rejection>(std::unexpected(Rejection::text("no"))); }),
            R"(error "no")");
  EXPECT_EQ(answer_of("update_status", [] { return Expected<Body, Rejection>(Json::object()); }),
            R"(ok {"configured":false,"current_version":"0.4.0"})");
  // A readable body does not help an unknown name: here the refusal is answered, where
  // invoke_handler would return false.
  EXPECT_EQ(answer_of("nope", [] { return Expected<Body, Rejection>(Json::object()); }),
            "error " + json_string_text("Command nope not found"));
}

TEST_F(DispatcherTest, OpenLogFolderOpensTheStartedLogsFolder) {
  EXPECT_EQ(call_text("open_log_folder"), "ok null");
  // Exactly one folder was opened, so the index below is valid and a second opening would be
  // noticed.
  ASSERT_EQ(app_.opened.size(), 1u);
  EXPECT_EQ(app_.opened[0], test_log_folder());
}

}  // namespace
}  // namespace korvanta::desktop
