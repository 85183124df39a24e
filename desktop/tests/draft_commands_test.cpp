// The draft commands through the real dispatcher table, on a database file of the test's own: the
// arguments refused before a body runs, the texts of their errors, and the answers to the byte.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/identifier.hpp"
#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// Returns the id with its JSON quotes, so callers paste it into the arguments without adding any.
// Each call makes a new id; a test that wants to replay an operation has to keep the text.
std::string op() { return json_string_text(uuid_string(new_id())); }

// Adds one customer to the workspace, because a draft refers to a customer by id.
class DraftCommands : public CommandTest {
 protected:
  void SetUp() override {
    open_workspace();
    // Goes through the real command, so it leaves one applied operation behind, which later counts
    // must include.
    customer_ = ok_text("create_customer", R"({"opId":)" + op() +
                                               R"(,"data":{"kind":"individual","first_name":"Anna","last_name":"Maier","country_code":"DE"}})")
                    ["id"];
  }

  // Builds the data argument. The default line is written as an array, which is accepted in place
  // of an object with named fields. Text in rest goes in before the closing brace and so has to
  // begin with a comma.
  std::string data(std::string_view lines = R"([["Dach","1",null,25000,"0","S19"]])", std::string_view rest = "") {
    return fmt::format(R"({{"customer_id":"{}","lines":{}{}}})", customer_, lines, rest);
  }

  std::string customer_;
};

TEST_F(DraftCommands, ArgumentsThatCannotBeReadAreRefusedBeforeTheBody) {
  struct Case {
    const char* what;
    std::string command;
    std::string args;
    std::string answer;
  };
  // 65536 is one more than a u16 holds, so it fails while the data is read. The quantity is
  // refused for being a JSON number, since decimals are expected as text. The ids "abc" and "d"
  // are readable strings and fail later, as identifiers, with a validation error instead of an
  // argument error.
  const Case cases[] = {
      {"terms beyond 16 bits", "create_draft", R"({"opId":)" + op() + R"(,"data":)" + data("[]", R"(,"payment_terms_days":65536)") + "}",
       bad_arg("data", "create_draft", "invalid value: integer `65536`, expected u16")},
      {"a quantity as a number", "create_draft",
       R"({"opId":)" + op() + R"(,"data":)" + data(R"([{"description":"D","quantity":1,"unit_price":1,"discount_percent":"0","tax_code":"S"}])") + "}",
       bad_arg("data", "create_draft", "invalid type: integer `1`, expected a Decimal type representing a fixed-point number")},
      {"a customer id that is no UUID", "create_draft", R"({"opId":)" + op() + R"(,"data":{"customer_id":"c","lines":[]}})",
       bad_arg("data", "create_draft", "UUID parsing failed: invalid length: expected length 32 for simple format, found 1")},
      {"a bad operation id", "update_draft", R"({"opId":"abc","id":"d","version":1,"data":)" + data() + "}",
       error_of("validation", "invalid_id", "invalid id abc")},
      {"a bad draft id", "discard_draft", R"({"opId":)" + op() + R"(,"id":"d","version":1})",
       error_of("validation", "invalid_id", "invalid id d")},
      {"a version as a string", "discard_draft", R"({"opId":)" + op() + R"(,"id":"d","version":"1"})",
       bad_arg("version", "discard_draft", "invalid type: string \"1\", expected i64")},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.args), c.answer) << c.what;
  EXPECT_EQ(count("applied_operation"), 1);  // the customer's
}

// Follows one draft through its life; the steps build on each other, because the expected versions
// count the changes made so far.
TEST_F(DraftCommands, ADraftIsMadeChangedListedAndDiscarded) {
  EXPECT_EQ(call_text("list_drafts"), "ok []");
  const std::string unknown = uuid_string(new_id());
  EXPECT_EQ(call_text("get_draft", R"({"id":")" + unknown + R"("})"),
            error_of("not_found", "invoice_draft", "invoice_draft not found"));

  // 65535 days read, and validation refuses them.
  EXPECT_EQ(call_text("create_draft", R"({"opId":)" + op() + R"(,"data":)" + data("[]", R"(,"payment_terms_days":65535)") + "}"),
            error_of("validation", "validation_failed", "validation failed: payment_terms_days: out_of_range",
                     R"([{"code":"out_of_range","field":"payment_terms_days"}])"));

  // The values are untidy on purpose, to show what is stored: trailing zeros, a blank unit, a
  // negative zero and blank notes.
  const Json created = ok_text("create_draft", R"({"opId":)" + op() + R"(,"data":)" +
                                                    data(R"([["Dach","2.50000"," ",1999,"-0","S19"]])", R"(,"customer_notes":"  ")") + "}");
  const std::string id = created["id"];
  // "2.50000" comes back as "2.5", the blank unit as null and "-0" as "0". The line went in as an
  // array and is answered as an object with field names.
  EXPECT_EQ(created["lines"][0], parse_json(R"({"description":"Dach","quantity":"2.5","unit":null,"unit_price":1999,"discount_percent":"0","tax_code":"S19"})").value());
  EXPECT_EQ(created["customer_notes"], nullptr);

  const std::string stale = fmt::format("invoice_draft {} was modified concurrently (expected version 1, current version 2)", id);
  // Moves the draft from version 1 to version 2.
  EXPECT_TRUE(call_text("update_draft", fmt::format(R"({{"opId":{},"id":"{}","version":1,"data":{}}})", op(), id, data())).starts_with("ok "));
  // Names version 1 again, but under a new operation id, so it counts as a second change and not
  // as a replay, and it meets version 2.
  EXPECT_EQ(call_text("update_draft", fmt::format(R"({{"opId":{},"id":"{}","version":1,"data":{}}})", op(), id, data())),
            error_of("conflict", "invoice_draft", stale));

  const std::string listed = call_text("list_drafts");
  // Just the two ends are compared, because the middle holds ids and times that differ from run to
  // run.
  EXPECT_TRUE(listed.starts_with(R"(ok [{"id":")" + id + R"(","organization_id":")")) << listed;
  EXPECT_TRUE(listed.ends_with(R"("archived_at":null,"customer_name":"Anna Maier","job_number":null}])")) << listed;
  // Cuts the brackets out of the list: the first three characters are "ok ", the fourth is the
  // opening bracket, and taking size minus 5 characters from index 4 leaves out the closing one.
  // The single draft must therefore equal its list entry byte for byte.
  EXPECT_EQ(call_text("get_draft", R"({"id":")" + id + R"("})"), listed.substr(0, 3) + listed.substr(4, listed.size() - 5));

  // Kept in a variable so that the second call repeats the same operation id and is answered as a
  // replay, although the draft is gone by then.
  const std::string discard = fmt::format(R"({{"opId":{},"id":"{}","version":2}})", op(), id);
  EXPECT_EQ(call_text("discard_draft", discard), "ok null");
  EXPECT_EQ(call_text("discard_draft", discard), "ok null");
  EXPECT_EQ(call_text("list_drafts"), "ok []");
  // The same request under a new id is a new operation, and it finds no draft to discard.
  EXPECT_EQ(call_text("discard_draft", fmt::format(R"({{"opId":{},"id":"{}","version":2}})", op(), id)),
            error_of("not_found", "invoice_draft", fmt::format("invoice_draft {} not found", id)));
}

}  // namespace
}  // namespace korvanta::desktop
