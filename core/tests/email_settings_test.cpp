/*
 * Checks the mail account rules in three stages: the test of a single address, the validation that
 * trims fields and reports errors, and the JSON reader. The validation tests start from one good
 * record, change one or more fields and compare either the normalised record or the text of the
 * errors. Reading and validating are separate steps: the reader takes port 0 and the sender "a",
 * which only validation refuses, so settings that arrive as JSON need both.
 */
#include "core/email/email_settings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json.hpp"
#include "store/records/enum_keys_json.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

// The shared starting point, which has to pass validation unchanged: the case with a name of 100
// alters nothing else and expects "valid". Fields not set here keep the defaults of the record.
store::EmailSettings valid_settings() {
  store::EmailSettings s;
  s.host = "smtp.dellen-doktor.de";
  s.port = 587;
  s.username = "werkstatt";
  s.from_address = "werkstatt@dellen-doktor.de";
  return s;
}

// Folds success and failure into one string so that a table can hold both outcomes. The word
// "valid" cannot be mistaken for a failure, whose text starts with "validation failed: ".
std::string errors_of(const Result<store::EmailSettings>& result) {
  return result ? std::string("valid") : result.error().message();
}

TEST(EmailAddress, FollowsTheOneAddressRule) {
  // 242 letters plus the 11 characters of "@example.de" make 253, so adding one x gives 254, which
  // is still accepted, and adding two gives 255, which is refused.
  const std::string at_254 = std::string(242, 'k') + "@example.de";
  const std::pair<std::string, bool> cases[] = {
      {"kundin@example.de", true},
      {"kündin@example.de", true},
      {"a..b@-example.de", true},
      {at_254 + "x", true},
      {at_254 + "xx", false},
      {"@example.de", false},
      {"kundin@", false},
      {"kundin@example", false},
      {"kundin@.example.de", false},
      {"kundin@example.de.", false},
      {"kundin@example.de@zwei.de", false},
      {"kun din@example.de", false},
      {"kundin@exam\tple.de", false},
      {"kundin,b@example.de", false},
      {"kundin;b@example.de", false},
      {"<kundin@example.de>", false},
      {"\"kundin\"@example.de", false},
      {"kundin\u0085@example.de", false},
      {"kundin\u00A0@example.de", false},
      {"kundin.example.de", false},
      {"", false},
  };
  for (const auto& [address, valid] : cases) EXPECT_EQ(is_valid_email_address(address), valid) << address;
}

TEST(EmailSettingsValidation, NormalisesWhatItStores) {
  store::EmailSettings s = valid_settings();
  s.host = "  SMTP.Dellen-Doktor.DE \t";
  s.username = " werkstatt ";
  s.from_address = " werkstatt@dellen-doktor.de\n";
  // A no-break space counts as a blank here, so the trimmed name is empty and has to come back as
  // nullopt, not as an empty string; reply_to does the same with plain blanks.
  s.from_name = " \u00A0 ";
  s.reply_to = "  ";
  const auto valid = validate_email_settings(s);
  ASSERT_TRUE(valid.has_value()) << errors_of(valid);
  EXPECT_EQ(valid->host, "smtp.dellen-doktor.de");
  EXPECT_EQ(valid->username, "werkstatt");
  EXPECT_EQ(valid->from_address, "werkstatt@dellen-doktor.de");
  EXPECT_EQ(valid->from_name, std::nullopt);
  EXPECT_EQ(valid->reply_to, std::nullopt);
  EXPECT_EQ(valid->port, 587);

  // Only ASCII letters are lowered in the host.
  s.host = "MÜNCHEN.DE";
  EXPECT_EQ(validate_email_settings(s)->host, "mÜnchen.de");
}

TEST(EmailSettingsValidation, ReportsEveryFieldErrorInItsOrder) {
  struct Case {
    const char* name;
    void (*change)(store::EmailSettings&);
    std::string errors;
  };
  const Case cases[] = {
      {"host with a blank", [](store::EmailSettings& s) { s.host = "smtp mail.de"; }, "host: invalid"},
      {"host with a slash", [](store::EmailSettings& s) { s.host = "smtp.de/x"; }, "host: invalid"},
      {"blank host", [](store::EmailSettings& s) { s.host = "   "; }, "host: invalid"},
      {"port 0", [](store::EmailSettings& s) { s.port = 0; }, "port: out_of_range"},
      {"blank user", [](store::EmailSettings& s) { s.username = " "; }, "username: required"},
      {"empty sender", [](store::EmailSettings& s) { s.from_address = ""; }, "from_address: invalid"},
      {"Reply-To without @", [](store::EmailSettings& s) { s.reply_to = "buero"; }, "reply_to: invalid"},
      {"name of 100", [](store::EmailSettings& s) { s.from_name = std::string(100, 'n'); }, "valid"},
      {"name of 101 umlauts", [](store::EmailSettings& s) {
         // The optional needs a value before the loop appends through *s.from_name; dereferencing
         // it while empty is undefined behaviour.
         s.from_name = "";
         for (int i = 0; i < 101; ++i) *s.from_name += "ü";
       }, "from_name: too_long"},
      {"name with a tab, 101 long", [](store::EmailSettings& s) { s.from_name = "a\tb" + std::string(98, 'n'); },
       "from_name: invalid, from_name: too_long"},
      {"name with a line feed", [](store::EmailSettings& s) { s.from_name = "a\nb"; }, "from_name: invalid"},
      {"everything at once",
       [](store::EmailSettings& s) {
         s.host = "a b";
         s.port = 0;
         s.username = "";
         s.from_address = "x";
         s.reply_to = "y";
         // One control character and 101 letters make 102 characters, so this one field yields two
         // errors, invalid before too_long.
         s.from_name = "\x01" + std::string(101, 'n');
       },
       "host: invalid, port: out_of_range, username: required, from_address: invalid, reply_to: invalid, "
       "from_name: invalid, from_name: too_long"},
  };
  for (const auto& c : cases) {
    store::EmailSettings s = valid_settings();
    c.change(s);
    const std::string expected = c.errors == "valid" ? c.errors : "validation failed: " + c.errors;
    EXPECT_EQ(errors_of(validate_email_settings(s)), expected) << c.name;
  }
}

TEST(EmailSettingsJson, ReadsTheFormsItAcceptsAndRefusesTheOthers) {
  // An unknown key such as x is dropped, absent optional fields come back as null or false, and a
  // repeated key is refused. Port 65536 is one above the largest 16-bit value, so it fails while
  // reading, whereas 0 fits the type.
  const std::pair<std::string_view, std::string> cases[] = {
      {R"({"host":"h","port":587,"security":"start_tls","username":"u","from_address":"a@b.de","x":1})",
       R"({"host":"h","port":587,"security":"start_tls","username":"u","from_address":"a@b.de","from_name":null,)"
       R"("reply_to":null,"bcc_self":false})"},
      {R"({"host":"h","port":465,"security":"tls","username":"u","from_address":"a@b.de","from_name":"N",)"
       R"("reply_to":null,"bcc_self":true})",
       R"({"host":"h","port":465,"security":"tls","username":"u","from_address":"a@b.de","from_name":"N",)"
       R"("reply_to":null,"bcc_self":true})"},
      {R"({"host":"h","port":0,"security":"tls","username":"u","from_address":"a"})",
       R"({"host":"h","port":0,"security":"tls","username":"u","from_address":"a","from_name":null,)"
       R"("reply_to":null,"bcc_self":false})"},
      {R"({"host":"h","port":587,"security":"start_tls","username":"u"})", "missing field `from_address`"},
      {R"({"host":"h","port":587,"security":"ssl","username":"u","from_address":"a"})",
       "unknown variant `ssl`, expected `start_tls` or `tls`"},
      {R"({"host":"h","port":65536,"security":"tls","username":"u","from_address":"a"})",
       "invalid value: integer `65536`, expected u16"},
      {R"({"host":"h","host":"i","port":1,"security":"tls","username":"u","from_address":"a"})",
       "duplicate field `host`"},
  };
  for (const auto& [text, expected] : cases) {
    auto read = from_json_text<store::EmailSettings>(text);
    // A value that was read is written out again, which checks the defaults and the key order
    // together; otherwise the reader's message takes its place.
    const std::string got = read ? to_compact_text(OrderedJson(*read)) : read.error().message;
    EXPECT_EQ(got, expected) << text;
  }
}

}  // namespace
}  // namespace korvanta::core
