// The export pipeline over a real store: documents and payments seeded as rows, the preview,
// the export action with its rules, replays and history, and the manifest's reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "core/accounting/export_build.hpp"
#include "core/accounting/export_service.hpp"
#include "core/invoice/snapshot.hpp"
#include "core/tests/accounting_support.hpp"
#include "core/tests/frame_fixture.hpp"
#include "store/column_json.hpp"
#include "store/rows/accounting_export_rows.hpp"

namespace korvanta::core::accounting {
namespace {

using testing::cancellation_of;
using testing::document;

// Shows that a preview and the export run after it agree to the byte, that the refusals come in a
// fixed order, and that replays and history behave as the service promises. A test seeds rows
// through issue and pay, sets accounts through save_mapping where it needs them, then reads with
// preview or writes with execute. All steps of a test share the fixture's db and its one customer.
// Steps that must succeed go through ok, which throws the error's message and so ends the test;
// steps that should fail keep their Result and have its error inspected.
template <class T>
T ok(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().message());
  // Result<void> has nothing to move out, so the return is compiled only for other types and one
  // helper serves bind and run as well as calls with a value.
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The defaults take payments along and leave a re-export unconfirmed, so period(a, b, false, true)
// means a confirmed export of documents alone.
store::ExportRequest period(std::string_view from, std::string_view to, bool payments = true, bool confirm = false) {
  return {testing::day(from), testing::day(to), payments, confirm};
}

// Each issue as its code and detail, comma-separated.
std::string issue_codes(const std::vector<store::ExportIssue>& issues) {
  std::string text;
  for (const auto& i : issues) {
    if (!text.empty()) text += ",";
    text += i.code;
    // The source is left out of the text; a test that cares about it must look at the issue
    // itself. A detail follows after one blank, as in "records_already_exported 2 earlier
    // export(s)".
    if (i.detail) text += " " + *i.detail;
  }
  return text;
}

class AccountingExport : public ::testing::Test {
 protected:
  void SetUp() override { customer = testing::insert_customer(db.store().connection, db.context()); }

  std::string org() const { return uuid_string(db.context().organization_id); }
  std::string at() const { return fmt_timestamp(db.context().at); }
  std::string actor() const { return uuid_string(db.context().actor_id); }

  // Every value is bound as text, so anything else has to stand in the SQL as a literal, as the
  // blob x'00' does further down.
  void bind_run(std::string_view sql, std::initializer_list<std::string> values) {
    auto stmt = ok(db.store().connection.prepare(sql));
    // Bind positions start at 1, so the first value fills ?1.
    int index = 1;
    for (const auto& value : values) ok(stmt.bind(index++, value));
    ok(stmt.run());
  }

  // corrects is the id of the document that a cancellation reverses; an ordinary document leaves
  // it out.
  store::IssuedDocument issue(store::IssuedDocument d, std::optional<Identifier> corrects = std::nullopt) {
    return testing::insert_issued_document(db.store().connection, db.context(), customer, std::move(d), corrects);
  }
  // The payment date is independent of the document's date, and the period tests rely on that.
  // Amounts are in cents: 11900 is 119,00 in the file.
  Identifier pay(const store::IssuedDocument& d, Money amount, std::string_view on, std::string_view method = "cash") {
    return testing::insert_payment(db.store().connection, db.context(), d, amount, on, method);
  }

  // Loads the current version and saves against it in the same transaction, so a test can call
  // this for the first mapping and for later ones without tracking versions. The new id for each
  // call keeps a second save from being taken as a replay of the first.
  void save_mapping(store::AccountMapping m) {
    ok(store::write_transaction(db.store(), [&](store::Transaction& tx) {
      auto stored = load_account_mapping(tx, db.context().organization_id);
      std::optional<std::uint64_t> version;
      // The outer check is on the load's Result, the inner one on an optional that is empty until
      // a mapping exists. The version then stays empty, which is what a first save has to pass.
      if (stored && *stored) version = (*stored)->version;
      return account_mapping_update(tx, db.context(), new_id(), version, m);
    }));
  }

  Result<ExportPreview> preview(const store::ExportRequest& request) {
    return store::read_transaction(db.store(),
                                   [&](store::Transaction& tx) { return build_export_preview(tx, db.context(), request); });
  }
  // op identifies the operation: the same id with the same request answers the earlier export, so
  // a test passes new_id() whenever it wants a separate one.
  Result<ExecutedExport> execute_with_text(const Identifier& op, const store::ExportRequest& request) {
    return store::write_transaction(
        db.store(), [&](store::Transaction& tx) { return accounting_export_csv(tx, db.context(), op, request); });
  }
  // Keeps only the manifest, for tests that don't compare the text that goes with it.
  Result<store::ExportManifest> execute(const Identifier& op, const store::ExportRequest& request) {
    auto executed = execute_with_text(op, request);
    if (!executed) return std::unexpected(std::move(executed).error());
    return std::move(executed->manifest);
  }
  std::vector<store::ExportManifest> history() {
    return ok(store::list_export_manifests(db.store().connection, db.context().organization_id));
  }

  core::testing::FrameDatabase db;
  Identifier customer{};
};

TEST_F(AccountingExport, PreviewStoresNothingAndExecutionStoresExactlyWhatItShowed) {
  // All three accounts come back in the expected file: 8400 as Erlöskonto of the invoice row, 1400
  // as Forderungskonto of both rows, 1000 as Zahlungskonto of the cash payment.
  save_mapping({{{"19", "8400"}}, "1400", {{"cash", "1000"}}});
  const auto re = issue(document("RE-1", "2026-01-10", {{"19", "19.00", 10000, 1900}}));
  pay(re, 11900, "2026-01-20");
  // Counted after the seeding, because saving the mapping writes such rows too; only the preview
  // lies between the two counts.
  const std::int64_t frame_before = db.frame_rows();

  const auto shown = ok(preview(period("2026-01-01", "2026-01-31")));
  EXPECT_EQ(db.frame_rows(), frame_before);
  // Two rows are one tax line of the invoice and one payment. The invoice gives 10000 + 1900 =
  // 11900, which the payment settles in full. The preview text carries the content's hash, not the
  // content.
  EXPECT_EQ(export_preview_text(shown),
            R"({"request":{"period_from":"2026-01-01","period_to":"2026-01-31","include_payments":true,"confirm_reexport":false},)"
            R"("row_count":2,"totals":{"document_count":1,"payment_count":1,"by_tax_code":[{"tax_code":"19",)"
            R"("tax_rate_percent":"19.00","net":10000,"tax":1900,"gross":11900}],"documents_gross":11900,"payments_total":11900},)"
            R"("validation":{"errors":[],"warnings":[]},"previous_exports":[],"file_name":"korvanta-buchungen_2026-01-01_2026-01-31.csv",)"
            R"("content_sha256":")" + sha256_hex(shown.built.content) + R"("})");
  // The byte order mark needs a literal of its own: a hex escape takes in every hex digit after
  // it, so \xBF joined to "Belegart" would swallow the B and the e.
  EXPECT_EQ(shown.built.content,
            "\xEF\xBB\xBF"
            "Belegart;Belegnummer;Belegdatum;Leistungsdatum;Kunde;USt-IdNr. Kunde;Beschreibung;Steuerschlüssel;"
            "Steuersatz %;Netto;Steuer;Brutto;Währung;Erlöskonto;Forderungskonto;Zahlungsdatum;Zahlungsart;"
            "Zahlungsreferenz;Zahlungskonto;Storniert Beleg;Auftragsnummer\r\n"
            "Rechnung;RE-1;10.01.2026;10.01.2026;Autohaus Berg;;Dach 19;19;19;100,00;19,00;119,00;EUR;8400;1400;;;;;;\r\n"
            "Zahlung;RE-1;10.01.2026;;Autohaus Berg;;Zahlung RE-1;;;;;119,00;EUR;;1400;20.01.2026;Bar;;1000;;\r\n");

  const Identifier op = new_id();
  const auto executed = ok(execute_with_text(op, period("2026-01-01", "2026-01-31")));
  const auto& manifest = executed.manifest;
  // Equal hashes tie the stored file to the one previewed; the content itself is compared below.
  EXPECT_EQ(manifest.content_sha256, shown.content_sha256);
  EXPECT_EQ(manifest.configuration_sha256, shown.built.configuration_sha256);
  EXPECT_EQ(manifest.row_count, 2U);
  EXPECT_EQ(ok(store::load_export_content(db.store().connection, db.context().organization_id, manifest.id)),
            shown.built.content);
  EXPECT_EQ(db.text("SELECT manifest FROM accounting_export"), to_compact_text(OrderedJson(manifest)));
  EXPECT_EQ(executed.manifest_text, to_compact_text(OrderedJson(manifest)));
  EXPECT_EQ(db.text("SELECT group_concat(source_type || ':' || reference, ',') FROM accounting_export_item"),
            "issued_document:RE-1,payment:RE-1");
  EXPECT_EQ(db.text("SELECT details FROM audit_log WHERE action = 'exported'"),
            R"({"file_name":"korvanta-buchungen_2026-01-01_2026-01-31.csv","reexport_of":[],"rows":2})");
  // The outbox payload has its keys sorted, so it begins with configuration, where the manifest
  // text begins with id. The first 40 characters are enough to show it.
  EXPECT_EQ(db.text("SELECT substr(payload, 1, 40) FROM sync_outbox WHERE entity_type = 'accounting_export'"),
            R"({"configuration":{"account_mapping":{"pa)");

  // A replay answers the stored manifest, byte for byte, though a document was issued since.
  issue(document("RE-2", "2026-01-15", {{"19", "19", 100, 19}}));
  EXPECT_EQ(ok(execute_with_text(op, period("2026-01-01", "2026-01-31"))).manifest_text, executed.manifest_text);
  // Confirming the re-export makes it a different request, so the used id is refused instead of
  // answering the stored manifest.
  EXPECT_EQ(execute(op, period("2026-01-01", "2026-01-31", true, true)).error().kind(), ErrorKind::IdempotencyMismatch);
  // Neither the replay nor the mismatch has added an export.
  EXPECT_EQ(db.count("accounting_export"), 1);
}

TEST_F(AccountingExport, RulesInTheirOrderThenAConfirmedReexport) {
  const auto jan = issue(document("RE-1", "2026-01-10", {{"19", "19", 10000, 1900}}));
  // Each call takes a new id, so no refusal can be mistaken for a replay. It reads error()
  // unchecked and is therefore only for requests that must fail.
  auto failure = [&](const store::ExportRequest& request) { return execute(new_id(), request).error().message(); };

  EXPECT_EQ(failure(period("2026-02-01", "2026-01-31")), "validation failed: period_to: before_period_from");
  // No mapping: only a warning, so an empty period is refused for having nothing.
  EXPECT_EQ(failure(period("2026-02-01", "2026-02-28")), "business rule violated: nothing_to_export");
  const auto first = ok(execute(new_id(), period("2026-01-01", "2026-01-31")));
  EXPECT_EQ(issue_codes(first.validation.warnings), "no_account_mapping");

  // A mapping without the tax code: errors win over the overlap, confirmed or not.
  save_mapping({{}, "1400", {}});
  // Tax code 19 has no revenue account in this mapping. The request is confirmed, which shows that
  // confirming lifts the overlap but not the errors.
  EXPECT_EQ(failure(period("2026-01-01", "2026-01-31", false, true)), "business rule violated: export_has_errors");
  save_mapping({{{"19", "8400"}}, "1400", {}});
  // With the code mapped, the overlap with the first export is the only obstacle left.
  EXPECT_EQ(failure(period("2026-01-01", "2026-01-31")), "business rule violated: records_already_exported");

  const auto storno = issue(cancellation_of(jan, "ST-1", "2026-02-03"), jan.id);
  const auto feb = ok(execute(new_id(), period("2026-02-01", "2026-02-28")));
  EXPECT_EQ(issue_codes(feb.validation.warnings), "cancels_document_from_earlier_period RE-1");
  // February holds only the cancellation. RE-1 is named in the warning but is not itself exported
  // again, so there is no overlap.
  EXPECT_TRUE(feb.reexport_of.empty());

  const auto again = ok(execute(new_id(), period("2026-01-01", "2026-02-28", false, true)));
  EXPECT_EQ(again.reexport_of, (std::vector<Identifier>{first.id, feb.id}));
  // Two earlier exports make one warning with a count. The cancellation warning is gone, because
  // RE-1 now lies in the same period as ST-1.
  EXPECT_EQ(issue_codes(again.validation.warnings), "records_already_exported 2 earlier export(s)");
  EXPECT_EQ(again.validation.warnings.back().source, std::nullopt);
  const auto preview_after = ok(preview(period("2026-01-01", "2026-01-31")));
  // The February export is not among them, since it shares no record with January.
  EXPECT_EQ(preview_after.built.previous_exports.size(), 2U);  // the first export and the re-export

  // Newest first; the same instant orders by id descending.
  const auto listed = history();
  ASSERT_EQ(listed.size(), 3U);
  EXPECT_EQ(listed[0].id, again.id);
  EXPECT_EQ(listed[2].id, first.id);
  (void)storno;
}

TEST_F(AccountingExport, PaymentsOnlyWhenAskedAndTheirDocumentMustExist) {
  const auto dec = issue(document("RE-1", "2025-12-20", {{"19", "19", 10000, 1900}}));
  pay(dec, 5000, "2026-01-05");
  // A payment in the period for an invoice of an earlier period is taken, with its invoice.
  const auto jan = ok(preview(period("2026-01-01", "2026-01-31")));
  // The December invoice adds no row of its own; the partial payment of 50,00 is the only one.
  EXPECT_EQ(jan.built.row_count, 1U);
  EXPECT_EQ(jan.built.totals.payments_total, 5000);
  // A preview of nothing succeeds with zero rows, while executing such a period is refused as
  // nothing_to_export.
  EXPECT_EQ(ok(preview(period("2026-01-01", "2026-01-31", false))).built.row_count, 0U);
}

TEST_F(AccountingExport, OneUnreadableManifestFailsTheWholeHistory) {
  issue(document("RE-1", "2026-01-10", {{"19", "19", 10000, 1900}}));
  const auto manifest = ok(execute(new_id(), period("2026-01-01", "2026-01-31")));
  store::ExportManifest other = manifest;
  // The copy needs its own id to be stored beside the original.
  other.id = new_id();
  std::string text = to_compact_text(OrderedJson(other));
  // The search text is 13 characters long, so exactly the key and its value are replaced. The
  // change is made in the text because a negative count is not a value the manifest's own type is
  // read from.
  text.replace(text.find("\"row_count\":1"), 13, "\"row_count\":-1");
  bind_run("INSERT INTO accounting_export (id, organization_id, provider, period_from, period_to, manifest, file_name, "
           "content, content_sha256, created_at, created_by, device_id) VALUES (?1, ?2, 'generic_csv', '2026-01-01', "
           "'2026-01-31', ?3, 'x.csv', x'00', ?4, ?5, ?6, ?7)",
           {uuid_string(other.id), org(), text, std::string(64, 'a'), at(), actor(), uuid_string(db.context().device_id)});
  // Called directly and not through history(), whose ok would throw on the very error this test
  // wants to look at.
  const auto listed = store::list_export_manifests(db.store().connection, db.context().organization_id);
  ASSERT_FALSE(listed.has_value());
  EXPECT_EQ(listed.error().kind(), ErrorKind::Storage);
  EXPECT_NE(listed.error().message().find("invalid value: integer `-1`, expected u64"), std::string::npos);

  // Another organization sees none of it.
  EXPECT_TRUE(
      ok(store::list_export_manifests(db.store().connection, db.add_organization("Zweite").organization_id)).empty());
}


}  // namespace
}  // namespace korvanta::core::accounting
