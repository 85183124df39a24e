#include "desktop/tests/test_support.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fmt/format.h>

#include <fstream>
#include <future>
#include <stdexcept>

#include "desktop/log.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/tests/answer_shapes.hpp"

namespace korvanta::desktop {

namespace fs = std::filesystem;

namespace {

// The log is started once for the process, before the first test runs, so the tests of one run
// write to the same file.
class ProcessLog : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::create_directories(folder().path() / "logs");
    start_log(folder().path() / "logs");
  }
  // A static inside the function is created on first use, so the folder exists whether SetUp or
  // test_log_folder asks first.
  static TempFolder& folder() {
    static TempFolder dir;
    return dir;
  }
};

// Runs during static initialization, before the tests start. GoogleTest takes ownership of the
// environment, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const process_log = ::testing::AddGlobalTestEnvironment(new ProcessLog);

}  // namespace

const fs::path& test_log_folder() {
  static const fs::path folder = ProcessLog::folder().path() / "logs";
  return folder;
}

// Reads the whole file anew on each call and in binary mode, so a stray carriage return stays
// visible in the line.
std::vector<std::string> log_lines() {
  std::vector<std::string> lines;
  std::ifstream in(test_log_folder() / "korvanta.log", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Returns the newest line without its timestamp, or an empty text if there is no line or nothing
// follows the timestamp.
std::string last_log_message() {
  auto lines = log_lines();
  if (lines.empty()) return "";
  // "2026-03-01T09:05:07Z " is 21 characters.
  return lines.back().size() > 21 ? lines.back().substr(21) : "";
}

// The path is recorded before a failure is played, so a test can also see attempts that failed. If
// both are set, the exception wins over the error.
SystemResult<void> NoDesktop::open_path(const fs::path& path) {
  opened.push_back(path);
  if (throws) throw std::runtime_error("opener exploded");
  if (open_error) return std::unexpected(SystemFailure{*open_error});
  return {};
}

SystemResult<fs::path> NoDesktop::resource_folder() {
  if (resources) return *resources;
  return AppHandle::resource_folder();
}

// Takes the prepared answers in the order they were queued. An empty queue acts like a cancelled
// dialog, so a test that expects a choice has to queue one first.
DialogChoice NoDesktop::show_file_dialog(const FileDialog& dialog) {
  dialogs.push_back(dialog);
  if (dialog_answers.empty()) return std::nullopt;
  // The answer is moved out before it is removed, because pop_front destroys the element.
  const auto paths = std::move(dialog_answers.front());
  dialog_answers.pop_front();
  if (!paths) return std::nullopt;
  std::vector<std::string> uris;
  // The choice is handed over as file URIs, so the code under test has to turn them back into
  // paths.
  for (const auto& path : *paths) uris.push_back(file_uri(path));
  return uris;
}

void NoDesktop::emit(std::string_view name, std::string_view payload_json) {
  events.emplace_back(std::string(name), std::string(payload_json));
}

// Invalid text fails the test and yields null, so the caller can go on without reading a missing
// value.
Json parsed(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : Json();
}

std::string shown(const Answer& answer) {
  if (const auto* ok = std::get_if<JsonAnswer>(&answer)) return "ok " + ok->text;
  if (const auto* bytes = std::get_if<BytesAnswer>(&answer)) return "bytes " + std::to_string(bytes->bytes.size());
  return "error " + std::get<Rejection>(answer).json;
}

// The keys stand in alphabetical order, as in the answers they are compared with. The fields are
// inserted as finished JSON text; only the message is escaped.
std::string error_of(std::string_view kind, std::string_view code, std::string_view message, std::string_view fields) {
  return fmt::format(R"(error {{"code":"{}","fields":{},"kind":"{}","message":{}}})", code, fields, kind,
                     json_string_text(message));
}

// Unlike error_of, this builds a plain JSON string, the form in which arguments that cannot be
// decoded are refused.
std::string bad_arg(std::string_view key, std::string_view command, std::string_view reason) {
  return "error " + json_string_text(fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
}

void CommandTest::open_state() { open_state(std::make_unique<MemorySecretStore>(), nullptr); }

// The database always lies at the same path in the test's folder, which lets tests prepare or
// inspect the file there.
void CommandTest::open_state(std::unique_ptr<SecretStore> secrets, std::unique_ptr<mail::MailTransport> mail) {
  state_ = open_app_state(dir_.path() / "korvanta.db", std::move(secrets), std::move(mail));
}

void CommandTest::open_workspace() {
  open_state();
  const std::string answer = call_text("initialize_workspace", R"({"input":["Dellen-Werkstatt","PC","Ina"]})");
  EXPECT_TRUE(answer.starts_with("ok ")) << answer;
}

// Customer, vehicle and job are created in this order because each later command needs the ids
// from the earlier ones.
Json CommandTest::create_job_of(const Json& customer) {
  const auto op = [] { return uuid_string(new_id()); };
  const Json customer_id = ok("create_customer", Json{{"opId", op()}, {"data", customer}})["id"];
  const Json vehicle_id = ok("create_vehicle", Json{{"opId", op()},
                                                    {"data",
                                                     {{"customer_id", customer_id},
                                                      {"make", "VW"},
                                                      {"registration_number", "M-AB 1"}}}})["id"];
  return ok("create_job", Json{{"opId", op()}, {"data", {{"customer_id", customer_id}, {"vehicle_id", vehicle_id}}}});
}

store::OperationContext CommandTest::workspace_context() {
  auto guard = state_->lock_store();
  auto context = store::operation_context(guard.store());
  EXPECT_TRUE(context.has_value()) << context.error().message();
  // After a failure a default context is returned, so the helper itself does not end the test.
  return context.value_or(store::OperationContext{});
}

// Builds a dispatcher for this one call and blocks until the callback has delivered the answer. An
// answer that never comes would leave the test waiting.
std::string CommandTest::call_body(std::string_view name, Body body, AppState* state) {
  Dispatcher dispatcher(state, app_, pool_);
  std::promise<Answer> answered;
  auto answer = answered.get_future();
  // A command has to answer exactly once. The count is raised before the promise is set, so it is
  // up to date when the wait ends.
  int answers = 0;
  dispatcher.dispatch(name, std::move(body), [&](Answer a) {
    ++answers;
    answered.set_value(std::move(a));
  });
  const Answer got = answer.get();
  EXPECT_EQ(answers, 1) << name;
  // Every answer a test sees is held against the shape its row declares.
  if (const auto* json = std::get_if<JsonAnswer>(&got)) {
    // Each difference is reported as its own failure without stopping, so one run shows all of
    // them.
    for (const auto& difference : answer_differences(name, json->text)) ADD_FAILURE() << name << " " << difference;
  }
  return shown(got);
}

std::string CommandTest::call(std::string_view name, const Json& args) {
  return call_text(name, to_compact_text(args));
}

std::string CommandTest::call_text(std::string_view name, std::string_view args) {
  return call_body(name, parsed(args), state_.get());
}

namespace {

// The JSON after `prefix` of an answer that must start with it, or null after failing the test.
Json answer_value(std::string_view name, const std::string& answer, std::string_view prefix) {
  EXPECT_TRUE(answer.starts_with(prefix)) << name << ": " << answer;
  // The expectation above does not leave the function, so without this check substr would cut into
  // an answer of another kind.
  if (!answer.starts_with(prefix)) return Json();
  return parsed(std::string_view(answer).substr(prefix.size()));
}

}  // namespace

Json CommandTest::ok(std::string_view name, const Json& args) { return answer_value(name, call(name, args), "ok "); }

Json CommandTest::ok_text(std::string_view name, std::string_view args) {
  return answer_value(name, call_text(name, args), "ok ");
}

Json CommandTest::error(std::string_view name, const Json& args) {
  return answer_value(name, call(name, args), "error ");
}

// The table name is put into the SQL text because a name cannot be bound as a parameter; pass only
// names written in the test.
std::int64_t CommandTest::count(std::string_view table) {
  auto guard = state_->lock_store();
  auto stmt = guard.store().connection.prepare(fmt::format("SELECT count(*) FROM {}", table));
  EXPECT_TRUE(stmt && stmt->step().value_or(false));
  return stmt->column_int64(0);
}

}  // namespace korvanta::desktop
