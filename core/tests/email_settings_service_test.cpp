// The e-mail settings and templates actions as the command bodies run them: on a store with a
// workspace, one transaction each.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/json.hpp"
#include "core/email/settings_service.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/ok.hpp"

namespace korvanta::core {
namespace {

using testing::error_of;
using testing::ok;

// Settings as a user might type them, with blanks and capitals in the host and a name made only of
// blanks. Fields not set here keep their defaults, which show up in the stored text as start_tls,
// null and false.
store::EmailSettings as_sent() {
  store::EmailSettings s;
  s.host = " SMTP.Dellen-Doktor.de ";
  s.port = 587;
  s.username = "werkstatt";
  s.from_address = "werkstatt@dellen-doktor.de";
  s.from_name = "  ";
  return s;
}

// Gives each test a store that already holds a workspace, and wraps the two updates in one write
// transaction per call, as the tests need a refused call to leave nothing behind.
class EmailServices : public ::testing::Test {
 protected:
  void SetUp() override {
    // The workspace has to exist before the operation context is read from the store, so these two
    // lines cannot be swapped.
    ok(store::create_workspace(db.store(), {"Dellen-Doktor", "Werkbank", "Mia Inhaberin"}));
    context = ok(store::operation_context(db.store()));
  }

  Result<std::uint64_t> update_settings(const Identifier& op, std::optional<std::uint64_t> expected,
                                        const store::EmailSettings& settings) {
    return store::write_transaction(
        db.store(), [&](store::Transaction& tx) { return email_settings_update(tx, context, op, expected, settings); });
  }
  Result<std::uint64_t> update_templates(const Identifier& op, std::optional<std::uint64_t> expected,
                                         const store::EmailTemplates& templates) {
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return email_templates_update(tx, context, op, expected, templates);
    });
  }
  // Whether a password is set is not looked up in the database: the caller supplies it and it
  // appears unchanged in the setup.
  EmailSetup setup(bool password_set = false) {
    return ok(read_email_setup(db.store(), context.organization_id, password_set));
  }

  testing::FrameDatabase db;
  store::OperationContext context;
};

TEST_F(EmailServices, AFreshWorkspaceHasNoAccountAndTheBuiltInTemplates) {
  const std::string default_entry =
      R"({"subject":"{dokument} {nummer} – {firma}","body":"Guten Tag {kunde},\n\nanbei erhalten Sie {dokument} )"
      R"({nummer} zu Ihrem Fahrzeug {fahrzeug}.\n\nMit freundlichen Grüßen\n{firma}"})";
  std::string effective;
  // These eight kinds share one default text. The upload kind follows separately because its body
  // says "das Dokument" where the others use the {dokument} placeholder.
  for (std::string_view kind : {"estimate", "repair_order", "invoice", "cancellation", "photo_report", "acceptance",
                                "handover", "reminder"}) {
    // The template text goes in as an argument, so fmt leaves its {kunde} and {nummer} alone. Each
    // entry ends with a comma, which is why the upload entry has to come last and without one.
    effective += fmt::format(R"(["{}",{}],)", kind, default_entry);
  }
  effective +=
      R"(["upload",{"subject":"{dokument} {nummer} – {firma}","body":"Guten Tag {kunde},\n\nanbei erhalten Sie )"
      R"(das Dokument {nummer} zu Ihrem Fahrzeug {fahrzeug}.\n\nMit freundlichen Grüßen\n{firma}"}])";
  // The last piece uses the json delimiter because its text contains a closing bracket followed by
  // a quote, which would end a plain raw string early.
  EXPECT_EQ(email_setup_text(setup()),
            R"({"settings":null,"version":null,"password_set":false,"templates":{"by_kind":{}},)"
            R"("templates_version":null,"effective":[)" +
                effective +
                R"(],"placeholders":[["{kunde}","Name des Kunden"],["{dokument}","Dokumentart, z. B. )"
                R"(Kostenvoranschlag"],["{nummer}","Rechnungs- bzw. Auftragsnummer"],["{auftrag}","Auftragsnummer"],)"
                R"json(["{fahrzeug}","Fahrzeug (Marke, Modell, Kennzeichen)"],["{firma}","Ihr Firmenname"]]})json");
}

TEST_F(EmailServices, SettingsAreStoredNormalisedAndHashedAsSent) {
  const Identifier op = new_id();
  EXPECT_EQ(ok(update_settings(op, std::nullopt, as_sent())), 1u);
  const auto stored = setup(true);
  ASSERT_TRUE(stored.settings.has_value());
  EXPECT_EQ(stored.settings->version, 1u);
  EXPECT_EQ(stored.settings->value.host, "smtp.dellen-doktor.de");
  // A name of blanks only is stored as no name, not as an empty one.
  EXPECT_EQ(stored.settings->value.from_name, std::nullopt);
  const std::string text = email_setup_text(stored);
  // Only the beginning is compared, since the effective templates and placeholders that follow are
  // pinned by the test above.
  EXPECT_TRUE(text.starts_with(
      R"({"settings":{"host":"smtp.dellen-doktor.de","port":587,"security":"start_tls","username":"werkstatt",)"
      R"("from_address":"werkstatt@dellen-doktor.de","from_name":null,"reply_to":null,"bcc_self":false},)"
      R"("version":1,"password_set":true,"templates":{"by_kind":{}},"templates_version":null,)"))
      << text;

  // The change carries the stored value under its key.
  const Json outbox = db.rows("SELECT payload FROM sync_outbox WHERE entity_id = 'email.settings'");
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(ok(parse_json(outbox[0]["payload"].get<std::string>()))["value"]["host"], "smtp.dellen-doktor.de");

  // The same request replays; the same settings normalised are another request.
  const auto before = db.frame_rows();
  EXPECT_EQ(ok(update_settings(op, std::nullopt, as_sent())), 1u);
  EXPECT_EQ(db.frame_rows(), before);
  store::EmailSettings normalised = as_sent();
  normalised.host = "smtp.dellen-doktor.de";
  EXPECT_EQ(error_of(update_settings(op, std::nullopt, normalised)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
  // Only the expected version differs from the first request, and 1 is in fact the current
  // version. The refusal shows that the expected version is part of what identifies a request.
  EXPECT_EQ(error_of(update_settings(op, 1, as_sent())),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
}

TEST_F(EmailServices, RefusedSettingsWriteNothingAndConflictsNameTheSetting) {
  store::EmailSettings invalid = as_sent();
  // Both faults are reported together, in the order of the fields, so the user can correct them in
  // one go.
  invalid.port = 0;
  invalid.from_address = "nein";
  const Identifier op = new_id();
  const auto before = db.frame_rows();
  EXPECT_EQ(error_of(update_settings(op, std::nullopt, invalid)),
            "validation failed: port: out_of_range, from_address: invalid");
  EXPECT_EQ(db.frame_rows(), before);
  EXPECT_FALSE(setup().settings.has_value());
  // The operation id stays free for the corrected request.
  EXPECT_EQ(ok(update_settings(op, std::nullopt, as_sent())), 1u);
  // A new id makes this a new request instead of a replay, so the version check applies. Sending
  // no version counts as expecting 0, while the stored version is 1.
  EXPECT_EQ(error_of(update_settings(new_id(), std::nullopt, as_sent())),
            "setting email.settings was modified concurrently (expected version 0, current version 1)");
  EXPECT_EQ(ok(update_settings(new_id(), 1, as_sent())), 2u);
}

TEST_F(EmailServices, TemplatesReplaceTheDefaultsOfTheirKindsOnly) {
  store::EmailTemplates templates;
  // Subject and body are both trimmed when a template is saved, unlike the body of a message,
  // which keeps its blanks.
  templates.by_kind[store::CaseDocumentKind::invoice] = {" Rechnung {nummer}\n", "Anbei.\n"};
  EXPECT_EQ(ok(update_templates(new_id(), std::nullopt, templates)), 1u);
  auto stored = setup();
  EXPECT_EQ(stored.templates.version, 1u);
  EXPECT_EQ(effective_email_template(stored.templates.value, store::CaseDocumentKind::invoice),
            (store::EmailTemplate{"Rechnung {nummer}", "Anbei."}));
  // Kinds that are not in the saved map fall back to their built-in text when they are looked up.
  EXPECT_EQ(effective_email_template(stored.templates.value, store::CaseDocumentKind::estimate),
            default_email_template(store::CaseDocumentKind::estimate));

  // Saving without the kind returns it to its default.
  EXPECT_EQ(ok(update_templates(new_id(), 1, store::EmailTemplates{})), 2u);
  stored = setup();
  EXPECT_EQ(effective_email_template(stored.templates.value, store::CaseDocumentKind::invoice),
            default_email_template(store::CaseDocumentKind::invoice));

  // The break is inside the subject, where trimming cannot remove it. Version 2 is the current
  // one, so the refusal comes from the validation and not from a conflict.
  templates.by_kind[store::CaseDocumentKind::invoice].subject = "a\nb";
  EXPECT_EQ(error_of(update_templates(new_id(), 2, templates)), "validation failed: subject: invalid");
}

TEST_F(EmailServices, AStoredValueThatNoLongerReadsFailsTheSetup) {
  ok(update_settings(new_id(), std::nullopt, as_sent()));
  // Writes past the service to get a value that it would not store itself: a host that is a
  // number.
  db.exec("UPDATE organization_setting SET value = '{\"host\":1}' WHERE key = 'email.settings'");
  // A value that does not read is an error for the whole setup. It is not treated as if no
  // settings were stored, which would hide the broken row behind an empty form.
  EXPECT_EQ(error_of(read_email_setup(db.store(), context.organization_id, false)),
            "serialization error: invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace korvanta::core
