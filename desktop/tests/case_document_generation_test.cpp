// Generating a job's documents and the PDF of an issued document through the real dispatcher
// table: what is loaded and refused in which order, what is registered, and what a repeat answers.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/identifier.hpp"
#include "base/sha256.hpp"
#include "base/timestamp.hpp"
#include "core/invoice/snapshot.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/files/file_store.hpp"
#include "store/tests/image_fixtures.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;
namespace fixtures = store::testing;

// Goes into requests as a format argument, so its braces stay single while those in the request
// template are doubled. It defines one tax code, S19, which is why an estimate asking for X1 is
// refused as unknown.
const std::string kConfig =
    R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE","vat_id":"DE123"},)"
    R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19.00","treatment":"taxable"}],)"
    R"("tax_rounding":"per_tax_code_total","invoice_series":{"series":"inv","prefix":"RE-","width":4,"yearly_reset":true},)"
    R"("cancellation_series":{"series":"st","prefix":"ST-","width":4,"yearly_reset":true},"payment_terms_days":14})";

// One panel with a fixed price and no surcharges is enough for an estimate and a repair order.
// Saved once on a new job it becomes version 1, the number expected later in titles and in the
// source of the documents.
const std::string kCalculation =
    R"({"labour_unit":"hours","hourly_rate":9000,"aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0",)"
    R"("consumables_percent":"0","apply_consumables":false,"panels":[{"panel":"dach","aluminium":false,)"
    R"("adhesive":false,"dent_count":3,"pricing":{"kind":"price","amount":12000},"note":null}],"items":[]})";

// A new id on each call. The tests also use it for row ids and for ids that are well formed but
// belong to no record.
std::string op() { return uuid_string(new_id()); }

class CaseDocumentGeneration : public CommandTest {
 protected:
  // The customer's last name holds an ampersand and angle brackets, so documents are generated
  // from a name with markup characters. The day is read from the clock once, here; expected file
  // names carry it, so set-up and generation have to fall on the same day.
  void SetUp() override {
    open_workspace();
    const Json job_record = create_job_of(
        {{"kind", "individual"}, {"first_name", "Anna"}, {"last_name", "Müller & <Söhne>"}, {"country_code", "DE"}});
    customer = job_record["customer_id"];
    job = job_record["id"];
    today = fmt_date(timestamp_date(now_millis()));
  }

  // The expected version is null because no configuration has been saved yet, so a test calls this
  // once. A failed ASSERT leaves just this helper; the test body runs on.
  void configure_invoicing() {
    const std::string saved =
        call_text("update_invoicing_config",
                  fmt::format(R"({{"opId":"{}","expectedVersion":null,"config":{}}})", op(), kConfig));
    ASSERT_TRUE(saved.starts_with("ok ")) << saved;
  }
  // Needs the job from SetUp. The document kinds differ in whether they need this: an estimate is
  // refused without it, while an acceptance is generated.
  void save_calculation() {
    const std::string saved = call_text(
        "save_calculation", fmt::format(R"({{"opId":"{}","jobId":"{}","data":{}}})", op(), job, kCalculation));
    ASSERT_TRUE(saved.starts_with("ok ")) << saved;
  }
  // Returns the raw answer, "ok " followed by JSON or an error text, so refusals can be compared
  // whole. Default arguments are evaluated per call, so leaving out op_id makes a new operation
  // each time; a test of repeats has to pass its own. An empty for_job means the job from SetUp.
  std::string generate(std::string_view kind, std::string_view options = "{}", const std::string& op_id = op(),
                       const std::string& for_job = "") {
    return call_text("generate_case_document",
                     fmt::format(R"({{"opId":"{}","jobId":"{}","kind":"{}","options":{}}})", op_id,
                                 for_job.empty() ? job : for_job, kind, options));
  }
  // For calls expected to succeed: cuts the three characters "ok " off and parses the rest. On an
  // error answer it records a test failure and returns an empty Json instead of parsing the error
  // text.
  Json generated(std::string_view kind, std::string_view options = "{}") {
    const std::string answer = generate(kind, options);
    EXPECT_TRUE(answer.starts_with("ok ")) << answer;
    return answer.starts_with("ok ") ? parsed(std::string_view(answer).substr(3)) : Json();
  }
  // A photo of the job as the photo import would leave it, its file in the store.
  std::string add_photo(std::string_view panel, std::string_view caption, bool archived, int colour) {
    // The colour becomes the red channel, so it has to fit 0 to 255. Different colours are meant
    // to give photos with different contents, and it also numbers the original name, as in
    // IMG_20.jpg.
    const std::string bytes = fixtures::jpeg_file(
        fixtures::solid(40, 30, {static_cast<std::uint8_t>(colour), 0, 0, 255}, store::images::PixelLayout::rgb));
    const std::string sha = store::store_content(dir_.path(), bytes).value();
    // Selecting from workspace supplies the organization and actor ids that the row needs. The
    // values are pasted into the SQL between single quotes without escaping, so panel and caption
    // must not contain one. Empty strings become NULL, and a fixed date in archived_at marks the
    // photo as archived.
    exec(fmt::format(
        "INSERT INTO attachment (id, organization_id, job_id, kind, original_name, media_type, size_bytes, sha256, "
        "panel, caption, version, created_at, updated_at, created_by, updated_by, archived_at) SELECT '{}', "
        "organization_id, '{}', 'photo', 'IMG_{}.jpg', 'image/jpeg', {}, '{}', {}, {}, 1, "
        "strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), local_actor_id, "
        "local_actor_id, {} FROM workspace",
        op(), job, colour, bytes.size(), sha, panel.empty() ? "NULL" : fmt::format("'{}'", panel),
        caption.empty() ? "NULL" : fmt::format("'{}'", caption), archived ? "'2026-01-01T00:00:00.000Z'" : "NULL"));
    return sha;
  }
  void exec(const std::string& sql) {
    // The guard holds the store lock until the helper returns, so the lock is free again before
    // the test sends its next command.
    auto guard = state_->lock_store();
    ASSERT_TRUE(guard.store().connection.exec(sql)) << sql;
  }

  std::string customer;
  std::string job;
  std::string today;
};

// Works by clearing one obstacle at a time: each refusal shows that the earlier checks now pass
// and which check comes next. Moving a step would let an earlier refusal hide the one being
// tested.
TEST_F(CaseDocumentGeneration, LoadsInItsOrderAndLooksAtTheKindLast) {
  const std::string unknown = op();
  // Two things are wrong here, an unknown job and a kind that is not generated by this command.
  // The answer names the job, so the job is looked up before the kind is judged.
  EXPECT_EQ(generate("invoice", "{}", op(), unknown), error_of("not_found", "job", "job not found"));
  EXPECT_EQ(generate("acceptance"), error_of("rule", "invoicing_not_configured",
                                             "business rule violated: invoicing_not_configured"));
  configure_invoicing();

  // The logo has to be in the file store under its hash first, because the settings refer to it by
  // that hash.
  const std::string logo = store::store_content(
      dir_.path(), fixtures::png_file(fixtures::solid(8, 4, fixtures::red, store::images::PixelLayout::rgba))).value();
  ASSERT_EQ(call_text("update_document_settings",
                      fmt::format(R"({{"opId":"{}","expectedVersion":null,"settings":{{"logo":{{"sha256":"{}",)"
                                  R"("media_type":"image/png"}}}}}})",
                                  op(), logo)),
            "ok 1");
  const fs::path logo_file = store::stored_file_path(dir_.path(), logo).value();
  const fs::path aside = dir_.path() / "logo.aside";
  // Moved aside rather than deleted, since the later steps need the logo back to get past this
  // check.
  fs::rename(logo_file, aside);
  // A handover needs no calculation, so the absent file behind this refusal can only be the logo.
  EXPECT_EQ(generate("handover"), error_of("rule", "attachment_file_missing",
                                           "business rule violated: attachment_file_missing"));
  fs::rename(aside, logo_file);

  // With the logo back, the estimate gets as far as its own data and stops at the calculation,
  // which this job does not have yet.
  EXPECT_EQ(generate("estimate"), error_of("rule", "calculation_missing", "business rule violated: calculation_missing"));
  save_calculation();
  // The calculation is now there, so the tax code is looked at next. Leaving it out and naming an
  // unknown one give different errors; the unknown one also names the field, lines.tax_code.
  EXPECT_EQ(generate("estimate"), error_of("validation", "tax_code_required", "tax code required"));
  EXPECT_EQ(generate("estimate", R"({"tax_code":"X1"})"),
            error_of("validation", "validation_failed", "validation failed: lines.tax_code: unknown",
                     R"([{"code":"unknown","field":"lines.tax_code"}])"));
  // Job, configuration and logo are all in order by now, so what remains to refuse is the kind
  // itself.
  for (const auto* kind : {"invoice", "cancellation", "reminder", "upload"}) {
    EXPECT_EQ(generate(kind), error_of("rule", "document_source_mismatch", "not generated here")) << kind;
  }
  // An archived photo does not count for the report: the job has a photo row with its file in
  // place and is still answered with no_photos.
  add_photo("dach", "", true, 10);
  EXPECT_EQ(generate("photo_report"), error_of("rule", "no_photos", "business rule violated: no_photos"));
  // Now a photo that counts, but with its file deleted from the store. The row alone gets past
  // no_photos and then fails on the file.
  const std::string sha = add_photo("", "", false, 20);
  fs::remove(store::stored_file_path(dir_.path(), sha).value());
  EXPECT_EQ(generate("photo_report"), error_of("rule", "attachment_file_missing",
                                               "business rule violated: attachment_file_missing"));
  // None of the refusals above left a record behind.
  EXPECT_EQ(count("case_document"), 0);
}

// Runs the five kinds this command generates through one table of expected values, then lists the
// job to see that each was registered.
TEST_F(CaseDocumentGeneration, EachKindIsRegisteredWithItsTitleNameAndSource) {
  configure_invoicing();
  save_calculation();
  // Two of these three photos are not archived, which is where the 2 in the photo report's source
  // comes from. The different colours keep their contents apart.
  add_photo("motorhaube", "Delle", false, 30);
  add_photo("", "", true, 40);
  add_photo("", "", false, 50);
  // The options vary on purpose: a blank note, an array of nulls, and a null tax code beside an
  // unknown key are all accepted. None of them shows up in the source, which for the estimate
  // holds just the calculation version and S19.
  struct Case {
    std::string kind;
    std::string options;
    std::string title;
    std::string file_name;
    std::string source;
  } cases[] = {
      {"estimate", R"({"tax_code":"S19","note":"   "})", "Kostenvoranschlag A-00001 (Kalkulation V1)",
       "Kostenvoranschlag_A-00001_" + today + ".pdf", R"({"calculation_version":1,"tax_code":"S19"})"},
      {"repair_order", "{}", "Reparaturauftrag A-00001", "Reparaturauftrag_A-00001_" + today + ".pdf",
       R"({"calculation_version":1})"},
      {"photo_report", "[null,null]", "Fotobericht A-00001", "Fotobericht_A-00001_" + today + ".pdf", R"({"photos":2})"},
      {"acceptance", "{}", "Abnahmebestätigung A-00001", "Abnahmebestätigung_A-00001_" + today + ".pdf", "{}"},
      {"handover", R"({"tax_code":null,"other":1})", "Übergabeprotokoll A-00001",
       "Übergabeprotokoll_A-00001_" + today + ".pdf", "{}"},
  };
  for (const auto& c : cases) {
    const Json document = generated(c.kind, c.options);
    EXPECT_EQ(document["kind"], c.kind);
    EXPECT_EQ(document["title"], c.title);
    EXPECT_EQ(document["file_name"], c.file_name);
    // Compared as compact text, so an extra key in the source would fail the test as well as a
    // wrong value.
    EXPECT_EQ(to_compact_text(document["source"]), c.source) << c.kind;
    EXPECT_EQ(document["job_id"], job);
    EXPECT_EQ(document["issued_document_id"], nullptr);
    EXPECT_EQ(document["media_type"], "application/pdf");
    // Reads the PDF back by the hash and size in the answer, so the record has to describe a file
    // that is really in the store. The ASSERT comes before the pointer is used.
    const auto bytes =
        store::read_stored_file(dir_.path(), document["sha256"].get<std::string>(), document["size_bytes"]);
    ASSERT_TRUE(bytes) << c.kind;
    EXPECT_TRUE(bytes->starts_with("%PDF-")) << c.kind;
    EXPECT_EQ(document["size_bytes"], bytes->size());
  }
  // Five records for five cases: each generation added one, and none replaced another of the same
  // job.
  const std::string listed = call_text("list_case_documents", fmt::format(R"({{"jobId":"{}","includeArchived":false}})", job));
  EXPECT_EQ(parsed(std::string_view(listed).substr(3)).size(), 5u);
}

// Passes its own operation id to generate, since the default would make each call a new operation
// and nothing would be a repeat.
TEST_F(CaseDocumentGeneration, TheSameOperationOnTheSameDayAnswersTheStoredRecord) {
  configure_invoicing();
  const std::string op_id = op();
  const std::string first = generate("acceptance", "{}", op_id);
  ASSERT_TRUE(first.starts_with("ok ")) << first;
  // The whole answer text has to be equal, including record id and file hash, so the repeat
  // returns the stored record. The count after it shows that no second row was written.
  EXPECT_EQ(generate("acceptance", "{}", op_id), first) << "the same data renders the same bytes";
  EXPECT_EQ(count("case_document"), 1);
  // The same operation for another document is refused, and its PDF stays in the file store.
  EXPECT_EQ(generate("handover", "{}", op_id),
            error_of("rule", "idempotency_mismatch", fmt::format("operation {} was already applied with a different request", op_id)));
  EXPECT_EQ(count("case_document"), 1);
  // A new operation id with otherwise equal input is a new request: it gets its own record id and
  // the count goes from 1 to 2.
  const Json second = generated("acceptance");
  EXPECT_NE(second["id"], parsed(std::string_view(first).substr(3))["id"]);
  EXPECT_EQ(count("case_document"), 2);
}

// Writes issued documents straight into the table, so the tests choose number, dates and job link
// themselves instead of going through the issuing commands.
class IssuedDocumentPdf : public CaseDocumentGeneration {
 protected:
  // Issue an invoice before a cancellation: the cancellation row takes last_invoice as the
  // document it corrects, and that is an empty string until an invoice exists. The dates in the
  // snapshot and in the row are written separately and have to be kept equal, here 3 and 1
  // February 2025.
  std::string issue(store::DocumentKind kind, std::string_view number, bool with_job) {
    store::DocumentSnapshot s;
    s.kind = kind;
    s.document_number = std::string(number);
    s.issue_date = {2025, 2, 3};
    s.service_date = {2025, 2, 1};
    s.issuer.name = "Dellen GmbH";
    s.issuer.street = "Weg 1";
    s.issuer.postal_code = "80331";
    s.issuer.city = "München";
    s.recipient.name = "Anna Müller";
    s.recipient.street = "Hof 2";
    s.recipient.postal_code = "80331";
    s.recipient.city = "München";
    s.recipient.country_code = "DE";
    // A cancellation carries the invoice's amount with the sign reversed, 100 against -100. Tax is
    // zero, so net and gross are the same figure.
    const Money gross = kind == store::DocumentKind::invoice ? 100 : -100;
    s.totals = {gross, 0, gross};
    // Serialized once and used for both the snapshot column and its hash. Serializing separately
    // for each could let the two drift apart.
    const std::string text = core::invoice::serialize_document_snapshot(s);
    const std::string id = op();
    exec(fmt::format(
        "INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, "
        "customer_id, job_id, corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, "
        "snapshot_sha256, config_version, issued_at, issued_by, device_id, recipient_name) SELECT '{}', "
        "organization_id, '{}', '{}', '2025-02-03', '2025-02-01', '{}', {}, {}, 'EUR', {}, 0, {}, '{}', '{}', 1, "
        "'2025-02-03T10:00:00.000Z', local_actor_id, device_id, '{}' FROM workspace",
        id, store::document_kind_key(kind), number, customer, with_job ? "'" + job + "'" : "NULL",
        kind == store::DocumentKind::invoice ? "NULL" : "'" + last_invoice + "'", gross, gross, text,
        sha256_hex(text), s.recipient.name));
    // Remembered for the next cancellation, which has to point to an existing invoice.
    if (kind == store::DocumentKind::invoice) last_invoice = id;
    return id;
  }
  std::string pdf(const std::string& id) { return call_text("issued_document_pdf", fmt::format(R"({{"id":"{}"}})", id)); }

  std::string last_invoice;
};

// The reminder row is inserted before the first PDF request. A lookup by issued document alone
// would find it and answer with the letter, so the kind has to take part in the search.
TEST_F(IssuedDocumentPdf, IsRenderedOnceFromTheSnapshotAndAnsweredFromThenOn) {
  const std::string invoice = issue(store::DocumentKind::invoice, "RE-2025-0007", true);
  // A reminder letter names the invoice too, and is never its PDF.
  exec(fmt::format(
      "INSERT INTO case_document (id, organization_id, job_id, issued_document_id, kind, title, file_name, media_type, "
      "size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by) SELECT '{}', "
      "organization_id, '{}', '{}', 'reminder', 'Mahnung', 'Mahnung.pdf', 'application/pdf', 1, '{}', '{{}}', 1, "
      "'2025-03-01T00:00:00.000Z', '2025-03-01T00:00:00.000Z', local_actor_id, local_actor_id FROM workspace",
      op(), job, invoice, std::string(64, 'a')));

  const std::string first = pdf(invoice);
  ASSERT_TRUE(first.starts_with("ok ")) << first;
  const Json document = parsed(std::string_view(first).substr(3));
  EXPECT_EQ(document["kind"], "invoice");
  EXPECT_EQ(document["title"], "Rechnung RE-2025-0007");
  // The date in the name is the issue date, 2025-02-03, and not the day of the test run as for the
  // generated job documents.
  EXPECT_EQ(document["file_name"], "Rechnung_RE-2025-0007_2025-02-03.pdf");
  EXPECT_EQ(document["issued_document_id"], invoice);
  EXPECT_EQ(document["job_id"], job);
  // A lambda called on the spot, so that the statement and the store lock are released before the
  // next command is sent.
  const std::string snapshot_hash = [&] {
    auto guard = state_->lock_store();
    auto stmt = guard.store().connection.prepare("SELECT snapshot_sha256 FROM issued_document WHERE id = ?1").value();
    EXPECT_TRUE(stmt.bind(1, invoice));
    EXPECT_TRUE(stmt.step().value());
    return std::string(stmt.column_text(0));
  }();
  EXPECT_EQ(to_compact_text(document["source"]), fmt::format(R"({{"snapshot_sha256":"{}"}})", snapshot_hash));

  // Counted after the first call, which may write. The second call then has to return the
  // identical text and leave this number unchanged.
  const auto audit = count("audit_log");
  EXPECT_EQ(pdf(invoice), first);
  EXPECT_EQ(count("audit_log"), audit) << "the second call writes nothing";

  // Issued without a job, so the document's job_id has to come out as null rather than be taken
  // from the invoice it corrects.
  const std::string cancellation = issue(store::DocumentKind::cancellation, "ST-2025-0001", false);
  const std::string cancelled = pdf(cancellation);
  ASSERT_TRUE(cancelled.starts_with("ok ")) << cancelled;
  const Json storno = parsed(std::string_view(cancelled).substr(3));
  EXPECT_EQ(storno["kind"], "cancellation");
  EXPECT_EQ(storno["title"], "Stornorechnung ST-2025-0001");
  EXPECT_EQ(storno["job_id"], nullptr);

  // The job's id is a well-formed id but no issued document has it, so the answer is not_found. A
  // document number such as RE-1 is not an id at all and is refused for its form.
  EXPECT_EQ(pdf(job), error_of("not_found", "issued_document", "issued_document not found"));
  EXPECT_EQ(pdf("RE-1"), error_of("validation", "invalid_id", "invalid id RE-1"));
}

}  // namespace
}  // namespace korvanta::desktop

namespace korvanta::desktop {
namespace {

// Redirects the cache folder to a temporary one, so the viewer copies can be checked there and
// stay out of the user's own cache.
class OpenCaseDocument : public CaseDocumentGeneration {
 protected:
  void SetUp() override {
    CaseDocumentGeneration::SetUp();
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  }
  // The environment belongs to the whole process. Left set, the variable would point later tests
  // to a folder that goes away with this fixture.
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

  std::string open(const std::string& id) { return call_text("open_case_document", fmt::format(R"({{"id":"{}"}})", id)); }
  fs::path copies() const { return cache.path() / "app.korvanta.desktop" / "documents"; }

  TempFolder cache;
};

TEST_F(OpenCaseDocument, TheViewerCopyIsNamedByIdAndMediaTypeAndStartedWithTheDefaultHandler) {
  configure_invoicing();
  const Json pdf = generated("acceptance");
  const std::string photo = fixtures::jpeg_file(fixtures::solid(4, 4, fixtures::blue, store::images::PixelLayout::rgb));
  const std::string sha = store::store_content(dir_.path(), photo).value();
  const std::string upload = op();
  exec(fmt::format(
      "INSERT INTO case_document (id, organization_id, job_id, kind, title, file_name, media_type, size_bytes, sha256, "
      "source, version, created_at, updated_at, created_by, updated_by, archived_at) SELECT '{}', organization_id, "
      "'{}', 'upload', 'Schaden', 'Schaden.desktop', 'image/jpeg', {}, '{}', '{{}}', 2, '2025-03-01T00:00:00.000Z', "
      "'2025-03-01T00:00:00.000Z', local_actor_id, local_actor_id, '2025-03-02T00:00:00.000Z' FROM workspace",
      upload, job, photo.size(), sha));

  struct Case {
    std::string id;
    std::string file;
  } cases[] = {{pdf["id"], pdf["id"].get<std::string>() + ".pdf"}, {upload, upload + ".jpg"}};
  for (const auto& c : cases) {
    EXPECT_EQ(open(c.id), "ok null") << c.file;
    // Has to hold before back() is called, which is undefined on an empty list.
    ASSERT_FALSE(app_.opened.empty());
    EXPECT_EQ(app_.opened.back(), copies() / c.file);
    EXPECT_TRUE(fs::is_regular_file(copies() / c.file)) << c.file;
  }
  // The full size of the photo, so the copy is complete and not just an existing file.
  EXPECT_EQ(fs::file_size(copies() / (upload + ".jpg")), photo.size());
  // Opening again rewrites the copy; one that cannot be written starts no viewer.
  EXPECT_EQ(open(upload), "ok null");
  fs::remove(copies() / (upload + ".jpg"));
  // A folder at the place of the copy makes writing fail whatever the rights of the user running
  // the test. The rest of the message comes from the system, so just the start of the answer is
  // compared.
  fs::create_directory(copies() / (upload + ".jpg"));
  const auto opened = app_.opened.size();
  const std::string refused = open(upload);
  EXPECT_TRUE(refused.starts_with(R"(error {"code":"write_failed","fields":[],"kind":"io","message":")")) << refused;
  EXPECT_EQ(app_.opened.size(), opened);

  fs::remove(store::stored_file_path(dir_.path(), sha).value());
  // Clears away the folder from the previous step as well. Otherwise a write error could not be
  // told from the refusal expected here, which is about the stored file being gone.
  fs::remove(copies() / (upload + ".jpg"));
  EXPECT_EQ(open(upload), error_of("rule", "attachment_file_missing", "business rule violated: attachment_file_missing"));
  EXPECT_EQ(open(op()), error_of("not_found", "case_document", "case_document not found"));
  EXPECT_EQ(open("x"), error_of("validation", "invalid_id", "invalid id x"));
  // Still the count taken before the failed write, so none of the four refusals started a viewer.
  EXPECT_EQ(app_.opened.size(), opened);
}

}  // namespace
}  // namespace korvanta::desktop

namespace korvanta::desktop {
namespace {

// Opening for output empties an existing file first, and binary mode keeps the bytes as given. The
// tests compare hashes and sizes of these files.
void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The file dialogs are answered from app_.dialog_answers. With no answer queued a dialog counts as
// cancelled, and the command then answers "ok null".
class FileDialogCommands : public CaseDocumentGeneration {
 protected:
  // Creates the file and queues its path as a dialog answer, so call it right before the command
  // that is to pick the file.
  fs::path chosen(std::string_view name, std::string_view bytes) {
    const fs::path path = picks.path() / name;
    write_file(path, bytes);
    app_.dialog_answers.push_back(std::vector<fs::path>{path});
    return path;
  }
  std::string upload(const std::string& for_job) {
    return call_text("upload_case_document", fmt::format(R"({{"jobId":"{}"}})", for_job));
  }

  TempFolder picks;
  // Short, but enough to be recognized as a PDF where uploads are checked.
  const std::string pdf = "%PDF-1.4\n1 0 obj\n%%EOF\n";
};

TEST_F(FileDialogCommands, AnUploadIsTitledByItsNameAndRegisteredAfterTheDialog) {
  // The malformed id is refused before a dialog is shown. The next call has a good id and no
  // queued answer, so its dialog opens, is cancelled, and nothing is registered.
  EXPECT_EQ(upload("j"), error_of("validation", "invalid_id", "invalid id j"));
  EXPECT_TRUE(app_.dialogs.empty());
  EXPECT_EQ(upload(job), "ok null");
  ASSERT_EQ(app_.dialogs.size(), 1u);
  EXPECT_EQ(app_.dialogs[0].kind, FileDialogKind::Open);
  EXPECT_FALSE(app_.dialogs[0].multiple);
  EXPECT_EQ(app_.dialogs[0].title, "Datei zum Auftrag hinzufügen");
  ASSERT_EQ(app_.dialogs[0].filters.size(), 1u);
  EXPECT_EQ(app_.dialogs[0].filters[0].name, "PDF und Bilder");
  EXPECT_EQ(app_.dialogs[0].filters[0].extensions, (std::vector<std::string>{"pdf", "jpg", "jpeg", "png", "webp"}));
  EXPECT_EQ(count("case_document"), 0);

  struct Case {
    std::string name;
    std::string bytes;
    std::string title;
    std::string media_type;
  } cases[] = {
      {"Gutachten.final.pdf", pdf, "Gutachten.final", "application/pdf"},
      {"Scan", fixtures::jpeg_file(fixtures::solid(4, 4, fixtures::green, store::images::PixelLayout::rgb)), "Scan",
       "image/jpeg"},
  };
  for (const auto& c : cases) {
    chosen(c.name, c.bytes);
    const std::string answer = upload(job);
    ASSERT_TRUE(answer.starts_with("ok ")) << answer;
    const Json document = parsed(std::string_view(answer).substr(3));
    EXPECT_EQ(document["title"], c.title);
    EXPECT_EQ(document["file_name"], c.name);
    EXPECT_EQ(document["kind"], "upload");
    EXPECT_EQ(document["media_type"], c.media_type);
    EXPECT_EQ(document["sha256"], sha256_hex(c.bytes));
    EXPECT_EQ(to_compact_text(document["source"]), "{}");
  }
  const auto stored = store::read_stored_file(dir_.path(), sha256_hex(pdf), pdf.size());
  ASSERT_TRUE(stored);

  // A name that is nothing but an extension leaves an empty title. The added space gives the file
  // a hash of its own, so the check below cannot be met by the PDF uploaded before; its size is
  // one byte more.
  chosen(".pdf", pdf + " ");
  EXPECT_EQ(upload(job), error_of("validation", "validation_failed", "validation failed: title: required",
                                  R"([{"code":"required","field":"title"}])"));
  EXPECT_TRUE(store::read_stored_file(dir_.path(), sha256_hex(pdf + " "), pdf.size() + 1)) << "the file stays stored";
  chosen("Bericht.pdf", pdf);
  // Well formed, so it passes the check that stopped "j" and fails when the job is looked up.
  const std::string unknown = op();
  EXPECT_EQ(upload(unknown), error_of("not_found", "job", fmt::format("job {} not found", unknown)));
  // The lengths are given because the bytes contain zeros, at which a plain string literal would
  // be cut off.
  chosen("Bild.heic", std::string("\0\0\0\x18", 4) + "ftyp" + std::string("heic\0\0\0\0mif1", 12));
  EXPECT_EQ(upload(job), error_of("rule", "heic_not_supported", "business rule violated: heic_not_supported"));
  // Just the two uploads from the table; the empty title, the unknown job and the HEIC picture
  // added no record.
  EXPECT_EQ(count("case_document"), 2);
}

TEST_F(FileDialogCommands, SavingWritesTheCheckedBytesWhereTheUserChose) {
  chosen("Gutachten.pdf", pdf);
  const Json document = parsed(std::string_view(upload(job)).substr(3));
  const std::string id = document["id"];
  auto save = [&](const std::string& which) {
    return call_text("save_case_document", fmt::format(R"({{"id":"{}"}})", which));
  };
  // The upload above has already shown a dialog, so counts are compared with this number and not
  // with zero.
  const auto shown = app_.dialogs.size();
  EXPECT_EQ(save(id), "ok null");
  ASSERT_EQ(app_.dialogs.size(), shown + 1);
  EXPECT_EQ(app_.dialogs.back().kind, FileDialogKind::Save);
  EXPECT_EQ(app_.dialogs.back().proposed_name, "Gutachten.pdf");
  EXPECT_EQ(app_.dialogs.back().title, std::nullopt);
  EXPECT_TRUE(app_.dialogs.back().filters.empty());

  const fs::path target = picks.path() / "Kopie.pdf";
  // The old content is longer than the PDF. If saving did not cut the file to its new length, the
  // tail of this text would remain and the comparison below would fail.
  write_file(target, "an older and much longer file than the document");
  app_.dialog_answers.push_back(std::vector<fs::path>{target});
  // On success the answer is the chosen path as a JSON string, so it can be told from the null of
  // a cancelled dialog.
  EXPECT_EQ(save(id), "ok " + json_string_text(target.string()));
  std::ifstream in(target, std::ios::binary);
  std::ostringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), pdf);

  // The parent folder does not exist and is not created by saving, so the write itself fails.
  app_.dialog_answers.push_back(std::vector<fs::path>{picks.path() / "no such folder" / "x.pdf"});
  const std::string refused = save(id);
  EXPECT_TRUE(refused.starts_with(R"(error {"code":"write_failed","fields":[],"kind":"io","message":"No such file)"))
      << refused;

  // With the stored file gone, the command has to refuse before asking for a target; the unchanged
  // dialog count shows this.
  fs::remove(store::stored_file_path(dir_.path(), sha256_hex(pdf)).value());
  const auto before = app_.dialogs.size();
  EXPECT_EQ(save(id), error_of("rule", "attachment_file_missing", "business rule violated: attachment_file_missing"));
  EXPECT_EQ(app_.dialogs.size(), before) << "no dialog for a file that cannot be served";
}

// Choosing puts the file in the store and answers its hash and media type. Making it the logo is a
// separate step through the document settings, which are therefore still empty at the end.
TEST_F(FileDialogCommands, AChosenLogoIsStoredAndAnsweredButNotConfigured) {
  EXPECT_EQ(call_text("choose_logo"), "ok null");
  ASSERT_EQ(app_.dialogs.size(), 1u);
  EXPECT_EQ(app_.dialogs[0].title, "Logo auswählen");
  ASSERT_EQ(app_.dialogs[0].filters.size(), 1u);
  EXPECT_EQ(app_.dialogs[0].filters[0].name, "Bilder");
  EXPECT_EQ(app_.dialogs[0].filters[0].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "webp"}));

  const std::string png = fixtures::png_file(fixtures::solid(8, 4, fixtures::red, store::images::PixelLayout::rgba));
  const std::string expected = fmt::format(R"(ok {{"sha256":"{}","media_type":"image/png"}})", sha256_hex(png));
  chosen("logo.png", png);
  EXPECT_EQ(call_text("choose_logo"), expected);
  // The same picture under another name gives the same answer, since the hash depends on the
  // content and not on the name.
  chosen("again.png", png);
  EXPECT_EQ(call_text("choose_logo"), expected);
  EXPECT_EQ(call_text("get_document_settings"),
            R"(ok {"settings":{"logo":null,"repair_order_terms":null,"estimate_note":null},"version":null})");
  // This very PDF is accepted as a job upload; for a logo its type is refused, even though the
  // dialog's answer delivered it past the filter.
  chosen("logo.pdf", pdf);
  EXPECT_EQ(call_text("choose_logo"),
            error_of("rule", "unsupported_file_type", "business rule violated: unsupported_file_type"));
}

}  // namespace
}  // namespace korvanta::desktop
