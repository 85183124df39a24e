// Where a command judges its input, through the real dispatcher table: a version is a whole number
// from 0 to 2^63 - 1, anything else refused with the argument's name before the store is asked, and
// the store refuses what it never wrote; an attachment that is not there is named without its id,
// and a statistics period is judged before the store is looked at.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/identifier.hpp"
#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// Sent in SetUp and again by each settings update below. It goes into fmt::format as an argument,
// not as part of the format text, so its own braces need no doubling.
constexpr std::string_view kEmailSettings =
    R"({"host":"smtp.dellen-doktor.de","port":465,"security":"tls","username":"werkstatt",)"
    R"("from_address":"werkstatt@dellen-doktor.de","from_name":null,"reply_to":null,"bcc_self":false})";

// Makes a new id on each call, so no request repeats the operation id of an earlier one. The
// attachment test also uses it for ids that no stored record carries.
std::string op() { return uuid_string(new_id()); }

// Both args and answer are complete texts. The request is JSON text rather than a Json value, so a
// number such as 9223372036854775808 reaches the parser exactly as written.
struct Case {
  std::string command;
  std::string args;
  std::string answer;
};

class CommandContract : public CommandTest {
 protected:
  // Leaves one customer and one set of email settings, both at version 1, which the conflict
  // messages below quote as the current version. If the ASSERT fails here, googletest does not run
  // the test body.
  void SetUp() override {
    open_workspace();
    customer = ok("create_customer",
                  Json{{"opId", op()}, {"data", {{"kind", "business"}, {"company_name", "Dellen AG"}, {"country_code", "DE"}}}})
                   ["id"];
    // A null expectedVersion goes with settings that were not stored before, and the answer "ok 1"
    // is the version they now have.
    ASSERT_EQ(call_text("update_email_settings",
                        fmt::format(R"({{"opId":"{}","expectedVersion":null,"settings":{},"password":"geheim"}})", op(),
                                    kEmailSettings)),
              "ok 1");
  }

  std::string customer;
};

TEST_F(CommandContract, AVersionIsAWholeNumberFromZeroToTheTopOfTheSignedRange) {
  // The version is pasted in unquoted, so the caller decides its JSON type: -1 gives an integer,
  // 1.5 a fraction, and "1" with its own quotes a string. Doubled braces are fmt's escape for a
  // single one.
  const auto update_customer = [&](std::string_view version) {
    return fmt::format(R"({{"opId":"{}","id":"{}","version":{},"data":{{"kind":"business","company_name":"X",)"
                       R"("country_code":"DE"}}}})",
                       op(), customer, version);
  };
  const auto update_settings = [&](std::string_view version) {
    return fmt::format(R"({{"opId":"{}","expectedVersion":{},"settings":{}}})", op(), version, kEmailSettings);
  };
  // Opening the workspace and SetUp may have logged already, so only lines from this index on are
  // held against the cases.
  const std::size_t log_lines_before = log_lines().size();
  // The limits are tried from both sides: 9223372036854775807 is 2^63 - 1 and gets as far as a
  // conflict, while 9223372036854775808 is one more and is refused as an argument.
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit number. A negative number is
  // told "expected a non-negative i64", one that is too large just "expected i64".
  const Case cases[] = {
      // Below zero, a fraction, a text and past the signed range: refused before the store is asked.
      {"update_customer", update_customer("-1"),
       bad_arg("version", "update_customer", "invalid value: integer `-1`, expected a non-negative i64")},
      {"update_customer", update_customer("-9223372036854775808"),
       bad_arg("version", "update_customer",
               "invalid value: integer `-9223372036854775808`, expected a non-negative i64")},
      {"update_customer", update_customer("1.5"),
       bad_arg("version", "update_customer", "invalid type: floating point `1.5`, expected i64")},
      {"update_customer", update_customer(R"("1")"),
       bad_arg("version", "update_customer", R"(invalid type: string "1", expected i64)")},
      {"update_customer", update_customer("9223372036854775808"),
       bad_arg("version", "update_customer", "invalid value: integer `9223372036854775808`, expected i64")},
      {"update_email_settings", update_settings("-1"),
       bad_arg("expectedVersion", "update_email_settings", "invalid value: integer `-1`, expected a non-negative i64")},
      {"update_email_settings", update_settings("1.5"),
       bad_arg("expectedVersion", "update_email_settings", "invalid type: floating point `1.5`, expected i64")},
      {"update_email_settings", update_settings(R"("1")"),
       bad_arg("expectedVersion", "update_email_settings", R"(invalid type: string "1", expected i64)")},
      {"update_email_settings", update_settings("9223372036854775808"),
       bad_arg("expectedVersion", "update_email_settings",
               "invalid value: integer `9223372036854775808`, expected i64")},
      {"update_email_settings", update_settings("18446744073709551615"),
       bad_arg("expectedVersion", "update_email_settings",
               "invalid value: integer `18446744073709551615`, expected i64")},
      // The ends of the range reach the store, which holds neither version.
      {"update_customer", update_customer("0"),
       error_of("conflict", "customer",
                fmt::format("customer {} was modified concurrently (expected version 0, current version 1)", customer))},
      {"update_customer", update_customer("9223372036854775807"),
       error_of("conflict", "customer",
                fmt::format("customer {} was modified concurrently (expected version 9223372036854775807, current "
                            "version 1)",
                            customer))},
      {"update_email_settings", update_settings("9223372036854775807"),
       error_of("conflict", "setting",
                "setting email.settings was modified concurrently (expected version 9223372036854775807, current "
                "version 1)")},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.args), c.answer) << c.command << " " << c.args;

  // Nothing was written, and no refusal above was taken for a failure of the program.
  EXPECT_EQ(ok("get_customer", Json{{"id", customer}})["customer"]["version"], 1);
  // The updates sent the same settings that were already stored, so comparing the settings would
  // show nothing. The version has to serve as the evidence.
  EXPECT_EQ(ok("get_email_setup", Json::object())["version"], 1);
  const auto lines = log_lines();
  // Starts at the count taken before the cases and looks for the level with a space on each side,
  // so the word inside a longer one does not match.
  for (std::size_t i = log_lines_before; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find(" ERROR "), std::string::npos) << lines[i];
  }
}

TEST_F(CommandContract, AnAttachmentThatIsNotThereIsNamedWithoutItsId) {
  // Members without their enclosing braces, to be placed after document_ids inside the input
  // object. The recipients and texts are filled in, so that the attachment is what the answer is
  // about.
  const std::string input = R"("to":["kunde@example.de"],"cc":[],"subject":"s","body":"b")";
  const std::string unknown = op();
  // The second case also names a job that does not exist, and still the answer is about the
  // attachment, word for word as in the first.
  const Case cases[] = {
      {"send_email", fmt::format(R"({{"opId":"{}","input":{{"document_ids":["{}"],{}}}}})", op(), unknown, input),
       error_of("not_found", "case_document", "case_document not found")},
      {"send_email",
       fmt::format(R"({{"opId":"{}","input":{{"job_id":"{}","document_ids":["{}"],{}}}}})", op(), op(), unknown, input),
       error_of("not_found", "case_document", "case_document not found")},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.args), c.answer) << c.command << " " << c.args;
  // A refused message must leave no row behind, or it would be on record as an email although
  // nothing was sent.
  EXPECT_EQ(count("email_message"), 0);
}

TEST_F(CommandContract, AStatisticsPeriodIsJudgedBeforeTheStore) {
  // With the store closed, a command that gets as far as the store answers database_unavailable. A
  // validation answer therefore proves that the period was judged first.
  state_->lock_store().close();
  // Each command gets bad periods and one good one. 2025-02-30 has the right form but is no day of
  // the calendar, and the message is the offending text itself. From 2025-02-01 to 2025-02-01 is a
  // valid period of one day, so that call goes on to the closed store.
  const Case cases[] = {
      {"statistics", R"({"from":"2025-02-30","to":"2025-03-01"})", error_of("validation", "invalid_date", "2025-02-30")},
      {"statistics", R"({"from":"2025-02-01","to":"nie"})", error_of("validation", "invalid_date", "nie")},
      {"statistics", R"({"from":"2025-02-02","to":"2025-02-01"})",
       error_of("validation", "invalid_period", "from is after to")},
      {"statistics", R"({"from":"2025-02-01","to":"2025-02-01"})",
       error_of("unavailable", "database_unavailable", "database is not open")},
      {"statistics_report", R"({"from":"2025-13-01","to":"2025-02-01"})",
       error_of("validation", "invalid_date", "2025-13-01")},
      {"statistics_report", R"({"from":"2025-03-01","to":"2025-02-01"})",
       error_of("validation", "invalid_period", "from is after to")},
      {"statistics_report", R"({"from":"2025-02-01","to":"2025-02-28"})",
       error_of("unavailable", "database_unavailable", "database is not open")},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.args), c.answer) << c.command << " " << c.args;
  // The last report case has a valid period and fails only at the store, so this also shows that
  // the store is needed before any dialog opens.
  EXPECT_TRUE(app_.dialogs.empty()) << "a refused report shows no dialog";
}

}  // namespace
}  // namespace korvanta::desktop
