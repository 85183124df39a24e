// The check every command test makes of the answers it gets: a value against the shape its row
// declares, each difference named with its place.
#include "desktop/tests/answer_shapes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/audit_trail.hpp"
#include "store/records/customer.hpp"
#include "store/records/panel_entry.hpp"

namespace korvanta::desktop {
namespace {

// shape_of fills the catalogue while it builds the shape, so it must run before the comparison
// looks up names. The text has to be valid JSON, as value() is called on the result unchecked.
std::vector<std::string> differences_of(const store::ShapeOf shape_of, const std::string& text) {
  store::ShapeCatalogue catalogue;
  const OrderedJson shape = shape_of(catalogue);
  return shape_differences(shape, catalogue, parse_json(text).value());
}

// Each case changes a single member of a sound customer, so the expected list holds one entry at
// most, and an extra entry would show a check that reports too much.
TEST(AnswerShapes, NameEachDifferenceOfAValueFromItsShapeWithItsPlace) {
  // A customer as the back end writes it, to change one thing at a time.
  const Json customer = parse_json(
                            R"({"id":"0190a4e2-7b7c-7000-8000-000000000001","organization_id":"0190a4e2-7b7c-7000-8000-000000000002",)"
                            R"("kind":"business","company_name":"Dellen AG","first_name":null,"last_name":null,"street":null,)"
                            R"("postal_code":null,"city":null,"country_code":"DE","email":null,"phone":null,"vat_id":null,)"
                            R"("notes":null,"version":1,"created_at":"2026-03-01T10:00:00.000Z",)"
                            R"("updated_at":"2026-03-01T10:00:00.000Z","created_by":"0190a4e2-7b7c-7000-8000-000000000003",)"
                            R"("updated_by":"0190a4e2-7b7c-7000-8000-000000000003","archived_at":null})")
                            .value();
  // Works on a copy, so cases do not affect each other. A key that is not there yet is added,
  // which is how "nickname" gets in.
  const auto with = [&](const std::string& key, const Json& value) {
    Json changed = customer;
    changed[key] = value;
    return changed.dump();
  };
  const auto without = [&](const std::string& key) {
    Json changed = customer;
    changed.erase(key);
    return changed.dump();
  };
  struct Case {
    std::string value;
    std::vector<std::string> differences;
  };
  // The unchanged customer has archived_at null and the last case gives it a timestamp; both pass,
  // which covers the two sides of a nullable member. country_code is not nullable, so null is
  // refused there as no text.
  const Case cases[] = {
      {customer.dump(), {}},
      {without("email"), {"answer.email: is missing"}},
      {with("nickname", "Delli"), {"answer.nickname: is not in the shape"}},
      {with("kind", "verein"), {R"(answer.kind: is no key of CustomerKind: "verein")"}},
      {with("country_code", nullptr), {"answer.country_code: is no text (string): null"}},
      {with("id", "42"), {R"(answer.id: is no identifier: "42")"}},
      {with("created_at", "2026-03-01"), {R"(answer.created_at: is no timestamp: "2026-03-01")"}},
      {with("version", "1"), {R"(answer.version: is no integer: "1")"}},
      {with("archived_at", "2026-03-01T10:00:00.000Z"), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(differences_of(store::shape_of<store::Customer>, c.value), c.differences) << c.value;
  }
}

// Covers what a flat record cannot: picking an alternative, paths with an index, and members that
// accept any value.
TEST(AnswerShapes, HoldListsUnionsAndOpenValuesToTheirParts) {
  struct Case {
    store::ShapeOf shape;
    std::string value;
    std::vector<std::string> differences;
  };
  // "zwei" fails inside the labour form, so the place is answer.units; "gratis" matches no form,
  // so the whole value is reported at answer. In the lists, -2 passes as an integer while 1.5 does
  // not, and its place carries the index 1. The last case is an object where a list is due: one
  // difference, with nothing said about its members.
  const Case cases[] = {
      // A pricing is one of its two forms, told apart by its kind.
      {store::shape_of<store::PanelPricing>, R"({"kind":"price","amount":1500})", {}},
      {store::shape_of<store::PanelPricing>, R"({"kind":"labour","units":"2.5"})", {}},
      {store::shape_of<store::PanelPricing>, R"({"kind":"labour","units":"zwei"})",
       {R"(answer.units: is no decimal: "zwei")"}},
      {store::shape_of<store::PanelPricing>, R"({"kind":"gratis"})",
       {R"(answer: is none of the forms of PanelPricing: {"kind":"gratis"})"}},
      // Each element of a list, each member of a form in it; details are any value.
      {store::shape_of<std::vector<core::AuditEntry>>,
       R"([{"at":"t","actor":"a","version":1,"action":"created","details":{"x":[1]}},{"at":"t","actor":"a","version":-2,"action":"x","details":null}])",
       {}},
      {store::shape_of<std::vector<core::AuditEntry>>,
       R"([{"at":"t","actor":"a","version":1,"action":"created","details":null},{"at":"t","actor":"a","version":1.5,"action":"x","details":null}])",
       {"answer[1].version: is no integer: 1.5"}},
      {store::shape_of<std::vector<core::AuditEntry>>, R"({"at":"t"})", {R"(answer: is no array)"}},
  };
  // The value is printed on failure because the cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(differences_of(c.shape, c.value), c.differences) << c.value;
}

}  // namespace
}  // namespace korvanta::desktop
