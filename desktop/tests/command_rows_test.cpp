// Every row of the command table, pinned from the outside: which keys each command takes, of which
// kind, in which order, whether it needs the state, and on which thread it answers.
#include "desktop/dispatcher.hpp"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/tests/answer_shapes.hpp"
#include "desktop/tests/test_support.hpp"
#include "desktop/worker_pool.hpp"

namespace korvanta::desktop {
namespace {

// Kept apart from the program's own ArgumentKind, so that the table below is a second statement of
// the rows and not a copy of the first. declared_kind further down links the two.
enum class Kind { Text, OptionalText, Flag, Version, OptionalVersion, U32, Date, Payload, OptionalPayload };

// One key of a command. Text and the other simple kinds get their sample from sample_of, so only
// payloads may need one here.
struct Arg {
  std::string_view key;
  Kind kind;
  // A value the kind takes, for the payloads that stand before another required argument.
  const char* sample = nullptr;
};

// The defaults describe the usual row: it answers on the calling thread and needs the state. A row
// spells out only what differs.
struct Row {
  std::string_view command;
  std::vector<Arg> args;
  bool asynchronous = false;
  bool takes_state = true;
};

// One-letter and two-letter names keep each command of the table below on a single line.
constexpr auto T = Kind::Text;
constexpr auto OT = Kind::OptionalText;
constexpr auto F = Kind::Flag;
constexpr auto V = Kind::Version;
constexpr auto OV = Kind::OptionalVersion;
constexpr auto U = Kind::U32;
constexpr auto D = Kind::Date;
constexpr auto P = Kind::Payload;
constexpr auto OP = Kind::OptionalPayload;
// These name the two trailing flags of a Row. They are filled by position, so a row without state
// must write the thread flag first, as in "false, no_state".
constexpr bool async = true;
constexpr bool no_state = false;

// Built on the first call and shared by the tests. The string views in it point to literals, which
// last as long as the program.
const std::vector<Row>& rows() {
  // The order of keys within a row matters, because the walk below expects a command to refuse the
  // first bad key in that order. generate_case_document gives its kind a sample, since options
  // could not be reached without one.
  static const std::vector<Row> table = {
      {"list_customers", {{"search", OT}, {"includeArchived", F}}},
      {"get_customer", {{"id", T}}},
      {"create_customer", {{"opId", T}, {"data", P}}},
      {"update_customer", {{"opId", T}, {"id", T}, {"version", V}, {"data", P}}},
      {"set_customer_archived", {{"opId", T}, {"id", T}, {"version", V}, {"archived", F}}},
      {"list_employees", {{"search", OT}, {"includeArchived", F}}},
      {"create_employee", {{"opId", T}, {"data", P}}},
      {"update_employee", {{"opId", T}, {"id", T}, {"version", V}, {"data", P}}},
      {"set_employee_archived", {{"opId", T}, {"id", T}, {"version", V}, {"archived", F}}},
      {"list_vehicles", {{"customerId", OT}, {"search", OT}}},
      {"get_vehicle", {{"id", T}}},
      {"create_vehicle", {{"opId", T}, {"data", P}}},
      {"update_vehicle", {{"opId", T}, {"id", T}, {"version", V}, {"data", P}}},
      {"set_vehicle_archived", {{"opId", T}, {"id", T}, {"version", V}, {"archived", F}}},
      {"list_jobs", {{"status", OP}}},
      {"get_job", {{"id", T}}},
      {"calendar_jobs", {{"from", T}, {"to", T}}},
      {"get_case", {{"id", T}}},
      {"create_job", {{"opId", T}, {"data", P}}},
      {"update_job_details", {{"opId", T}, {"id", T}, {"version", V}, {"data", P}}},
      {"change_job_status", {{"opId", T}, {"id", T}, {"version", V}, {"to", P}}},
      {"audit_trail", {{"entityType", T}, {"entityId", T}}},

      {"update_pdr_settings", {{"opId", T}, {"expectedVersion", OV}, {"settings", P}}},
      {"get_pdr_settings", {}},
      {"create_draft_from_calculation", {{"opId", T}, {"jobId", T}, {"taxCode", T}}},
      {"save_calculation", {{"opId", T}, {"jobId", T}, {"expectedVersion", OV}, {"data", P}}},
      {"install_starter_catalog", {{"opId", T}}},
      {"preview_calculation", {{"data", P}}, false, no_state},
      {"get_work_catalog", {}},
      {"update_work_catalog", {{"opId", T}, {"expectedVersion", OV}, {"catalog", P}}},

      {"list_photos", {{"jobId", T}, {"includeArchived", F}}},
      {"photo_thumbnail", {{"id", T}, {"size", U}}},
      {"photo_image", {{"id", T}}},
      {"update_photo", {{"opId", T}, {"id", T}, {"version", V}, {"details", P}}},
      {"set_photo_archived", {{"opId", T}, {"id", T}, {"version", V}, {"archived", F}}},
      {"import_photos", {{"jobId", T}, {"panel", OP}}, async},
      {"save_photo", {{"id", T}}, async},

      {"list_case_documents", {{"jobId", T}, {"includeArchived", F}}},
      {"generate_case_document", {{"opId", T}, {"jobId", T}, {"kind", P, R"("estimate")"}, {"options", P}}},
      {"issued_document_pdf", {{"id", T}}},
      {"open_case_document", {{"id", T}}},
      {"set_case_document_archived", {{"opId", T}, {"id", T}, {"version", V}, {"archived", F}}},
      {"get_document_settings", {}},
      {"update_document_settings", {{"opId", T}, {"expectedVersion", OV}, {"settings", P}}},
      {"stored_image", {{"sha256", T}}},
      {"upload_case_document", {{"jobId", T}}, async},
      {"save_case_document", {{"id", T}}, async},
      {"choose_logo", {}, async},
      {"statistics_report", {{"from", T}, {"to", T}}, async},

      {"get_invoicing_config", {}},
      {"update_invoicing_config", {{"opId", T}, {"expectedVersion", OV}, {"config", P}}},
      {"get_line_templates", {}},
      {"update_line_templates", {{"opId", T}, {"expectedVersion", OV}, {"templates", P}}},
      {"list_drafts", {}},
      {"get_draft", {{"id", T}}},
      {"create_draft", {{"opId", T}, {"data", P}}},
      {"update_draft", {{"opId", T}, {"id", T}, {"version", V}, {"data", P}}},
      {"discard_draft", {{"opId", T}, {"id", T}, {"version", V}}},
      {"preview_draft", {{"lines", P}}},
      {"issue_invoice", {{"opId", T}, {"draftId", T}, {"version", V}, {"issueDate", D}}},
      {"list_documents", {{"from", D}, {"to", D}}},
      {"get_document", {{"id", T}}},
      {"cancel_invoice", {{"opId", T}, {"id", T}, {"issueDate", D}, {"reason", T}}},
      {"copy_document_to_draft", {{"opId", T}, {"id", T}}},
      {"record_payment", {{"opId", T}, {"input", P}}},
      {"reverse_payment", {{"opId", T}, {"paymentId", T}, {"reversedOn", D}, {"reason", T}}},
      {"get_reminder_settings", {}},
      {"update_reminder_settings", {{"opId", T}, {"expectedVersion", OV}, {"settings", P}}},
      {"invoice_reminders", {{"id", T}}},
      {"preview_payment_reminder", {{"request", P}}},
      {"issue_payment_reminder", {{"opId", T}, {"request", P}}},

      {"app_status", {}},
      {"initialize_workspace", {{"input", P}}},
      {"recover_restore", {}},
      {"dashboard", {}},
      {"statistics", {{"from", T}, {"to", T}}},
      {"get_email_setup", {}},
      {"update_email_settings", {{"opId", T}, {"expectedVersion", OV}, {"settings", P}, {"password", OT}}},
      {"update_email_templates", {{"opId", T}, {"expectedVersion", OV}, {"templates", P}}},
      {"prepare_email", {{"documentId", T}}},
      {"list_sent_emails", {{"jobId", T}}},
      {"preview_export", {{"request", P}}},
      {"execute_export", {{"opId", T}, {"request", P}}},
      {"export_history", {}},
      {"get_account_mapping", {}},
      {"update_account_mapping", {{"opId", T}, {"expectedVersion", OV}, {"mapping", P}}},
      {"confirm_restore", {}},
      {"cancel_restore", {}},
      {"update_status", {}},
      {"open_log_folder", {}, false, no_state},
      {"log_frontend_error", {{"message", T}}, false, no_state},
      {"open_third_party_notices", {}, false, no_state},
      {"send_email", {{"opId", T}, {"input", P}}, async},
      {"send_test_email", {{"to", T}}, async},
      {"save_export", {{"id", T}}, async},
      {"create_backup", {}, async},
      {"choose_backup_for_restore", {}, async},
      {"export_all_data", {}, async},
      {"check_for_update", {}, async},
      {"install_update", {}, async},
  };
  return table;
}

// A value each kind takes, and one of a JSON type it refuses, with the reason of that refusal
// (empty where the reason is the payload reader's own).
const char* sample_of(const Arg& arg) {
  // A payload without a sample yields a null pointer, which tells the walk that it cannot fill
  // this key and has to stop there.
  switch (arg.kind) {
    case Kind::Text:
    case Kind::OptionalText: return R"("x")";
    case Kind::Flag: return "true";
    case Kind::Version:
    case Kind::OptionalVersion:
    case Kind::U32: return "1";
    case Kind::Date: return R"("2026-03-01")";
    case Kind::Payload:
    case Kind::OptionalPayload: return arg.sample;
  }
  // Reached only by a value outside the enumeration, since each kind returns above.
  return nullptr;
}

// The value is JSON text to paste into a request. With an empty reason, only the start of the
// refusal is compared, up to the key and the command.
struct Wrong {
  const char* value;
  std::string reason;
};

// Some values are near misses on purpose. 1 is not taken for true, and 2.0 is refused as a version
// although it is a whole number, because it is written as a floating point one. For U32, -1 has
// the right type but lies out of range, so its reason begins "invalid value" and not "invalid
// type".
Wrong wrong_of(const Arg& arg) {
  switch (arg.kind) {
    case Kind::Text:
    case Kind::OptionalText: return {"5", "invalid type: integer `5`, expected a string"};
    case Kind::Flag: return {"1", "invalid type: integer `1`, expected a boolean"};
    case Kind::Version:
    case Kind::OptionalVersion: return {"2.0", "invalid type: floating point `2.0`, expected i64"};
    case Kind::U32: return {"-1", "invalid value: integer `-1`, expected u32"};
    case Kind::Date: return {"5", "invalid type: integer `5`, expected a formatted date string"};
    case Kind::Payload:
    case Kind::OptionalPayload: return {"5", ""};
  }
  return {};
}

// Decides whether the walk expects null to be taken or refused. Flag has no optional form, so a
// command with a flag must always be sent one.
bool is_optional(Kind kind) {
  return kind == Kind::OptionalText || kind == Kind::OptionalVersion || kind == Kind::OptionalPayload;
}

// The text form of an answer, together with the thread it was given on.
struct Reply {
  std::string shown;  // "ok …", "bytes N" or "error …"
  bool on_calling_thread = false;
};

// Like CommandTest's calls, but each reply also tells on which thread the command answered.
class CommandRows : public ::testing::Test {
 protected:
  // The state is opened on a file inside dir_, so dir_ must be declared before state_: members are
  // built in the order of their declaration, not in the order of this list.
  CommandRows() : state_(open_app_state(dir_.path() / "korvanta.db", std::make_unique<MemorySecretStore>())) {}

  // Builds a dispatcher for each call, so a test can pass a null state for one call while the
  // fixture keeps its own. It waits for the answer, which makes commands on the pool as simple to
  // test as the others.
  Reply call(std::string_view command, Body body, AppState* state) {
    Dispatcher dispatcher(state, app_, pool_);
    std::promise<Reply> answered;
    auto reply = answered.get_future();
    // Taken out here because inside the callback get_id names the thread that answers, which for a
    // pool command is a different one.
    const auto caller = std::this_thread::get_id();
    int answers = 0;
    dispatcher.dispatch(command, std::move(body), [&](Answer answer) {
      // Raised before set_value, so the waiting thread is sure to see the new count once get has
      // returned.
      ++answers;
      answered.set_value(Reply{shown(answer), std::this_thread::get_id() == caller});
    });
    // Blocks until the callback has run. The callback holds references to locals of this function,
    // so returning earlier would leave it with dangling ones.
    Reply result = reply.get();
    EXPECT_EQ(answers, 1) << command;
    return result;
  }

  // The usual way in: the request is given as JSON text and the fixture's own state is used.
  Reply call(std::string_view command, const std::string& args) {
    return call(command, parsed(args), state_.get());
  }

  TempFolder dir_;
  // Declared after dir_ and therefore destroyed before it, so the state is gone before the folder
  // that holds its database file.
  std::unique_ptr<AppState> state_;
  NoDesktop app_;
  // Two threads, so that a command run on the pool answers from a thread other than the caller's.
  WorkerPool pool_{2};
};

// The arguments object so far, with one more member.
std::string with(const std::string& members, std::string_view key, std::string_view value) {
  // The value is pasted as JSON text, so a string must bring its own quotes. With members "id":
  // "x", key version and value 1, the result is {"id": "x", "version": 1}.
  std::string member = fmt::format("\"{}\": {}", key, value);
  return "{" + (members.empty() ? member : members + ", " + member) + "}";
}

TEST_F(CommandRows, TheTableHoldsExactlyTheseHundredRows) {
  // Sets make the comparison independent of the order of the two tables.
  std::set<std::string_view> listed;
  std::set<std::string_view> listed_async;
  for (const auto& row : rows()) {
    listed.insert(row.command);
    if (row.asynchronous) listed_async.insert(row.command);
  }
  // A command listed twice above would collapse into one entry of the set and make the count fall
  // short of 100.
  ASSERT_EQ(listed.size(), 100u);
  std::set<std::string_view> known;
  std::set<std::string_view> known_async;
  for (const auto& command : command_list()) {
    known.insert(command.name);
    if (command.asynchronous) known_async.insert(command.name);
  }
  // Equality works in both directions: a command added to the program but not listed here fails
  // just like one that was removed or renamed.
  EXPECT_EQ(known, listed);
  EXPECT_EQ(known_async, listed_async);
  EXPECT_EQ(listed_async.size(), 14u);
}

// Walks each row key by key: a required key that is missing, null or of the wrong type is refused
// naming that key, once every key before it was taken; an optional key is refused only for a
// wrong type, and its null is taken as absent.
TEST_F(CommandRows, EachRowTakesItsKeysInOrderByTheirKinds) {
  for (const auto& row : rows()) {
    SCOPED_TRACE(std::string(row.command));
    // The members accepted so far, without the enclosing braces. For update_customer it grows from
    // nothing to opId, then id, then version.
    std::string members;
    bool all_taken = true;
    for (const auto& arg : row.args) {
      const Wrong wrong = wrong_of(arg);
      // The quote after "error" is part of the pattern: a refused argument is answered with a JSON
      // string, which sets it apart from the error object a command gives once it runs.
      const std::string refused = fmt::format("error \"invalid args `{}` for command `{}`: ", arg.key, row.command);
      // The earlier keys hold accepted values here, so a refusal that names this key also shows
      // that the ones before it were read and taken.
      Reply bad = call(row.command, with(members, arg.key, wrong.value));
      if (wrong.reason.empty()) {
        EXPECT_TRUE(bad.shown.starts_with(refused)) << arg.key << ": " << bad.shown;
      } else {
        EXPECT_EQ(bad.shown, bad_arg(arg.key, row.command, wrong.reason)) << arg.key;
      }
      // An optional key is not added to members, so the calls for the keys after it also show that
      // leaving it out is allowed.
      if (is_optional(arg.kind)) {
        Reply null = call(row.command, with(members, arg.key, "null"));
        EXPECT_FALSE(null.shown.starts_with(refused)) << arg.key << " null: " << null.shown;
        continue;
      }
      // Sends only the keys before this one, so this key is the first to be missing, and the
      // answer must name it rather than a later one.
      EXPECT_EQ(call(row.command, "{" + members + "}").shown,
                bad_arg(arg.key, row.command, fmt::format("command {} missing required key {}", row.command, arg.key)))
          << arg.key;
      Reply null = call(row.command, with(members, arg.key, "null"));
      // Only the start is compared, which leaves the wording of the reason open for null.
      EXPECT_TRUE(null.shown.starts_with(refused)) << arg.key << " null: " << null.shown;
      const char* sample = sample_of(arg);
      // Without a value for this key, no later key can be reached, so the walk of the row ends. In
      // update_email_settings that happens at settings; its password is tried by the test of
      // declared shapes at the end.
      if (sample == nullptr) {
        all_taken = false;
        break;
      }
      // with returns a whole object, so its two braces are removed again: {"id": "x"} becomes
      // "id": "x", ready for the next member.
      members = with(members, arg.key, sample).substr(1);
      members.pop_back();
    }
    // Runs the command with all its required keys, or with an empty object if it has none. It may
    // still fail, since no record has the id "x", but not with the quoted string of a refused
    // argument.
    if (all_taken) {
      Reply taken = call(row.command, "{" + members + "}");
      EXPECT_FALSE(taken.shown.starts_with("error \"")) << taken.shown;
    }
  }
}

TEST_F(CommandRows, ABytesBodyIsRefusedForTheFirstKeyAndRunsACommandWithoutKeys) {
  for (const auto& row : rows()) {
    // The two bytes are never looked at as JSON. A command with keys stops at its first one, even
    // where that key is optional, as search is for list_customers.
    Reply reply = call(row.command, RawBody{0x01, 0xff}, state_.get());
    if (row.args.empty()) {
      EXPECT_FALSE(reply.shown.starts_with("error \"")) << row.command << ": " << reply.shown;
    } else {
      const auto key = row.args.front().key;
      EXPECT_EQ(reply.shown,
                bad_arg(key, row.command,
                        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                    row.command, key)))
          << row.command;
    }
  }
}

TEST_F(CommandRows, TheStateIsTakenBeforeAnyArgumentByEveryCommandThatNeedsIt) {
  for (const auto& row : rows()) {
    // Sends an empty object along with the null state. Most commands here would also have a
    // missing key to complain about, so getting the message about the state proves that it is
    // checked first.
    Reply reply = call(row.command, Json::object(), nullptr);
    // The reply shows the message as a JSON string, so the expected text is quoted and escaped the
    // same way.
    const std::string missing_state = "error " + json_string_text(fmt::format(
                                                     "state not managed for field `state` on command `{}`: the "
                                                     "application state must be registered before the command is used",
                                                     row.command));
    if (row.takes_state) {
      EXPECT_EQ(reply.shown, missing_state) << row.command;
    } else {
      // Such a command may still be refused for another reason: preview_calculation, for one, is
      // missing its data key. Only the message about the state is ruled out.
      EXPECT_NE(reply.shown, missing_state) << row.command;
    }
  }
}

TEST_F(CommandRows, TheFourteenAsynchronousCommandsAnswerFromTheWorkerPoolTheOthersOnTheCallingThread) {
  for (const auto& row : rows()) {
    // The empty object is enough even for commands with required keys. The refusal of a pool
    // command such as save_photo must come from the pool too, so its arguments are read there and
    // not on the calling thread.
    Reply reply = call(row.command, Json::object(), state_.get());
    EXPECT_EQ(reply.on_calling_thread, !row.asynchronous) << row.command;
  }
}

// The payloads whose readers refuse some values outright, checked where the page may send them
// before the service behind the command exists.
TEST_F(CommandRows, PayloadShapesAreRefusedBeforeTheCommandRuns) {
  // A false refused says only that this key was not turned down. The command may still fail
  // afterwards, for example because the job "j" does not exist.
  struct Case {
    std::string_view command;
    std::string args;
    std::string_view key;
    bool refused;
  };
  // Shared first members for the versioned updates. In the format texts below, three opening
  // braces stand for one literal brace followed by the place where these members go.
  constexpr std::string_view op = R"("opId": "o", "id": "i", "version": 1)";
  // Several payloads are taken in more than one form. A panel may be the text "dach" or an object
  // with that single key and null, and options may be an empty array but not a text. A payment may
  // be an array of its six values in order, while an empty array is refused.
  // update_account_mapping leaves out expectedVersion, which is optional, so the call gets as far
  // as mapping.
  const Case cases[] = {
      {"preview_draft", R"({"lines": {}})", "lines", true},
      {"preview_draft", R"({"lines": []})", "lines", false},
      {"import_photos", R"({"jobId": "j", "panel": "kofferraum"})", "panel", true},
      {"import_photos", R"({"jobId": "j", "panel": "dach"})", "panel", false},
      {"import_photos", R"({"jobId": "j", "panel": {"dach": null}})", "panel", false},
      {"generate_case_document", R"({"opId": "o", "jobId": "j", "kind": "bericht", "options": {}})", "kind", true},
      {"generate_case_document", R"({"opId": "o", "jobId": "j", "kind": {"estimate": null}, "options": {}})", "kind",
       false},
      {"generate_case_document", R"({"opId": "o", "jobId": "j", "kind": "upload", "options": []})", "kind", false},
      {"generate_case_document", R"({"opId": "o", "jobId": "j", "kind": "estimate", "options": "x"})", "options", true},
      {"update_photo", fmt::format("{{{}, \"details\": \"x\"}}", op), "details", true},
      {"update_photo", fmt::format("{{{}, \"details\": {{}}}}", op), "details", false},
      {"update_draft", fmt::format("{{{}, \"data\": true}}", op), "data", true},
      {"record_payment", R"({"opId": "o", "input": []})", "input", true},
      {"record_payment", R"({"opId": "o", "input": ["0190a4e2-7b7c-7000-8000-000000000001", 1, "cash", "2026-01-01", null, null]})",
       "input", false},
      {"update_account_mapping", R"({"opId": "o", "mapping": "m"})", "mapping", true},
  };
  for (const auto& c : cases) {
    Reply reply = call(c.command, c.args);
    const std::string refused = fmt::format("error \"invalid args `{}` for command `{}`: ", c.key, c.command);
    // Compares two booleans, so a payload that is refused when it should be taken fails just like
    // the reverse.
    EXPECT_EQ(reply.shown.starts_with(refused), c.refused) << c.command << " " << c.args << ": " << reply.shown;
  }
}

}  // namespace
}  // namespace korvanta::desktop

namespace korvanta::desktop {
namespace {

TEST_F(CommandRows, DatesAndVersionsAreRefusedWithTheirReadersReasons) {
  struct Case {
    std::string args;
    std::string_view key;
    std::string_view reason;
  };
  // The version is read before the date, so the date cases carry a valid version to get that far.
  // A day that does not exist and a month 13 share one reason, while "2026-03" ends too early and
  // "2026-03-01T10:00" goes on too long. 1e0 equals 1 but is written as a floating point number,
  // and the message shows it as 1.0.
  const Case cases[] = {
      {R"({"opId": "o", "draftId": "d", "version": 1, "issueDate": "2026-02-30"})", "issueDate", "input is out of range"},
      {R"({"opId": "o", "draftId": "d", "version": 1, "issueDate": "2026-13-01"})", "issueDate", "input is out of range"},
      {R"({"opId": "o", "draftId": "d", "version": 1, "issueDate": "heute"})", "issueDate",
       "input contains invalid characters"},
      {R"({"opId": "o", "draftId": "d", "version": 1, "issueDate": "2026-03"})", "issueDate", "premature end of input"},
      {R"({"opId": "o", "draftId": "d", "version": 1, "issueDate": "2026-03-01T10:00"})", "issueDate", "trailing input"},
      {R"({"opId": "o", "draftId": "d", "version": 1e0, "issueDate": "2026-03-01"})", "version",
       "invalid type: floating point `1.0`, expected i64"},
      {R"({"opId": "o", "draftId": "d", "version": "1", "issueDate": "2026-03-01"})", "version",
       "invalid type: string \"1\", expected i64"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("issue_invoice", c.args).shown, bad_arg(c.key, "issue_invoice", c.reason)) << c.args;
  }
  // from missing and to malformed: only from is reported.
  EXPECT_EQ(call("list_documents", R"({"to": "x"})").shown,
            bad_arg("from", "list_documents", "command list_documents missing required key from"));
}

}  // namespace
}  // namespace korvanta::desktop

namespace korvanta::desktop {
namespace {

// Maps each kind to a different declared one, so a key pinned as Text and declared as
// optional_text does not pass.
ArgumentKind declared_kind(Kind kind) {
  switch (kind) {
    case Kind::Text: return ArgumentKind::text;
    case Kind::OptionalText: return ArgumentKind::optional_text;
    case Kind::Flag: return ArgumentKind::flag;
    case Kind::Version: return ArgumentKind::version;
    case Kind::OptionalVersion: return ArgumentKind::optional_version;
    case Kind::U32: return ArgumentKind::u32;
    case Kind::Date: return ArgumentKind::date;
    case Kind::Payload: return ArgumentKind::payload;
    case Kind::OptionalPayload: return ArgumentKind::optional_payload;
  }
  // Reached only by a value outside the enumeration; the function still has to return something
  // there.
  return ArgumentKind::text;
}

// What each row declares of itself for the front end's command table is what the walks above
// found it to take: the same keys of the same kinds in the same order, on the same thread.
TEST_F(CommandRows, EachRowDeclaresTheArgumentsItTakes) {
  for (const auto& pinned : rows()) {
    SCOPED_TRACE(std::string(pinned.command));
    const CommandRow* row = row_of(pinned.command);
    // An ASSERT, since row is dereferenced right after it. A failure here ends the whole test, so
    // the rows that follow are not looked at.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->runs == Runs::pool, pinned.asynchronous);
    const auto declared = row->args.items();
    // The loop below uses one index for both lists, so their lengths must agree before it starts.
    ASSERT_EQ(declared.size(), pinned.args.size());
    for (std::size_t i = 0; i < declared.size(); ++i) {
      EXPECT_EQ(declared[i].key, pinned.args[i].key);
      EXPECT_EQ(declared[i].kind, declared_kind(pinned.args[i].kind)) << declared[i].key;
      const bool is_payload = declared[i].kind == ArgumentKind::payload || declared[i].kind == ArgumentKind::optional_payload;
      // Checked both ways: a payload must bring the function that describes its shape, and a
      // simple kind must not have one.
      EXPECT_EQ(declared[i].payload != nullptr, is_payload) << declared[i].key;
    }
  }
}

// The shape a row declares for a payload is the one its reader takes: a value of that shape is
// taken, once every key before it was, and with a value of each declared shape for every key the
// call gets past its arguments. Where it then answers, the answer has the declared shape.
TEST_F(CommandRows, AValueOfEachDeclaredShapeIsTakenAndTheAnswerHasTheDeclaredShape) {
  // Gives the shape name for kinds that have no payload function. Text and optional text both fall
  // to the default and become "string", while versions and u32 share "integer".
  const auto kind_shape = [](ArgumentKind kind) -> OrderedJson {
    switch (kind) {
      case ArgumentKind::flag: return "boolean";
      case ArgumentKind::version:
      case ArgumentKind::optional_version:
      case ArgumentKind::u32: return "integer";
      case ArgumentKind::date: return "date";
      default: return "string";
    }
  };
  // Goes through the program's own rows and not the pinned table, so the samples come from what
  // each row declares. The rows run one after another on the same state, so a later one may find
  // what an earlier one stored.
  for (const CommandRow& row : all_command_rows()) {
    SCOPED_TRACE(std::string(row.name));
    // One catalogue for each row, handed both to the function that gives the shape and to the one
    // that makes a sample of it.
    store::ShapeCatalogue catalogue;
    Json args = Json::object();
    for (const auto& arg : row.args.items()) {
      const OrderedJson shape = arg.payload != nullptr ? arg.payload(catalogue) : kind_shape(arg.kind);
      // The object keeps its earlier keys, so each call carries everything up to and including
      // this one. A later key may still be missing; that refusal names the other key and so does
      // not match the prefix checked here.
      args[std::string(arg.key)] = shape_sample(shape, catalogue);
      const std::string refused = fmt::format("error \"invalid args `{}` for command `{}`: ", arg.key, row.name);
      Reply taken = call(row.name, to_compact_text(args));
      EXPECT_FALSE(taken.shown.starts_with(refused)) << arg.key << " " << to_compact_text(args[std::string(arg.key)])
                                                     << ": " << taken.shown;
    }
    // Now every declared key is present, the optional ones too, so the check needs no key name: no
    // argument at all may be refused.
    Reply answered = call(row.name, to_compact_text(args));
    EXPECT_FALSE(answered.shown.starts_with("error \"invalid args")) << answered.shown;
    // Only a successful JSON answer has a shape to compare. Errors and "bytes N" replies are
    // passed over, and substr(3) cuts off the leading "ok ".
    if (answered.shown.starts_with("ok ")) {
      // Reports each difference as a failure of its own and carries on, so one run shows them for
      // all the rows.
      for (const auto& difference : answer_differences(row.name, answered.shown.substr(3))) ADD_FAILURE() << difference;
    }
  }
}

}  // namespace
}  // namespace korvanta::desktop
