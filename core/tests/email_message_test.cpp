/*
 * Checks how an e-mail message is validated and how it converts to and from JSON. The validation
 * tests start from a small valid message, change some of its fields and compare either the cleaned
 * message or the one error text that gathers the failures. The JSON test writes a message in full,
 * then reads texts that lack a key or carry an extra one. No database is involved and the tests
 * share no state, so their order does not matter.
 */
#include "core/email/email_message.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

using store::EmailMessageData;
using store::SentAttachment;

// The other address lists, the attachments and the message id keep their defaults, so a test sets
// just what it is about.
EmailMessageData message_to(std::vector<std::string> to) {
  EmailMessageData data;
  data.to = std::move(to);
  data.subject = "Rechnung";
  data.body = "Guten Tag";
  return data;
}

// Folds success and failure into one string, so that a table row can state either outcome in the
// same field.
std::string errors_of(const Result<EmailMessageData>& result) {
  return result ? std::string("valid") : result.error().message();
}

// The running number makes the addresses distinct. Equal neighbours would be merged by the
// validation and throw off the recipient counts.
std::vector<std::string> addresses(int count, std::string_view domain) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("r" + std::to_string(i) + "@" + std::string(domain));
  return out;
}

TEST(EmailMessageValidation, TrimsDropsEmptyEntriesAndShrinksAdjacentRepeats) {
  // The blank entry is dropped before repeats are compared, so the first two addresses become
  // neighbours and merge. The last one stays because another address stands between: five entries
  // become three.
  EmailMessageData data = message_to({" a@example.de ", "\t", "a@example.de", "b@example.de", "a@example.de"});
  // Repeats are compared with case, so the capital C survives as a second entry.
  data.cc = {"c@example.de", "c@example.de", "C@example.de", "  "};
  // This address is also in the to list and is kept, since repeats are looked for within one list
  // only.
  data.bcc = {"a@example.de"};
  // The line break at the end goes with the trimming; one inside the subject is refused, as the
  // table below shows. The body is left exactly as given.
  data.subject = "  Rechnung RE-1\n";
  data.body = "  bleibt wie er ist \n";
  const auto valid = validate_email_message(data);
  ASSERT_TRUE(valid.has_value()) << errors_of(valid);
  EXPECT_EQ(valid->to, (std::vector<std::string>{"a@example.de", "b@example.de", "a@example.de"}));
  EXPECT_EQ(valid->cc, (std::vector<std::string>{"c@example.de", "C@example.de"}));
  EXPECT_EQ(valid->bcc, (std::vector<std::string>{"a@example.de"}));
  EXPECT_EQ(valid->subject, "Rechnung RE-1");
  EXPECT_EQ(valid->body, "  bleibt wie er ist \n");
}

TEST(EmailMessageValidation, ReportsEveryErrorInItsOrder) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(EmailMessageData&);
    std::string errors;
  };
  const Case cases[] = {
      {"only blanks in to", [](EmailMessageData& d) { d.to = {" ", ""}; }, "to: required"},
      {"the first bad address of each list counts once",
       [](EmailMessageData& d) {
         // Two bad addresses in one list still give a single error for that list.
         d.to = {"a@example.de", "x", "y"};
         d.cc = {"z"};
         d.bcc = {"a b@example.de"};
       },
       "to: invalid, cc: invalid, bcc: invalid"},
      {"20 recipients in all", [](EmailMessageData& d) {
         // The limit of 20 applies to the three lists together: 10 + 9 + 1 just fits.
         d.to = addresses(10, "to.de");
         d.cc = addresses(9, "cc.de");
         d.bcc = {"self@example.de"};
       }, "valid"},
      {"21 recipients in all", [](EmailMessageData& d) {
         // 10 + 10 + 1 makes 21. No list is long by itself, and the error is reported under to.
         d.to = addresses(10, "to.de");
         d.cc = addresses(10, "cc.de");
         d.bcc = {"self@example.de"};
       }, "to: too_many"},
      {"a subject of 200 and a body of 20,000", [](EmailMessageData& d) {
         d.subject = std::string(200, 's');
         d.body = std::string(20000, 'b');
       }, "valid"},
      {"one character more each", [](EmailMessageData& d) {
         d.subject = std::string(201, 's');
         d.body = std::string(20001, 'b');
       }, "subject: too_long, body: too_long"},
      {"a line break inside the subject", [](EmailMessageData& d) { d.subject = "Rechnung\nRE-1"; },
       "subject: invalid"},
      {"an empty to, a bad cc and a long body", [](EmailMessageData& d) {
         // A missing recipient does not end the validation; the later fields are still checked and
         // reported in field order.
         d.to = {};
         d.cc = {"kein"};
         d.body = std::string(20001, 'b');
       }, "to: required, cc: invalid, body: too_long"},
  };
  for (const auto& c : cases) {
    EmailMessageData data = message_to({"kundin@example.de"});
    c.change(data);
    // Failures carry a common prefix that the table leaves out, so it is added here for the error
    // cases only.
    EXPECT_EQ(errors_of(validate_email_message(data)), c.errors == "valid" ? c.errors : "validation failed: " + c.errors)
        << c.name;
  }
}

TEST(EmailMessageJson, WritesEveryKeyAndReadsWithoutTheMessageId) {
  EmailMessageData data = message_to({"kundin@example.de"});
  data.attachments = {{*parse_identifier("0190f5a8-0000-7000-8000-000000000001"), "Rechnung.pdf"}};
  // Empty lists and the absent message id are written too, so readers find the same keys in each
  // message.
  EXPECT_EQ(to_compact_text(OrderedJson(data)),
            R"({"to":["kundin@example.de"],"cc":[],"bcc":[],"subject":"Rechnung","body":"Guten Tag",)"
            R"("attachments":[{"document_id":"0190f5a8-0000-7000-8000-000000000001","file_name":"Rechnung.pdf"}],)"
            R"("message_id":null})");

  // An unknown key is passed over, and a missing message id reads as none.
  auto read = from_json_text<EmailMessageData>(
      R"({"to":["a@b.de"],"cc":[],"bcc":[],"subject":"s","body":"b","attachments":[],"extra":true})");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(read->message_id, std::nullopt);
  // The other lists are stricter: an empty cc is fine, but leaving out its key is an error.
  auto without_cc = from_json_text<EmailMessageData>(R"({"to":[],"bcc":[],"subject":"s","body":"b","attachments":[]})");
  ASSERT_FALSE(without_cc.has_value());
  EXPECT_EQ(without_cc.error().message, "missing field `cc`");
  auto bad_id = from_json_text<SentAttachment>(R"({"document_id":"x","file_name":"a"})");
  ASSERT_FALSE(bad_id.has_value());
}

}  // namespace
}  // namespace korvanta::core
