// A commit whose sync fails, through the built harness with libfiu preloaded: the write-ahead
// log's fdatasync fails (posix/io/sync/fdatasync, the one sync SQLite makes; the program's own files
// are synced with fsync and still reach the disk) while one write command commits. Its outcome is
// unknown: the frames are in the log, and whether SQLite replays them depends on what comes next.
// The fault either lasts until the harness is killed, and the write is stored after all, or passes
// before the next command, whose reopen drops the frames. Either way what the process shows before
// the kill is what a restart shows, a row never lacks its file, and the retry under the same
// operation id leaves one record.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/harness/tests/http_harness.hpp"
#include "store/files/file_store.hpp"
#include "store/images/encode_jpeg.hpp"
#include "store/sqlite.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::command_output;
using testing::dialog;
using testing::line_value;
using testing::request;
using testing::TempFolder;

const fs::path kFiuLibraries = "/usr/lib/fiu";
const std::vector<std::string> kFebruary = {"--now", "2026-02-02T09:00:00Z"};
const std::vector<std::string> kMarch = {"--now", "2026-03-20T10:00:00Z"};
const std::string kSyncFails = "name=posix/io/sync/fdatasync,failinfo=5";  // EIO

std::string op(int n) { return "0190f7a1-0000-7000-8000-0000000059" + std::to_string(10 + n); }

std::vector<Json> run_at(const fs::path& folder, const std::vector<std::string>& now,
                         const std::vector<Json>& requests) {
  std::vector<std::string> lines;
  for (const auto& r : requests) lines.push_back(to_compact_text(r));
  std::vector<Json> answers;
  for (const auto& line : testing::run_harness(folder, lines, now)) answers.push_back(line_value(line));
  return answers;
}

// A workshop with a job, an invoice issued in February (overdue in March), a second draft and a
// photo to import, made once and copied for every case.
struct Workshop {
  Workshop();
  TempFolder folder;
  std::string job;
  std::string invoice;
  Json draft;
  fs::path photo;
};

Workshop::Workshop() {
  const Json config =
      parse_json(
          R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE",)"
          R"("tax_number":"143/123/12345","bank":{"account_holder":"Dellen GmbH","iban":"DE89370400440532013000"}},)"
          R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
          R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":5,"yearly_reset":true},)"
          R"("cancellation_series":["cancellation","ST-",5,true],"payment_terms_days":14})")
          .value();
  const auto first = run_at(folder.path(), kFebruary,
                            {request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
                             request("update_invoicing_config", {{"opId", op(1)}, {"config", config}}),
                             request("create_customer", {{"opId", op(2)},
                                                         {"data",
                                                          {{"kind", "individual"},
                                                           {"first_name", "Anna"},
                                                           {"last_name", "Maier"},
                                                           {"street", "Weg 2"},
                                                           {"postal_code", "10115"},
                                                           {"city", "Berlin"},
                                                           {"country_code", "DE"}}}})});
  const Json customer = first[2]["ok"]["id"];
  const Json lines = parse_json(R"([["Dach","1",null,25000,"0","S19"]])").value();
  const Json draft_data = {{"customer_id", customer}, {"service_date", "2026-01-30"}, {"lines", lines}};
  const auto second = run_at(folder.path(), kFebruary,
                             {request("create_job", {{"opId", op(3)}, {"data", {{"customer_id", customer}}}}),
                              request("create_draft", {{"opId", op(4)}, {"data", draft_data}}),
                              request("create_draft", {{"opId", op(5)}, {"data", draft_data}})});
  job = second[0]["ok"]["id"];
  draft = second[2]["ok"];
  const auto third = run_at(folder.path(), kFebruary,
                            {request("issue_invoice", {{"opId", op(6)},
                                                       {"draftId", second[1]["ok"]["id"]},
                                                       {"version", second[1]["ok"]["version"]},
                                                       {"issueDate", "2026-02-02"}})});
  invoice = third[0]["ok"]["id"];
  store::images::Image image{64, 48, store::images::PixelLayout::rgb, {}};
  image.pixels.assign(64 * 48 * 3, 120);
  photo = folder.path() / "Haube.jpg";
  std::ofstream(photo, std::ios::binary) << store::images::encode_jpeg(image, 90).value();
}

const Workshop& workshop() {
  static const Workshop made;
  return made;
}

// The write under test: its request, the table that holds its record, and whether a retry under
// the same id belongs to it (an import makes a new operation on every run).
struct Write {
  const char* name;
  std::function<Json(const Workshop&)> request;
  const char* table;
  bool retried;
};

const Write kWrites[] = {
    {"issue_invoice",
     [](const Workshop& w) {
       return request("issue_invoice", {{"opId", op(20)},
                                        {"draftId", w.draft["id"]},
                                        {"version", w.draft["version"]},
                                        {"issueDate", "2026-03-20"}});
     },
     "issued_document", true},
    {"record_payment",
     [](const Workshop& w) {
       return request("record_payment", {{"opId", op(21)},
                                         {"input",
                                          {{"document_id", w.invoice},
                                           {"amount", 10000},
                                           {"method", "bank_transfer"},
                                           {"received_on", "2026-03-20"}}}});
     },
     "payment", true},
    {"issue_payment_reminder",
     [](const Workshop& w) {
       return request("issue_payment_reminder", {{"opId", op(22)},
                                                 {"request",
                                                  {{"invoice_id", w.invoice},
                                                   {"level", "reminder"},
                                                   {"reminder_date", "2026-03-20"},
                                                   {"deadline", "2026-04-03"},
                                                   {"fee", 500},
                                                   {"text", "Bitte überweisen Sie {{gesamtbetrag}}."}}}});
     },
     "payment_reminder", true},
    {"generate_case_document",
     [](const Workshop& w) {
       return request("generate_case_document",
                      {{"opId", op(23)}, {"jobId", w.job}, {"kind", "acceptance"}, {"options", Json::object()}});
     },
     "case_document", true},
    {"execute_export",
     [](const Workshop&) {
       return request("execute_export", {{"opId", op(24)},
                                         {"request",
                                          {{"period_from", "2026-02-01"},
                                           {"period_to", "2026-02-28"},
                                           {"include_payments", true},
                                           {"confirm_reexport", false}}}});
     },
     "accounting_export", true},
    {"import_photos",
     [](const Workshop& w) {
       return request("import_photos", {{"jobId", w.job}});
     },
     "attachment", false},
};

// For the harnesses started while it lives: libfiu preloaded, its control pipes in `folder`.
class FaultInjection {
 public:
  explicit FaultInjection(const fs::path& folder) : prefix_(folder / "fiu") {
    setenv("LD_PRELOAD",
           ((kFiuLibraries / "fiu_run_preload.so").string() + " " + (kFiuLibraries / "fiu_posix_preload.so").string())
               .c_str(),
           1);
    setenv("FIU_CTRL_FIFO", prefix_.c_str(), 1);
    setenv("FIU_ENABLE", "", 1);
  }
  FaultInjection(const FaultInjection&) = delete;
  FaultInjection& operator=(const FaultInjection&) = delete;
  ~FaultInjection() { stop_preloading(); }

  static void stop_preloading() {
    unsetenv("LD_PRELOAD");
    unsetenv("FIU_CTRL_FIFO");
    unsetenv("FIU_ENABLE");
  }
  // "enable …" or "disable …", sent to the running harness; fiu-ctrl prints nothing when it took.
  void control(pid_t pid, const std::string& command) const {
    EXPECT_EQ(command_output("fiu-ctrl -f " + prefix_.string() + " -c '" + command + "' " + std::to_string(pid)), "")
        << command;
  }

 private:
  fs::path prefix_;
};

// Counted straight from the file once no harness runs.
std::int64_t count_of(const fs::path& data, const std::string& sql) {
  auto db = store::Database::open(data / "korvanta.db", store::kOpenReadWrite);
  EXPECT_TRUE(db);
  if (!db) return -1;
  auto statement = db->prepare(sql);
  EXPECT_TRUE(statement && statement->step().value_or(false)) << sql;
  return statement ? statement->column_int64(0) : -1;
}

// Every stored row that names a file: the file must be there.
std::vector<std::string> rows_without_their_file(const fs::path& data) {
  std::vector<std::string> missing;
  auto db = store::Database::open(data / "korvanta.db", store::kOpenReadWrite);
  EXPECT_TRUE(db);
  if (!db) return missing;
  auto statement = db->prepare("SELECT sha256 FROM case_document UNION ALL SELECT sha256 FROM attachment");
  EXPECT_TRUE(statement);
  while (statement && statement->step().value_or(false)) {
    const std::string sha(statement->column_text(0));
    if (!fs::is_regular_file(store::stored_file_path(data, sha).value())) missing.push_back(sha);
  }
  return missing;
}

std::int64_t pending_events(const Json& status) { return status["pending_sync_events"].get<std::int64_t>(); }

TEST(UnsettledCommit, WhatTheProcessShowsIsWhatARestartFindsAndTheRetryMakesOneRecord) {
  ASSERT_TRUE(fs::exists(kFiuLibraries / "fiu_posix_preload.so"))
      << "libfiu's preload libraries are missing: tools/install-deps installs fiu-utils";
  const Workshop& base = workshop();
  for (const bool fault_lasts : {true, false}) {
    for (const Write& write : kWrites) {
      SCOPED_TRACE(std::string(write.name) + (fault_lasts ? ", the fault lasting to the kill" : ", the fault passing"));
      TempFolder folder;
      fs::copy(base.folder.path() / "data", folder.path() / "data", fs::copy_options::recursive);
      const fs::path data = folder.path() / "data";
      const std::string table_count = std::string("SELECT count(*) FROM ") + write.table;
      const std::int64_t before = count_of(data, table_count);
      const Json command = write.request(base);

      std::int64_t shown = 0;
      {
        const FaultInjection faults(folder.path());
        testing::HttpHarness harness(data, {}, kMarch);
        FaultInjection::stop_preloading();
        // An earlier write of the process: the log exists, its header synced.
        const testing::Reply earlier = harness.command(
            "create_customer",
            to_compact_text(Json{{"opId", op(30)},
                                 {"data", {{"kind", "individual"}, {"last_name", "Ober"}, {"country_code", "DE"}}}}));
        ASSERT_EQ(earlier.status, 200) << earlier.body;
        if (std::string_view(write.name) == "import_photos") {
          ASSERT_EQ(harness
                        .send("POST", "/harness/dialog", harness.with_token() + "Content-Type: application/json\r\n",
                              to_compact_text(Json(base.photo.string())))
                        .status,
                    200);
        }
        faults.control(harness.pid(), "enable " + kSyncFails);
        const testing::Reply failed =
            harness.command(command["command"].get<std::string>(), to_compact_text(command["args"]));
        if (std::string_view(write.name) == "import_photos") {
          EXPECT_EQ(failed.status, 200) << failed.body;
          EXPECT_EQ(line_value(failed.body),
                    parse_json(R"({"added":[],"rejected":[{"name":"Haube.jpg","code":"internal"}]})").value());
        } else {
          EXPECT_EQ(failed.status, 400) << failed.body;
          EXPECT_EQ(line_value(failed.body), parse_json(R"({"kind":"internal","code":"internal",)"
                                                        R"("message":"storage error: disk I/O error","fields":[]})")
                                                 .value());
        }
        if (!fault_lasts) faults.control(harness.pid(), "disable " + kSyncFails);
        const testing::Reply status = harness.command("app_status", "{}");
        ASSERT_EQ(status.status, 200) << status.body;
        shown = pending_events(line_value(status.body));
        kill(harness.pid(), SIGKILL);
      }

      // A backup reads every stored file: one row left without its file would fail it from now on.
      const auto restarted = run_at(folder.path(), kMarch,
                                    {request("app_status", Json::object()), dialog((folder.path() / "sicherung").string()),
                                     request("create_backup", Json::object())});
      EXPECT_EQ(pending_events(restarted[0]["ok"]), shown);
      EXPECT_TRUE(restarted.back().contains("ok")) << restarted.back();
      // A lasting fault keeps the frames to the kill, and the restart replays them.
      EXPECT_EQ(count_of(data, table_count), before + (fault_lasts ? 1 : 0));
      EXPECT_EQ(rows_without_their_file(data), std::vector<std::string>{});

      if (!write.retried) continue;
      const auto retried = run_at(folder.path(), kMarch, {command, command});
      EXPECT_TRUE(retried[0].contains("ok")) << retried[0];
      EXPECT_EQ(retried[1], retried[0]);
      EXPECT_EQ(count_of(data, table_count), before + 1);
      EXPECT_EQ(count_of(data, "SELECT count(*) FROM applied_operation WHERE operation_id = '" +
                                   command["args"]["opId"].get<std::string>() + "'"),
                1);
      EXPECT_EQ(rows_without_their_file(data), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace korvanta::desktop::harness
