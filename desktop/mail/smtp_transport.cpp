/*
 * Sends one built message per call over a fresh libcurl handle. The URL, the recipients and the
 * options are set first; then curl_easy_perform pulls the message text through read_upload and
 * pushes the server's lines through take_reply_lines into a reply log. On failure that log and
 * libcurl's own description decide the error. The buffers, the list and the log that the options
 * point to are locals of send and must last until the transfer has ended.
 */
#include "desktop/mail/smtp_transport.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "desktop/mail/smtp_reply.hpp"

namespace korvanta::desktop::mail {

namespace {

struct EasyCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

constexpr const char* login_mechanisms = "AUTH=PLAIN;AUTH=LOGIN";

struct Upload {
  std::string_view text;
  std::size_t at = 0;
};

// Copies at most size * count bytes and moves the cursor on. Once the text is used up it returns
// 0, which libcurl takes as the end of the upload: 10 bytes left and room for 4 give 4, 4, 2 and
// 0.
std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, upload->text.size() - upload->at);
  std::memcpy(buffer, upload->text.data() + upload->at, n);
  upload->at += n;
  return n;
}

// libcurl hands every reply line of the server to the header callback; the client's own lines
// never pass here.
std::size_t take_reply_lines(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* log = static_cast<SmtpReplyLog*>(user);
  std::string_view lines(buffer, size * count);
  while (!lines.empty()) {
    const auto end = lines.find('\n');
    const std::size_t length = end == std::string_view::npos ? lines.size() : end + 1;
    log->add_line(lines.substr(0, length));
    lines.remove_prefix(length);
  }
  // Any other count would make libcurl abort the transfer.
  return size * count;
}

MailError connection_failed(std::string text) { return MailError{MailError::Kind::ConnectionFailed, std::move(text)}; }

std::string angle(std::string_view address) { return fmt::format("<{}>", address); }

}  // namespace

SmtpMailTransport::SmtpMailTransport(SmtpOptions options) : options_(std::move(options)) {
  // curl_global_init is not safe to race with other libcurl use; the transport is made once, at
  // start-up, before any message is sent.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Expected<void, MailError> SmtpMailTransport::send(const store::EmailSettings& settings, std::string_view password,
                                                  const BuiltMail& mail) const {
  std::unique_ptr<CURL, EasyCleanup> curl(curl_easy_init());
  std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
  if (!curl || !url) return std::unexpected(connection_failed("the mail client cannot be set up"));

  const bool implicit_tls = settings.security == store::SmtpSecurity::tls;
  const std::string port = std::to_string(settings.port);
  for (auto [part, value] : {std::pair{CURLUPART_SCHEME, implicit_tls ? "smtps" : "smtp"},
                             std::pair{CURLUPART_HOST, settings.host.c_str()}, std::pair{CURLUPART_PORT, port.c_str()}}) {
    if (CURLUcode rc = curl_url_set(url.get(), part, value, 0); rc != CURLUE_OK) {
      return std::unexpected(connection_failed(fmt::format("{}:{}: {}", settings.host, port, curl_url_strerror(rc))));
    }
  }

  std::unique_ptr<curl_slist, ListCleanup> recipients;
  for (const auto& address : mail.envelope_to) {
    // On failure the list is left as it was, still owned here.
    curl_slist* longer = curl_slist_append(recipients.get(), angle(address).c_str());
    if (longer == nullptr) return std::unexpected(connection_failed("the mail client cannot be set up"));
    // The append returns the head of the list, which is new on the first round alone. Resetting to
    // the pointer already owned would free the list while it is in use.
    if (!recipients) recipients.reset(longer);
  }

  Upload upload{mail.text};
  SmtpReplyLog replies;
  std::array<char, CURL_ERROR_SIZE> error_text{};
  const std::string from = angle(mail.envelope_from);
  const std::string user(settings.username);
  const std::string secret(password);
  const long timeout = static_cast<long>(options_.timeout.count());

  CURL* c = curl.get();
  CURLcode set = CURLE_OK;
  // The first failure sticks: later options are skipped and the check after the list reports it
  // before any connection. curl_easy_setopt is variadic, so numbers must arrive here as long
  // already, hence the casts and the L suffixes.
  auto option = [&](CURLoption key, auto value) {
    if (set == CURLE_OK) set = curl_easy_setopt(c, key, value);
  };
  option(CURLOPT_CURLU, url.get());
  option(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  option(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  option(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  option(CURLOPT_SSL_VERIFYPEER, 1L);
  option(CURLOPT_SSL_VERIFYHOST, 2L);
  if (options_.ca_file) option(CURLOPT_CAINFO, options_.ca_file->c_str());
  option(CURLOPT_USERNAME, user.c_str());
  option(CURLOPT_PASSWORD, secret.c_str());
  option(CURLOPT_LOGIN_OPTIONS, login_mechanisms);
  option(CURLOPT_MAIL_FROM, from.c_str());
  option(CURLOPT_MAIL_RCPT, recipients.get());
  option(CURLOPT_UPLOAD, 1L);
  option(CURLOPT_READFUNCTION, &read_upload);
  option(CURLOPT_READDATA, &upload);
  option(CURLOPT_HEADERFUNCTION, &take_reply_lines);
  option(CURLOPT_HEADERDATA, &replies);
  option(CURLOPT_ERRORBUFFER, error_text.data());
  // Keeps libcurl from using signals for its timeouts, which would reach into the other threads of
  // the process.
  option(CURLOPT_NOSIGNAL, 1L);
  option(CURLOPT_FORBID_REUSE, 1L);
  option(CURLOPT_CONNECTTIMEOUT, timeout);
  option(CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
  // Together with the next option: less than 1 byte per second over the whole timeout, 30 seconds
  // by default, ends the transfer.
  option(CURLOPT_LOW_SPEED_LIMIT, 1L);
  option(CURLOPT_LOW_SPEED_TIME, timeout);
  if (set != CURLE_OK) {
    return std::unexpected(connection_failed(fmt::format("the mail client cannot be set up: {}", curl_easy_strerror(set))));
  }

  const CURLcode result = curl_easy_perform(c);
  if (result == CURLE_OK) return {};
  // The buffer starts zeroed, so an empty first byte means that libcurl left no detailed text, and
  // the general text for the code takes its place.
  std::string description = error_text[0] != '\0' ? std::string(error_text.data()) : curl_easy_strerror(result);
  // Without a refusal of the server this is libcurl finding none of the mechanisms it may use.
  if (result == CURLE_LOGIN_DENIED) description = "the server offers no login by PLAIN or LOGIN";
  return std::unexpected(classify_smtp_failure(replies.last(), description));
}

}  // namespace korvanta::desktop::mail
