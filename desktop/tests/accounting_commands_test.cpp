// The account mapping and the accounting export through the dispatcher, in process, on a real
// database file with documents and payments written as issuing and recording leave them.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "core/tests/accounting_support.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {
namespace {

namespace accounting = core::accounting;

// The blanks around 1400 are there on purpose: reading the mapping back gives "1400", which shows
// that saving trims the account.
constexpr std::string_view kMapping =
    R"({"revenue_account_by_tax_code":{"19":"8400"},"receivables_account":" 1400 ","payment_account_by_method":{"cash":"1000"}})";
// Covers both records of the fixture, the invoice of 10 January and the payment of 20 January.
constexpr std::string_view kJanuary =
    R"({"period_from":"2026-01-01","period_to":"2026-01-31","include_payments":true,"confirm_reexport":false})";

// GoogleTest builds the fixture anew for each test, so each one starts with a workspace holding
// one issued invoice and its payment, without a mapping or an export.
class AccountingCommands : public CommandTest {
 protected:
  AccountingCommands() {
    open_state();
    // The guard is released at the end of the constructor, before a test calls its first command.
    auto guard = state_->lock_store();
    store::create_workspace(guard.store(), {"Dellen-Doktor", "PC", "Ina Ober"}).value();
    const auto context = store::operation_context(guard.store()).value();
    auto& db = guard.store().connection;
    const Identifier customer = accounting::testing::insert_customer(db, context);
    // Amounts are in cents: 10000 net and 1900 tax make 11900, which the payment below settles in
    // full. The saved file shows them as 100,00, 19,00 and 119,00.
    const auto invoice = accounting::testing::insert_issued_document(
        db, context, customer, accounting::testing::document("RE-1", "2026-01-10", {{"19", "19.00", 10000, 1900}}));
    accounting::testing::insert_payment(db, context, invoice, 11900, "2026-01-20");
  }

  static std::string op() { return uuid_string(new_id()); }
  // The request goes in as raw JSON, not as a quoted text; the doubled braces are how fmt writes a
  // literal brace. A successful answer starts with "ok ", which callers cut off with substr(3)
  // before parsing.
  std::string execute(std::string_view op_id, std::string_view request) {
    return call_text("execute_export", fmt::format(R"({{"opId":"{}","request":{}}})", op_id, request));
  }
};

TEST_F(AccountingCommands, MappingIsNullUntilSavedThenVersioned) {
  EXPECT_EQ(call_text("get_account_mapping"), "ok null");
  EXPECT_EQ(call_text("update_account_mapping", fmt::format(R"({{"opId":"x","expectedVersion":null,"mapping":{}}})", kMapping)),
            error_of("validation", "invalid_id", "invalid id x"));
  // The empty receivables_account would break a rule too, but a missing field already fails while
  // the argument is decoded, so only that is reported.
  EXPECT_EQ(call_text("update_account_mapping",
                      fmt::format(R"({{"opId":"{}","expectedVersion":null,"mapping":{{"receivables_account":""}}}})", op())),
            bad_arg("mapping", "update_account_mapping", "missing field `revenue_account_by_tax_code`"));
  // Complete in its fields, so the rules are applied, and both broken ones come back in one
  // answer, in the message and in the details. The empty revenue map is not among them.
  EXPECT_EQ(call_text("update_account_mapping",
                      fmt::format(R"({{"opId":"{}","expectedVersion":null,"mapping":{}}})", op(),
                                  R"({"revenue_account_by_tax_code":{},"receivables_account":"","payment_account_by_method":{"paypal":"1"}})")),
            error_of("validation", "validation_failed",
                     "validation failed: receivables_account: invalid, payment_account_by_method: unknown_method",
                     R"([{"code":"invalid","field":"receivables_account"},{"code":"unknown_method","field":"payment_account_by_method"}])"));
  // A null expectedVersion stands for "nothing saved yet"; the answer is the new version.
  EXPECT_EQ(call_text("update_account_mapping", fmt::format(R"({{"opId":"{}","expectedVersion":null,"mapping":{}}})", op(), kMapping)),
            "ok 1");
  // A fresh operation id makes this a second save and not a replay. The null is compared as
  // version 0 against the stored 1, hence the conflict.
  EXPECT_EQ(call_text("update_account_mapping", fmt::format(R"({{"opId":"{}","expectedVersion":null,"mapping":{}}})", op(), kMapping)),
            error_of("conflict", "setting",
                     "setting accounting.account_mapping was modified concurrently (expected version 0, current version 1)"));
  EXPECT_EQ(call_text("get_account_mapping"),
            R"(ok {"mapping":{"revenue_account_by_tax_code":{"19":"8400"},"receivables_account":"1400",)"
            R"("payment_account_by_method":{"cash":"1000"}},"version":1})");
}

TEST_F(AccountingCommands, PreviewExecuteReplayAndHistory) {
  // Three fields are missing here, and the error names just the first of them.
  EXPECT_EQ(call_text("preview_export", R"({"request":{"period_from":"2026-01-01"}})"),
            bad_arg("request", "preview_export", "missing field `period_to`"));
  EXPECT_EQ(call_text("preview_export",
                      R"({"request":{"period_from":"2026-02-01","period_to":"2026-01-31","include_payments":true,"confirm_reexport":false}})"),
            error_of("validation", "validation_failed", "validation failed: period_to: before_period_from",
                     R"([{"code":"before_period_from","field":"period_to"}])"));

  // Without a mapping: one warning and rows without accounts.
  const Json preview = ok_text("preview_export", fmt::format(R"({{"request":{}}})", kJanuary));
  // One row for the invoice and one for the payment.
  EXPECT_EQ(preview["row_count"], 2);
  EXPECT_EQ(preview["validation"], parsed(R"({"errors":[],"warnings":[{"code":"no_account_mapping","source":null,"detail":null}]})"));
  EXPECT_EQ(preview["file_name"], "korvanta-buchungen_2026-01-01_2026-01-31.csv");
  // A preview must not record an export, or the execution below would be refused as already
  // exported.
  EXPECT_EQ(count("accounting_export"), 0);

  // Kept in a variable because the replay and the mismatch below need the same id.
  const std::string first_op = op();
  const std::string stored = execute(first_op, kJanuary);
  ASSERT_EQ(stored.substr(0, 3), "ok ");
  const Json manifest = parsed(stored.substr(3));
  // Equal hashes show that the execution stores the content the preview described.
  EXPECT_EQ(manifest["content_sha256"], preview["content_sha256"]);
  EXPECT_EQ(manifest["reexport_of"], Json::array());

  // Same id and same request: the first answer comes back unchanged. Without the replay this would
  // fail like the new id below, with records_already_exported.
  EXPECT_EQ(execute(first_op, kJanuary), stored);
  // Only include_payments differs, which is enough for the id to be refused.
  EXPECT_EQ(execute(first_op, R"({"period_from":"2026-01-01","period_to":"2026-01-31","include_payments":false,"confirm_reexport":false})"),
            error_of("rule", "idempotency_mismatch",
                     fmt::format("operation {} was already applied with a different request", first_op)));
  EXPECT_EQ(execute(op(), kJanuary), error_of("rule", "records_already_exported", "business rule violated: records_already_exported"));
  // No record of the fixture falls in February.
  EXPECT_EQ(execute(op(), R"({"period_from":"2026-02-01","period_to":"2026-02-28","include_payments":true,"confirm_reexport":false})"),
            error_of("rule", "nothing_to_export", "business rule violated: nothing_to_export"));

  // The same period goes through once the re-export is confirmed, and the new manifest names the
  // one it repeats.
  const std::string again = execute(op(), R"({"period_from":"2026-01-01","period_to":"2026-01-31","include_payments":true,"confirm_reexport":true})");
  ASSERT_EQ(again.substr(0, 3), "ok ");
  EXPECT_EQ(parsed(again.substr(3))["reexport_of"], Json::array({manifest["id"]}));
  // Newest first, and just two entries: the replay and the refused calls left none.
  EXPECT_EQ(call_text("export_history"), "ok [" + again.substr(3) + "," + stored.substr(3) + "]");
  EXPECT_EQ(call_text("execute_export", R"({"opId":"nope","request":{"period_from":"2026-01-01","period_to":"2026-01-31","include_payments":true,"confirm_reexport":true}})"),
            error_of("validation", "invalid_id", "invalid id nope"));
}

TEST_F(AccountingCommands, SaveWritesTheStoredBytesWhereTheUserChose) {
  EXPECT_EQ(call_text("save_export", R"({"id":"nope"})"), error_of("validation", "invalid_id", "invalid id nope"));
  const std::string unknown = uuid_string(new_id());
  EXPECT_EQ(call_text("save_export", fmt::format(R"({{"id":"{}"}})", unknown)),
            error_of("not_found", "accounting_export", "accounting_export not found"));
  // Both ids were refused before the user was asked for a place to save.
  EXPECT_TRUE(app_.dialogs.empty());

  const Json manifest = parsed(execute(op(), kJanuary).substr(3));
  const std::string id = manifest["id"];
  // The id is sent in upper case to show that it is parsed and not compared as text: the call gets
  // as far as the dialog.
  std::string upper = id;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

  // Cancelled: null, nothing written.
  EXPECT_EQ(call_text("save_export", fmt::format(R"({{"id":"{}"}})", upper)), "ok null");
  // No answer was queued, which the test shell treats as a cancelled dialog, yet it records what
  // was asked.
  ASSERT_EQ(app_.dialogs.size(), 1U);
  EXPECT_EQ(app_.dialogs[0].kind, FileDialogKind::Save);
  EXPECT_EQ(app_.dialogs[0].title, std::nullopt);
  EXPECT_EQ(app_.dialogs[0].proposed_name, "korvanta-buchungen_2026-01-01_2026-01-31.csv");
  ASSERT_EQ(app_.dialogs[0].filters.size(), 1U);
  EXPECT_EQ(app_.dialogs[0].filters[0].name, "CSV");
  EXPECT_EQ(app_.dialogs[0].filters[0].extensions, std::vector<std::string>{"csv"});

  // Over an existing, longer file: exactly the stored bytes, whole.
  const auto target = dir_.path() / "buchungen.csv";
  { std::ofstream(target) << std::string(5000, 'x'); }
  app_.dialog_answers.push_back(std::vector{target});
  EXPECT_EQ(call_text("save_export", fmt::format(R"({{"id":"{}"}})", id)), "ok " + json_string_text(target.string()));
  std::ostringstream read;
  // Binary mode keeps the byte order mark and the CRLF line ends as they are on disk.
  read << std::ifstream(target, std::ios::binary).rdbuf();
  const std::string saved = read.str();
  // The byte order mark needs a literal of its own: a hex escape takes in each hex digit that
  // follows, so "\xBF" joined to "Belegart" would swallow the "Be". This test saves no mapping, so
  // the account columns stay empty. The payment row leaves net and tax empty and carries 119,00 as
  // gross only.
  EXPECT_EQ(saved,
            "\xEF\xBB\xBF"
            "Belegart;Belegnummer;Belegdatum;Leistungsdatum;Kunde;USt-IdNr. Kunde;Beschreibung;Steuerschlüssel;"
            "Steuersatz %;Netto;Steuer;Brutto;Währung;Erlöskonto;Forderungskonto;Zahlungsdatum;Zahlungsart;"
            "Zahlungsreferenz;Zahlungskonto;Storniert Beleg;Auftragsnummer\r\n"
            "Rechnung;RE-1;10.01.2026;10.01.2026;Autohaus Berg;;Dach 19;19;19;100,00;19,00;119,00;EUR;;;;;;;;\r\n"
            "Zahlung;RE-1;10.01.2026;;Autohaus Berg;;Zahlung RE-1;;;;;119,00;EUR;;;20.01.2026;Bar;;;;\r\n");
  // The hash in the manifest covers the whole file, byte order mark included.
  EXPECT_EQ(sha256_hex(saved), manifest["content_sha256"]);

  // The missing parent folder is not created; the system's own error text reaches the caller.
  app_.dialog_answers.push_back(std::vector{dir_.path() / "no-such-folder" / "x.csv"});
  EXPECT_EQ(call_text("save_export", fmt::format(R"({{"id":"{}"}})", id)),
            error_of("io", "write_failed", "No such file or directory"));
}

}  // namespace
}  // namespace korvanta::desktop
