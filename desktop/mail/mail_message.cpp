/*
 * Builds a multipart mail text and its envelope from settings, a message and a time.
 * build_mail_message first checks each address and media type, because these go into header fields
 * without escaping, and only then writes fields and parts in order into one string. Display name,
 * subject and file names may hold other text, so they are quoted or encoded on the way. The body
 * is sent as it stands or as quoted-printable, attachments as base64, with a random boundary
 * between the parts.
 */
#include "desktop/mail/mail_message.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "core/text_rules.hpp"
#include "desktop/mail/mime_encoding.hpp"

namespace korvanta::desktop::mail {

namespace {

// What may not stand in a bare address: it would open a comment, a route, a group, a quoted
// string or a second address.
constexpr std::string_view address_specials = "()<>[]:;\\,\"";
// Counted in bytes, not characters. The fault text in address_fault spells the number out and must
// change with it.
constexpr std::size_t max_address_bytes = 254;
// Text lines of this length or less, in printable ASCII, travel as they are.
constexpr std::size_t plain_line_limit = 78;

MailError invalid(std::string text) { return MailError{MailError::Kind::InvalidMessage, std::move(text)}; }

// RFC 5322 date-time in UTC: "Thu, 31 Dec 2026 22:59:00 +0000".
std::string date_header(Timestamp at) {
  // Starts at Thursday because 1 January 1970, day 0, was one: 31 Dec 2026 is day 20818, a
  // multiple of 7, and so gives "Thu".
  static constexpr std::array<std::string_view, 7> weekdays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const Date date = timestamp_date(at);
  const std::int64_t days = days_since_epoch(date);
  // Seconds since midnight UTC: 22:59:00 gives 82740, which splits below into 82740 / 3600 = 22,
  // 1379 % 60 = 59 and 0.
  const std::int64_t seconds = (at.millis - date_start(date).millis) / 1000;
  // The remainder of a negative day count is negative, so 7 is added before the second remainder:
  // day -1 gives 6, "Wed".
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} +0000", weekdays[static_cast<std::size_t>(((days % 7) + 7) % 7)],
                     date.day, months[date.month - 1u], date.year, seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// RFC 5322 atext: what a word of a display name may hold without quotes or encoding.
bool is_atext(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// "=?" opens an encoded word, so plain text that holds it is encoded to keep a reader from
// decoding it.
bool looks_encoded(std::string_view text) { return text.find("=?") != std::string_view::npos; }

// A display name: a quoted string when it is printable ASCII. Otherwise its plain words stay as
// they are and each run of the others, with the blanks between them, travels as encoded words: a
// blank between two encoded words is no part of the name, so no two of them meet except inside a
// run too long for one word. Encoded words stand for what a reader could take for encoded words.
std::string phrase(std::string_view name) {
  if (is_printable_ascii(name) && !looks_encoded(name)) {
    std::string quoted = "\"";
    for (char c : name) {
      if (c == '"' || c == '\\') quoted.push_back('\\');
      quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
  }
  std::string out;
  std::string run;
  bool in_run = false;
  auto add = [&out](std::string_view token) {
    if (!out.empty()) out.push_back(' ');
    out.append(token);
  };
  std::size_t at = 0;
  // The <= lets a trailing blank yield one last empty word, so "Jörg " keeps its blank inside the
  // run.
  while (at <= name.size()) {
    std::size_t end = name.find(' ', at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view word = name.substr(at, end - at);
    // "Anna Jörg Müller" gives Anna as it is, then one encoded word for "Jörg Müller" with its
    // blank. An empty word, from a doubled blank, joins a run too.
    if (!word.empty() && std::ranges::all_of(word, is_atext) && !looks_encoded(word)) {
      if (in_run) add(encoded_words(run));
      in_run = false;
      add(word);
    } else {
      if (in_run) run.push_back(' ');
      else run.clear();
      run.append(word);
      in_run = true;
    }
    at = end + 1;
  }
  // A run that reaches the end of the name has had no plain word after it to write it out.
  if (in_run) add(encoded_words(run));
  return out;
}

std::string unstructured(std::string_view name, std::string_view text) {
  // fold_header takes the field name only to count its length on the first line; append_field
  // writes the name itself. A CR or LF in the text is not printable, so it ends up inside an
  // encoded word and cannot end the field.
  if (is_printable_ascii(text) && !looks_encoded(text)) return fold_header(name, text);
  return fold_header(name, encoded_words(text));
}

std::string address_list(std::string_view name, const std::vector<std::string>& addresses) {
  std::string joined;
  for (const auto& address : addresses) {
    // The blank after the comma is where fold_header may break the line; checked addresses hold
    // none themselves.
    if (!joined.empty()) joined.append(", ");
    joined.append(address);
  }
  return fold_header(name, joined);
}

void append_field(std::string& out, std::string_view name, std::string_view value) {
  out.append(name).append(": ").append(value).append(crlf);
}

bool is_token_char(char c) {
  return c > 0x20 && c < 0x7F && std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

// type "/" subtype, both tokens (RFC 2045), nothing else.
bool is_media_type(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size()) return false;
  // A second slash, a blank or a semicolon is no token character, so "text/plain; charset=utf-8"
  // is refused: parameters are not accepted.
  return std::ranges::all_of(text.substr(0, slash), is_token_char) &&
         std::ranges::all_of(text.substr(slash + 1), is_token_char);
}

// The body as 7bit when every line is short printable ASCII (tabs allowed), else quoted-printable.
std::pair<std::string_view, std::string> text_part(std::string_view body) {
  // Line ends are unified first because quoted_printable breaks lines only at CRLF and would
  // encode a lone LF as "=0A".
  const std::string lines = crlf_lines(body);
  bool plain = true;
  std::size_t line = 0;
  for (char c : lines) {
    if (c == '\r' || c == '\n') {
      line = 0;
      continue;
    }
    // Bytes above 0x7F fail whether char is signed (below 0x20) or unsigned (above 0x7E). The 78th
    // character of a line still passes, the 79th does not; a tab counts as one.
    if ((c < 0x20 && c != '\t') || c > 0x7E || ++line > plain_line_limit) {
      plain = false;
      break;
    }
  }
  if (plain) return {"7bit", lines};
  return {"quoted-printable", quoted_printable(lines)};
}

std::string new_boundary() {
  std::array<std::uint8_t, 16> random{};
  IdGenerator::os_random(random);
  // "=_" cannot occur in quoted-printable or base64 output; for a 7bit body the random digits make
  // a clash improbable. The whole is 11 + 32 = 43 characters, within the 70 that MIME allows.
  std::string boundary = "=_korvanta_";
  for (std::uint8_t byte : random) boundary.append(fmt::format("{:02x}", byte));
  return boundary;
}

}  // namespace

std::string_view message_id_domain(std::string_view from_address) {
  const auto at = from_address.rfind('@');
  if (at == std::string_view::npos) return "localhost";
  return from_address.substr(at + 1);
}

std::optional<std::string> address_fault(std::string_view address) {
  if (address.empty()) return "the address is empty";
  // Runs before the search for specials, so the character quoted in that fault is never a control
  // character.
  if (core::contains_white_space(address) || core::contains_control_character(address)) {
    return "the address holds white space or a control character";
  }
  if (auto special = address.find_first_of(address_specials); special != std::string_view::npos) {
    return fmt::format("the address holds '{}'", address[special]);
  }
  if (address.size() > max_address_bytes) return "the address is longer than 254 bytes";
  const auto at = address.find('@');
  if (at == std::string_view::npos) return "the address has no @";
  if (address.find('@', at + 1) != std::string_view::npos) return "the address holds more than one @";
  if (at == 0) return "nothing stands before the @";
  if (at + 1 == address.size()) return "nothing stands after the @";
  return std::nullopt;
}

Expected<BuiltMail, MailError> build_mail_message(const store::EmailSettings& settings, const OutgoingMail& mail,
                                                  Timestamp at) {
  BuiltMail built;
  // Made before the addresses are checked, so message_id_domain must cope with a sender that has
  // no "@"; a refusal below discards the id.
  built.message_id = fmt::format("<{}@{}>", uuid_string(new_id()), message_id_domain(settings.from_address));

  std::vector<std::string> bcc = mail.bcc;
  if (settings.bcc_self && std::ranges::find(bcc, settings.from_address) == bcc.end()) {
    bcc.push_back(settings.from_address);
  }

  // The third entry is the local copy, not mail.bcc, so the sender's own copy reaches the envelope
  // too.
  const std::vector<std::string>* recipients[] = {&mail.to, &mail.cc, &bcc};
  std::vector<std::string_view> checked = {settings.from_address};
  if (settings.reply_to) checked.push_back(*settings.reply_to);
  for (const auto* list : recipients) checked.insert(checked.end(), list->begin(), list->end());
  for (std::string_view address : checked) {
    if (auto fault = address_fault(address)) return std::unexpected(invalid(fmt::format("{}: {}", address, *fault)));
  }
  for (const auto& attachment : mail.attachments) {
    if (!is_media_type(attachment.content_type)) {
      return std::unexpected(invalid(fmt::format("{}: not a media type", attachment.content_type)));
    }
  }

  built.envelope_from = settings.from_address;
  for (const auto* list : recipients) {
    built.envelope_to.insert(built.envelope_to.end(), list->begin(), list->end());
  }
  // Counts all three lists: blind copies alone are enough, and so is the sender's own copy.
  if (built.envelope_to.empty()) return std::unexpected(invalid("the message has no recipient"));

  auto [encoding, body] = text_part(mail.body);
  std::string boundary = new_boundary();

  std::string& out = built.text;
  append_field(out, "Date", date_header(at));
  if (settings.from_name) {
    append_field(out, "From", fold_header("From", fmt::format("{} <{}>", phrase(*settings.from_name), settings.from_address)));
  } else {
    append_field(out, "From", settings.from_address);
  }
  append_field(out, "Subject", unstructured("Subject", mail.subject));
  append_field(out, "Message-ID", built.message_id);
  if (settings.reply_to) append_field(out, "Reply-To", *settings.reply_to);
  // The field is left out when the list is empty, since a To or Cc without an address is not
  // valid.
  if (!mail.to.empty()) append_field(out, "To", address_list("To", mail.to));
  if (!mail.cc.empty()) append_field(out, "Cc", address_list("Cc", mail.cc));
  append_field(out, "MIME-Version", "1.0");
  // The boundary holds "=", which is no token character, so it must stand in quotes.
  append_field(out, "Content-Type", fmt::format("multipart/mixed;\r\n boundary=\"{}\"", boundary));
  out.append(crlf);

  out.append("--").append(boundary).append(crlf);
  append_field(out, "Content-Type", "text/plain; charset=utf-8");
  append_field(out, "Content-Transfer-Encoding", encoding);
  // The CRLF after the body belongs to the delimiter that follows, not to the text, so the body
  // needs no line end of its own.
  out.append(crlf).append(body).append(crlf);
  for (const auto& attachment : mail.attachments) {
    out.append("--").append(boundary).append(crlf);
    append_field(out, "Content-Type", attachment.content_type);
    // header_parameter brings its own semicolon and line fold, so nothing is put between the two.
    append_field(out, "Content-Disposition", "attachment" + header_parameter("filename", attachment.file_name));
    append_field(out, "Content-Transfer-Encoding", "base64");
    out.append(crlf).append(base64_lines(attachment.data)).append(crlf);
  }
  // The trailing "--" marks the end of the last part; without attachments it directly follows the
  // text.
  out.append("--").append(boundary).append("--").append(crlf);
  return built;
}

}  // namespace korvanta::desktop::mail
