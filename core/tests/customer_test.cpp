// Customers: normalisation and validation, the JSON forms, and the three write actions with their
// idempotency, version, archive and open-job rules.
#include "core/customer_service.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "core/customer_rules.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

using store::CustomerData;
using store::CustomerKind;
using testing::field_errors_of;
using testing::with;
using testing::refusal_of;
using testing::repeated;

// Reads the argument without cleaning it: blanks and letter case stay as sent until
// validate_customer_data normalises them.
CustomerData data_of(std::string_view text) { return testing::read_argument(text, store::read_record_data<store::Customer>); }

// The least an individual needs to pass: kind, last name and country. A blank name makes the same
// helper produce data that fails with last_name required.
CustomerData individual(std::string last_name) {
  CustomerData data;
  data.kind = CustomerKind::individual;
  data.last_name = std::move(last_name);
  data.country_code = "DE";
  return data;
}

// ---- Validation -----------------------------------------------------------------------------

struct NormalisationCase {
  const char* name;
  std::string argument;
  // Checks the one field the case is about.
  std::function<void(const CustomerData&)> check;
};

// The forms differ by field: the e-mail is lower-cased beyond ASCII, so "Ä" becomes "ä"; the VAT
// id loses its inner blanks, " de 123 456 789 " giving "DE123456789"; the phone number is only
// trimmed and keeps its brackets and slashes.
TEST(CustomerValidation, NormalisesEveryFieldAsItPasses) {
  const std::vector<NormalisationCase> cases = {
      {"trimmed last name, empty country becomes DE, company kept for an individual",
       R"({"kind":"individual","last_name":"  Muster \t","company_name":" Muster GmbH ","country_code":""})",
       [](const CustomerData& d) {
         EXPECT_EQ(d.last_name, "Muster");
         EXPECT_EQ(d.company_name, "Muster GmbH");
         // An empty country falls back to DE during validation. A missing or null one never gets
         // that far, because reading already refuses it.
         EXPECT_EQ(d.country_code, "DE");
       }},
      {"blank-only optional texts become absent",
       R"({"kind":"individual","last_name":"M","first_name":" ","street":"\u00a0","postal_code":"","city":"\u3000",)"
       R"("phone":" \n","notes":"  ","email":" ","vat_id":" ","country_code":"DE"})",
       [](const CustomerData& d) {
         // Blank includes the no-break space and the ideographic space, and an empty text is
         // treated alike. All of these end as absent instead of as an empty string.
         EXPECT_EQ(d.first_name, std::nullopt);
         EXPECT_EQ(d.street, std::nullopt);
         EXPECT_EQ(d.postal_code, std::nullopt);
         EXPECT_EQ(d.city, std::nullopt);
         EXPECT_EQ(d.phone, std::nullopt);
         EXPECT_EQ(d.notes, std::nullopt);
         EXPECT_EQ(d.email, std::nullopt);
         EXPECT_EQ(d.vat_id, std::nullopt);
       }},
      {"country code trimmed and upper-cased in ASCII",
       R"({"kind":"individual","last_name":"M","country_code":" de "})",
       [](const CustomerData& d) { EXPECT_EQ(d.country_code, "DE"); }},
      {"e-mail trimmed and lower-cased beyond ASCII",
       R"({"kind":"individual","last_name":"M","country_code":"DE","email":"  Max.ÄRGER@Example.COM "})",
       [](const CustomerData& d) { EXPECT_EQ(d.email, "max.ärger@example.com"); }},
      {"VAT id without inner blanks, upper-cased",
       R"({"kind":"individual","last_name":"M","country_code":"DE","vat_id":" de 123 456 789 "})",
       [](const CustomerData& d) { EXPECT_EQ(d.vat_id, "DE123456789"); }},
      {"phone kept in its own form",
       R"({"kind":"individual","last_name":"M","country_code":"DE","phone":" +49 (0) 30 / 123-45 "})",
       [](const CustomerData& d) { EXPECT_EQ(d.phone, "+49 (0) 30 / 123-45"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The normalised data is the returned value; the argument itself is not what the checks look
    // at.
    auto valid = validate_customer_data(data_of(c.argument));
    ASSERT_TRUE(valid) << valid.error().message();
    c.check(*valid);
  }
}

struct RuleCase {
  const char* name;
  CustomerData data;
  // The complete list in order; an empty list means the data passes.
  FieldErrors errors;
};

// Comparing whole lists also catches an extra or misplaced error. The boundary cases show that
// lengths are taken after trimming and in characters, that a country is two ASCII letters, that a
// VAT id of 14 characters passes while 15 fails, and that an e-mail needs text before the @, a dot
// somewhere after it and no blank.
TEST(CustomerValidation, ReportsEveryRuleInItsOrder) {
  // Shared by all cases; each one changes a copy, so the cases do not depend on each other.
  const CustomerData base = individual("Muster");
  const std::vector<RuleCase> cases = {
      {"business without company name (blanks only), last name absent",
       with(base, [](auto& d) { d.kind = CustomerKind::business; d.company_name = "   "; d.last_name.reset(); }),
       {{"company_name", "required"}}},
      {"individual without last name", with(base, [](auto& d) { d.last_name = " "; }), {{"last_name", "required"}}},
      {"one-letter country", with(base, [](auto& d) { d.country_code = "D"; }), {{"country_code", "invalid"}}},
      {"three-letter country", with(base, [](auto& d) { d.country_code = "DEU"; }), {{"country_code", "invalid"}}},
      {"country with a digit", with(base, [](auto& d) { d.country_code = "D1"; }), {{"country_code", "invalid"}}},
      {"country with an umlaut", with(base, [](auto& d) { d.country_code = "DÄ"; }), {{"country_code", "invalid"}}},
      {"e-mail without @", with(base, [](auto& d) { d.email = "max.example.com"; }), {{"email", "invalid"}}},
      {"e-mail starting with @", with(base, [](auto& d) { d.email = "@example.com"; }), {{"email", "invalid"}}},
      {"e-mail without . after @", with(base, [](auto& d) { d.email = "max.m@example"; }), {{"email", "invalid"}}},
      {"e-mail with a blank inside", with(base, [](auto& d) { d.email = "max m@example.com"; }), {{"email", "invalid"}}},
      {"e-mail with . right after @ passes", with(base, [](auto& d) { d.email = "max@.com"; }), {}},
      {"e-mail with a second @ and a final . passes", with(base, [](auto& d) { d.email = "a@b@c."; }), {}},
      {"VAT id with a hyphen", with(base, [](auto& d) { d.vat_id = "DE-123456789"; }), {{"vat_id", "invalid"}}},
      {"VAT id with a digit second", with(base, [](auto& d) { d.vat_id = "D1234567"; }), {{"vat_id", "invalid"}}},
      {"VAT id of three characters", with(base, [](auto& d) { d.vat_id = "DE1"; }), {{"vat_id", "invalid"}}},
      {"VAT id of fifteen characters", with(base, [](auto& d) { d.vat_id = "DE1234567890123"; }), {{"vat_id", "invalid"}}},
      {"VAT id of fourteen characters passes", with(base, [](auto& d) { d.vat_id = "DE123456789012"; }), {}},
      {"VAT id with a letter outside ASCII", with(base, [](auto& d) { d.vat_id = "DEÄ23456"; }), {{"vat_id", "invalid"}}},
      {"street of 200 characters passes", with(base, [](auto& d) { d.street = repeated("a", 200); }), {}},
      {"street of 200 two-byte characters passes", with(base, [](auto& d) { d.street = repeated("ä", 200); }), {}},
      {"street of 201 characters", with(base, [](auto& d) { d.street = repeated("a", 201); }), {{"street", "too_long"}}},
      {"blanks around a 200-character name do not count",
       with(base, [](auto& d) { d.last_name = "  " + repeated("a", 200) + "  "; }), {}},
      {"postal code of 21 characters", with(base, [](auto& d) { d.postal_code = repeated("1", 21); }),
       {{"postal_code", "too_long"}}},
      {"notes of 10000 characters pass", with(base, [](auto& d) { d.notes = repeated("n", 10000); }), {}},
      {"notes of 10001 characters", with(base, [](auto& d) { d.notes = repeated("n", 10001); }), {{"notes", "too_long"}}},
      {"every too_long field in its order",
       with(base,
            [](auto& d) {
              // The chain gives seven fields 201 characters each, one over their limit of 200. The
              // e-mail gets its real value in the next statement.
              d.phone = d.email = d.city = d.street = d.last_name = d.first_name = d.company_name = repeated("x", 201);
              // 195 characters plus the 6 of "@b.com" make 201. The address is well formed, so
              // too_long is its only error and no invalid mixes into the list.
              d.email = repeated("x", 195) + "@b.com";
              d.notes = repeated("x", 10001);
              // One over the limit of 20. Postal code and notes have limits of their own and are
              // reported after the fields limited to 200.
              d.postal_code = repeated("x", 21);
            }),
       {{"company_name", "too_long"}, {"first_name", "too_long"}, {"last_name", "too_long"}, {"street", "too_long"},
        {"city", "too_long"}, {"email", "too_long"}, {"phone", "too_long"}, {"postal_code", "too_long"},
        {"notes", "too_long"}}},
      {"all failures of one call at once",
       with(base,
            [](auto& d) {
              // The company name is absent, which becomes an error once the kind is business; the
              // last name of the base no longer matters.
              d.kind = CustomerKind::business;
              d.country_code = "D";
              d.email = "nomail";
              d.vat_id = "D";
              // Set last and also reported last: required and invalid errors come before the
              // too_long ones, so the city follows the VAT id.
              d.city = repeated("c", 201);
            }),
       {{"company_name", "required"}, {"country_code", "invalid"}, {"email", "invalid"}, {"vat_id", "invalid"},
        {"city", "too_long"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field_errors_of(validate_customer_data(c.data)), c.errors);
  }
}

TEST(CustomerValidation, ReportsTheDisplayTextOfTheFailure) {
  auto result = validate_customer_data(with(individual(" "), [](auto& d) { d.email = "x"; }));
  ASSERT_FALSE(result);
  // Each error reads as field and code, and several are joined by commas in the order of the list.
  EXPECT_EQ(result.error().message(), "validation failed: last_name: required, email: invalid");
}

TEST(CustomerDisplayName, NamesTheFirmOrThePerson) {
  EXPECT_EQ(customer_display_name(with(individual("Muster"), [](auto& d) { d.first_name = "Max"; })), "Max Muster");
  // With one part of the name absent, the other stands alone, without a joining blank.
  EXPECT_EQ(customer_display_name(with(individual("Muster"), [](auto& d) { d.last_name.reset(); d.first_name = "Max"; })),
            "Max");
  EXPECT_EQ(customer_display_name(individual("Muster")), "Muster");
  // A business is named by its company only. Without one the name is empty and does not fall back
  // to the last name, though validation would refuse such data.
  EXPECT_EQ(customer_display_name(with(individual("Muster"), [](auto& d) { d.kind = CustomerKind::business; })), "");
  EXPECT_EQ(customer_display_name(with(individual("Muster"), [](auto& d) {
              d.kind = CustomerKind::business;
              d.company_name = "Dellen AG";
            })),
            "Dellen AG");
}

// ---- JSON forms -----------------------------------------------------------------------------

TEST(CustomerArgument, ReadsTheObjectAndTheArrayFormAlike) {
  // A null, a missing optional key and an unknown key all read without complaint; the first two
  // both mean absent, the last is ignored.
  const CustomerData object = data_of(
      R"({"kind":"business","company_name":" Dellen AG","country_code":"de","email":null,"unknown":[1,2]})");
  // The array form goes by position: kind, company, first name, last name, street, postal code,
  // city, country, e-mail, phone, VAT id, notes. The country is therefore the eighth of twelve.
  const CustomerData array =
      data_of(R"(["business"," Dellen AG",null,null,null,null,null,"de",null,null,null,null])");
  EXPECT_EQ(object, array);
  EXPECT_EQ(object.company_name, " Dellen AG");  // taken as sent
  EXPECT_EQ(object.country_code, "de");
  EXPECT_EQ(object.email, std::nullopt);
}

// Kind and country are the required keys, and when both are missing the kind is reported. An array
// must have exactly twelve elements: eleven and thirteen are refused with different texts, so a
// shorter array does not mean absent values at the end.
TEST(CustomerArgument, RefusesWhatIsNoCustomerData) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"kind":"individual","last_name":"M"})", "missing field `country_code`"},
      {R"({"last_name":"M"})", "missing field `kind`"},
      {R"({"kind":"company","country_code":"DE"})", "unknown variant `company`, expected `individual` or `business`"},
      {R"({"kind":"individual","country_code":"DE","city":7})", "invalid type: integer `7`, expected a string"},
      {R"({"kind":"individual","country_code":null})", "invalid type: null, expected a string"},
      {R"(["individual",null,null,"M",null,null,null,"DE",null,null,null])",
       "invalid length 11, expected struct CustomerData with 12 elements"},
      {R"(["individual",null,null,"M",null,null,null,"DE",null,null,null,null,null])",
       "invalid length 13, expected fewer elements in array"},
      {R"("individual")", "invalid type: string \"individual\", expected struct CustomerData"},
  };
  for (const auto& [argument, refusal] : cases) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(refusal_of(argument, store::read_record_data<store::Customer>), refusal);
  }
}

// Fixed ids and a fixed instant make the written text predictable. The new meta starts at version
// 1 with equal created and updated stamps, and one actor in both roles.
store::Customer sample_customer() {
  return store::Customer{
      .id = *parse_identifier("0190a0b0-c0d0-7abc-8def-000000000001"),
      .organization_id = *parse_identifier("0190a0b0-c0d0-7abc-8def-000000000002"),
      .data = individual("Muster"),
      .meta = new_record_meta(*parse_timestamp("2026-01-31T08:15:00.123Z"),
                              *parse_identifier("0190a0b0-c0d0-7abc-8def-000000000003")),
  };
}

// Must match sample_customer byte for byte. The customer's own fields lie flat between
// organization_id and version instead of in a nested object, and absent ones are written as null.
constexpr std::string_view kSampleText =
    R"({"id":"0190a0b0-c0d0-7abc-8def-000000000001","organization_id":"0190a0b0-c0d0-7abc-8def-000000000002",)"
    R"("kind":"individual","company_name":null,"first_name":null,"last_name":"Muster","street":null,)"
    R"("postal_code":null,"city":null,"country_code":"DE","email":null,"phone":null,"vat_id":null,"notes":null,)"
    R"("version":1,"created_at":"2026-01-31T08:15:00.123Z","updated_at":"2026-01-31T08:15:00.123Z",)"
    R"("created_by":"0190a0b0-c0d0-7abc-8def-000000000003","updated_by":"0190a0b0-c0d0-7abc-8def-000000000003",)"
    R"("archived_at":null})";

TEST(CustomerJson, WritesEveryKeyInDeclaredOrderAndReadsItBack) {
  const store::Customer customer = sample_customer();
  EXPECT_EQ(store::record_text(customer), kSampleText);
  // Reads the constant, not the text just written, so a shared mistake in writer and reader would
  // still show.
  auto parsed = from_json_text<store::Customer>(kSampleText);
  ASSERT_TRUE(parsed) << parsed.error().text();
  EXPECT_EQ(*parsed, customer);
}

// Sorted keys give the same text for the same data whatever order it arrived in. The blanks and
// the lower-case country are kept, so this value describes the request and not the stored record.
TEST(CustomerJson, CanonicalValueHoldsTheDataAsReceived) {
  const Json value =
      store::data_value<store::Customer>(data_of(R"({"kind":"business","company_name":" A ","country_code":"de"})"));
  EXPECT_EQ(to_compact_text(value),
            R"({"city":null,"company_name":" A ","country_code":"de","email":null,"first_name":null,"kind":"business",)"
            R"("last_name":null,"notes":null,"phone":null,"postal_code":null,"street":null,"vat_id":null})");
}

TEST(CustomerJson, AStoredTextThatDoesNotReadIsRefusedWithItsPlace) {
  auto parsed = from_json_text<store::Customer>(R"({"id":"0190a0b0-c0d0-7abc-8def-000000000001"})");
  ASSERT_FALSE(parsed);
  // The position is where the object ends without the key: the id member and the opening brace
  // fill 44 characters, so the closing brace is column 45.
  EXPECT_EQ(parsed.error().text(), "missing field `organization_id` at line 1 column 45");
  // Columns count from 1. The appended blank is at size + 1 and the offending "x" at size + 2.
  EXPECT_EQ(from_json_text<store::Customer>(std::string(kSampleText) + " x").error().text(),
            fmt::format("trailing characters at line 1 column {}", kSampleText.size() + 2));
}


// ---- Actions --------------------------------------------------------------------------------

using testing::FrameDatabase;
using testing::in_write_transaction;

// Each helper runs one action in a write transaction of its own, so a test sees the state an
// action left behind, including after a refusal.
class CustomerActions : public ::testing::Test {
 protected:
  Result<store::Customer> create(const Identifier& op, CustomerData data) { return create_in(db.context(), op, std::move(data)); }
  // Takes the context as a parameter so a test can act for another organization. The data is moved
  // inside the callback, which therefore relies on running once per call.
  Result<store::Customer> create_in(const store::OperationContext& context, const Identifier& op, CustomerData data) {
    return in_write_transaction(db, [&](store::Transaction& tx) { return customer_create(tx, context, op, std::move(data)); });
  }
  Result<store::Customer> update(const Identifier& op, const Identifier& id, std::uint64_t version, CustomerData data) {
    return in_write_transaction(
        db, [&](store::Transaction& tx) { return customer_update(tx, db.context(), op, id, version, std::move(data)); });
  }
  // Without a context the database's own is used; passing one lets a test archive at a later
  // instant.
  Result<store::Customer> set_archived(const Identifier& op, const Identifier& id, std::uint64_t version, bool archived,
                                       std::optional<store::OperationContext> context = std::nullopt) {
    return in_write_transaction(db, [&](store::Transaction& tx) {
      return customer_set_archived(tx, context.value_or(db.context()), op, id, version, archived);
    });
  }
  // Throws because ASSERT macros return without a value and cannot be used in a function that
  // returns a customer. The exception fails the test with the action's message.
  store::Customer created(CustomerData data = individual("Muster")) {
    auto customer = create(new_id(), std::move(data));
    if (!customer) throw std::runtime_error(customer.error().message());
    return *customer;
  }

  FrameDatabase db;
};

TEST_F(CustomerActions, CreateStoresTheNormalisedRecordWithOneAuditEntryAndOneOutboxEvent) {
  const Identifier op = new_id();
  auto customer = create(op, data_of(R"({"kind":"individual","last_name":" Muster ","email":"MAX@X.DE","country_code":""})"));
  ASSERT_TRUE(customer) << customer.error().message();
  EXPECT_EQ(customer->data.last_name, "Muster");
  EXPECT_EQ(customer->data.email, "max@x.de");
  EXPECT_EQ(customer->meta.version, 1u);
  EXPECT_EQ(customer->meta.created_at, db.context().at);
  EXPECT_EQ(customer->meta.updated_by, db.context().actor_id);
  EXPECT_EQ(customer->organization_id, db.context().organization_id);

  const Json audit = testing::audit_of(db, customer->id);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]["entity_type"], "customer");
  EXPECT_EQ(audit[0]["action"], "created");
  // The details column holds the JSON text null for a creation, not a missing value.
  EXPECT_EQ(audit[0]["details"], "null");
  EXPECT_EQ(audit[0]["entity_version"], 1);
  EXPECT_EQ(audit[0]["operation_id"], uuid_string(op));
  const Json outbox = testing::outbox_of(db, customer->id);
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0]["operation"], "upsert");
  // Converting the ordered form to Json sorts the keys, so the outbox payload and the stored
  // result below hold the same record in two key orders.
  EXPECT_EQ(outbox[0]["payload"], to_compact_text(Json(OrderedJson(*customer))));
  // This text is the record in declared order, kept with the operation so that a repeat can be
  // answered without looking at the customer's current state.
  EXPECT_EQ(db.text("SELECT result FROM applied_operation"), store::record_text(*customer));
}

TEST_F(CustomerActions, ARepeatedOperationAnswersTheStoredRecordAndWritesNothing) {
  const Identifier op = new_id();
  auto first = create(op, individual("Muster"));
  ASSERT_TRUE(first);
  // The customer changes meanwhile; the replay still answers what the operation answered then.
  ASSERT_TRUE(update(new_id(), first->id, 1, individual("Neu")));
  const auto before = db.frame_rows();
  // Same id and same data as the first call, although the customer is now at version 2 under
  // another name.
  auto again = create(op, individual("Muster"));
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(db.frame_rows(), before);
  EXPECT_EQ(db.count("customer"), 1);
}

TEST_F(CustomerActions, AnOperationIdUsedOtherwiseIsAMismatch) {
  const Identifier op = new_id();
  auto first = create(op, individual("Muster"));
  ASSERT_TRUE(first);
  // The organization really exists, so the case tests the operation id and not a missing
  // organization.
  const auto other_org = db.add_organization("Andere Werkstatt");
  const std::string mismatch =
      fmt::format("operation {} was already applied with a different request", uuid_string(op));
  // The actions run while this list is built, in the order written. Each reuses op with one
  // difference: the data, the action or the organization. An operation id is thus bound to all
  // three, and a blank that trimming would remove already counts.
  const std::vector<std::pair<std::string, Result<store::Customer>>> cases = {
      {"one more blank in a name", create(op, individual("Muster "))},
      {"another action", update(op, first->id, 1, individual("Muster"))},
      {"another organization", create_in(other_org, op, individual("Muster"))},
  };
  for (const auto& [name, result] : cases) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::IdempotencyMismatch);
    EXPECT_EQ(result.error().message(), mismatch);
  }
  EXPECT_EQ(db.count("customer"), 1);
}

TEST_F(CustomerActions, AFailedCreateLeavesNothingAndItsOperationIdFree) {
  const Identifier op = new_id();
  auto failed = create(op, individual(" "));
  EXPECT_EQ(field_errors_of(failed), (FieldErrors{{"last_name", "required"}}));
  // Neither count can be negative, so a sum of zero means that both are zero.
  EXPECT_EQ(db.frame_rows() + db.count("customer"), 0);
  // The failed attempt was not recorded under op, so the corrected request may use the same id
  // instead of being a mismatch.
  EXPECT_TRUE(create(op, individual("Muster")));
}

TEST_F(CustomerActions, UpdateChecksVersionThenArchiveThenData) {
  const store::Customer customer = created();
  // Archiving raises the version to 2, so the next call, which expects 1, is stale.
  ASSERT_TRUE(set_archived(new_id(), customer.id, 1, true));
  const auto before = db.frame_rows();

  // Stale version, archived customer and blank name together: only the version conflict is
  // reported.
  auto stale = update(new_id(), customer.id, 1, individual(" "));
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message(), fmt::format("customer {} was modified concurrently (expected version 1, current "
                                                 "version 2)",
                                                 uuid_string(customer.id)));
  // With the right version the archive rule comes next and still hides the blank name.
  auto archived = update(new_id(), customer.id, 2, individual(" "));
  ASSERT_FALSE(archived);
  EXPECT_EQ(archived.error().message(), "business rule violated: customer_archived");
  EXPECT_EQ(db.frame_rows(), before);

  ASSERT_TRUE(set_archived(new_id(), customer.id, 2, false));
  // Restoring made it version 3, so this update expects 3 and leaves 4. Neither refused update had
  // raised the version.
  auto updated = update(new_id(), customer.id, 3, with(individual("Neu"), [](auto& d) { d.city = " Köln "; }));
  ASSERT_TRUE(updated) << updated.error().message();
  EXPECT_EQ(updated->meta.version, 4u);
  EXPECT_EQ(updated->data.city, "Köln");
  EXPECT_EQ(updated->meta.created_at, customer.meta.created_at);
  EXPECT_EQ(testing::audit_of(db, customer.id).back()["action"], "updated");
}

TEST_F(CustomerActions, UpdateReplacesEveryFieldAndKnowsOnlyItsOrganization) {
  const store::Customer customer = created(with(individual("Muster"), [](auto& d) { d.city = "Köln"; }));
  // Changing the kind applies the rules of the new kind, so the missing company name is now an
  // error. The refusal keeps version 1, which the next update expects.
  auto business = update(new_id(), customer.id, 1, with(individual("Muster"), [](auto& d) { d.kind = CustomerKind::business; }));
  EXPECT_EQ(field_errors_of(business), (FieldErrors{{"company_name", "required"}}));
  auto replaced = update(new_id(), customer.id, 1, individual("Muster"));
  ASSERT_TRUE(replaced);
  // An update replaces the data as a whole: a field left out is cleared, not kept from before.
  EXPECT_EQ(replaced->data.city, std::nullopt);

  const auto other_org = db.add_organization("Andere Werkstatt");
  auto foreign = in_write_transaction(db, [&](store::Transaction& tx) {
    // Version 2 is current, so the organization is the only thing that does not fit. The answer is
    // the same not found as for an id that does not exist.
    return customer_update(tx, other_org, new_id(), customer.id, 2, individual("X"));
  });
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().message(), fmt::format("customer {} not found", uuid_string(customer.id)));
}

TEST_F(CustomerActions, ArchivingIsRefusedWhileAJobIsOpen) {
  using store::JobStatus;
  // A paid and a cancelled job together do not keep the customer from being archived.
  const store::Customer closed = created();
  testing::insert_job(db, db.context(), {.customer_id = closed.id, .status = JobStatus::bezahlt});
  testing::insert_job(db, db.context(), {.customer_id = closed.id, .status = JobStatus::storniert});
  EXPECT_TRUE(set_archived(new_id(), closed.id, 1, true));

  // The finished and the invoiced job still count as open, and so does an archived one: the status
  // decides, not the archive mark.
  for (const auto status : {JobStatus::anfrage, JobStatus::abgeschlossen, JobStatus::abgerechnet}) {
    for (const bool archived_job : {false, true}) {
      SCOPED_TRACE(fmt::format("{} archived {}", store::job_status_key(status), archived_job));
      // A new customer for each combination, so the job inserted next is the only one that can
      // cause the refusal.
      const store::Customer open = created();
      testing::insert_job(db, db.context(), {.customer_id = open.id, .status = status, .archived = archived_job});
      auto refused = set_archived(new_id(), open.id, 1, true);
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().message(), "business rule violated: customer_has_open_jobs");
      // Restoring never looks at jobs.
      EXPECT_TRUE(set_archived(new_id(), open.id, 1, false));
    }
  }
}

TEST_F(CustomerActions, ArchivingTwiceRaisesTheVersionTwiceAndMovesTheInstant) {
  const store::Customer customer = created();
  auto first = set_archived(new_id(), customer.id, 1, true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->meta.archived_at, db.context().at);
  store::OperationContext later = db.context();
  // One minute later than the first archiving, which makes a moved instant distinguishable from
  // one that was kept.
  later.at = Timestamp::from_millis(later.at.millis + 60000);
  auto second = set_archived(new_id(), customer.id, 2, true, later);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->meta.version, 3u);
  // Archiving an archived customer is a full write: it takes the new instant instead of keeping
  // the first.
  EXPECT_EQ(second->meta.archived_at, later.at);
  EXPECT_EQ(second->meta.updated_at, later.at);
  // Runs at the context's original instant, earlier than the last change, and succeeds: the
  // version guards the order of writes, not the clock.
  auto restored = set_archived(new_id(), customer.id, 3, false);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->meta.archived_at, std::nullopt);
  // Archiving and restoring touch only the meta part; the customer's data comes through all four
  // versions unchanged.
  EXPECT_EQ(restored->data, customer.data);

  std::vector<std::string> actions;
  for (const auto& entry : testing::audit_of(db, customer.id)) actions.push_back(entry["action"]);
  EXPECT_EQ(actions, (std::vector<std::string>{"created", "archived", "archived", "restored"}));
  // One event per write: the creation, two archivings and the restore, matching the four audit
  // entries.
  EXPECT_EQ(testing::outbox_of(db, customer.id).size(), 4u);
}

}  // namespace
}  // namespace korvanta::core
