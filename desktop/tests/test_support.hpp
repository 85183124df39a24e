// Shared by the desktop tests: temporary folders, the process log, which every test binary starts
// once in a folder of its own, and calls through the real dispatcher table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tests/temp_folder.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/worker_pool.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {

using korvanta::testing::TempFolder;

// The folder of the process log the test binary started.
const std::filesystem::path& test_log_folder();
// The lines of the current log file, without their line feeds.
std::vector<std::string> log_lines();
// The last line without its timestamp: "{level} {message}".
std::string last_log_message();

// A shell without a desktop: opens nothing, only remembers what it was asked to open. With
// `throws` set, open_path throws "opener exploded", as a broken opener would; with `open_error` set
// it answers that text as the opener's refusal. Its resource folder
// is `resources` when set, else the program's own. It remembers the dialogs it was shown and
// answers them from `dialog_answers` in order (cancelled once that is empty), each path as the
// file:// URI a desktop's dialog answers, and remembers the events sent to the page.
class NoDesktop final : public AppHandle {
 public:
  SystemResult<void> open_path(const std::filesystem::path& path) override;
  SystemResult<std::filesystem::path> resource_folder() override;
  DialogChoice show_file_dialog(const FileDialog& dialog) override;
  void emit(std::string_view name, std::string_view payload_json) override;

  std::vector<std::filesystem::path> opened;
  bool throws = false;
  std::optional<std::string> open_error;
  std::optional<std::filesystem::path> resources;
  std::vector<FileDialog> dialogs;
  std::deque<std::optional<std::vector<std::filesystem::path>>> dialog_answers;
  std::vector<std::pair<std::string, std::string>> events;  // name, payload
};

// The value of JSON text a test wrote; text that is no JSON fails the test.
Json parsed(std::string_view text);

// The answer as the harness shows it, so expectations read like the wire: "ok {result}",
// "bytes {count}" or "error {rejection}".
std::string shown(const Answer& answer);

// A command error's answer as shown: `error {"code":…,"fields":…,"kind":…,"message":…}`.
std::string error_of(std::string_view kind, std::string_view code, std::string_view message,
                     std::string_view fields = "[]");
// The dispatcher's refusal of one argument, as shown.
std::string bad_arg(std::string_view key, std::string_view command, std::string_view reason);

// Commands through the real dispatcher table, in process, on the state of a database file in a
// temporary folder of the test's own.
class CommandTest : public ::testing::Test {
 protected:
  // Opens the state on korvanta.db in the test's folder: with secrets in memory and the SMTP
  // transport, or with the given ones.
  void open_state();
  void open_state(std::unique_ptr<SecretStore> secrets, std::unique_ptr<mail::MailTransport> mail);
  // Opens the state and sets up the workshop most command tests start from.
  void open_workspace();
  // The context rows seeded straight into the store are written under.
  store::OperationContext workspace_context();

  // Dispatches one call on `state` and waits for its answer, which must come exactly once.
  std::string call_body(std::string_view name, Body body, AppState* state);
  // Arguments as a value, sent as the page sends them: as compact JSON text.
  std::string call(std::string_view name, const Json& args);
  // Arguments written as JSON text.
  std::string call_text(std::string_view name, std::string_view args = "{}");
  // Text is never a JSON string argument by accident: it goes through call_text.
  std::string call(std::string_view name, const char* args) = delete;
  std::string call(std::string_view name, std::string_view args) = delete;

  // The result of a call that must succeed, or null after failing the test.
  Json ok(std::string_view name, const Json& args);
  Json ok_text(std::string_view name, std::string_view args = "{}");
  Json ok(std::string_view name, const char* args) = delete;
  Json ok(std::string_view name, std::string_view args) = delete;
  // The rejection of a call that must fail, or null after failing the test.
  Json error(std::string_view name, const Json& args);

  // A customer made of `customer` (the "data" of create_customer), a vehicle "VW M-AB 1" of it
  // and a job of both, made through the commands as the page makes them; answers the job's record,
  // its customer's id in `customer_id`.
  Json create_job_of(const Json& customer);

  // The number of rows of a table of the open database.
  std::int64_t count(std::string_view table);

  TempFolder dir_;
  std::unique_ptr<AppState> state_;
  NoDesktop app_;
  // Last, so that its threads are joined before anything a command might still use goes away.
  WorkerPool pool_{1};
};

}  // namespace korvanta::desktop
