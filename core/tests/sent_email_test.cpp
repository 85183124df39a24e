// The sent-mail log: recording a sent message with its checks and replays, and the job's list.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/email/sent_email.hpp"
#include "core/tests/accounting_support.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"
#include "store/queries/sent_email_list.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

using store::EmailMessage;
using store::EmailMessageData;
using store::SentAttachment;

// Tests the log of sent mails on a database that each test gets anew: a message goes in through
// email_record_sent inside a write transaction, then its stored text, its audit entry and the list
// of its job are read back. The fixture holds one customer, two jobs and one document per job, so
// a test can pair a job with the wrong document. The caller supplies the id of each recording, and
// using an id twice is how a replay is played. The last test needs no database and pins the JSON
// text of an entry.
class SentEmails : public ::testing::Test {
 protected:
  // The steps build on each other: a job needs the customer's id, and a document needs the id of
  // its job. The job ids are looked up by job number, so the two numbers must stay distinct.
  void SetUp() override {
    const Identifier customer = accounting::testing::insert_customer(db.store().connection, db.context());
    testing::insert_job(db, db.context(), {.customer_id = customer, .job_number = "A-1"});
    testing::insert_job(db, db.context(), {.customer_id = customer, .job_number = "A-2"});
    job = *parse_identifier(db.text("SELECT id FROM job WHERE job_number = 'A-1'"));
    other_job = *parse_identifier(db.text("SELECT id FROM job WHERE job_number = 'A-2'"));
    document = add_document(job);
    other_document = add_document(other_job);
  }

  // The doubled braces are fmt's escape and store the two characters {} as the source. The other
  // pairs take the arguments by position, so a new column needs its placeholder and its argument
  // at the same place.
  Identifier add_document(const Identifier& of_job) {
    const Identifier id = new_id();
    db.exec(fmt::format("INSERT INTO case_document (id, organization_id, job_id, kind, title, file_name, media_type, "
                        "size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by) VALUES "
                        "('{}', '{}', '{}', 'estimate', 'KV', 'kv.pdf', 'application/pdf', 3, '{}', '{{}}', 1, '{}', "
                        "'{}', '{}', '{}')",
                        uuid_string(id), uuid_string(db.context().organization_id), uuid_string(of_job),
                        std::string(64, 'a'), fmt_timestamp(db.context().at), fmt_timestamp(db.context().at),
                        uuid_string(db.context().actor_id), uuid_string(db.context().actor_id)));
    return id;
  }

  // The raw input is untidy on purpose of the checks: the first recipient and the subject carry
  // blanks at both ends, and the second recipient is empty. A test that needs a valid message must
  // therefore expect the trimmed form back.
  static EmailMessageData data(std::vector<SentAttachment> attachments = {}) {
    EmailMessageData d;
    d.to = {" kunde@example.de ", ""};
    d.subject = " Kostenvoranschlag ";
    d.body = "Guten Tag";
    d.attachments = std::move(attachments);
    d.message_id = "<x@example.de>";
    return d;
  }

  // The id is a parameter so that a test can repeat a recording under the same one. A refusal
  // comes back as the error of the result, to be compared by kind or message.
  Result<EmailMessage> record(const Identifier& op, std::optional<Identifier> for_job, const EmailMessageData& d) {
    return store::write_transaction(
        db.store(), [&](store::Transaction& tx) { return email_record_sent(tx, db.context(), op, for_job, d); });
  }
  std::vector<EmailMessage> listed(const Identifier& of_job) {
    return store::store_list_sent_emails(db.store().connection, db.context().organization_id, of_job).value();
  }

  testing::FrameDatabase db;
  // document belongs to job and other_document to other_job; SetUp fills all four before a test
  // body runs.
  Identifier job{}, other_job{}, document{}, other_document{};
};

TEST_F(SentEmails, RecordsTheNormalisedMessageOnceAndListsItForItsJob) {
  const Identifier op = new_id();
  // The same document is attached twice, which is allowed: both entries are expected in the stored
  // data and both file names in the audit details.
  const auto recorded = record(op, job, data({{document, "kv.pdf"}, {document, "kv.pdf"}}));
  ASSERT_TRUE(recorded.has_value()) << recorded.error().message();
  // The empty second recipient is dropped, not stored as an empty string.
  EXPECT_EQ(recorded->data.to, std::vector<std::string>{"kunde@example.de"});
  EXPECT_EQ(recorded->data.subject, "Kostenvoranschlag");
  // The column is compared as text, so the order of the keys counts as well as their values. The
  // absent cc and bcc appear as empty lists.
  EXPECT_EQ(db.text("SELECT data FROM email_message"),
            R"({"to":["kunde@example.de"],"cc":[],"bcc":[],"subject":"Kostenvoranschlag","body":"Guten Tag",)"
            R"("attachments":[{"document_id":")" + uuid_string(document) + R"(","file_name":"kv.pdf"},{"document_id":")" +
                uuid_string(document) + R"(","file_name":"kv.pdf"}],"message_id":"<x@example.de>"})");
  // The audit details hold file names without document ids, and their keys stand in alphabetical
  // order, unlike those of the message.
  EXPECT_EQ(db.text("SELECT details FROM audit_log WHERE action = 'sent'"),
            R"({"attachments":["kv.pdf","kv.pdf"],"subject":"Kostenvoranschlag","to":["kunde@example.de"]})");

  // The same raw data under the same id answers the entry; other data is a mismatch.
  EXPECT_EQ(record(op, job, data({{document, "kv.pdf"}, {document, "kv.pdf"}})), recorded);
  // Only the subject differs from the first recording, which is enough to turn the replay into a
  // mismatch.
  auto changed = data({{document, "kv.pdf"}, {document, "kv.pdf"}});
  changed.subject = "Anders";
  EXPECT_EQ(record(op, job, changed).error().kind(), ErrorKind::IdempotencyMismatch);
  // Neither the replay nor the mismatch has added a row.
  EXPECT_EQ(db.count("email_message"), 1);

  const auto later = record(new_id(), job, data()).value();
  // This message has no job, so the list of the job below must hold two entries although three are
  // stored.
  record(new_id(), std::nullopt, data()).value();
  const auto list = listed(job);
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(store::record_list_text(list),
            "[" + store::record_text(list[0]) + "," + store::record_text(list[1]) + "]");
  // Same instant: ascending ids, so the first recorded comes first.
  EXPECT_EQ(list[0].id, recorded->id);
  EXPECT_EQ(list[1].id, later.id);
  EXPECT_TRUE(listed(other_job).empty());
  // Reading the entry's text gives back an equal message, so nothing is lost in the JSON form.
  EXPECT_EQ(from_json_text<EmailMessage>(store::record_text(*recorded)), recorded);
}

TEST_F(SentEmails, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    std::optional<Identifier> job;
    EmailMessageData data;
    std::string message;
  };
  // A new id that was never inserted stands for both the missing job and the missing document.
  const Identifier unknown = new_id();
  auto no_recipient = data();
  // A recipient of blanks alone counts as none once trimmed, hence "required" in the expected
  // message.
  no_recipient.to = {"  "};
  // The last case fixes the order of the checks: its first attachment belongs to another job and
  // its second does not exist, and the error must be that of the first.
  const std::vector<Case> cases = {
      {"compose rules", job, no_recipient, "validation failed: to: required"},
      {"unknown job", unknown, data(), "job " + uuid_string(unknown) + " not found"},
      {"a document of another job", job, data({{other_document, "kv.pdf"}}), "validation failed: attachments: invalid"},
      {"a job's document without a job", std::nullopt, data({{document, "kv.pdf"}}),
       "validation failed: attachments: invalid"},
      {"unknown document", job, data({{unknown, "x.pdf"}}), "case_document " + uuid_string(unknown) + " not found"},
      {"the first failing attachment counts", job, data({{other_document, "kv.pdf"}, {unknown, "x.pdf"}}),
       "validation failed: attachments: invalid"},
  };
  for (const auto& c : cases) {
    // Each case records under a fresh id, so none can be taken for a replay of an earlier one.
    const auto recorded = record(new_id(), c.job, c.data);
    // An unexpected success becomes the text "recorded", which matches no expected message, so the
    // error is read only where there is one.
    EXPECT_EQ(recorded ? std::string("recorded") : recorded.error().message(), c.message) << c.name;
  }
  // Checked once after the loop, so a row left behind by any of the cases fails here.
  EXPECT_EQ(db.frame_rows(), 0);
}

// The page and the replays read the entry as this text; its keys keep this order.
TEST(SentEmailText, AnEntryAndTheJobsListKeepTheirKeysInOrder) {
  const Identifier actor = *parse_identifier("0190f5a8-0000-7000-8000-0000000000ac");
  // The milliseconds correspond to 2026-03-01T12:00:00.123Z, the text expected for sent_at,
  // created_at and updated_at alike.
  const Timestamp at = Timestamp::from_millis(1772366400123);
  EmailMessage message{
      .id = *parse_identifier("0190f5a8-0000-7000-8000-000000000e01"),
      .organization_id = *parse_identifier("0190f5a8-0000-7000-8000-0000000000a1"),
      .job_id = *parse_identifier("0190f5a8-0000-7000-8000-0000000000b1"),
      .data = {{"kundin@example.de"},
               {},
               {"werkstatt@example.de"},
               "Rechnung \"RE-1\"",
               "Guten Tag,\nanbei",
               {{*parse_identifier("0190f5a8-0000-7000-8000-0000000000d1"), "Rechnung.pdf"}},
               "<x@example.de>"},
      .sent_at = at,
      .meta = new_record_meta(at, actor),
  };
  // The copy loses its job, its message id and its attachments, to show how absent values are
  // written: null for the first two and [] for the list.
  EmailMessage outside = message;
  outside.job_id.reset();
  outside.data.message_id.reset();
  outside.data.attachments.clear();
  // In a raw string the backslashes are literal, so \" and \n here are the JSON escapes of the
  // quote and the line break in the message above.
  const std::string entry =
      R"({"id":"0190f5a8-0000-7000-8000-000000000e01","organization_id":"0190f5a8-0000-7000-8000-0000000000a1",)"
      R"("job_id":"0190f5a8-0000-7000-8000-0000000000b1","data":{"to":["kundin@example.de"],"cc":[],)"
      R"("bcc":["werkstatt@example.de"],"subject":"Rechnung \"RE-1\"","body":"Guten Tag,\nanbei",)"
      R"("attachments":[{"document_id":"0190f5a8-0000-7000-8000-0000000000d1","file_name":"Rechnung.pdf"}],)"
      R"("message_id":"<x@example.de>"},"sent_at":"2026-03-01T12:00:00.123Z","version":1,)"
      R"("created_at":"2026-03-01T12:00:00.123Z","updated_at":"2026-03-01T12:00:00.123Z",)"
      R"("created_by":"0190f5a8-0000-7000-8000-0000000000ac","updated_by":"0190f5a8-0000-7000-8000-0000000000ac",)"
      R"("archived_at":null})";
  const std::string without_job =
      R"({"id":"0190f5a8-0000-7000-8000-000000000e01","organization_id":"0190f5a8-0000-7000-8000-0000000000a1",)"
      R"("job_id":null,"data":{"to":["kundin@example.de"],"cc":[],"bcc":["werkstatt@example.de"],)"
      R"("subject":"Rechnung \"RE-1\"","body":"Guten Tag,\nanbei","attachments":[],"message_id":null},)"
      R"("sent_at":"2026-03-01T12:00:00.123Z","version":1,"created_at":"2026-03-01T12:00:00.123Z",)"
      R"("updated_at":"2026-03-01T12:00:00.123Z","created_by":"0190f5a8-0000-7000-8000-0000000000ac",)"
      R"("updated_by":"0190f5a8-0000-7000-8000-0000000000ac","archived_at":null})";
  EXPECT_EQ(store::record_text(message), entry);
  // The list is the entries' own texts joined by a comma without blanks, so an entry reads the
  // same alone and in a list.
  EXPECT_EQ(store::record_list_text(std::vector<EmailMessage>{message, outside}), "[" + entry + "," + without_job + "]");
  EXPECT_EQ(store::record_list_text(std::vector<EmailMessage>{}), "[]");
}

}  // namespace
}  // namespace korvanta::core
