// The database refuses by itself what no writer may do. Each family is a table of statements run
// against one migrated, populated database, each statement inside a savepoint that is rolled back
// afterwards, with the exact text the database answers ("" where it must be accepted).
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "store/migrate.hpp"

namespace korvanta::store {
namespace {

// "@name" in the statements stands for a 36-character identifier made from the name, so the
// tables stay readable and every id passes the length checks.
std::string expand(std::string_view sql) {
  // For example, @org1 becomes 'org1' followed by 32 hyphens, in single quotes. The same name
  // gives the same identifier wherever it is expanded, which is how the case tables refer to
  // seeded rows. A name cannot contain a hyphen, so two different names cannot end up as the same
  // identifier. Left unexpanded, @org1 would be a bind parameter to SQLite.
  std::string out;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    // The scan knows nothing of SQL quoting, so an @ inside a string literal would be replaced as
    // well. Statements written for these tests have to keep it out of their values.
    if (sql[i] != '@') {
      out += sql[i];
      continue;
    }
    // A name runs over letters, digits and underscores: @dft_open stays whole, and @act1 ends
    // before the closing parenthesis or comma behind it. The cast in the loop is needed because
    // isalnum is undefined for negative values, which a byte of a UTF-8 character can be where
    // char is signed.
    std::size_t end = i + 1;
    while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) ++end;
    std::string name(sql.substr(i + 1, end - i - 1));
    // The padding length is unsigned, so names may have at most 36 characters. A longer one would
    // wrap to a huge count and make std::string throw.
    out += "'" + name + std::string(36 - name.size(), '-') + "'";
    // The loop's own ++i then lands on the first character after the name. Setting i to end would
    // swallow that character, such as the comma after @org1.
    i = end - 1;
  }
  return out;
}

// The metadata of a fresh versioned row.
#define META "1, 'c', 'u', @act1, @act1"

// Rows go in so that a reference finds its target. The draft dft_issued starts open, is named by
// invoice inv1 and only then turns issued, because status and issued_document_id must change
// together; that leaves it at version 2 while the other versioned rows stay at 1. Invoice inv1
// totals 10000 + 1900 = 11900, inv3 is already cancelled by can3, and pay2 is already reversed by
// rev2. Organization org2 holds cus2, job2 and inv2 for the cases that cross organizations. The
// case tables rely on these states and amounts, so a change here can change expected answers
// there.
constexpr std::string_view kSeed = R"sql(
INSERT INTO organization (id, name, created_at, cloud_organization_ref) VALUES (@org1, 'Werkstatt', 'c', 'cloud-1');
INSERT INTO organization (id, name, created_at) VALUES (@org2, 'Andere', 'c');
INSERT INTO device (id, organization_id, display_name, registered_at) VALUES (@dev1, @org1, 'PC', 'c');
INSERT INTO actor (id, organization_id, kind, display_name, created_at)
  VALUES (@act1, @org1, 'local_owner', 'Ana', 'c');
INSERT INTO actor (id, organization_id, kind, display_name, created_at) VALUES (@act2, @org1, 'user', 'Ben', 'c');
INSERT INTO workspace (id, organization_id, device_id, local_actor_id, created_at)
  VALUES (@ws1, @org1, @dev1, @act1, 'c');
INSERT INTO organization_setting (organization_id, key, value, version, updated_at, updated_by)
  VALUES (@org1, 'invoicing', '{}', 1, 'u', @act1);
INSERT INTO number_sequence (organization_id, series, next_value) VALUES (@org1, 'job', 2);

INSERT INTO customer (id, organization_id, kind, last_name, country_code, version, created_at, updated_at, created_by,
  updated_by) VALUES (@cus1, @org1, 'individual', 'Kraus', 'DE', )sql" META R"sql();
INSERT INTO customer (id, organization_id, kind, company_name, country_code, version, created_at, updated_at,
  created_by, updated_by) VALUES (@cus2, @org2, 'business', 'Firma', 'AT', )sql" META R"sql();
INSERT INTO vehicle (id, organization_id, customer_id, make, vin, mileage_km, version, created_at, updated_at,
  created_by, updated_by) VALUES (@veh1, @org1, @cus1, 'VW', 'WVWZZZ1JZXW000001', 1000, )sql" META R"sql();
INSERT INTO job (id, organization_id, job_number, customer_id, vehicle_id, status, version, created_at, updated_at,
  created_by, updated_by) VALUES (@job1, @org1, 'A-1', @cus1, @veh1, 'anfrage', )sql" META R"sql();
INSERT INTO job (id, organization_id, job_number, customer_id, status, version, created_at, updated_at,
  created_by, updated_by) VALUES (@job2, @org2, 'A-2', @cus2, 'anfrage', )sql" META R"sql();
INSERT INTO employee (id, organization_id, last_name, version, created_at, updated_at, created_by, updated_by)
  VALUES (@emp1, @org1, 'Horvat', )sql" META R"sql();

INSERT INTO invoice_draft (id, organization_id, status, customer_id, job_id, lines, version, created_at, updated_at,
  created_by, updated_by) VALUES (@dft_open, @org1, 'open', @cus1, @job1, '[]', )sql" META R"sql();
INSERT INTO invoice_draft (id, organization_id, status, customer_id, lines, version, created_at, updated_at,
  created_by, updated_by) VALUES (@dft_issued, @org1, 'open', @cus1, '[{"description":"Tür"}]', )sql" META R"sql();
INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, customer_id,
  job_id, draft_id, corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, snapshot_sha256,
  config_version, issued_at, issued_by, device_id) VALUES
  (@inv1, @org1, 'invoice', 'R-1', '2024-03-01', '2024-03-01', @cus1, @job1, @dft_issued, NULL, 'EUR', 10000, 1900,
   11900, '{}', '0000000000000000000000000000000000000000000000000000000000000000', 1, 'i', @act1, @dev1),
  (@inv2, @org2, 'invoice', 'R-1', '2024-03-01', '2024-03-01', @cus2, NULL, NULL, NULL, 'EUR', 10000, 1900,
   11900, '{}', '0000000000000000000000000000000000000000000000000000000000000000', 1, 'i', @act1, @dev1),
  (@inv3, @org1, 'invoice', 'R-3', '2024-03-01', '2024-03-01', @cus1, NULL, NULL, NULL, 'EUR', 5000, 950,
   5950, '{}', '0000000000000000000000000000000000000000000000000000000000000000', 1, 'i', @act1, @dev1);
INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, customer_id,
  corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, snapshot_sha256, config_version,
  issued_at, issued_by, device_id) VALUES
  (@can3, @org1, 'cancellation', 'S-3', '2024-03-02', '2024-03-01', @cus1, @inv3, 'EUR', -5000, -950, -5950, '{}',
   '0000000000000000000000000000000000000000000000000000000000000000', 1, 'i', @act1, @dev1);
UPDATE invoice_draft SET status = 'issued', issued_document_id = @inv1, version = 2 WHERE id = @dft_issued;

INSERT INTO payment (id, organization_id, document_id, amount, method, received_on, reverses_payment_id,
  recorded_at, recorded_by, device_id) VALUES
  (@pay1, @org1, @inv1, 5000, 'cash', '2024-03-05', NULL, 'r', @act1, @dev1),
  (@pay2, @org1, @inv1, 4000, 'bank_transfer', '2024-03-06', NULL, 'r', @act1, @dev1);
INSERT INTO payment (id, organization_id, document_id, amount, method, received_on, reverses_payment_id,
  recorded_at, recorded_by, device_id) VALUES (@rev2, @org1, @inv1, -4000, 'bank_transfer', '2024-03-07', @pay2, 'r',
  @act1, @dev1);

INSERT INTO accounting_export (id, organization_id, provider, period_from, period_to, manifest, file_name, content,
  content_sha256, created_at, created_by, device_id) VALUES (@exp1, @org1, 'generic_csv', '2024-03-01', '2024-03-31',
  '{}', 'export.csv', X'6162', '0000000000000000000000000000000000000000000000000000000000000000', 'c', @act1, @dev1);
INSERT INTO accounting_export_item (export_id, source_type, source_id, reference)
  VALUES (@exp1, 'issued_document', @inv1, 'R-1');

INSERT INTO job_calculation (id, organization_id, job_id, data, version, created_at, updated_at, created_by,
  updated_by) VALUES (@calc1, @org1, @job1, '{}', )sql" META R"sql();
INSERT INTO job_calculation_revision (calculation_id, version, data, net_total, saved_at, saved_by)
  VALUES (@calc1, 1, '{}', 0, 's', @act1);
INSERT INTO attachment (id, organization_id, job_id, kind, original_name, media_type, size_bytes, sha256, version,
  created_at, updated_at, created_by, updated_by) VALUES (@att1, @org1, @job1, 'photo', 'a.jpg', 'image/jpeg', 10,
  'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', )sql" META R"sql();
INSERT INTO case_document (id, organization_id, job_id, issued_document_id, kind, title, file_name, media_type,
  size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by) VALUES
  (@cd1, @org1, @job1, NULL, 'estimate', 'KV', 'kv.pdf', 'application/pdf', 10,
   'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', '{}', )sql" META R"sql(),
  (@cd2, @org1, NULL, @inv1, 'invoice', 'R-1', 'r-1.pdf', 'application/pdf', 10,
   'cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc', '{}', )sql" META R"sql(),
  (@cd3, @org1, @job1, @inv1, 'reminder', 'Erinnerung', 'e.pdf', 'application/pdf', 10,
   'dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd', '{}', )sql" META R"sql();
INSERT INTO email_message (id, organization_id, job_id, data, sent_at, version, created_at, updated_at, created_by,
  updated_by) VALUES (@mail1, @org1, @job1, '{}', 's', )sql" META R"sql();
INSERT INTO payment_reminder (id, organization_id, invoice_id, job_id, case_document_id, level, data, version,
  created_at, updated_at, created_by, updated_by) VALUES (@rem1, @org1, @inv1, @job1, @cd3, 'reminder', '{}', )sql" META
                                   R"sql();

INSERT INTO audit_log (id, organization_id, at, actor_id, device_id, operation_id, entity_type, entity_id,
  entity_version, action, details) VALUES (@aud1, @org1, 'a', @act1, @dev1, @op1, 'customer', @cus1, 1, 'create', '{}');
INSERT INTO sync_outbox (event_id, organization_id, entity_type, entity_id, operation, entity_version,
  payload_version, payload, operation_id, actor_id, device_id, created_at, status) VALUES
  (@ev_pending, @org1, 'customer', @cus1, 'upsert', 1, 1, '{}', @op1, @act1, @dev1, 'c', 'pending'),
  (@ev_flight, @org1, 'customer', @cus1, 'upsert', 1, 1, '{}', @op1, @act1, @dev1, 'c', 'in_flight'),
  (@ev_rejected, @org1, 'customer', @cus1, 'upsert', 1, 1, '{}', @op1, @act1, @dev1, 'c', 'rejected'),
  (@ev_acked, @org1, 'customer', @cus1, 'upsert', 1, 1, '{}', @op1, @act1, @dev1, 'c', 'acked');
)sql";

// One entry of a guard table. The text may hold several statements separated by semicolons; they
// run in order until one fails, so an entry can first prepare a state and then try the forbidden
// step on it.
struct Case {
  // Owned, because a good part of the entries is put together at run time by helpers such as
  // document and payment.
  std::string sql;
  // This is a view, so it has to refer to a literal or a constexpr constant. A temporary string
  // would be gone by the time the case runs.
  std::string_view error;  // "" when the statement must be accepted
};

// Each test works on an in-memory database of its own, so a test may also make lasting changes, as
// CompactedOutboxNumbersAreNotReused does. The cases inside one test share that database and are
// kept apart by the savepoint in outcome.
class SchemaGuards : public ::testing::Test {
 protected:
  void SetUp() override {
    // The in-memory database lives and dies with this connection. NOMUTEX leaves out the
    // connection's own locking, so the connection must not be used from two threads at once.
    auto opened = Database::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    ASSERT_TRUE(opened);
    // Opening can fail, so the member starts empty and takes over the connection here. The tests
    // dereference db without asking; they can, because GoogleTest does not run a test body after a
    // fatal failure in SetUp.
    db.emplace(std::move(*opened));
    ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON"));
    auto migrated = run_migrations(*db);
    ASSERT_TRUE(migrated) << migrated.error().message();
    // The seed goes through the same expansion as the cases, so @cus1 is the same row in both. Its
    // inserts also run under the migrated checks and triggers, so a migration that tightens a rule
    // can make every test of this fixture stop here, before a single case has run.
    auto seeded = db->exec(expand(kSeed));
    ASSERT_TRUE(seeded) << seeded.error().message();
  }

  // The text the database answers, or "" when the statements are accepted; nothing stays.
  std::string outcome(std::string_view sql) {
    // EXPECT is used rather than ASSERT because a fatal assertion needs a function that returns
    // void.
    EXPECT_TRUE(db->exec("SAVEPOINT guard_case"));
    auto result = db->exec(expand(sql));
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow, or
    // the next case would nest inside it. This also works after a refused statement, provided the
    // refusal undoes that statement alone. A trigger written with RAISE(ROLLBACK) would end the
    // whole transaction and the savepoint with it, and this line would fail.
    EXPECT_TRUE(db->exec("ROLLBACK TO guard_case; RELEASE guard_case"));
    if (result) return "";
    // The tables hold the bare database text, without the "storage error: " that message() puts in
    // front of it. An error of another kind gets a prefix that no table entry has, so it appears
    // as a mismatch instead of passing for a refusal by the database.
    const auto* storage = result.error().get_if<CoreError::Storage>();
    return storage ? storage->text : "not a storage error: " + result.error().message();
  }

  // A mismatch does not end the loop, so one run reports all the entries that a schema change has
  // broken. The statement is printed as the table has it, with its @names, which makes the entry
  // easy to find.
  void expect_cases(std::span<const Case> cases) {
    for (const auto& c : cases) EXPECT_EQ(outcome(c.sql), c.error) << c.sql;
  }

  std::optional<Database> db;
};

// An update has to raise version by exactly one and leave the identifying and creation columns
// alone. From the seeded version 1 of cus1, going to 3, going to 0 and staying at 1 are refused,
// and 2 is accepted. Whoever writes to one of these tables therefore has to put version = version
// + 1 into the same UPDATE as the change itself.
TEST_F(SchemaGuards, VersionedRowsKeepIdentityAndStepByOne) {
  constexpr std::string_view customer = "customer: immutable column changed or version not incremented";
  constexpr std::string_view vehicle = "vehicle: immutable column changed or version not incremented";
  constexpr std::string_view job = "job: immutable column changed or version not incremented";
  constexpr std::string_view draft = "invoice_draft: immutable column changed or version not incremented";
  constexpr std::string_view calculation = "job_calculation: immutable column changed or version not incremented";
  constexpr std::string_view attachment = "attachment: immutable column changed or version not incremented";
  constexpr std::string_view employee = "employee: immutable column changed or version not incremented";
  // This guard has a single text for changed content and for a missing version step, so the
  // message does not tell which of the two was the cause.
  constexpr std::string_view document = "case_document: content is immutable";
  // Refused entries that do raise the version by one prove the column rule by itself, since the
  // step alone would pass. The accepted ones mark the boundary. A customer can be archived and
  // brought back, going from version 1 to 2 to 3. A vehicle can lose its customer. An attachment
  // can change caption, panel and original_name, but not job_id, size_bytes, media_type or sha256.
  // A case document can be archived, with updated_at and updated_by moving along, while its title,
  // kind, source and file data stay as they were inserted.
  const Case cases[] = {
      {"UPDATE customer SET notes = 'x' WHERE id = @cus1", customer},
      {"UPDATE customer SET version = version + 2 WHERE id = @cus1", customer},
      {"UPDATE customer SET version = version - 1 WHERE id = @cus1", customer},
      {"UPDATE customer SET version = version + 1, id = @cus9 WHERE id = @cus1", customer},
      {"UPDATE customer SET version = version + 1, organization_id = @org2 WHERE id = @cus1", customer},
      {"UPDATE customer SET version = version + 1, created_at = 'c2' WHERE id = @cus1", customer},
      {"UPDATE customer SET version = version + 1, created_by = @act2 WHERE id = @cus1", customer},
      {"UPDATE customer SET version = version + 1, notes = 'x', updated_at = 'u2', updated_by = @act2, "
       "archived_at = 'gone' WHERE id = @cus1",
       ""},
      {"UPDATE customer SET version = version + 1, archived_at = 'gone' WHERE id = @cus1; "
       "UPDATE customer SET version = version + 1, archived_at = NULL WHERE id = @cus1",
       ""},
      {"UPDATE vehicle SET color = 'rot' WHERE id = @veh1", vehicle},
      {"UPDATE vehicle SET version = version + 1, created_by = @act2 WHERE id = @veh1", vehicle},
      {"UPDATE vehicle SET version = version + 1, customer_id = NULL, archived_at = 'gone' WHERE id = @veh1", ""},
      {"UPDATE job SET status = 'besichtigung' WHERE id = @job1", job},
      {"UPDATE job SET version = version + 2, status = 'besichtigung' WHERE id = @job1", job},
      {"UPDATE job SET version = version + 1, job_number = 'A-9' WHERE id = @job1", job},
      {"UPDATE job SET version = version + 1, organization_id = @org2 WHERE id = @job1", job},
      {"UPDATE job SET version = version + 1, status = 'besichtigung' WHERE id = @job1", ""},
      {"UPDATE job SET version = version + 1, updated_by = @act2 WHERE id = @job1", ""},
      {"UPDATE job SET version = version + 1, archived_at = 'gone' WHERE id = @job1", ""},
      {"UPDATE job SET version = version + 1, claim_number = 'S-77', assigned_employee_id = @emp1 WHERE id = @job1",
       ""},
      {"UPDATE invoice_draft SET customer_notes = 'x' WHERE id = @dft_open", draft},
      {"UPDATE invoice_draft SET version = version + 1, created_at = 'c2' WHERE id = @dft_open", draft},
      {"UPDATE invoice_draft SET version = version + 1, customer_id = @cus2, job_id = NULL WHERE id = @dft_open", ""},
      {"UPDATE job_calculation SET data = '[]' WHERE id = @calc1", calculation},
      {"UPDATE job_calculation SET version = version + 1, job_id = @job2 WHERE id = @calc1", calculation},
      {"UPDATE job_calculation SET version = version + 1, data = '{\"panels\":[]}' WHERE id = @calc1", ""},
      {"UPDATE attachment SET version = version + 1, sha256 = "
       "'eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee' WHERE id = @att1",
       attachment},
      {"UPDATE attachment SET version = version + 1, size_bytes = 11 WHERE id = @att1", attachment},
      {"UPDATE attachment SET version = version + 1, media_type = 'image/png' WHERE id = @att1", attachment},
      {"UPDATE attachment SET version = version + 1, job_id = @job2 WHERE id = @att1", attachment},
      {"UPDATE attachment SET caption = 'Tür' WHERE id = @att1", attachment},
      {"UPDATE attachment SET version = version + 1, caption = 'Tür', panel = 'tuer_vl', original_name = 'b.jpg' "
       "WHERE id = @att1",
       ""},
      {"UPDATE employee SET role = 'Meister' WHERE id = @emp1", employee},
      {"UPDATE employee SET version = version + 1, id = @emp9 WHERE id = @emp1", employee},
      {"UPDATE employee SET version = version + 1, last_name = 'Novak', archived_at = 'gone' WHERE id = @emp1", ""},
      {"UPDATE case_document SET version = version + 1, title = 'Neu' WHERE id = @cd1", document},
      {"UPDATE case_document SET version = version + 1, kind = 'upload' WHERE id = @cd1", document},
      {"UPDATE case_document SET version = version + 1, source = '{\"a\":1}' WHERE id = @cd1", document},
      {"UPDATE case_document SET version = version + 1, file_name = 'x.pdf' WHERE id = @cd1", document},
      {"UPDATE case_document SET version = version + 1, size_bytes = 11 WHERE id = @cd1", document},
      // From NULL to a value is a change as well.
      {"UPDATE case_document SET version = version + 1, issued_document_id = @inv3 WHERE id = @cd1", document},
      {"UPDATE case_document SET version = version + 1, job_id = @job1 WHERE id = @cd2", document},
      {"UPDATE case_document SET archived_at = 'gone' WHERE id = @cd1", document},
      {"UPDATE case_document SET version = version + 1, archived_at = 'gone', updated_at = 'u2', updated_by = @act2 "
       "WHERE id = @cd1",
       ""},
  };
  // The order of the entries does not matter. Each one starts again from the seeded rows, which
  // are at version 1 here, so the first version + 1 in an entry gives 2.
  expect_cases(cases);
}

// Archiving first does not open the way to deletion: cus2 and cd1 are archived inside their
// entries and the DELETE that follows is still refused. The literal version = 2 satisfies the
// version guard because both rows are seeded at version 1.
TEST_F(SchemaGuards, RowsAreArchivedNotDeleted) {
  // Customer cus1 is also referenced by a vehicle, a job and invoices, so a foreign key would
  // stand in the way too. The expected text shows that the guard's answer is the one returned, and
  // it names the alternative. The two draft entries differ in the state of the draft: dft_open
  // goes, while dft_issued has become inv1 and stays.
  const Case cases[] = {
      {"DELETE FROM customer WHERE id = @cus1", "customer: rows are archived, not deleted"},
      {"UPDATE customer SET version = 2, archived_at = 'gone' WHERE id = @cus2; DELETE FROM customer WHERE id = @cus2",
       "customer: rows are archived, not deleted"},
      {"DELETE FROM vehicle WHERE id = @veh1", "vehicle: rows are archived, not deleted"},
      {"DELETE FROM job", "job: rows are archived, not deleted"},
      {"DELETE FROM job_calculation WHERE id = @calc1", "job_calculation: calculations are not deleted"},
      {"DELETE FROM attachment WHERE id = @att1", "attachment: rows are archived, not deleted"},
      {"DELETE FROM employee WHERE id = @emp1", "employee: rows are archived, not deleted"},
      {"UPDATE case_document SET version = 2, archived_at = 'gone' WHERE id = @cd1; "
       "DELETE FROM case_document WHERE id = @cd1",
       "case_document: rows are archived, not deleted"},
      // The one business row that may go: an open draft the user discards.
      {"DELETE FROM invoice_draft WHERE id = @dft_open", ""},
      {"DELETE FROM invoice_draft WHERE id = @dft_issued", "invoice_draft: issued drafts cannot be deleted"},
  };
  expect_cases(cases);
}

// The guards act per row, so an UPDATE or DELETE without a WHERE clause is refused only if the
// table holds a row. On an empty table the same statement would touch nothing and be accepted,
// which is why the seed fills each table named here.
TEST_F(SchemaGuards, HistoryIsAppendOnly) {
  // Refusal does not depend on a value changing: details is already '{}' in aud1, and sent_at =
  // sent_at writes back what is there. Sent messages are stricter than the versioned rows, since
  // even a proper step to version 2 with archived_at is turned down. The entry with two deletes
  // expects the text of the item table, because the first statement fails and the second is not
  // reached. Clearing the items first is thus no way to get rid of an export.
  const Case cases[] = {
      {"UPDATE audit_log SET details = '{}' WHERE id = @aud1", "audit_log is append-only"},
      {"DELETE FROM audit_log", "audit_log is append-only"},
      {"UPDATE job_calculation_revision SET net_total = 1", "job_calculation_revision is append-only"},
      {"DELETE FROM job_calculation_revision", "job_calculation_revision is append-only"},
      {"UPDATE accounting_export SET file_name = 'b.csv'", "accounting_export: export history is append-only"},
      {"DELETE FROM accounting_export_item; DELETE FROM accounting_export",
       "accounting_export_item: export history is append-only"},
      {"DELETE FROM accounting_export WHERE id = @exp1", "accounting_export: export history is append-only"},
      {"UPDATE accounting_export_item SET reference = 'R-2'", "accounting_export_item: export history is append-only"},
      {"UPDATE email_message SET version = 2, archived_at = 'gone' WHERE id = @mail1",
       "email_message: sent messages are immutable"},
      {"UPDATE email_message SET sent_at = sent_at", "email_message: sent messages are immutable"},
      {"DELETE FROM email_message", "email_message: sent messages are kept"},
      {"UPDATE payment_reminder SET archived_at = 'gone'", "payment_reminder: sent reminders are immutable"},
      {"DELETE FROM payment_reminder", "payment_reminder: sent reminders are kept"},
      {"UPDATE issued_document SET due_date = '2024-04-01' WHERE id = @inv3",
       "issued_document: issued documents are immutable"},
      {"DELETE FROM issued_document WHERE id = @can3", "issued_document: issued documents cannot be deleted"},
      {"UPDATE payment SET note = 'x' WHERE id = @pay1", "payment: payments are immutable; record a reversal"},
      {"DELETE FROM payment WHERE id = @rev2", "payment: payments cannot be deleted; record a reversal"},
  };
  expect_cases(cases);
}

// The version step is correct in the refused updates of issued drafts, from 2 to 3, so it is the
// frozen state that stops them and not the version guard.
TEST_F(SchemaGuards, IssuedDraftsAreFrozen) {
  // Takes dft_open through issuing. The document goes in first so that the draft has a row to
  // refer to, then a single UPDATE sets status and issued_document_id, because the CHECK wants
  // both or neither. The draft ends at version 2, and two entries append one more statement to try
  // a change after that point. The totals are 100 + 19 = 119 to satisfy the sum check on
  // documents.
  const std::string issue_open_draft =
      "INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, "
      "customer_id, draft_id, currency, net_total, tax_total, gross_total, snapshot, snapshot_sha256, config_version, "
      "issued_at, issued_by, device_id) VALUES (@inv9, @org1, 'invoice', 'R-9', '2024-03-09', '2024-03-09', @cus1, "
      "@dft_open, 'EUR', 100, 19, 119, '{}', '0000000000000000000000000000000000000000000000000000000000000000', 1, "
      "'i', @act1, @dev1); "
      "UPDATE invoice_draft SET status = 'issued', issued_document_id = @inv9, version = version + 1 "
      "WHERE id = @dft_open";
  // Setting status without a document, or a document without the status, breaks the same CHECK
  // from either side. For lines, '{}' is valid JSON of the wrong type and '[' is not JSON at all.
  // One CHECK covers both, with json_valid in front, since json_type by itself raises an error on
  // malformed text. Payment terms are tried at both ends: 0 and 365 are accepted, -1 and 366 are
  // not.
  const Case cases[] = {
      {"UPDATE invoice_draft SET version = version + 1, customer_notes = 'x' WHERE id = @dft_issued",
       "invoice_draft: issued drafts are frozen"},
      {"UPDATE invoice_draft SET version = version + 1, archived_at = 'gone' WHERE id = @dft_issued",
       "invoice_draft: issued drafts are frozen"},
      {issue_open_draft, ""},
      {issue_open_draft + "; UPDATE invoice_draft SET version = version + 1 WHERE id = @dft_open",
       "invoice_draft: issued drafts are frozen"},
      {issue_open_draft + "; DELETE FROM invoice_draft WHERE id = @dft_open",
       "invoice_draft: issued drafts cannot be deleted"},
      {"UPDATE invoice_draft SET version = version + 1, status = 'issued' WHERE id = @dft_open",
       "CHECK constraint failed: (status = 'issued') = (issued_document_id IS NOT NULL)"},
      {"UPDATE invoice_draft SET version = version + 1, issued_document_id = @inv3 WHERE id = @dft_open",
       "CHECK constraint failed: (status = 'issued') = (issued_document_id IS NOT NULL)"},
      {"UPDATE invoice_draft SET version = version + 1, lines = '{}' WHERE id = @dft_open",
       "CHECK constraint failed: json_valid(lines) AND json_type(lines) = 'array'"},
      {"UPDATE invoice_draft SET version = version + 1, lines = '[' WHERE id = @dft_open",
       "CHECK constraint failed: json_valid(lines) AND json_type(lines) = 'array'"},
      {"UPDATE invoice_draft SET version = version + 1, payment_terms_days = 366 WHERE id = @dft_open",
       "CHECK constraint failed: payment_terms_days IS NULL OR payment_terms_days BETWEEN 0 AND 365"},
      {"UPDATE invoice_draft SET version = version + 1, payment_terms_days = -1 WHERE id = @dft_open",
       "CHECK constraint failed: payment_terms_days IS NULL OR payment_terms_days BETWEEN 0 AND 365"},
      {"UPDATE invoice_draft SET version = version + 1, payment_terms_days = 0 WHERE id = @dft_open", ""},
      {"UPDATE invoice_draft SET version = version + 1, payment_terms_days = 365 WHERE id = @dft_open", ""},
  };
  // Several entries insert @inv9. They do not collide, because the savepoint takes the document
  // away again after each one.
  expect_cases(cases);
}

// The id, org, corrects and draft arguments go into the SQL as they are, so they take an @name or
// the word NULL. Kind and number are quoted here, so they are passed bare and must contain no
// single quote. The totals are not made to add up, which lets a case break the sum on purpose. The
// result still holds @names and has to pass through expand, which outcome does.
std::string document(std::string_view id, std::string_view org, std::string_view kind, std::string_view number,
                     std::string_view corrects, std::string_view draft, std::int64_t net, std::int64_t tax,
                     std::int64_t gross) {
  return "INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, "
         "customer_id, draft_id, corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, "
         "snapshot_sha256, config_version, issued_at, issued_by, device_id) VALUES (" +
         std::string(id) + ", " + std::string(org) + ", '" + std::string(kind) + "', '" + std::string(number) +
         "', '2024-03-10', '2024-03-10', @cus1, " + std::string(draft) + ", " + std::string(corrects) + ", 'EUR', " +
         std::to_string(net) + ", " + std::to_string(tax) + ", " + std::to_string(gross) +
         ", '{}', '0000000000000000000000000000000000000000000000000000000000000000', 1, 'i', @act1, @dev1)";
}

// Cancelling inv1 takes the exact negation of its three totals: -10000, -1900 and -11900. Moving
// one unit from net to tax keeps the gross, -9999 - 1901 = -11900, and is still refused, so the
// parts are compared and not just the gross.
TEST_F(SchemaGuards, IssuedDocumentsAndCancellationsMatchTheirInvoice) {
  // One text covers several causes: totals that do not negate the invoice's, a target that is
  // itself a cancellation, a target in another organization, and a target that does not exist. For
  // the last of these it comes back in place of a foreign key failure.
  constexpr std::string_view mismatch = "issued_document: cancellation does not match an invoice";
  // SQLite reports an unnamed CHECK by quoting its expression as the schema has it, line break and
  // indentation included. Reformatting this constraint in a migration therefore changes the
  // expected text.
  constexpr std::string_view kind_check =
      "CHECK constraint failed: (kind = 'invoice' AND gross_total > 0 AND corrects_document_id IS NULL)\n"
      "    OR (kind = 'cancellation' AND gross_total < 0 AND corrects_document_id IS NOT NULL)";
  // The cancellation of inv3 has the right totals and fails only on uniqueness, because can3
  // already corrects that invoice. The one with positive totals does not negate inv1 either, yet
  // the CHECK's text comes back, so which rule answers is part of what is tested. An invoice of 0,
  // 0, 0 adds up but needs a gross above zero, and 100 + 19 against 120 breaks the sum. Document
  // numbers are unique per organization: R-3 belongs to inv3 in org1 and is free in org2.
  const Case cases[] = {
      {document("@can1", "@org1", "cancellation", "S-1", "@inv1", "NULL", -10000, -1900, -11900), ""},
      {document("@can1", "@org1", "cancellation", "S-1", "@inv1", "NULL", -9999, -1901, -11900), mismatch},
      {document("@can1", "@org1", "cancellation", "S-1", "@inv1", "NULL", -10000, -1901, -11901), mismatch},
      {document("@can1", "@org1", "cancellation", "S-1", "@can3", "NULL", -5000, -950, -5950), mismatch},
      {document("@can1", "@org1", "cancellation", "S-1", "@inv2", "NULL", -10000, -1900, -11900), mismatch},
      {document("@can1", "@org1", "cancellation", "S-1", "@nothing", "NULL", -10000, -1900, -11900), mismatch},
      {document("@can1", "@org1", "cancellation", "S-1", "@inv3", "NULL", -5000, -950, -5950),
       "UNIQUE constraint failed: issued_document.corrects_document_id"},
      {document("@can1", "@org1", "cancellation", "S-1", "@inv1", "NULL", 10000, 1900, 11900), kind_check},
      {document("@can1", "@org1", "cancellation", "S-1", "NULL", "NULL", -10000, -1900, -11900), kind_check},
      {document("@inv9", "@org1", "invoice", "R-9", "NULL", "NULL", 0, 0, 0), kind_check},
      {document("@inv9", "@org1", "invoice", "R-9", "@inv1", "NULL", 100, 19, 119), kind_check},
      {document("@inv9", "@org1", "invoice", "R-9", "NULL", "NULL", 100, 19, 120),
       "CHECK constraint failed: gross_total = net_total + tax_total"},
      {document("@inv9", "@org1", "invoice", "R-9", "NULL", "@dft_issued", 100, 19, 119),
       "UNIQUE constraint failed: issued_document.draft_id"},
      {document("@inv9", "@org1", "invoice", "R-3", "NULL", "NULL", 100, 19, 119),
       "UNIQUE constraint failed: issued_document.organization_id, issued_document.document_number"},
      {document("@inv9", "@org2", "invoice", "R-3", "NULL", "NULL", 100, 19, 119), ""},
      {document("@inv9", "@org1", "invoice", "", "NULL", "NULL", 100, 19, 119),
       "CHECK constraint failed: length(document_number) > 0"},
      {"UPDATE issued_document SET id = id WHERE id = @inv1", "issued_document: issued documents are immutable"},
  };
  // The last entry assigns id to itself and shows that an issued document refuses an update even
  // when no value would change.
  expect_cases(cases);
}

// The recipient's name beside the snapshot is the snapshot's own, exactly; "" in the table below
// is an empty name, NULL none at all.
TEST_F(SchemaGuards, AnIssuedDocumentsRecipientNameIsItsSnapshots) {
  // The same text answers a wrong name, a missing name and a name the snapshot does not have, so
  // the table pairs snapshots with more than one name to try each direction.
  constexpr std::string_view differs = "issued_document: recipient name differs from the snapshot";
  // Builds an invoice with a chosen snapshot and recipient. The snapshot is put between single
  // quotes here and must contain none itself. The name is inserted as an SQL expression: a text
  // brings its own quotes, and NULL or a concatenation with char(0) can be passed as well.
  const auto issued = [](std::string_view snapshot, std::string_view name) {
    return "INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, "
           "customer_id, currency, net_total, tax_total, gross_total, snapshot, snapshot_sha256, config_version, "
           "issued_at, issued_by, device_id, recipient_name) VALUES (@inv9, @org1, 'invoice', 'R-9', '2024-03-10', "
           "'2024-03-10', @cus1, 'EUR', 100, 19, 119, '" +
           std::string(snapshot) + "', '0000000000000000000000000000000000000000000000000000000000000000', 1, 'i', "
           "@act1, @dev1, " + std::string(name) + ")";
  };
  // The street beside the name shows that the recipient's other members play no part in the
  // comparison.
  constexpr std::string_view anna = R"({"recipient":{"name":"Anna Müller","street":"Hof 2"}})";
  // Nothing is trimmed or folded: a trailing space or a u for an ü is a difference. A snapshot
  // without a name and one whose name is null both call for NULL, while an empty name calls for ''
  // and refuses NULL. The U+0000 entries catch a comparison that ends at the first zero byte,
  // which would take all three refused names for plain 'Ast' and accept them. In the entry with
  // escapes, char(9, 10, 31) supplies the tab, the newline and U+001F that the JSON spells as
  // escapes.
  const Case cases[] = {
      {issued(anna, "'Anna Müller'"), ""},
      {issued(anna, "'Anna Muller'"), differs},
      {issued(anna, "'Anna Müller '"), differs},
      {issued(anna, "NULL"), differs},
      {issued(R"({"recipient":{"name":""}})", "''"), ""},
      {issued(R"({"recipient":{"name":""}})", "NULL"), differs},
      {issued("{}", "'Anna'"), differs},
      {issued("{}", "NULL"), ""},
      {issued(R"({"recipient":{"name":null}})", "NULL"), ""},
      // The whole text counts, a U+0000 and what follows it too.
      {issued(R"({"recipient":{"name":"Ast\u0000Zweig"}})", "'Ast' || char(0) || 'Zweig'"), ""},
      {issued(R"({"recipient":{"name":"Ast\u0000Zweig"}})", "'Ast'"), differs},
      {issued(R"({"recipient":{"name":"Ast\u0000Zweig"}})", "'Ast' || char(0) || 'Ast'"), differs},
      {issued(R"({"recipient":{"name":"Ast"}})", "'Ast' || char(0)"), differs},
      {issued(R"({"recipient":{"name":"B\"N\" \\ \t\n\u001f"}})",
              "'B\"N\" \\ ' || char(9, 10, 31)"),
       ""},
      {"UPDATE issued_document SET recipient_name = 'Anna' WHERE id = @inv1",
       "issued_document: issued documents are immutable"},
  };
  expect_cases(cases);
}

// The guard compares the name as the snapshot writer wrote it with the column quoted by json_quote,
// so the two must escape every character alike; a name holding one they differ on could never be
// issued.
TEST(RecipientNameGuard, TheSnapshotWriterQuotesEveryCharacterAsJsonQuoteDoes) {
  std::string every;  // U+0000 to U+10FFFF in UTF-8, the surrogates left out
  // The string collects 128 characters of one byte, 1,920 of two, 61,440 of three and 1,048,576 of
  // four, which makes 4,382,592 bytes. Quoting them all at once takes a single query, and the
  // comparison below can still say where the first difference lies.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates have no valid UTF-8 form. Encoding them anyway would test how the two sides treat
    // malformed bytes, which is a different question from how they escape characters.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x80) {
      every += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example, U+00FC, the ü, gives 0xC0 | 3 = 0xC3 and 0x80 | 0x3C = 0xBC.
      every += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      // For example, U+20AC, the euro sign, gives 0xE2, 0x82, 0xAC: the top four bits, then two
      // groups of six.
      every += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      // For example, U+1F600 gives 0xF0, 0x9F, 0x98, 0x80: the top three bits, which are zero
      // here, then three groups of six.
      every += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  // No migrations are run, because json_quote is built into SQLite and the query reads no table.
  auto db = Database::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  ASSERT_TRUE(db);
  auto quoted = db->prepare("SELECT json_quote(?1)");
  // The text begins with U+0000, so it has to be bound with its length, which the string_view
  // carries. Handed over as a C string it would end before its first character and the test would
  // compare next to nothing.
  ASSERT_TRUE(quoted && quoted->bind(1, std::string_view(every)) && *quoted->step());
  // Text that SQLite hands out for a column belongs to the statement and does not outlast its next
  // step, reset or end, so it is copied before the comparison.
  const std::string theirs(quoted->column_text(0));
  const std::string ours = json_string_text(every);
  // With both ends given, mismatch stops where the shorter text ends. A text that is merely a
  // prefix of the other leaves one iterator at its end and the other short of it, so the check
  // below has to ask for both ends.
  const auto [at_ours, at_theirs] = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
  // A plain equality check would print both texts on failure, megabytes each. This one prints the
  // offset and up to 12 bytes from each side, enough to see the two escapes. The message is built
  // only when the check fails.
  EXPECT_TRUE(at_ours == ours.end() && at_theirs == theirs.end())
      << "first difference at byte " << (at_ours - ours.begin()) << ": "
      << std::string(at_ours, ours.end()).substr(0, 12) << " | " << std::string(at_theirs, theirs.end()).substr(0, 12);
}

// Like document, this inserts id, document and reverses as raw SQL, so they take an @name or NULL,
// and quotes method itself. The organization is always org1, so a case crosses organizations by
// naming a document of the other one, such as inv2.
std::string payment(std::string_view id, std::string_view document, std::int64_t amount, std::string_view reverses,
                    std::string_view method = "cash") {
  return "INSERT INTO payment (id, organization_id, document_id, amount, method, received_on, reverses_payment_id, "
         "recorded_at, recorded_by, device_id) VALUES (" +
         std::string(id) + ", @org1, " + std::string(document) + ", " + std::to_string(amount) + ", '" +
         std::string(method) + "', '2024-03-20', " + std::string(reverses) + ", 'r', @act1, @dev1)";
}

// Against the payment pay1 of 5000 on inv1, -5000 on the same invoice is accepted, while -4999 and
// the same amount booked on inv3 are refused. A reversal therefore takes back the whole payment,
// on the document it was made for.
TEST_F(SchemaGuards, PaymentsTargetInvoicesAndReversalsNegateTheirPayment) {
  // The guard gives this answer for a cancellation, for an invoice of another organization and for
  // an unknown id. In the last case it comes back in place of a foreign key failure.
  constexpr std::string_view not_invoice = "payment: payments must reference an invoice";
  constexpr std::string_view mismatch = "payment: reversal does not match the original payment";
  // The comparison ties the sign to the reference. For 5000 with a reversed payment the sides are
  // 1 and 0, for -5000 without one they are 0 and 1, and both combinations fail.
  constexpr std::string_view sign_check = "CHECK constraint failed: (amount > 0) = (reverses_payment_id IS NULL)";
  // The entry for rev2 shows that a reversal cannot itself be reversed. The one for pay2 has the
  // right amount and document and fails only on uniqueness, because rev2 has reversed that payment
  // already. An amount of 0 without a reference breaks the sign rule too, since 0 > 0 is false
  // while the reference is NULL, but the answer expected is the one for amount <> 0. An unlisted
  // method is refused by its own CHECK.
  const Case cases[] = {
      {payment("@pay9", "@inv1", 2500, "NULL"), ""},
      {payment("@pay9", "@can3", 2500, "NULL"), not_invoice},
      {payment("@pay9", "@inv2", 2500, "NULL"), not_invoice},
      {payment("@pay9", "@nothing", 2500, "NULL"), not_invoice},
      {payment("@pay9", "@inv1", -5000, "@pay1"), ""},
      {payment("@pay9", "@inv1", -4999, "@pay1"), mismatch},
      {payment("@pay9", "@inv3", -5000, "@pay1"), mismatch},
      {payment("@pay9", "@inv1", -4000, "@rev2"), mismatch},
      {payment("@pay9", "@inv1", -5000, "@nothing"), mismatch},
      {payment("@pay9", "@inv1", -4000, "@pay2"), "UNIQUE constraint failed: payment.reverses_payment_id"},
      {payment("@pay9", "@inv1", 5000, "@pay1"), sign_check},
      {payment("@pay9", "@inv1", -5000, "NULL"), sign_check},
      {payment("@pay9", "@inv1", 0, "NULL"), "CHECK constraint failed: amount <> 0"},
      {payment("@pay9", "@inv1", 100, "NULL", "paypal"),
       "CHECK constraint failed: method IN ('cash', 'bank_transfer', 'card_external', 'other')"},
  };
  expect_cases(cases);
}

// The rows split into two groups of columns: what happened, which is fixed once inserted, and how
// delivery is going, which the sender keeps updating. Whoever adds a column has to decide which
// group it belongs to and give it an entry here.
TEST_F(SchemaGuards, OutboxKeepsEventContentAndUnacknowledgedEvents) {
  // This guard answers as soon as a content column is named in SET, whether or not its value
  // changes: payload = payload is refused. An UPDATE that mixes the two groups, such as status
  // with created_at = created_at, is refused as a whole, so a writer must not send unchanged
  // columns along.
  constexpr std::string_view immutable = "sync_outbox: event content is immutable";
  // Rejected events count as unacknowledged as well. Of the four states seeded, acked is the one
  // in which a row may be deleted, so a cleanup has to filter on it.
  constexpr std::string_view unacked = "sync_outbox: unacknowledged events cannot be deleted";
  // The second entry has no WHERE clause and so shows that the delivery columns may be written in
  // all four states. The two inserts leave status out and differ from a valid event in one value
  // each: a payload that breaks off after the colon, and an operation other than upsert or delete.
  const Case cases[] = {
      {"UPDATE sync_outbox SET status = 'in_flight', attempts = attempts + 1 WHERE event_id = @ev_pending", ""},
      {"UPDATE sync_outbox SET next_attempt_at = 'n', last_error = 'timeout', acked_at = 'a', server_ack = 'ok'", ""},
      {"UPDATE sync_outbox SET payload = '{\"x\":1}' WHERE event_id = @ev_pending", immutable},
      {"UPDATE sync_outbox SET payload = payload WHERE event_id = @ev_pending", immutable},
      {"UPDATE sync_outbox SET status = 'acked', created_at = created_at WHERE event_id = @ev_pending", immutable},
      {"UPDATE sync_outbox SET event_id = @ev_other WHERE event_id = @ev_pending", immutable},
      {"UPDATE sync_outbox SET entity_version = 2", immutable},
      {"UPDATE sync_outbox SET operation_id = @op2", immutable},
      {"UPDATE sync_outbox SET attempts = -1", "CHECK constraint failed: attempts >= 0"},
      {"UPDATE sync_outbox SET status = 'lost'",
       "CHECK constraint failed: status IN ('pending', 'in_flight', 'acked', 'rejected')"},
      {"DELETE FROM sync_outbox WHERE event_id = @ev_pending", unacked},
      {"DELETE FROM sync_outbox WHERE event_id = @ev_flight", unacked},
      {"DELETE FROM sync_outbox WHERE event_id = @ev_rejected", unacked},
      {"DELETE FROM sync_outbox WHERE event_id = @ev_acked", ""},
      {"INSERT INTO sync_outbox (event_id, organization_id, entity_type, entity_id, operation, entity_version, "
       "payload_version, payload, operation_id, actor_id, device_id, created_at) VALUES (@ev_new, @org1, 'customer', "
       "@cus1, 'upsert', 1, 1, '{\"a\":', @op1, @act1, @dev1, 'c')",
       "CHECK constraint failed: json_valid(payload)"},
      {"INSERT INTO sync_outbox (event_id, organization_id, entity_type, entity_id, operation, entity_version, "
       "payload_version, payload, operation_id, actor_id, device_id, created_at) VALUES (@ev_new, @org1, 'customer', "
       "@cus1, 'merge', 1, 1, '{}', @op1, @act1, @dev1, 'c')",
       "CHECK constraint failed: operation IN ('upsert', 'delete')"},
  };
  expect_cases(cases);
}

// Whoever remembers the last seq seen could miss an event if a number freed by a deletion were
// given to a new row. This test deletes the newest row and checks that the next insert counts on
// from it.
TEST_F(SchemaGuards, CompactedOutboxNumbersAreNotReused) {
  // Reads the highest number among the rows present now, not the highest ever given out. After the
  // deletion below it would fall back by one until the next insert.
  auto last_seq = [&] {
    auto stmt = db->prepare("SELECT max(seq) FROM sync_outbox");
    EXPECT_TRUE(stmt && *stmt->step());
    return stmt->column_int64(0);
  };
  // The event ev_acked is the last one seeded, so the highest number is its own. The test depends
  // on that: deleting an older row would leave the maximum in place and prove nothing about reuse.
  const auto acked_seq = last_seq();
  // Shows that an acknowledged event may be set back to pending. Going through outcome matters,
  // because the change is rolled back; if it stayed, the event would be unacknowledged and the
  // DELETE on the next line would be refused.
  ASSERT_EQ(outcome("UPDATE sync_outbox SET status = 'pending' WHERE event_id = @ev_acked"), "");
  // Run directly and not through outcome, so that the deletion lasts.
  ASSERT_TRUE(db->exec(expand("DELETE FROM sync_outbox WHERE event_id = @ev_acked")));
  ASSERT_TRUE(db->exec(expand(
      "INSERT INTO sync_outbox (event_id, organization_id, entity_type, entity_id, operation, entity_version, "
      "payload_version, payload, operation_id, actor_id, device_id, created_at) VALUES (@ev_new, @org1, 'customer', "
      "@cus1, 'upsert', 2, 1, '{}', @op2, @act1, @dev1, 'c')")));
  // If the seeded events hold 1 to 4, the new one must get 5. A plain integer primary key would
  // take the highest remaining number plus one and hand out 4 again.
  EXPECT_EQ(last_seq(), acked_seq + 1);

  // The insert above named neither status nor attempts, so this reads their defaults: a new event
  // waits as pending with no attempts made.
  auto stmt = db->prepare(expand("SELECT status, attempts FROM sync_outbox WHERE event_id = @ev_new"));
  ASSERT_TRUE(stmt && *stmt->step());
  EXPECT_EQ(stmt->column_text(0), "pending");
  EXPECT_EQ(stmt->column_int64(1), 0);
}

// The updates carry version = version + 1, because the version guard would otherwise refuse them
// and the rule under test would go untried. The inserts are likewise kept valid apart from the
// value in question. A new entry should follow the same pattern, or its answer may come from a
// different rule than the one meant.
TEST_F(SchemaGuards, ColumnChecksAndUniqueness) {
  // A second workspace collides on singleton, and with the seeded one deleted the value 2 fails
  // the CHECK, so the table holds one row at most. Two lengths miss by one: the organization id
  // has 35 characters and the VIN 16. Mileage shows the typing of STRICT tables: '12' converts to
  // an integer without loss and is accepted, 'viel' and 1.5 are refused. The ids emp9 and cus9 are
  // not seeded, which gives the foreign key failures. An adjacent META is pasted into the SQL by
  // the compiler.
  const Case cases[] = {
      {"INSERT INTO workspace (id, organization_id, device_id, local_actor_id, created_at) "
       "VALUES (@ws2, @org1, @dev1, @act1, 'c')",
       "UNIQUE constraint failed: workspace.singleton"},
      {"DELETE FROM workspace; INSERT INTO workspace (id, singleton, organization_id, device_id, local_actor_id, "
       "created_at) VALUES (@ws2, 2, @org1, @dev1, @act1, 'c')",
       "CHECK constraint failed: singleton = 1"},
      {"INSERT INTO organization (id, name, created_at, cloud_organization_ref) VALUES (@org3, 'X', 'c', 'cloud-1')",
       "UNIQUE constraint failed: organization.cloud_organization_ref"},
      {"INSERT INTO organization (id, name, created_at) VALUES ('12345678-1234-1234-1234-12345678901', 'X', 'c')",
       "CHECK constraint failed: length(id) = 36"},
      {"INSERT INTO actor (id, organization_id, kind, display_name, created_at) VALUES (@act3, @org1, 'robot', 'R', "
       "'c')",
       "CHECK constraint failed: kind IN ('local_owner', 'user', 'system')"},
      {"INSERT INTO organization_setting (organization_id, key, value, version, updated_at, updated_by) "
       "VALUES (@org1, 'pdr.settings', 'not json', 1, 'u', @act1)",
       "CHECK constraint failed: json_valid(value)"},
      {"INSERT INTO number_sequence (organization_id, series, next_value) VALUES (@org1, 'invoice', 0)",
       "CHECK constraint failed: next_value >= 1"},
      {"UPDATE customer SET version = version + 1, country_code = 'DEU' WHERE id = @cus1",
       "CHECK constraint failed: length(country_code) = 2"},
      {"UPDATE customer SET version = version + 1, kind = 'company' WHERE id = @cus1",
       "CHECK constraint failed: kind IN ('individual', 'business')"},
      {"UPDATE vehicle SET version = version + 1, vin = 'WVWZZZ1JZXW00000' WHERE id = @veh1",
       "CHECK constraint failed: vin IS NULL OR length(vin) = 17"},
      {"UPDATE vehicle SET version = version + 1, mileage_km = -1 WHERE id = @veh1",
       "CHECK constraint failed: mileage_km IS NULL OR mileage_km >= 0"},
      {"UPDATE vehicle SET version = version + 1, vin = NULL, mileage_km = NULL WHERE id = @veh1", ""},
      {"UPDATE vehicle SET version = version + 1, mileage_km = '12' WHERE id = @veh1", ""},
      {"UPDATE vehicle SET version = version + 1, mileage_km = 'viel' WHERE id = @veh1",
       "cannot store TEXT value in INTEGER column vehicle.mileage_km"},
      {"UPDATE vehicle SET version = version + 1, mileage_km = 1.5 WHERE id = @veh1",
       "cannot store REAL value in INTEGER column vehicle.mileage_km"},
      {"UPDATE job SET version = version + 1, status = 'offen' WHERE id = @job1",
       "CHECK constraint failed: status IN ('anfrage', 'besichtigung', 'kalkulation', 'angebot_erstellt',\n"
       "    'freigegeben', 'eingeplant', 'in_bearbeitung', 'qualitaetskontrolle', 'abgeschlossen', 'abgerechnet',\n"
       "    'bezahlt', 'storniert')"},
      {"INSERT INTO job (id, organization_id, job_number, customer_id, status, version, created_at, updated_at, "
       "created_by, updated_by) VALUES (@job3, @org1, 'A-1', @cus1, 'anfrage', " META ")",
       "UNIQUE constraint failed: job.organization_id, job.job_number"},
      {"INSERT INTO job (id, organization_id, job_number, customer_id, status, version, created_at, updated_at, "
       "created_by, updated_by) VALUES (@job3, @org2, 'A-1', @cus2, 'anfrage', " META ")",
       ""},
      {"INSERT INTO job (id, organization_id, job_number, customer_id, status, version, created_at, updated_at, "
       "created_by, updated_by) VALUES (@job3, @org1, 'A-3', @cus1, 'anfrage', 0, 'c', 'u', @act1, @act1)",
       "CHECK constraint failed: version >= 1"},
      {"UPDATE job SET version = version + 1, deductible = -1 WHERE id = @job1",
       "CHECK constraint failed: deductible IS NULL OR deductible >= 0"},
      {"UPDATE job SET version = version + 1, deductible = 0 WHERE id = @job1", ""},
      {"UPDATE job SET version = version + 1, assigned_employee_id = @emp9 WHERE id = @job1",
       "FOREIGN KEY constraint failed"},
      {"UPDATE job SET version = version + 1, customer_id = @cus9 WHERE id = @job1", "FOREIGN KEY constraint failed"},
      {"INSERT INTO job_calculation (id, organization_id, job_id, data, version, created_at, updated_at, created_by, "
       "updated_by) VALUES (@calc2, @org1, @job1, '{}', " META ")",
       "UNIQUE constraint failed: job_calculation.job_id"},
      {"INSERT INTO job_calculation_revision (calculation_id, version, data, net_total, saved_at, saved_by) "
       "VALUES (@calc1, 1, '{}', 5, 's', @act1)",
       "UNIQUE constraint failed: job_calculation_revision.calculation_id, job_calculation_revision.version"},
      {"INSERT INTO job_calculation_revision (calculation_id, version, data, net_total, saved_at, saved_by) "
       "VALUES (@calc1, 2, '{}', 5, 's', @act1)",
       ""},
      {"INSERT INTO attachment (id, organization_id, job_id, kind, original_name, media_type, size_bytes, sha256, "
       "version, created_at, updated_at, created_by, updated_by) VALUES (@att2, @org1, @job1, 'video', 'a.mp4', "
       "'image/jpeg', 10, 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', " META ")",
       "CHECK constraint failed: kind IN ('photo')"},
      {"INSERT INTO attachment (id, organization_id, job_id, kind, original_name, media_type, size_bytes, sha256, "
       "version, created_at, updated_at, created_by, updated_by) VALUES (@att2, @org1, @job1, 'photo', 'a.gif', "
       "'image/gif', 10, 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', " META ")",
       "CHECK constraint failed: media_type IN ('image/jpeg', 'image/png', 'image/webp')"},
      {"INSERT INTO attachment (id, organization_id, job_id, kind, original_name, media_type, size_bytes, sha256, "
       "version, created_at, updated_at, created_by, updated_by) VALUES (@att2, @org1, @job1, 'photo', 'a.jpg', "
       "'image/jpeg', 0, 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', " META ")",
       "CHECK constraint failed: size_bytes > 0"},
      {"INSERT INTO attachment (id, organization_id, job_id, kind, original_name, media_type, size_bytes, sha256, "
       "version, created_at, updated_at, created_by, updated_by) VALUES (@att2, @org1, @job1, 'photo', 'a.jpg', "
       "'image/jpeg', 10, 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', " META ")",
       ""},
      {"INSERT INTO case_document (id, organization_id, kind, title, file_name, media_type, size_bytes, sha256, "
       "source, version, created_at, updated_at, created_by, updated_by) VALUES (@cd9, @org1, 'upload', 'U', 'u.pdf', "
       "'application/pdf', 10, 'eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee', '{}', " META ")",
       "CHECK constraint failed: job_id IS NOT NULL OR issued_document_id IS NOT NULL"},
      {"INSERT INTO case_document (id, organization_id, issued_document_id, kind, title, file_name, media_type, "
       "size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by) VALUES (@cd9, @org1, "
       "@inv1, 'invoice', 'R-1', 'r.pdf', 'application/pdf', 10, "
       "'eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee', '{}', " META ")",
       "UNIQUE constraint failed: case_document.issued_document_id"},
      {"INSERT INTO case_document (id, organization_id, issued_document_id, kind, title, file_name, media_type, "
       "size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by) VALUES (@cd9, @org1, "
       "@inv1, 'reminder', 'Mahnung', 'm.pdf', 'application/pdf', 10, "
       "'eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee', '{}', " META ")",
       ""},
      {"INSERT INTO case_document (id, organization_id, job_id, kind, title, file_name, media_type, size_bytes, "
       "sha256, source, version, created_at, updated_at, created_by, updated_by) VALUES (@cd9, @org1, @job1, 'letter', "
       "'L', 'l.pdf', 'application/pdf', 10, 'eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee', "
       "'{}', " META ")",
       "CHECK constraint failed: kind IN ('estimate', 'repair_order', 'invoice', 'cancellation', 'photo_report',\n"
       "    'acceptance', 'handover', 'reminder', 'upload')"},
      {"INSERT INTO email_message (id, organization_id, data, sent_at, version, created_at, updated_at, created_by, "
       "updated_by) VALUES (@mail2, @org1, '{}', 's', 2, 'c', 'u', @act1, @act1)",
       "CHECK constraint failed: version = 1"},
      {"INSERT INTO payment_reminder (id, organization_id, invoice_id, case_document_id, level, data, version, "
       "created_at, updated_at, created_by, updated_by) VALUES (@rem2, @org1, @inv1, @cd3, 'first', '{}', 2, 'c', 'u', "
       "@act1, @act1)",
       "CHECK constraint failed: version = 1"},
      {"INSERT INTO payment_reminder (id, organization_id, invoice_id, case_document_id, level, data, version, "
       "created_at, updated_at, created_by, updated_by) VALUES (@rem2, @org1, @inv1, @cd3, 'reminder', '{}', " META ")",
       "UNIQUE constraint failed: payment_reminder.invoice_id, payment_reminder.level"},
      {"INSERT INTO payment_reminder (id, organization_id, invoice_id, case_document_id, level, data, version, "
       "created_at, updated_at, created_by, updated_by) VALUES (@rem2, @org1, @inv1, @cd3, 'first', '{}', " META
       "), (@rem3, @org1, @inv1, @cd3, 'second', '{}', " META ")",
       ""},
      {"INSERT INTO payment_reminder (id, organization_id, invoice_id, case_document_id, level, data, version, "
       "created_at, updated_at, created_by, updated_by) VALUES (@rem2, @org1, @inv1, @cd3, 'third', '{}', " META ")",
       "CHECK constraint failed: level IN ('reminder', 'first', 'second')"},
      {"INSERT INTO accounting_export (id, organization_id, provider, period_from, period_to, manifest, file_name, "
       "content, content_sha256, created_at, created_by, device_id) VALUES (@exp2, @org1, 'generic_csv', "
       "'2024-04-02', '2024-04-01', '{}', 'e.csv', X'', "
       "'0000000000000000000000000000000000000000000000000000000000000000', 'c', @act1, @dev1)",
       "CHECK constraint failed: period_from <= period_to"},
      {"INSERT INTO accounting_export (id, organization_id, provider, period_from, period_to, manifest, file_name, "
       "content, content_sha256, created_at, created_by, device_id) VALUES (@exp2, @org1, 'generic_csv', "
       "'2024-04-01', '2024-04-01', '{}', 'e.csv', X'', "
       "'0000000000000000000000000000000000000000000000000000000000000000', 'c', @act1, @dev1)",
       ""},
      {"INSERT INTO accounting_export_item (export_id, source_type, source_id, reference) "
       "VALUES (@exp1, 'draft', @dft_open, 'E-1')",
       "CHECK constraint failed: source_type IN ('issued_document', 'payment')"},
  };
  // Uniqueness is tried from both sides. Job number A-1 is refused again in org1 and accepted in
  // org2. A second document of kind invoice for inv1 is refused because of cd2, while another
  // reminder for the same invoice is accepted, so that rule does not span all kinds. Level
  // reminder is taken by rem1, first and second are free. An export period of a single day passes,
  // and one that ends before it starts does not.
  expect_cases(cases);
}

// Returns a sorted set, so the comparison with the expected names does not depend on the order in
// which the migrations create them.
std::set<std::string> names_of(Database& db, std::string_view type) {
  // Names beginning with sqlite_ are SQLite's own, such as the indexes it makes for UNIQUE and
  // PRIMARY KEY constraints, and stay out of the lists below. The underscore is escaped because in
  // LIKE it would otherwise match any single character. The C++ literal doubles each backslash, so
  // SQL sees '\' as the escape character.
  auto stmt = db.prepare("SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  EXPECT_TRUE(stmt && stmt->bind(1, type));
  std::set<std::string> names;
  while (*stmt->step()) names.emplace(stmt->column_text(0));
  return names;
}

// Sets are compared for equality, so an object too many fails as well as one missing. A migration
// that adds, renames or drops a table, index or trigger has to update the matching list.
TEST_F(SchemaGuards, EveryTableIndexAndTriggerExistsUnderItsName) {
  const std::set<std::string> tables = {"organization",
                                        "device",
                                        "actor",
                                        "workspace",
                                        "organization_setting",
                                        "number_sequence",
                                        "customer",
                                        "vehicle",
                                        "job",
                                        "applied_operation",
                                        "audit_log",
                                        "sync_outbox",
                                        "invoice_draft",
                                        "issued_document",
                                        "payment",
                                        "accounting_export",
                                        "accounting_export_item",
                                        "job_calculation",
                                        "job_calculation_revision",
                                        "attachment",
                                        "case_document",
                                        "email_message",
                                        "employee",
                                        "payment_reminder",
                                        "schema_migration"};
  // Dropping a table in SQLite drops its indexes and triggers with it. A migration that rebuilds a
  // table by copying it and renaming the copy must create them again, and this list notices an
  // index that was forgotten, which queries alone would show only as slowness or as a missing
  // uniqueness rule.
  const std::set<std::string> indexes = {"customer_by_org",
                                         "vehicle_by_org",
                                         "vehicle_by_customer",
                                         "job_by_customer",
                                         "job_by_vehicle",
                                         "job_by_status",
                                         "audit_by_entity",
                                         "sync_outbox_by_status",
                                         "sync_outbox_by_entity",
                                         "invoice_draft_by_org",
                                         "invoice_draft_by_job",
                                         "issued_document_one_cancellation",
                                         "issued_document_one_per_draft",
                                         "issued_document_by_date",
                                         "issued_document_by_job",
                                         "issued_document_by_customer",
                                         "issued_document_by_kind",
                                         "payment_one_reversal",
                                         "payment_sum_by_document",
                                         "accounting_export_by_org",
                                         "accounting_export_item_by_source",
                                         "attachment_by_job",
                                         "attachment_by_sha",
                                         "case_document_by_job",
                                         "case_document_one_pdf_per_issued_document",
                                         "email_message_by_job",
                                         "employee_by_org",
                                         "job_by_employee",
                                         "payment_reminder_by_invoice",
                                         "job_by_scheduled_start",
                                         "job_by_repair_start",
                                         "job_by_repair_end",
                                         "vehicle_by_created",
                                         "job_by_created",
                                         "job_list_order",
                                         "vehicle_list_order"};
  // A lost trigger raises no error anywhere; its table simply begins to accept what it used to
  // refuse. The case tables above would notice that for the statements they try, and this list
  // does so by name for the rest.
  const std::set<std::string> triggers = {"customer_guard_update",
                                          "customer_guard_delete",
                                          "vehicle_guard_update",
                                          "vehicle_guard_delete",
                                          "job_guard_update",
                                          "job_guard_delete",
                                          "audit_log_append_only_update",
                                          "audit_log_append_only_delete",
                                          "sync_outbox_event_immutable",
                                          "sync_outbox_keep_unacked",
                                          "invoice_draft_guard_update",
                                          "invoice_draft_frozen_when_issued",
                                          "invoice_draft_keep_issued",
                                          "issued_document_immutable",
                                          "issued_document_no_delete",
                                          "issued_document_cancellation_matches",
                                          "issued_document_recipient_matches",
                                          "payment_immutable",
                                          "payment_no_delete",
                                          "payment_targets_invoice",
                                          "payment_reversal_matches",
                                          "accounting_export_immutable",
                                          "accounting_export_no_delete",
                                          "accounting_export_item_immutable",
                                          "accounting_export_item_no_delete",
                                          "job_calculation_guard_update",
                                          "job_calculation_guard_delete",
                                          "job_calculation_revision_immutable",
                                          "job_calculation_revision_no_delete",
                                          "attachment_guard_update",
                                          "attachment_guard_delete",
                                          "case_document_guard_update",
                                          "case_document_guard_delete",
                                          "email_message_no_update",
                                          "email_message_no_delete",
                                          "employee_guard_update",
                                          "employee_guard_delete",
                                          "payment_reminder_no_update",
                                          "payment_reminder_no_delete"};
  // Comparing whole sets makes GoogleTest print both on failure, so the name that differs can be
  // read off there.
  EXPECT_EQ(names_of(*db, "table"), tables);
  EXPECT_EQ(names_of(*db, "index"), indexes);
  EXPECT_EQ(names_of(*db, "trigger"), triggers);
  // The schema has no views. The first one added needs a list like the three above.
  EXPECT_TRUE(names_of(*db, "view").empty());

  // Every table is STRICT.
  auto strict = db->prepare(
      "SELECT name FROM pragma_table_list WHERE schema = 'main' AND strict = 0 "
      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  // The query looks for offenders, so passing means that it returns no row at all. SQLite's own
  // tables are filtered out because they are not STRICT and would be reported otherwise.
  ASSERT_TRUE(strict);
  // The text is fetched only when the check fails, and then step has found a row, so the message
  // names the first table that is not STRICT.
  EXPECT_FALSE(*strict->step()) << strict->column_text(0);
}

// Guards the position of each column and not just its presence. SQLite appends a column added with
// ALTER TABLE, so a new one belongs at the end of the list. A migration that rebuilds the table
// must list the columns in this same order, or an INSERT without column names or a SELECT * read
// by position would mix up values.
TEST_F(SchemaGuards, JobColumnsStandInTheOrderTheMigrationsAddedThem) {
  // The columns from damage_type on stand behind archived_at and not with the related ones further
  // up, which is what appending leads to. Sorting them by topic here would make the test fail.
  const std::vector<std::string> expected = {"id",
                                             "organization_id",
                                             "job_number",
                                             "customer_id",
                                             "vehicle_id",
                                             "status",
                                             "damage_description",
                                             "internal_notes",
                                             "scheduled_start",
                                             "completed_at",
                                             "assigned_actor_id",
                                             "version",
                                             "created_at",
                                             "updated_at",
                                             "created_by",
                                             "updated_by",
                                             "archived_at",
                                             "damage_type",
                                             "insurance_company",
                                             "insurance_policy_number",
                                             "claim_number",
                                             "deductible",
                                             "custom_reference",
                                             "repair_start",
                                             "repair_end",
                                             "repair_location",
                                             "assigned_employee_id"};
  // The cid is the column's position in the table, so ordering by it gives the declared order.
  auto stmt = db->prepare("SELECT name FROM pragma_table_info('job') ORDER BY cid");
  ASSERT_TRUE(stmt);
  // A vector and not a set as in names_of, because here the order is the thing being tested.
  std::vector<std::string> columns;
  while (*stmt->step()) columns.emplace_back(stmt->column_text(0));
  EXPECT_EQ(columns, expected);
}

}  // namespace
}  // namespace korvanta::store
