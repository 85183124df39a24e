// Registering and archiving case documents on a migrated database: the order of the registration
// rules, the cleaning of titles and file names, replays, the JSON forms and the change records.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/sha256.hpp"
#include "core/case_documents.hpp"
#include "core/invoice/snapshot.hpp"
#include "core/services/operation_frame.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"
#include "core/tests/ok.hpp"
#include "store/queries/case_document_list.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core {
namespace {

using store::CaseDocumentKind;
using testing::repeated;

using testing::ok;

// The length rule only counts 64 characters, so a run of one letter passes as a file hash. The
// same value also stands in for a snapshot hash inside the source object.
const std::string kHash(64, 'a');

// googletest builds a new fixture for each test, so the database, the ids and the seeded rows are
// not shared between tests.
class CaseDocuments : public ::testing::Test {
 protected:
  testing::FrameDatabase db;
  // Initialised from db, so it has to stay declared after it. It is a copy kept for the whole
  // test: moving ctx.at shifts the time of every later call that goes through the helpers.
  store::OperationContext ctx = db.context();
  Identifier customer = new_id();
  Identifier job_a = new_id();
  Identifier job_b = new_id();
  Identifier invoice_of_a = new_id();
  Identifier invoice_without_job = new_id();
  Identifier cancellation_of_a = new_id();

  // Seeds with plain SQL instead of the actions, so no operation id is used up. The order follows
  // the references: customer, then the jobs that name it, then the issued documents that name
  // both.
  void SetUp() override {
    const std::string org = uuid_string(ctx.organization_id);
    const std::string at = fmt_timestamp(ctx.at);
    const std::string actor = uuid_string(ctx.actor_id);
    db.exec(fmt::format(
        "INSERT INTO customer (id, organization_id, kind, last_name, country_code, version, created_at, updated_at, "
        "created_by, updated_by) VALUES ('{}', '{}', 'individual', 'Muster', 'DE', 1, '{}', '{}', '{}', '{}')",
        uuid_string(customer), org, at, at, actor, actor));
    // Both jobs are finished and carry an archived_at. The uploads below go to job_a and succeed,
    // so an archived job still takes new documents.
    for (const auto& [job, number] : {std::pair{job_a, "A-1"}, std::pair{job_b, "A-2"}}) {
      db.exec(fmt::format(
          "INSERT INTO job (id, organization_id, job_number, customer_id, status, version, created_at, updated_at, "
          "created_by, updated_by, archived_at) VALUES ('{}', '{}', '{}', '{}', 'abgeschlossen', 1, '{}', '{}', '{}', "
          "'{}', '{}')",
          uuid_string(job), org, number, uuid_string(customer), at, at, actor, actor, at));
    }
    issue(invoice_of_a, "invoice", "RE-1", job_a, std::nullopt, 100);
    issue(invoice_without_job, "invoice", "RE-2", std::nullopt, std::nullopt, 100);
    // Comes after invoice_of_a because it names that invoice as the document it corrects, with the
    // amount negated: -100 against 100.
    issue(cancellation_of_a, "cancellation", "ST-1", job_a, invoice_of_a, -100);
  }

  // Writes one issued document straight into its table. The snapshot text and its SHA-256 come
  // from the same string, so the two columns agree, and the dates and totals in the snapshot
  // repeat those in the INSERT.
  void issue(const Identifier& id, std::string_view kind, std::string_view number, std::optional<Identifier> job,
             std::optional<Identifier> corrects, std::int64_t gross) {
    // Brings its own quotes, because NULL must stay bare in the SQL. That is why the job and
    // corrected-document placeholders below are unquoted while the other ids are quoted in the
    // statement text.
    auto text_or_null = [](const std::optional<Identifier>& v) {
      return v ? fmt::format("'{}'", uuid_string(*v)) : std::string("NULL");
    };
    store::DocumentSnapshot snapshot;
    snapshot.kind = kind == "invoice" ? store::DocumentKind::invoice : store::DocumentKind::cancellation;
    snapshot.document_number = std::string(number);
    snapshot.issue_date = snapshot.service_date = {2026, 1, 31};
    // Net, tax and gross with no tax, so net equals gross; the INSERT writes the same three
    // amounts.
    snapshot.totals = {gross, 0, gross};
    const std::string text = invoice::serialize_document_snapshot(snapshot);
    db.exec(fmt::format(
        "INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, customer_id, "
        "job_id, corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, snapshot_sha256, "
        "config_version, issued_at, issued_by, device_id, recipient_name) VALUES ('{}', '{}', '{}', '{}', "
        "'2026-01-31', '2026-01-31', '{}', {}, {}, 'EUR', {}, 0, {}, '{}', '{}', 1, '{}', '{}', '{}', '')",
        uuid_string(id), uuid_string(ctx.organization_id), kind, number, uuid_string(customer), text_or_null(job),
        text_or_null(corrects), gross, gross, text, sha256_hex(text), fmt_timestamp(ctx.at),
        uuid_string(ctx.actor_id), uuid_string(ctx.device_id)));
  }

  // A valid input filed under job_a without an issued document. Tests start from it and spoil or
  // replace single fields, so a refusal can be traced to the change made.
  NewCaseDocument upload(std::string title = "Gutachten", std::string file_name = "Gutachten.pdf") {
    return {job_a, std::nullopt, CaseDocumentKind::upload, std::move(title), std::move(file_name),
            {kHash, 1234, store::DocumentMediaType::pdf}, Json::object()};
  }

  // The trailing underscore avoids the reserved word register. The default argument is evaluated
  // at each call, so leaving op out gives a new operation, while passing the same id twice makes
  // the second call a replay.
  Result<store::CaseDocument> register_(const NewCaseDocument& input, const Identifier& op = new_id()) {
    return store::write_transaction(
        db.store(), [&](store::Transaction& tx) { return case_document_register(tx, ctx, op, input); });
  }
  // The version is the one the caller believes to be current; a different stored version ends in a
  // conflict.
  Result<store::CaseDocument> archive(const Identifier& op, const Identifier& id, std::uint64_t version,
                                      bool archived) {
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return case_document_set_archived(tx, ctx, op, id, version, archived);
    });
  }
};

// The cases pin the sequence: the job must exist, then the issued document, then kind, job and
// issued document must fit together, and only then are the field errors collected. The first three
// stages report a single failure, the last one lists all it finds.
TEST_F(CaseDocuments, RegistrationRulesApplyInTheirOrderAndTheFirstFailureDecides) {
  using Change = std::function<void(NewCaseDocument&)>;
  const Identifier unknown = new_id();
  struct Case {
    const char* name;
    Change change;
    std::string error;  // empty: registered
  } cases[] = {
      {"an unknown job before an empty title",
       [&](auto& d) {
         // Two faults at once: the blank title goes unreported because the job lookup fails first.
         d.job_id = unknown;
         d.title = " ";
       },
       fmt::format("job {} not found", uuid_string(unknown))},
      {"an unknown issued document before a wrong kind",
       [&](auto& d) { d.issued_document_id = unknown; },
       fmt::format("issued_document {} not found", uuid_string(unknown))},
      {"an estimate naming an invoice", [&](auto& d) {
         // The invoice exists and belongs to the same job, so the kind alone causes the mismatch.
         d.kind = CaseDocumentKind::estimate;
         d.issued_document_id = invoice_of_a;
       }, "business rule violated: document_source_mismatch"},
      {"a cancellation naming an invoice", [&](auto& d) {
         d.kind = CaseDocumentKind::cancellation;
         d.issued_document_id = invoice_of_a;
       }, "business rule violated: document_source_mismatch"},
      {"a reminder naming an invoice", [&](auto& d) {
         // A reminder is refused here with an issued document and, further down, without one, so
         // this action never registers that kind in these cases.
         d.kind = CaseDocumentKind::reminder;
         d.issued_document_id = invoice_of_a;
       }, "business rule violated: document_source_mismatch"},
      {"an invoice of job A filed under job B", [&](auto& d) {
         d.kind = CaseDocumentKind::invoice;
         d.job_id = job_b;
         d.issued_document_id = invoice_of_a;
       }, "business rule violated: document_source_mismatch"},
      {"an invoice of job A without a job", [&](auto& d) {
         // A missing job is not filled in from the issued document. The two must agree, and none
         // against job_a counts as a difference.
         d.kind = CaseDocumentKind::invoice;
         d.job_id = std::nullopt;
         d.issued_document_id = invoice_of_a;
       }, "business rule violated: document_source_mismatch"},
      {"an invoice without an issued document, before the empty title", [&](auto& d) {
         // The empty title would be a field error, but the mismatch is found earlier and hides it.
         d.kind = CaseDocumentKind::invoice;
         d.title = "";
       }, "business rule violated: document_source_mismatch"},
      {"a reminder without an issued document",
       [&](auto& d) { d.kind = CaseDocumentKind::reminder; }, "business rule violated: document_source_mismatch"},
      {"neither job nor issued document", [&](auto& d) { d.job_id = std::nullopt; },
       "validation failed: job_id: required"},
      {"every field error, in order", [&](auto& d) {
         // The limit counts characters, not bytes: 201 times "ä" is 402 bytes in UTF-8 and one
         // character over 200. The errors come out as title, sha256, job_id, whatever the order of
         // these assignments.
         d.title = repeated("ä", 201);
         d.file.sha256 = std::string(65, 'f');
         d.job_id = std::nullopt;
       }, "validation failed: title: too_long, sha256: invalid, job_id: required"},
      {"a blank title and a short hash", [&](auto& d) {
         // The no-break space counts as blank too, so trimming leaves nothing and the title is
         // required, not merely short.
         d.title = " \t\u00a0";
         d.file.sha256 = std::string(63, 'f');
       }, "validation failed: title: required, sha256: invalid"},
      {"an invoice without a job whose issued document has none", [&](auto& d) {
         // Neither side has a job, so they agree, and the issued document satisfies the rule that
         // asks for a job or an issued document.
         d.kind = CaseDocumentKind::invoice;
         d.job_id = std::nullopt;
         d.issued_document_id = invoice_without_job;
       }, ""},
      {"a cancellation of job A", [&](auto& d) {
         d.kind = CaseDocumentKind::cancellation;
         d.issued_document_id = cancellation_of_a;
       }, ""},
      {"200 characters and a hash of 64 characters that are not hex", [&](auto& d) {
         // Exactly on the limit: 200 characters in 400 bytes pass. The hash is checked for its
         // length only, so 64 times "Z" is accepted.
         d.title = repeated("ü", 200);
         d.file.sha256 = std::string(64, 'Z');
       }, ""},
  };
  // All cases share one database and successful ones leave their rows behind, so the row count is
  // taken afresh before each call.
  for (const auto& c : cases) {
    NewCaseDocument input = upload();
    c.change(input);
    const auto before = db.frame_rows();
    auto registered = register_(input);
    if (c.error.empty()) {
      ASSERT_TRUE(registered) << c.name << ": " << registered.error().message();
      // A registration adds three frame rows next to the document itself; a refused one, in the
      // other branch, adds none.
      EXPECT_EQ(db.frame_rows(), before + 3) << c.name;
    } else {
      ASSERT_FALSE(registered) << c.name;
      EXPECT_EQ(registered.error().message(), c.error) << c.name;
      EXPECT_EQ(db.frame_rows(), before) << c.name;
    }
  }
}

TEST_F(CaseDocuments, TitleIsTrimmedAndTheFileNameKeepsItsLastComponentWithoutControls) {
  // Both kinds of slash separate path components. When nothing is left after the last slash or
  // after dropping control characters, the name becomes "dokument". Blanks at the ends stay, and
  // 250 characters are cut to 200 without an error, unlike an overlong title.
  struct Case {
    std::string file_name;
    std::string stored;
  } cases[] = {
      {R"(C:\Users\Mia\Scans\Gutachten.pdf)", "Gutachten.pdf"},
      {"/home/mia/scans/Auftrag.pdf", "Auftrag.pdf"},
      {"scans/", "dokument"},
      {"\t\n\x7f", "dokument"},
      {"  Gut\tach\nten .pdf ", "  Gutachten .pdf "},
      {repeated("é", 250), repeated("é", 200)},
  };
  for (const auto& c : cases) {
    // Called without a transaction: it builds the finished record from context and input and
    // stores nothing, so neither the job nor an issued document is looked up.
    auto document = validate_case_document(ctx, upload("  Gutachten\n", c.file_name));
    ASSERT_TRUE(document) << c.file_name;
    EXPECT_EQ(document->file_name, c.stored) << c.file_name;
    EXPECT_EQ(document->title, "Gutachten");
    EXPECT_EQ(document->meta.version, 1u);
    EXPECT_EQ(document->meta.created_at, ctx.at);
    EXPECT_EQ(document->organization_id, ctx.organization_id);
  }
}

TEST_F(CaseDocuments, ARepeatedRegistrationAnswersTheFirstRecordAndWritesNothing) {
  const Identifier op = new_id();
  auto first = ok(register_(upload(), op));
  // Moves the stored row on to version 2 with an archive instant, so an answer read from the
  // current row would differ from the first one.
  ok(archive(new_id(), first.id, 1, true));
  const auto before = db.frame_rows();

  auto again = register_(upload(), op);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(*again, first) << "the record as it was registered, not as it is now";
  EXPECT_EQ(db.frame_rows(), before);

  // Trimming would make this title equal to the first, yet it is a mismatch: the request is
  // compared as it was sent, before any cleaning.
  auto other = register_(upload("Gutachten "), op);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), CoreError::idempotency_mismatch(uuid_string(op)));
  EXPECT_EQ(db.count("case_document"), 1);
}

TEST_F(CaseDocuments, TheTextFormKeepsDeclarationOrderAndTheChangeCarriesTheSortedValue) {
  NewCaseDocument input = upload();
  input.kind = CaseDocumentKind::invoice;
  input.job_id = std::nullopt;
  input.issued_document_id = invoice_without_job;
  // Free-form JSON that is stored with the record and must come back unchanged in all the forms
  // checked below.
  input.source = {{"snapshot_sha256", kHash}};
  auto document = ok(register_(input));

  const std::string text = store::record_text(document);
  // Doubled braces are literal braces for fmt. The hash is passed twice, once for the file and
  // once for the source object. Absent values are written as null, not left out.
  EXPECT_EQ(text, fmt::format(R"({{"id":"{}","organization_id":"{}","job_id":null,"issued_document_id":"{}",)"
                              R"("kind":"invoice","title":"Gutachten","file_name":"Gutachten.pdf","sha256":"{}",)"
                              R"("size_bytes":1234,"media_type":"application/pdf","source":{{"snapshot_sha256":"{}"}},)"
                              R"("version":1,"created_at":"2026-01-31T08:15:00.123Z","updated_at":"2026-01-31T08:15:00.123Z",)"
                              R"("created_by":"{}","updated_by":"{}","archived_at":null}})",
                              uuid_string(document.id), uuid_string(ctx.organization_id),
                              uuid_string(invoice_without_job), kHash, kHash, uuid_string(ctx.actor_id),
                              uuid_string(ctx.actor_id)));
  auto stored = store::read_transaction(db.store(), [&](store::Transaction& tx) {
    return store::find_record<store::CaseDocument>(tx, ctx.organization_id, document.id);
  });
  // Two layers: the Result tells whether the read worked, the optional inside it whether a row was
  // found.
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ(**stored, document);

  const Json change = db.rows("SELECT payload FROM sync_outbox WHERE entity_type = 'case_document'");
  ASSERT_EQ(change.size(), 1u);
  const std::string payload = change[0]["payload"];
  // Keys in the change are sorted, so archived_at opens the payload and version closes it, whereas
  // the record text begins with id and ends with archived_at.
  EXPECT_TRUE(payload.starts_with(R"({"archived_at":null,"created_at":)")) << payload;
  EXPECT_TRUE(payload.ends_with(R"("updated_by":")" + uuid_string(ctx.actor_id) + R"(","version":1})")) << payload;
  EXPECT_EQ(db.text("SELECT details FROM audit_log WHERE entity_type = 'case_document'"),
            fmt::format(R"({{"kind":"invoice","sha256":"{}","title":"Gutachten"}})", kHash));
  // The hash covers the action name and the input wrapped under "input". Computing it here from
  // the untouched input fixes what a replay is compared with.
  EXPECT_EQ(db.text("SELECT request_hash FROM applied_operation"),
            request_hash(kRegisterCaseDocumentAction, Json{{"input", new_case_document_to_value(input)}}));
  EXPECT_EQ(to_compact_text(new_case_document_to_value(input)),
            fmt::format(R"({{"file":{{"media_type":"application/pdf","sha256":"{0}","size_bytes":1234}},)"
                        R"("file_name":"Gutachten.pdf","issued_document_id":"{1}","job_id":null,"kind":"invoice",)"
                        R"("source":{{"snapshot_sha256":"{0}"}},"title":"Gutachten"}})",
                        kHash, uuid_string(invoice_without_job)));
}

TEST_F(CaseDocuments, TheRecordTextReadsBackByItsRules) {
  auto document = ok(validate_case_document(ctx, upload()));
  // Parsed once from an unsaved record; each case then edits its own copy, so changes do not add
  // up.
  const Json base = *parse_json(store::record_text(document));
  struct Case {
    const char* name;
    // The cases separate absent from null: issued_document_id may be missing, while source may be
    // null or an array but its key must be there. Variant names match exactly, so "Upload" and a
    // media type with a parameter are refused.
    std::function<void(Json&)> change;
    std::string error;  // empty: reads
  } cases[] = {
      {"no issued_document_id key", [](Json& j) { j.erase("issued_document_id"); }, ""},
      {"a source of null", [](Json& j) { j["source"] = nullptr; }, ""},
      {"a source that is an array", [](Json& j) { j["source"] = Json::array({1, "x", nullptr}); }, ""},
      {"a capitalised kind", [](Json& j) { j["kind"] = "Upload"; }, "unknown variant"},
      {"a media type with a parameter", [](Json& j) { j["media_type"] = "application/pdf; q=1"; }, "unknown variant"},
      {"no source", [](Json& j) { j.erase("source"); }, "missing field `source`"},
  };
  for (const auto& c : cases) {
    Json json = base;
    c.change(json);
    auto read = from_json_text<store::CaseDocument>(to_compact_text(json));
    if (c.error.empty()) {
      ASSERT_TRUE(read) << c.name << ": " << read.error().text();
      EXPECT_EQ(read->source, json["source"]) << c.name;
      EXPECT_FALSE(read->issued_document_id) << c.name;
    } else {
      ASSERT_FALSE(read) << c.name;
      // Looks for a fragment, because the full text may carry more around it, such as the position
      // of the error.
      EXPECT_NE(read.error().text().find(c.error), std::string::npos) << c.name << ": " << read.error().text();
    }
  }
}

TEST_F(CaseDocuments, ArchivingHidesUploadsButNeverTheDocumentsOfAnIssuedDocument) {
  auto upload_doc = ok(register_(upload()));
  NewCaseDocument pdf = upload();
  pdf.kind = CaseDocumentKind::invoice;
  pdf.issued_document_id = invoice_of_a;
  auto invoice_pdf = ok(register_(pdf));

  // The refusal leaves the record at version 1, which is why the restore below can still expect 1.
  // Restoring is allowed although the document was never archived, and it raises the version all
  // the same.
  auto refused = archive(new_id(), invoice_pdf.id, 1, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), CoreError::rule("invoice_pdf_cannot_be_hidden"));
  auto restored = archive(new_id(), invoice_pdf.id, 1, false);
  ASSERT_TRUE(restored) << restored.error().message();
  EXPECT_EQ(restored->meta.version, 2u);

  const Identifier op = new_id();
  auto archived = ok(archive(op, upload_doc.id, 1, true));
  EXPECT_EQ(archived.meta.version, 2u);
  EXPECT_EQ(archived.meta.archived_at, ctx.at);
  // The record is already at version 2, but the call still says 1 and succeeds: a known operation
  // id is answered before the version is compared.
  EXPECT_EQ(ok(archive(op, upload_doc.id, 1, true)), archived) << "a replay answers the first result";
  auto twice = ok(archive(new_id(), upload_doc.id, 2, true));
  EXPECT_EQ(twice.meta.version, 3u);
  // Two entries, from op and from the second archiving under a new id. The replay and the refused
  // invoice PDF added none.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM audit_log WHERE action = 'archived'"), 2);

  auto stale = archive(new_id(), upload_doc.id, 2, false);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), CoreError::conflict("case_document", uuid_string(upload_doc.id), 2, 3));
  // The id exists, but as a job, so looking it up among the case documents finds nothing.
  auto unknown = archive(new_id(), job_a, 1, false);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), CoreError::not_found("case_document", uuid_string(job_a)));
}

TEST_F(CaseDocuments, TheJobsListIsNewestFirstAndTheIssuedPdfIsNeverAReminderLetter) {
  auto older = ok(register_(upload("Alt")));
  // One second later, so that "Neu" sorts before "Alt" by time and not by chance of the ids.
  ctx.at = Timestamp::from_millis(ctx.at.millis + 1000);
  ok(register_(upload("Neu")));
  ok(archive(new_id(), older.id, 1, true));
  // A reminder letter writes its own record: the same invoice, outside the one-PDF rule.
  NewCaseDocument letter = upload("Mahnung RE-1");
  letter.kind = CaseDocumentKind::reminder;
  letter.issued_document_id = invoice_of_a;
  // Validation alone accepts a reminder, since the match of kind and issued document is not its
  // task. The row is then inserted directly, as registering this kind would be refused.
  auto reminder = ok(validate_case_document(ctx, letter));
  ok(store::write_transaction(db.store(), [&](store::Transaction& tx) { return store::insert_row(tx, reminder); }));

  auto titles = [&](bool include_archived) {
    auto list = ok(store::store_list_case_documents(db.store().connection, ctx.organization_id, job_a,
                                                    include_archived));
    std::vector<std::string> out;
    for (const auto& d : list) out.push_back(d.title);
    return out;
  };
  // "Neu" and the letter share their instant: the older id comes first.
  EXPECT_EQ(titles(false), (std::vector<std::string>{"Neu", "Mahnung RE-1"}));
  EXPECT_EQ(titles(true), (std::vector<std::string>{"Neu", "Mahnung RE-1", "Alt"}));
  // A job id without any documents gives an empty list, not an error.
  EXPECT_TRUE(ok(store::store_list_case_documents(db.store().connection, ctx.organization_id, new_id(), true)).empty());

  auto none = ok(store::store_find_issued_document_pdf(db.store().connection, ctx.organization_id, invoice_of_a));
  EXPECT_FALSE(none) << "the reminder letter is not the invoice's PDF";
  NewCaseDocument pdf = upload("Rechnung RE-1");
  pdf.kind = CaseDocumentKind::invoice;
  pdf.issued_document_id = invoice_of_a;
  // The letter already names this invoice and does not stand in the way: registering the invoice
  // PDF succeeds, and the lookup then finds that record.
  auto invoice_pdf = ok(register_(pdf));
  auto found = ok(store::store_find_issued_document_pdf(db.store().connection, ctx.organization_id, invoice_of_a));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, invoice_pdf.id);
}

// The name is label, number and date joined by underscores. In label and number, letters and
// digits beyond ASCII such as "ä", "ß" and "²" stay, while blank, slash and dot each become an
// underscore: "A 7/25" gives "A_7_25". Month and day are padded to two digits.
TEST(CaseDocumentNames, FileNamesKeepLettersDigitsAndHyphens) {
  EXPECT_EQ(document_file_name(case_document_kind_label(CaseDocumentKind::acceptance), "A-00042", Date{2025, 3, 14}),
            "Abnahmebestätigung_A-00042_2025-03-14.pdf");
  EXPECT_EQ(document_file_name("Fotobericht", "A 7/25", Date{2025, 3, 14}), "Fotobericht_A_7_25_2025-03-14.pdf");
  EXPECT_EQ(document_file_name("Rechnung", "RE.2025_ß²", Date{2025, 2, 3}), "Rechnung_RE_2025_ß²_2025-02-03.pdf");
  EXPECT_EQ(case_document_kind_label(CaseDocumentKind::cancellation), "Stornorechnung");
  EXPECT_EQ(case_document_kind_label(CaseDocumentKind::upload), "Datei");
}

}  // namespace
}  // namespace korvanta::core
