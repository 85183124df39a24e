/*
 * Checks what build_mail_message makes of the settings and an outgoing mail from two sides: the
 * raw text against the wire rules in expect_wire_form, and the meaning after Python's mail parser
 * has read it back. The helpers account, message_to and built supply a valid base that the cases
 * then alter. The last tests turn to input that must be refused and compare the kind and the whole
 * text of the error.
 */
#include "desktop/mail/mail_message.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "desktop/mail/tests/mail_peers.hpp"

namespace korvanta::desktop::mail {
namespace {

using testing::read_with_python;

// A fixed time makes the Date field predictable. It is expected in UTC; a field written in German
// winter time would read 23:59.
const Timestamp built_at = *parse_timestamp("2026-12-31T22:59:00Z");

// The sender's name and the Reply-To are left unset, so a test that wants those fields sets them
// itself.
store::EmailSettings account() {
  store::EmailSettings settings;
  settings.host = "smtp.dellen-doktor.de";
  settings.port = 587;
  settings.username = "werkstatt";
  settings.from_address = "werkstatt@dellen-doktor.de";
  return settings;
}

OutgoingMail message_to(std::vector<std::string> to) {
  OutgoingMail mail;
  mail.to = std::move(to);
  mail.subject = "Kostenvoranschlag";
  mail.body = "Guten Tag";
  return mail;
}

// ASSERT_* needs a function that returns void, so a failed build is recorded with ADD_FAILURE and
// an empty message goes back. The caller's own checks then run on it and may fail too.
BuiltMail built(const store::EmailSettings& settings, const OutgoingMail& mail) {
  auto result = build_mail_message(settings, mail, built_at);
  if (!result) {
    ADD_FAILURE() << "build failed: " << result.error().text;
    return {};
  }
  return *result;
}

// Keeps order and repeats, so comparing the whole list catches a field that was added, doubled or
// moved.
std::vector<std::string> header_names(const Json& parsed) {
  std::vector<std::string> names;
  for (const auto& field : parsed["headers"]) names.push_back(field[0].get<std::string>());
  return names;
}

// Returns the first field whose name matches, letter case included. The marker for an absent field
// makes a failed comparison say what went wrong.
std::string header(const Json& parsed, std::string_view name) {
  for (const auto& field : parsed["headers"]) {
    if (field[0] == name) return field[1].get<std::string>();
  }
  return "(missing)";
}

std::string unix_lines(std::string text) { return std::regex_replace(text, std::regex("\r\n"), "\n"); }

std::string base64_of(const std::vector<std::uint8_t>& bytes) { return encode_base64(bytes); }

// Lines end in CRLF only, none is longer than 998 octets, the message header is printable ASCII.
void expect_wire_form(const std::string& text) {
  // A failed ASSERT in here leaves this helper alone; the test that called it goes on.
  std::size_t start = 0;
  bool in_header = true;
  while (start < text.size()) {
    // Lines are cut at CRLF only, so a lone CR or LF stays inside its line, where the next check
    // finds it.
    const auto end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "the text does not end in CRLF";
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a lone CR or LF in: " << line;
    EXPECT_LE(line.size(), 998u) << line.substr(0, 80);
    // The first empty line ends the message header for good. The header fields of the parts come
    // after it and are not held to printable ASCII here.
    if (line.empty()) in_header = false;
    if (in_header) {
      // A byte of 0x80 or above fails either way: it is negative where char is signed and above
      // 0x7E where it is not. A tab fails too.
      for (char c : line) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << "not printable ASCII: " << line;
    }
    start = end + 2;
  }
}

TEST(MailMessage, ReadsBackAsWrittenThroughAMailParser) {
  store::EmailSettings settings = account();
  settings.from_name = "Dellen-Doktor Müller – Ausbeulen ohne Lackieren";
  settings.reply_to = "buero@dellen-doktor.de";

  OutgoingMail mail;
  mail.to = {"kundin@example.de", "flotte@example.com"};
  mail.cc = {"gutachter@example.org"};
  mail.bcc = {"archiv@dellen-doktor.de"};
  mail.subject = "Kostenvoranschlag A-2026-0042 – Dellen-Doktor";
  // Puts the awkward cases into one body: LF, CRLF and a lone CR as breaks, a line of 2000
  // characters where the wire allows 998, a blank before a break, a line holding just a dot, and a
  // leading tab. All of it has to read back in place, with the breaks in one form.
  mail.body = "Guten Tag Frau Öztürk,\n\nanbei erhalten Sie den Kostenvoranschlag.\r\n" + std::string(2000, 'x') +
              "\nEine Zeile mit Blank am Ende \n.\n\tEingerückt\rMit freundlichen Grüßen";
  std::vector<std::uint8_t> pdf;
  // As 7 and 256 share no factor, the products run through all 256 byte values. The 3000 bytes
  // make 4000 base64 characters, far more than one line.
  for (int i = 0; i < 3000; ++i) pdf.push_back(static_cast<std::uint8_t>(i * 7));
  // Three edge cases: a long name with umlauts, a name with the quotes and the backslash that a
  // quoted value must escape, and an attachment without a single byte.
  mail.attachments = {
      {"Kostenvoranschlag Müller – Kotflügel vorne links, Fahrzeug B-XY 1234 (Entwurf).pdf", "application/pdf", pdf},
      {"Foto \"1\" \\ links.png", "image/png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
      {"leer.webp", "image/webp", {}},
  };

  const BuiltMail message = built(settings, mail);
  expect_wire_form(message.text);
  // The envelope holds To, Cc and Bcc in this order. The Bcc address is expected here, while the
  // list of header fields below has no Bcc.
  EXPECT_EQ(message.envelope_from, "werkstatt@dellen-doktor.de");
  EXPECT_EQ(message.envelope_to, (std::vector<std::string>{"kundin@example.de", "flotte@example.com",
                                                           "gutachter@example.org", "archiv@dellen-doktor.de"}));

  const Json parsed = read_with_python(message.text);
  EXPECT_EQ(header_names(parsed), (std::vector<std::string>{"Date", "From", "Subject", "Message-ID", "Reply-To", "To",
                                                            "Cc", "MIME-Version", "Content-Type"}));
  EXPECT_EQ(parsed["defects"], Json::array());
  EXPECT_EQ(header(parsed, "Date"), "Thu, 31 Dec 2026 22:59:00 +0000");
  EXPECT_EQ(parsed["from"]["display_name"], *settings.from_name);
  EXPECT_EQ(parsed["from"]["address"], "werkstatt@dellen-doktor.de");
  EXPECT_EQ(header(parsed, "Subject"), mail.subject);
  EXPECT_EQ(header(parsed, "Message-ID"), message.message_id);
  EXPECT_EQ(header(parsed, "Reply-To"), "buero@dellen-doktor.de");
  EXPECT_EQ(header(parsed, "To"), "kundin@example.de, flotte@example.com");
  EXPECT_EQ(header(parsed, "Cc"), "gutachter@example.org");
  EXPECT_EQ(parsed["content_type"], "multipart/mixed");

  const Json& parts = parsed["parts"];
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0]["content_type"], "text/plain");
  EXPECT_EQ(parts[0]["charset"], "utf-8");
  EXPECT_EQ(parts[0]["defects"], Json::array());
  // The expected text differs from the body given above in its breaks alone: the CRLF and the lone
  // CR have become LF.
  EXPECT_EQ(unix_lines(parts[0]["text"].get<std::string>()),
            "Guten Tag Frau Öztürk,\n\nanbei erhalten Sie den Kostenvoranschlag.\n" + std::string(2000, 'x') +
                "\nEine Zeile mit Blank am Ende \n.\n\tEingerückt\nMit freundlichen Grüßen");
  for (std::size_t i = 0; i < mail.attachments.size(); ++i) {
    SCOPED_TRACE(mail.attachments[i].file_name);
    // Part 0 is the body text, so attachment i is found at i + 1.
    const Json& part = parts[i + 1];
    EXPECT_EQ(part["content_type"], mail.attachments[i].content_type);
    EXPECT_EQ(part["disposition"], "attachment");
    EXPECT_EQ(part["filename"], mail.attachments[i].file_name);
    EXPECT_EQ(part["transfer_encoding"], "base64");
    EXPECT_EQ(part["data"], base64_of(mail.attachments[i].data));
    EXPECT_EQ(part["defects"], Json::array());
  }
}

TEST(MailMessage, WithoutAttachmentsIsMultipartWithTheTextAlone) {
  const BuiltMail message = built(account(), message_to({"kundin@example.de"}));
  const Json parsed = read_with_python(message.text);
  EXPECT_EQ(parsed["content_type"], "multipart/mixed");
  ASSERT_EQ(parsed["parts"].size(), 1u);
  EXPECT_EQ(parsed["parts"][0]["content_type"], "text/plain");
  EXPECT_EQ(parsed["parts"][0]["text"], "Guten Tag");
  // Without a sender's name the From field holds the bare address, and the parser reports an empty
  // name.
  EXPECT_EQ(parsed["from"]["display_name"], "");
}

// The sender's own copy is an envelope recipient, never a header field, and never twice.
TEST(MailMessage, SenderCopyIsAddedOnceAfterTheGivenBlindCopies) {
  struct Case {
    bool bcc_self;
    std::vector<std::string> bcc;
    // What must follow the one To address in the envelope, in this order.
    std::vector<std::string> envelope_after_to;
  };
  const Case cases[] = {
      {false, {}, {}},
      {true, {}, {"werkstatt@dellen-doktor.de"}},
      {true, {"werkstatt@dellen-doktor.de"}, {"werkstatt@dellen-doktor.de"}},
      {true, {"archiv@dellen-doktor.de"}, {"archiv@dellen-doktor.de", "werkstatt@dellen-doktor.de"}},
      // Letter case makes another address.
      {true, {"Werkstatt@dellen-doktor.de"}, {"Werkstatt@dellen-doktor.de", "werkstatt@dellen-doktor.de"}},
      {false, {"archiv@dellen-doktor.de"}, {"archiv@dellen-doktor.de"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bcc) + (c.bcc_self ? " with bcc_self" : ""));
    store::EmailSettings settings = account();
    settings.bcc_self = c.bcc_self;
    OutgoingMail mail = message_to({"kundin@example.de"});
    mail.bcc = c.bcc;
    const BuiltMail message = built(settings, mail);
    std::vector<std::string> expected = {"kundin@example.de"};
    expected.insert(expected.end(), c.envelope_after_to.begin(), c.envelope_after_to.end());
    EXPECT_EQ(message.envelope_to, expected);
    // Searches the raw text and not the parsed fields, so the name may not turn up anywhere. The
    // subject and the body used here do not contain it.
    EXPECT_EQ(message.text.find("Bcc"), std::string::npos);
  }
}

TEST(MailMessage, MessageIdIsANewUuidAtTheSendersDomain) {
  const std::pair<std::string_view, std::string_view> domains[] = {
      {"werkstatt@dellen-doktor.de", "dellen-doktor.de"},
      {"a@b@c.de", "c.de"},
      {"niemand", "localhost"},
      {"x@", ""},
  };
  for (auto [address, domain] : domains) EXPECT_EQ(message_id_domain(address), domain) << address;

  const BuiltMail first = built(account(), message_to({"kundin@example.de"}));
  const BuiltMail second = built(account(), message_to({"kundin@example.de"}));
  // The 7 that opens the third group is the version of the UUID, and 8, 9, a or b at the start of
  // the fourth is its variant.
  const std::regex form("<[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}@dellen-doktor\\.de>");
  EXPECT_TRUE(std::regex_match(first.message_id, form)) << first.message_id;
  EXPECT_TRUE(std::regex_match(second.message_id, form)) << second.message_id;
  EXPECT_NE(first.message_id, second.message_id);
}

// Texts of the user's reach only encoded or folded header fields: each reads back as it was, and
// none starts a field of its own.
TEST(MailMessage, SubjectsAndSenderNamesReadBackWithoutOpeningFields) {
  struct Case {
    std::string text;
    bool reads_back = true;
    // Also as the sender's name. Python's parser keeps the blank between two encoded words of a
    // display name (a reader should drop it), so a run of words too long for one encoded word,
    // which only the encoding splits, is read back by the subject alone.
    bool as_name = true;
  };
  std::string long_ascii;
  // Gives "Teilstueck 0 Teilstueck 1 ..." up to 19, which is 269 characters of plain ASCII: too
  // long for one line, but with blanks to fold at.
  for (int i = 0; i < 20; ++i) long_ascii += (i > 0 ? " Teilstueck " : "Teilstueck ") + std::to_string(i);
  std::string umlauts;
  // 400 bytes of UTF-8 without a blank. A word of 60 characters has 48 left for base64, which is
  // 36 bytes or 18 umlauts, so at least 12 encoded words are needed and the cuts must fall between
  // characters.
  for (int i = 0; i < 200; ++i) umlauts += "ä";
  // Among the cases are a plain text that looks like an encoded word and must come back as typed,
  // a double blank that must not shrink, and a run of 200 letters that offers no place to fold
  // within 76 octets. The last two carry line breaks, so what counts for them is the list of
  // fields and not the text.
  const Case cases[] = {
      {"Rechnung 2026-0042 - Dellen-Doktor"},
      {"Dellen \"Doktor\" \\ GmbH"},
      {"=?utf-8?Q?Hallo?="},
      {"Rechnung RE-1 – Dellen-Doktor"},
      {"Karosserie- und Lackierbetrieb Müller & Söhne – Ausbeulen ohne Lackieren, Hagelschäden"},
      {"Über  zwei Blanks"},
      {std::string(200, 'a') + " " + std::string(40, 'b')},
      {umlauts, true, false},
      {long_ascii},
      {"Hallo\r\nBcc: spion@example.de", false, false},
      {"Hallo\nX-Injected: 1", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    store::EmailSettings settings = account();
    if (c.as_name) settings.from_name = c.text;
    OutgoingMail mail = message_to({"kundin@example.de"});
    mail.subject = c.text;
    const BuiltMail message = built(settings, mail);
    expect_wire_form(message.text);
    const Json parsed = read_with_python(message.text);
    // A text that managed to open a field of its own, such as the Bcc or the X-Injected above,
    // would show up in this list.
    EXPECT_EQ(header_names(parsed),
              (std::vector<std::string>{"Date", "From", "Subject", "Message-ID", "To", "MIME-Version", "Content-Type"}));
    if (c.reads_back) {
      EXPECT_EQ(header(parsed, "Subject"), c.text);
    }
    if (c.as_name) {
      EXPECT_EQ(parsed["from"]["display_name"], c.text);
    }
    EXPECT_EQ(parsed["from"]["address"], "werkstatt@dellen-doktor.de");
  }
}

TEST(MailMessage, LongNamesAndManyLongAddressesStayWithinTheLineLimit) {
  OutgoingMail mail;
  // Each address has 240 + 11 = 251 bytes, within the limit of 254. Together the twenty come to
  // 5020 bytes before any separator, so the To field has to be folded.
  for (int i = 0; i < 20; ++i) mail.to.push_back(std::string(240, static_cast<char>('a' + i)) + "@example.de");
  mail.subject = "Viele Empfänger";
  mail.body = std::string(5000, 'y');
  std::string name;
  // The name grows to 1800 characters, 1804 with its extension, so the parameter cannot stay on
  // one line.
  for (int i = 0; i < 100; ++i) name += "Übergabeprotokoll ";
  name += ".pdf";
  mail.attachments = {{name, "application/pdf", std::vector<std::uint8_t>(100000, 0xA5)}};

  const BuiltMail message = built(account(), mail);
  expect_wire_form(message.text);
  const Json parsed = read_with_python(message.text);
  EXPECT_EQ(parsed["defects"], Json::array());
  std::string to;
  for (const auto& address : mail.to) to += (to.empty() ? "" : ", ") + address;
  EXPECT_EQ(header(parsed, "To"), to);
  EXPECT_EQ(parsed["parts"][0]["text"], std::string(5000, 'y'));
  EXPECT_EQ(parsed["parts"][1]["filename"], name);
}

// libcurl writes an address into its SMTP commands as it is, so every address that could end a
// command or a header field is refused before anything is sent; the first refused one is named.
TEST(MailMessage, RefusesAddressesThatCouldEndTheirFieldOrCommand) {
  const std::pair<std::string, std::string_view> bad[] = {
      {"kundin@example.de\r\nRCPT TO:<spion@example.de>", "the address holds white space or a control character"},
      {"kundin@example.de\n", "the address holds white space or a control character"},
      {"kun din@example.de", "the address holds white space or a control character"},
      {"kundin@example.de\t", "the address holds white space or a control character"},
      {"kundin\u0085@example.de", "the address holds white space or a control character"},
      {"kundin\u00A0@example.de", "the address holds white space or a control character"},
      {"kundin\x7F@example.de", "the address holds white space or a control character"},
      {"<kundin@example.de>", "the address holds '<'"},
      {"kundin@example.de>", "the address holds '>'"},
      {"a@example.de,b@example.de", "the address holds ','"},
      {"a;b@example.de", "the address holds ';'"},
      {"a:b@example.de", "the address holds ':'"},
      {"(kommentar)a@example.de", "the address holds '('"},
      {"a)@example.de", "the address holds ')'"},
      {"a@[127.0.0.1]", "the address holds '['"},
      {"a]@example.de", "the address holds ']'"},
      {"a\\b@example.de", "the address holds '\\'"},
      {"\"a\"@example.de", "the address holds '\"'"},
      {"", "the address is empty"},
      {"kundin.example.de", "the address has no @"},
      {"a@b@example.de", "the address holds more than one @"},
      {"@example.de", "nothing stands before the @"},
      {"kundin@", "nothing stands after the @"},
      {std::string(244, 'k') + "@example.de", "the address is longer than 254 bytes"},
  };
  // The longest address accepted: 243 + 11 = 254 bytes. The last entry of the list above has one
  // byte more.
  const auto good = std::string(243, 'k') + "@example.de";
  ASSERT_EQ(good.size(), 254u);
  EXPECT_TRUE(build_mail_message(account(), message_to({good}), built_at).has_value());

  enum Slot { Sender, ReplyTo, To, Cc, Bcc };
  for (const auto& [address, reason] : bad) {
    // The other places keep valid values, so the refusal must come from the one slot under test.
    for (Slot slot : {Sender, ReplyTo, To, Cc, Bcc}) {
      SCOPED_TRACE(::testing::Message() << "slot " << slot << ": " << address);
      store::EmailSettings settings = account();
      OutgoingMail mail = message_to({"kundin@example.de"});
      if (slot == Sender) settings.from_address = address;
      if (slot == ReplyTo) settings.reply_to = address;
      // Added behind a valid recipient, so the check has to go beyond the first address of the
      // list.
      if (slot == To) mail.to.push_back(address);
      if (slot == Cc) mail.cc = {address};
      if (slot == Bcc) mail.bcc = {address};
      auto result = build_mail_message(settings, mail, built_at);
      ASSERT_FALSE(result.has_value());
      // The error is the address, a colon and the reason. For the empty address the text therefore
      // begins with the colon.
      EXPECT_EQ(result.error(), (MailError{MailError::Kind::InvalidMessage, address + ": " + std::string(reason)}));
    }
  }

  // The first refused address in header order: the Reply-To before a To.
  store::EmailSettings settings = account();
  settings.reply_to = "buero";
  auto result = build_mail_message(settings, message_to({"a b@example.de"}), built_at);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text, "buero: the address has no @");
}

TEST(MailMessage, RefusesMediaTypesAndEnvelopesItCannotWrite) {
  // What passes has one name on each side of a slash and nothing else. A line break, a missing
  // slash, an empty half, a parameter and a blank are each refused, and the error repeats the type
  // as it was given.
  for (std::string type : {"application/pdf\r\nX-Injected: 1", "application", "/pdf", "image/", "image/png; x=1",
                           "image png"}) {
    OutgoingMail mail = message_to({"kundin@example.de"});
    mail.attachments = {{"a.pdf", type, {1, 2, 3}}};
    auto result = build_mail_message(account(), mail, built_at);
    ASSERT_FALSE(result.has_value()) << type;
    EXPECT_EQ(result.error(), (MailError{MailError::Kind::InvalidMessage, type + ": not a media type"}));
  }
  // A message without any recipient is refused while it is built, so it does not get as far as a
  // transport.
  auto result = build_mail_message(account(), message_to({}), built_at);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (MailError{MailError::Kind::InvalidMessage, "the message has no recipient"}));
}

}  // namespace
}  // namespace korvanta::desktop::mail
