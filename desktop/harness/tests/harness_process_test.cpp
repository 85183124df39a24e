// The built harness binary, run as a child process on a data folder of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "store/tests/lock_file_changes.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;

using testing::line_value;
using testing::TempFolder;

// A file that cannot be opened gives an empty vector, the same as an empty file, so a test checks
// the size before it indexes a line.
std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A running harness. Its standard input is a pipe the test writes to; its answers are read line
// by line from another pipe.
class Harness {
 public:
  // `more` arguments follow the data folder; standard error goes to `errors` when given.
  explicit Harness(const fs::path& data_dir, std::vector<std::string> more = {}, const fs::path& errors = {}) {
    // A harness that ended early must fail the test, not kill it.
    signal(SIGPIPE, SIG_IGN);
    // Element 0 of each pair is the read end and element 1 the write end.
    int in[2];
    int out[2];
    // With O_CLOEXEC the child keeps only the copies made by dup2 below. Otherwise it would hold
    // the write end of its own input and never see that input end, and a second harness would
    // inherit the first one's pipes as well.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    // The actions are only recorded here; they are carried out in the child, in this order, when
    // it is spawned.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (!errors.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_ = testing::start_harness(data_dir, actions, std::move(more));
    posix_spawn_file_actions_destroy(&actions);
    // The child's two ends are closed on this side. Were out[1] left open here, answer() would
    // block for ever on a harness that has ended, instead of reading the end of its output.
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    // From here on the stream owns the descriptor, so fclose is what closes it.
    from_ = fdopen(out[0], "r");
  }
  // A copy would close the same descriptors and wait for the same child a second time.
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;
  ~Harness() {
    // A test that left early on a failed ASSERT has not called finish(), so the child is ended and
    // waited for here. The output pipe stays open until then, so that the harness can still write
    // while it ends.
    if (to_ >= 0) finish();
    if (from_ != nullptr) fclose(from_);
  }

  // Sends one line and reads its one answer.
  std::string ask(std::string_view line) {
    // This relies on one answer per line: a request left unanswered blocks the test in answer()
    // while the harness runs.
    send(line);
    return answer();
  }
  void send(std::string_view line) {
    // The line and its newline go out in one write, and a short write counts as a failure. As
    // SIGPIPE is ignored, writing to a harness that has ended arrives here as an exception.
    std::string with_end = std::string(line) + "\n";
    if (write(to_, with_end.data(), with_end.size()) != static_cast<ssize_t>(with_end.size())) {
      throw std::runtime_error("write to harness");
    }
  }
  std::string answer() {
    std::string line;
    // An int, so that EOF stays distinct from every byte value. The end of the output and an empty
    // line both come back as an empty string.
    int c;
    while ((c = fgetc(from_)) != EOF && c != '\n') line += static_cast<char>(c);
    return line;
  }
  // Ends the input; answers the exit status.
  int finish() {
    close(to_);
    // Marks the harness as finished, so that the destructor does not close and wait again. A test
    // calls finish() at most once.
    to_ = -1;
    return testing::wait_for_harness(pid_);
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  FILE* from_ = nullptr;
};

// The requests share one harness and build on each other: the state is needs_setup only until
// initialize_workspace has run, and the later initialize_workspace is refused because the first
// one succeeded.
TEST(HarnessProcess, AnswersEveryLineInOrderOverTheRealStartUp) {
  TempFolder dir;
  // The test does not create the data subfolder; the harness has to. Being declared after dir, the
  // harness is destroyed first, so the child has ended before the folder object goes.
  Harness harness(dir.path() / "data");

  Json status = line_value(harness.ask(R"({"command": "app_status"})"));
  EXPECT_EQ(status["ok"]["state"], "needs_setup");
  EXPECT_EQ(status["ok"]["database_path"], (dir.path() / "data" / "korvanta.db").string());

  Json workspace = line_value(harness.ask(
      R"({"command": "initialize_workspace", "args": {"input": ["Werkstatt", "PC", "Ina"]}})"));
  EXPECT_EQ(workspace["ok"]["organization_name"], "Werkstatt");
  EXPECT_EQ(line_value(harness.ask(R"({"command": "app_status", "args": null})"))["ok"]["state"], "ready");

  // Rejections: a dispatcher text and a command error.
  EXPECT_EQ(harness.ask(R"({"command": "get_customer", "args": {}})"),
            R"({"error":"invalid args `id` for command `get_customer`: command get_customer missing required key id"})");
  // A dispatcher rejection carries a plain string under "error", a command's own error an object
  // with code, fields, kind and message. The whole text is compared, so the order of the keys
  // counts too.
  EXPECT_EQ(harness.ask(R"({"command": "initialize_workspace", "args": {"input": ["W", "P", "I"]}})"),
            R"({"error":{"code":"workspace_already_initialized","fields":[],"kind":"rule",)"
            R"("message":"business rule violated: workspace_already_initialized"}})");
  // Command names are matched with their case.
  EXPECT_EQ(harness.ask(R"({"command": "GET_CUSTOMER"})"), R"({"error":"Command GET_CUSTOMER not found"})");

  // Raw byte bodies.
  EXPECT_EQ(line_value(harness.ask(R"({"command": "app_status", "bytes": "AAEC"})"))["ok"]["state"], "ready");
  // The same body did no harm to app_status, which needs no arguments; get_customer needs a key
  // that a byte body cannot supply.
  EXPECT_EQ(harness.ask(R"({"command": "get_customer", "bytes": "AAEC"})"),
            R"({"error":"invalid args `id` for command `get_customer`: command get_customer expected a value for )"
            R"(key id but the IPC call used a bytes payload"})");

  // An asynchronous command is awaited before the next line: both answers come in order.
  harness.send(R"({"command": "send_test_email", "args": {"to": false}})");
  // Both lines are sent before an answer is read, so this one is already waiting while the first
  // is handled. If the first were not awaited, the two answers could come swapped.
  harness.send(R"({"command": "update_status"})");
  EXPECT_EQ(harness.answer(),
            R"({"error":"invalid args `to` for command `send_test_email`: invalid type: boolean `false`, expected a string"})");
  EXPECT_EQ(harness.answer(), R"({"ok":{"configured":false,"current_version":"0.4.0"}})");

  // A line that is no request is answered too, and the harness goes on.
  EXPECT_TRUE(harness.ask("not json").starts_with(R"({"error":"invalid harness request: not JSON: )"));
  // Valid JSON that is not an object has a reason of its own. For the line before, only the start
  // is compared, since the rest is the parser's wording.
  EXPECT_EQ(harness.ask("[]"), R"({"error":"invalid harness request: a request is a JSON object"})");
  EXPECT_EQ(harness.ask(R"({"command": "log_frontend_error", "args": {"message": "from the page"}})"), R"({"ok":null})");
  // The harness is ended before its log is read, so that nothing is still to be written.
  EXPECT_EQ(harness.finish(), 0);

  auto log = lines_of(dir.path() / "data" / "logs" / "korvanta.log");
  // One line for the start and one for log_frontend_error: the requests refused above leave no
  // trace in the log.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].ends_with("Z INFO Korvanta 0.4.0 started (linux x86_64)")) << log[0];
  EXPECT_TRUE(log[1].ends_with("Z ERROR frontend: from the page")) << log[1];
  EXPECT_TRUE(fs::exists(dir.path() / "data" / "korvanta.lock"));
}

TEST(HarnessProcess, ASecondHarnessOnTheSameFolderFindsTheDatabaseInUse) {
  TempFolder dir;
  Harness first(dir.path());
  // Waiting for this answer makes sure the first harness has completed its start-up before the
  // second is started; otherwise either of them could get the database.
  ASSERT_EQ(line_value(first.ask(R"({"command": "app_status"})"))["ok"]["state"], "needs_setup");

  Harness second(dir.path());
  // app_status itself succeeds, so the failure is found inside "ok" as a state, not under a
  // top-level "error".
  Json status = line_value(second.ask(R"({"command": "app_status"})"))["ok"];
  EXPECT_EQ(status["state"], "error");
  EXPECT_EQ(status["error"], line_value(R"({"kind":"database","code":"database_in_use",)"
                                      R"("message":"the database is already open in another Korvanta window","fields":[]})"));
  EXPECT_TRUE(status["schema_version"].is_null());
  EXPECT_EQ(line_value(second.ask(R"({"command": "initialize_workspace", "args": {"input": ["a", "b", "c"]}})"))["error"]["code"],
            "database_unavailable");
  // Being kept out of the database is no failed start: the second harness answers its requests and
  // ends with 0.
  EXPECT_EQ(second.finish(), 0);

  // The first is not disturbed.
  EXPECT_EQ(line_value(first.ask(R"({"command": "app_status"})"))["ok"]["state"], "needs_setup");
  EXPECT_EQ(first.finish(), 0);
}

// The lock file is only a name: with it deleted, or replaced by a new file, under the running
// first harness, a second one is still kept out, and can neither write nor restore.
TEST(HarnessProcess, ADeletedOrReplacedLockFileStillKeepsASecondHarnessOut) {
  // Held as a parsed value, so the comparisons below do not depend on the order of the keys.
  const Json in_use = line_value(R"({"kind":"database","code":"database_in_use",)"
                                 R"("message":"the database is already open in another Korvanta window","fields":[]})");
  for (const auto& c : store::testing::kLockFileChanges) {
    // Names the change in the message of a check that fails inside this pass.
    SCOPED_TRACE(c.name);
    TempFolder dir;
    Harness first(dir.path());
    ASSERT_EQ(line_value(first.ask(R"({"command": "app_status"})"))["ok"]["state"], "needs_setup");
    // Made only after the first harness has answered, so the file changes under a lock already
    // taken and before the second harness looks for it.
    c.change(dir.path() / "korvanta.lock");

    Harness second(dir.path());
    Json status = line_value(second.ask(R"({"command": "app_status"})"))["ok"];
    EXPECT_EQ(status["state"], "error");
    EXPECT_EQ(status["error"], in_use);
    EXPECT_EQ(line_value(second.ask(R"({"command": "initialize_workspace", "args": {"input": ["a", "b", "c"]}})"))["error"]["code"],
              "database_unavailable");
    // The restore is refused with the lock error itself, whereas initialize_workspace reports
    // database_unavailable.
    EXPECT_EQ(line_value(second.ask(R"({"command": "confirm_restore"})"))["error"], in_use);
    EXPECT_EQ(second.finish(), 0);

    // The first goes on writing to the one database.
    EXPECT_TRUE(line_value(first.ask(R"({"command": "initialize_workspace", "args": {"input": ["a", "b", "c"]}})"))
                    .contains("ok"));
    // The first harness could carry out the very request the second was refused. Had the second
    // written a workspace, the first would have been told workspace_already_initialized.
    EXPECT_EQ(line_value(first.ask(R"({"command": "app_status"})"))["ok"]["state"], "ready");
    EXPECT_EQ(first.finish(), 0);
  }
}

// A plain file named logs stands where the folder would go, so the folder cannot be created.
TEST(HarnessProcess, WithoutALogsFolderItRunsWithoutALog) {
  TempFolder dir;
  { std::ofstream blocker(dir.path() / "logs"); }
  Harness harness(dir.path());
  EXPECT_EQ(line_value(harness.ask(R"({"command": "app_status"})"))["ok"]["state"], "needs_setup");
  // The message is dropped, yet the answer is the same as with a log; only open_log_folder tells
  // the caller that there is none.
  EXPECT_EQ(harness.ask(R"({"command": "log_frontend_error", "args": {"message": "lost"}})"), R"({"ok":null})");
  EXPECT_EQ(harness.ask(R"({"command": "open_log_folder"})"),
            R"({"error":{"code":"log_unavailable","fields":[],"kind":"io","message":"no log folder"}})");
  EXPECT_EQ(harness.finish(), 0);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "logs"));
}

TEST(HarnessProcess, DialogAnswersAreQueuedOrRefusedWithTheReason) {
  TempFolder dir;
  Harness harness(dir.path());
  // The JSON string is left open here; each expected answer below adds its reason and the closing
  // quote and brace.
  const std::string refused = R"({"error":"invalid harness request: )";
  // A null is accepted alone but not inside an array. "fotos/a.jpg" is a relative path, and
  // ":a.jpg" has a colon but no scheme before it, so neither can be queued.
  const std::pair<std::string_view, std::string> cases[] = {
      {R"({"dialog": null})", R"({"ok":null})"},
      {R"({"dialog": "/tmp/Rechnung 1.pdf"})", R"({"ok":null})"},
      {R"({"dialog": "file:///tmp/Rechnung%201.pdf"})", R"({"ok":null})"},
      {R"({"dialog": ["/tmp/a.jpg", "file://localhost/tmp/b.jpg"]})", R"({"ok":null})"},
      // Locations that are no local file are queued too: the command is what refuses them.
      {R"({"dialog": "file://werkstatt-pc/tmp/a.jpg"})", R"({"ok":null})"},
      {R"({"dialog": ["sftp://nas/fotos/a.jpg", "https://example.com/b.jpg"]})", R"({"ok":null})"},
      {R"({"dialog": 5})", refused + R"(a dialog answer is null, an entry (a path or a URI) or an array of entries"})"},
      {R"({"dialog": ["/tmp/a.jpg", null]})",
       refused + R"(a dialog answer is null, an entry (a path or a URI) or an array of entries"})"},
      {R"({"dialog": []})", refused + R"(an array of dialog entries holds at least one"})"},
      {R"({"dialog": "fotos/a.jpg"})",
       refused + R"(the dialog entry \"fotos/a.jpg\" is neither an absolute path nor a URI"})"},
      {R"({"dialog": ":a.jpg"})", refused + R"(the dialog entry \":a.jpg\" is neither an absolute path nor a URI"})"},
  };
  // One harness takes all the lines, so a refusal must not keep it from answering the next one.
  for (const auto& [line, answer] : cases) EXPECT_EQ(harness.ask(line), answer) << line;
  EXPECT_EQ(line_value(harness.ask(R"({"command": "app_status"})"))["ok"]["state"], "needs_setup");
  EXPECT_EQ(harness.finish(), 0);
}

TEST(HarnessProcess, NowSetsTheClockThatOperationsReadButNotTheLogs) {
  TempFolder dir;
  Harness harness(dir.path(), {"--now", "2031-12-31T22:00:00Z"});
  ASSERT_TRUE(line_value(harness.ask(R"({"command": "initialize_workspace", "args": {"input": ["W", "PC", "Ina"]}})"))
                  .contains("ok"));
  // The request is cut inside opId: the digit put between the two parts completes the id, so the
  // two customers are created under different ids.
  const std::string create = R"({"command": "create_customer", "args": {"opId": "0190f7a1-0000-7000-8000-00000000c00)";
  const std::string data = R"(", "data": {"kind": "business", "company_name": "Nord", "country_code": "DE"}}})";
  const std::string first = line_value(harness.ask(create + "1" + data))["ok"]["created_at"];
  // Long enough for the two creation times to differ. They will mostly fall within the same
  // second, so created_at has to carry fractions of a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string second = line_value(harness.ask(create + "2" + data))["ok"]["created_at"];
  // Set at start and running on from there.
  EXPECT_TRUE(first.starts_with("2031-12-31T22:")) << first;
  EXPECT_TRUE(second.starts_with("2031-12-31T22:")) << second;
  // The times are compared as text, which follows time order because both have the same format.
  EXPECT_GT(second, first);
  EXPECT_EQ(harness.finish(), 0);

  const auto log = lines_of(dir.path() / "logs" / "korvanta.log");
  ASSERT_FALSE(log.empty());
  // The log keeps the real time even though --now was given.
  EXPECT_FALSE(log[0].starts_with("2031-")) << log[0];
}

TEST(HarnessProcess, OptionsThatDoNotReadEndItWithTheReasonAndTheUsage) {
  const std::string usage =
      "usage: korvanta-harness --data-dir DIR [--http PORT] [--now INSTANT] [--update-endpoint URL] "
      "[--update-public-key KEY] [--update-ca-file PEM] [--update-max-bytes N] [--update-target FILE] "
      "[--secret-service] [--smtp-ca-file PEM]";
  // The first instant lacks its zone and so ends too early; the second is well formed but names a
  // day that does not exist. 65536 is one above the highest port, and 0, 1e6 and -1 each miss the
  // rule for a size in a different way.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--now", "2031-12-31T22:00:00"}, "korvanta-harness: --now 2031-12-31T22:00:00: premature end of input"},
      {{"--now", "2031-02-30T00:00:00Z"}, "korvanta-harness: --now 2031-02-30T00:00:00Z: input is out of range"},
      {{"--http", "65536"}, "korvanta-harness: --http 65536: a port is a number from 0 to 65535"},
      {{"--secret"}, "korvanta-harness: unknown option --secret"},
      {{"--now"}, "korvanta-harness: --now needs its INSTANT"},
      {{"--update-max-bytes", "0"}, "korvanta-harness: --update-max-bytes 0: a size is a whole number of bytes above 0"},
      {{"--update-max-bytes", "1e6"},
       "korvanta-harness: --update-max-bytes 1e6: a size is a whole number of bytes above 0"},
      {{"--update-max-bytes", "-1"}, "korvanta-harness: --update-max-bytes -1: a size is a whole number of bytes above 0"},
  };
  for (const auto& [args, reason] : cases) {
    TempFolder dir;
    Harness harness(dir.path(), args, dir.path() / "errors.txt");
    // Status 2 stands for options that do not read, apart from the 1 of a failed start-up in the
    // next test.
    EXPECT_EQ(harness.finish(), 2) << reason;
    // Standard error must hold exactly these two lines, the reason first.
    EXPECT_EQ(lines_of(dir.path() / "errors.txt"), (std::vector<std::string>{reason, usage}));
    // The options are checked before a database is created, so a mistyped call leaves none behind.
    EXPECT_FALSE(fs::exists(dir.path() / "korvanta.db")) << reason;
  }
}

TEST(HarnessProcess, ADataFolderThatCannotBeCreatedEndsStartUp) {
  TempFolder dir;
  { std::ofstream file(dir.path() / "file"); }
  // The parent of the data folder is a regular file, so no folder can be created below it.
  Harness harness(dir.path() / "file" / "data");
  // The empty string is the end of the output here: the harness ends without writing an answer,
  // though no request was sent and its input is still open.
  EXPECT_EQ(harness.answer(), "");
  EXPECT_EQ(harness.finish(), 1);
}

}  // namespace
}  // namespace korvanta::desktop::harness
