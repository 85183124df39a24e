// Where a command judges its input, through the real dispatcher table: a version is any whole
// number of the signed 64-bit range and the store refuses what it never wrote, an attachment that is
// not there is named without its id, and a statistics period is judged before the store is looked
// at.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/identifier.hpp"
#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

constexpr std::string_view kEmailSettings =
    R"({"host":"smtp.dellen-doktor.de","port":465,"security":"tls","username":"werkstatt",)"
    R"("from_address":"werkstatt@dellen-doktor.de","from_name":null,"reply_to":null,"bcc_self":false})";

std::string op() { return uuid_string(new_id()); }

struct Case {
  std::string command;
  std::string args;
  std::string answer;
};

class CommandContract : public CommandTest {
 protected:
  void SetUp() override {
    open_workspace();
    customer = ok("create_customer",
                  Json{{"opId", op()}, {"data", {{"kind", "business"}, {"company_name", "Dellen AG"}, {"country_code", "DE"}}}})
                   ["id"];
    ASSERT_EQ(call_text("update_email_settings",
                        fmt::format(R"({{"opId":"{}","expectedVersion":null,"settings":{},"password":"geheim"}})", op(),
                                    kEmailSettings)),
              "ok 1");
  }

  std::string customer;
};

TEST_F(CommandContract, AVersionIsAnyWholeNumberOfTheSignedRange) {
  const auto update_customer = [&](std::string_view version) {
    return fmt::format(R"({{"opId":"{}","id":"{}","version":{},"data":{{"kind":"business","company_name":"X",)"
                       R"("country_code":"DE"}}}})",
                       op(), customer, version);
  };
  const Case cases[] = {
      // -1 is a version like any other; none is stored under it.
      {"update_customer", update_customer("-1"),
       error_of("conflict", "customer",
                fmt::format("customer {} was modified concurrently (expected version 18446744073709551615, current "
                            "version 1)",
                            customer))},
      {"update_email_settings",
       fmt::format(R"({{"opId":"{}","expectedVersion":-1,"settings":{}}})", op(), kEmailSettings),
       error_of("internal", "internal", "storage error: version overflow")},
      {"update_customer", update_customer("-9223372036854775808"),
       error_of("conflict", "customer",
                fmt::format("customer {} was modified concurrently (expected version 9223372036854775808, current "
                            "version 1)",
                            customer))},
      {"update_customer", update_customer("9223372036854775807"),
       error_of("conflict", "customer",
                fmt::format("customer {} was modified concurrently (expected version 9223372036854775807, current "
                            "version 1)",
                            customer))},
      // Beyond the signed range is no version at all.
      {"update_customer", update_customer("9223372036854775808"),
       bad_arg("version", "update_customer", "invalid value: integer `9223372036854775808`, expected i64")},
      {"update_email_settings",
       fmt::format(R"({{"opId":"{}","expectedVersion":18446744073709551615,"settings":{}}})", op(), kEmailSettings),
       bad_arg("expectedVersion", "update_email_settings",
               "invalid value: integer `18446744073709551615`, expected i64")},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.args), c.answer) << c.command << " " << c.args;
}

TEST_F(CommandContract, AnAttachmentThatIsNotThereIsNamedWithoutItsId) {
  const std::string input = R"("to":["kunde@example.de"],"cc":[],"subject":"s","body":"b")";
  const std::string unknown = op();
  const Case cases[] = {
      {"send_email", fmt::format(R"({{"opId":"{}","input":{{"document_ids":["{}"],{}}}}})", op(), unknown, input),
       error_of("not_found", "case_document", "case_document not found")},
      {"send_email",
       fmt::format(R"({{"opId":"{}","input":{{"job_id":"{}","document_ids":["{}"],{}}}}})", op(), op(), unknown, input),
       error_of("not_found", "case_document", "case_document not found")},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.args), c.answer) << c.command << " " << c.args;
  EXPECT_EQ(count("email_message"), 0);
}

TEST_F(CommandContract, AStatisticsPeriodIsJudgedBeforeTheStore) {
  state_->lock_store().close();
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
  EXPECT_TRUE(app_.dialogs.empty()) << "a refused report shows no dialog";
}

}  // namespace
}  // namespace korvanta::desktop
