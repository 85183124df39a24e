// Issuing payment reminder letters through the real dispatcher table, on a database file of the
// test's own with an invoice seeded into it: the stored letter against the preview of the same
// request, its case document and PDF read back with pdftotext, the fee chain over three letters,
// and what a retry and a refused issue leave in the rows and the file store.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "base/sha256.hpp"
#include "base/tests/command_output.hpp"
#include "core/tests/invoice_seed.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/files/document_files.hpp"
#include "store/files/file_store.hpp"
#include "store/tests/failing_disk.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;

std::string op() { return json_string_text(uuid_string(new_id())); }

class ReminderIssue : public CommandTest {
 protected:
  void SetUp() override {
    open_workspace();
    context_ = workspace_context();
    auto guard = state_->lock_store();
    job_ = core::testing::seed_job(guard.store(), context_, store::JobStatus::abgerechnet);
    invoice_ = core::testing::seed_invoice(guard.store(), context_,
                                           {.gross = 30000, .number = "RE/2026\\7", .job_id = job_});
  }

  std::string request(std::string_view level, std::string_view date, int fee,
                      std::string_view text = "Offen: {{gesamtbetrag}}") const {
    return fmt::format(R"(["{}","{}","{}","2026-04-30",{},{}])", uuid_string(invoice_), level, date, fee,
                       json_string_text(text));
  }
  std::string issue(std::string_view op_id, std::string_view req) {
    return call_text("issue_payment_reminder", fmt::format(R"({{"opId":{},"request":{}}})", op_id, req));
  }
  std::string preview(std::string_view req) {
    return call_text("preview_payment_reminder", fmt::format(R"({{"request":{}}})", req));
  }
  std::string reminders() { return call_text("invoice_reminders", fmt::format(R"({{"id":"{}"}})", uuid_string(invoice_))); }

  // One text value of the open database.
  std::string text(const std::string& sql) {
    auto guard = state_->lock_store();
    auto stmt = guard.store().connection.prepare(sql);
    EXPECT_TRUE(stmt && stmt->step().value_or(false)) << sql;
    return stmt ? std::string(stmt->column_text(0)) : std::string();
  }

  // Every file of the file store with its size: what a write left behind.
  std::map<std::string, std::uintmax_t> stored_files() const {
    std::map<std::string, std::uintmax_t> files;
    const fs::path attachments = dir_.path() / "attachments";
    if (!fs::exists(attachments)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(attachments)) {
      if (entry.is_regular_file()) files[entry.path().filename().string()] = entry.file_size();
    }
    return files;
  }

  // What every write of an issue touches.
  std::string frame_rows() {
    return text(
        "SELECT (SELECT count(*) FROM case_document) || ' ' || (SELECT count(*) FROM payment_reminder) || ' ' || "
        "(SELECT count(*) FROM audit_log) || ' ' || (SELECT count(*) FROM sync_outbox) || ' ' || "
        "(SELECT count(*) FROM applied_operation)");
  }

  std::string pdf_text(std::string_view sha256) const {
    const fs::path pdf = dir_.path() / "attachments" / sha256.substr(0, 2) / sha256;
    return testing::command_output(fmt::format("pdftotext {} -", pdf.string()));
  }

  store::OperationContext context_;
  Identifier job_;
  Identifier invoice_;
};

TEST_F(ReminderIssue, TheLetterIsThePreviewStoredWithItsCaseDocumentAndPdf) {
  const std::string req = request("reminder", "2026-03-11", 150, " Bitte <b>sofort</b> & pünktlich: {{gesamtbetrag}} ");
  const std::string previewed = preview(req);
  ASSERT_TRUE(previewed.starts_with("ok ")) << previewed;
  const std::string issued = issue(op(), req);
  ASSERT_TRUE(issued.starts_with("ok ")) << issued;
  const Json reminder = parsed(issued.substr(3));
  const std::string id = reminder["id"].get<std::string>();
  const std::string document = reminder["case_document_id"].get<std::string>();
  EXPECT_EQ(issued, fmt::format(R"(ok {{"id":"{}","organization_id":"{}","invoice_id":"{}","job_id":"{}",)"
                                R"("case_document_id":"{}","data":{},"version":1,"created_at":{},"updated_at":{},)"
                                R"("created_by":"{}","updated_by":"{}","archived_at":null}})",
                                id, uuid_string(context_.organization_id), uuid_string(invoice_), uuid_string(job_),
                                document, previewed.substr(3), reminder["created_at"].dump(),
                                reminder["created_at"].dump(), uuid_string(context_.actor_id),
                                uuid_string(context_.actor_id)));
  EXPECT_EQ(text(fmt::format("SELECT data FROM payment_reminder WHERE id = '{}'", id)), previewed.substr(3));
  EXPECT_EQ(reminders(), fmt::format(R"(ok {{"reminders":[{}],"next_level":"first"}})", issued.substr(3)));

  // The title keeps the number as it is; only the file name, which keeps what follows the last
  // slash of either kind, has them as "-".
  EXPECT_EQ(text(fmt::format("SELECT json_object('kind', kind, 'title', title, 'file_name', file_name, 'job_id', job_id, "
                             "'issued_document_id', issued_document_id, 'media_type', media_type, 'source', json(source), "
                             "'version', version) FROM case_document WHERE id = '{}'",
                             document)),
            fmt::format(R"({{"kind":"reminder","title":"Zahlungserinnerung RE/2026\\7",)"
                        R"("file_name":"Zahlungserinnerung RE-2026-7 2026-03-11.pdf","job_id":"{0}",)"
                        R"("issued_document_id":"{1}","media_type":"application/pdf",)"
                        R"("source":{{"invoice_id":"{1}","level":"reminder"}},"version":1}})",
                        uuid_string(job_), uuid_string(invoice_)));
  EXPECT_EQ(text("SELECT group_concat(entity_type || ' ' || action || ' ' || details, ' | ') FROM "
                 "(SELECT * FROM audit_log WHERE entity_type IN ('case_document', 'payment_reminder') ORDER BY rowid)"),
            fmt::format(R"(case_document added {{"kind":"reminder","sha256":"{}","title":"Zahlungserinnerung RE/2026\\7"}} | )"
                        R"(payment_reminder issued {{"fee":150,"invoice":"RE/2026\\7","level":"reminder","total":30150}})",
                        text(fmt::format("SELECT sha256 FROM case_document WHERE id = '{}'", document))));

  // The stored file is the rendered letter; its texts print as written, markup characters too.
  const std::string sha256 = text(fmt::format("SELECT sha256 FROM case_document WHERE id = '{}'", document));
  ASSERT_EQ(stored_files().size(), 1u);
  EXPECT_EQ(stored_files().begin()->first, sha256);
  EXPECT_EQ(std::to_string(stored_files().begin()->second),
            text(fmt::format("SELECT size_bytes FROM case_document WHERE id = '{}'", document)));
  const std::string letter = pdf_text(sha256);
  for (const char* printed : {"Zahlungserinnerung", "Bitte <b>sofort</b> & pünktlich: 301,50 €", "RE/2026\\7",
                              "Zu zahlen bis 30.04.2026", "Mahngebühren", "DE89370400440532013000"}) {
    EXPECT_NE(letter.find(printed), std::string::npos) << printed << "\n" << letter;
  }
}

TEST_F(ReminderIssue, FeesChainOverTheThreeLettersUntilNoLevelIsLeft) {
  struct Letter {
    const char* level;
    const char* date;
    int fee;
    Money previous_fees;
    Money total;
    const char* file_name;
  };
  const Letter letters[] = {
      {"reminder", "2026-03-11", 250, 0, 30250, "Zahlungserinnerung RE-2026-7 2026-03-11.pdf"},
      {"first", "2026-03-25", 500, 250, 30750, "1-Mahnung RE-2026-7 2026-03-25.pdf"},
      {"second", "2026-04-08", 750, 750, 31500, "2-Mahnung RE-2026-7 2026-04-08.pdf"},
  };
  for (const auto& l : letters) {
    const std::string issued = issue(op(), request(l.level, l.date, l.fee));
    ASSERT_TRUE(issued.starts_with("ok ")) << issued;
    const Json data = parsed(issued.substr(3))["data"];
    EXPECT_EQ(data["previous_fees"], l.previous_fees) << l.level;
    EXPECT_EQ(data["total"], l.total) << l.level;
    EXPECT_EQ(data["text"], fmt::format("Offen: {},{:02} €", l.total / 100, l.total % 100)) << l.level;
    EXPECT_EQ(text(fmt::format("SELECT file_name FROM case_document WHERE id = '{}'",
                               parsed(issued.substr(3))["case_document_id"].get<std::string>())),
              l.file_name);
  }
  const Json overview = parsed(reminders().substr(3));
  ASSERT_EQ(overview["reminders"].size(), 3u);
  EXPECT_EQ(overview["reminders"][2]["data"]["level"], "second");
  EXPECT_TRUE(overview["next_level"].is_null());
  EXPECT_EQ(stored_files().size(), 3u);
  EXPECT_EQ(issue(op(), request("second", "2026-04-22", 0)),
            error_of("rule", "reminder_levels_exhausted", "business rule violated: reminder_levels_exhausted"));
}

TEST_F(ReminderIssue, ARetryAnswersTheStoredLetterAndAnotherRequestUnderItsIdRendersNothing) {
  const std::string op_id = op();
  const std::string first = issue(op_id, request("reminder", "2026-03-11", 0));
  ASSERT_TRUE(first.starts_with("ok ")) << first;
  const std::string rows = frame_rows();
  const auto files = stored_files();

  // The letter's level is no longer the next one; the retry must still get its letter.
  EXPECT_EQ(issue(op_id, request("reminder", "2026-03-11", 0)), first);
  // The next letter would render to other bytes: none may reach the file store.
  EXPECT_EQ(issue(op_id, request("first", "2026-03-25", 0)),
            error_of("rule", "idempotency_mismatch",
                     fmt::format("operation {} was already applied with a different request", parsed(op_id).get<std::string>())));
  EXPECT_EQ(frame_rows(), rows);
  EXPECT_EQ(stored_files(), files);
}

TEST_F(ReminderIssue, ARefusedIssueLeavesNoFileBehind) {
  // The letter computes, and its case document is refused only once the PDF was stored: a title
  // beyond 200 characters.
  Identifier long_number;
  {
    auto guard = state_->lock_store();
    long_number = core::testing::seed_invoice(guard.store(), context_, {.number = std::string(190, '7')});
  }
  const std::string req = fmt::format(R"(["{}","reminder","2026-03-11","2026-03-25",0,"Text"])", uuid_string(long_number));
  ASSERT_TRUE(preview(req).starts_with("ok "));
  const std::string rows = frame_rows();
  EXPECT_EQ(issue(op(), req), error_of("validation", "validation_failed", "validation failed: title: too_long",
                                       R"([{"code":"too_long","field":"title"}])"));
  EXPECT_EQ(frame_rows(), rows);
  EXPECT_TRUE(stored_files().empty());

  // The same id serves the next try afresh.
  const std::string op_id = op();
  EXPECT_EQ(issue(op_id, req).substr(0, 6), "error ");
  EXPECT_TRUE(issue(op_id, request("reminder", "2026-03-11", 0)).starts_with("ok "));
  EXPECT_EQ(stored_files().size(), 1u);
}

// The commit of the issue fails on its sync: the letter may be stored after all, so its PDF stays,
// and the retry under the same id after the reopen leaves one letter whose file is there.
TEST_F(ReminderIssue, AnIssueOfUnknownOutcomeKeepsItsLetterAndTheRetryMakesOne) {
  store::testing::FailingDisk disk;
  reopen_database(*state_);
  const std::string op_id = op();
  const std::string req = request("reminder", "2026-03-11", 0);
  disk.fail(store::testing::DiskFault::sync_fails);
  EXPECT_EQ(issue(op_id, req), error_of("internal", "internal", "storage error: disk I/O error"));
  const auto kept = stored_files();
  EXPECT_EQ(kept.size(), 1u);

  const std::string retried = issue(op_id, req);
  ASSERT_TRUE(retried.starts_with("ok ")) << retried;
  EXPECT_EQ(text("SELECT count(*) FROM payment_reminder"), "1");
  const std::string sha = text("SELECT sha256 FROM case_document");
  EXPECT_TRUE(fs::is_regular_file(store::stored_file_path(dir_.path(), sha).value())) << sha;
  EXPECT_EQ(issue(op_id, req), retried);
}

// A file that cannot be taken back stays in the store, and the log tells which, at the level of
// the failures it names.
TEST_F(ReminderIssue, AFileThatCannotBeTakenBackIsLoggedAsAnError) {
  const std::string pdf = "%PDF-1.7 taken back";
  const store::GeneratedPdf kept{{sha256_hex(pdf), pdf.size(), store::DocumentMediaType::pdf}, true};
  auto guard = state_->lock_store();
  // A folder with content in the file's place: no removal can take it, whoever runs the test.
  fs::create_directories(store::stored_file_path(dir_.path(), kept.file.sha256).value() / "inside");
  body_frame_detail::take_back_file(guard.store(), kept);
  EXPECT_EQ(last_log_message(), fmt::format("ERROR generated file {} left in the file store: storage error: remove "
                                            "file: Is a directory",
                                            kept.file.sha256));
}

}  // namespace
}  // namespace korvanta::desktop
