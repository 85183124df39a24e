// The transport over libcurl's SMTP client.
//
// What it asks of libcurl, and why:
//   1. "tls" is smtps:// (TLS from the first byte), "start_tls" smtp:// with STARTTLS required;
//      the server certificate is checked against `host`, TLS 1.2 at least.
//   2. Host and port are set as parts of the URL, never joined into a text that could carry a
//      user, a path or a second host; a host the URL parser refuses fails before any connection.
//   3. The login offers PLAIN and LOGIN only, both inside TLS: left to itself libcurl picks NTLM
//      when a server offers it and fails without trying another mechanism.
//   4. The password goes in as libcurl's password option, never into the URL; no tracing is
//      switched on, and only the server's reply lines are kept (see smtp_reply.hpp).
//   5. The timeout bounds each wait for the server (the connection, every reply) and a transfer
//      that stops moving; there is no limit on the whole exchange, which would cut a large
//      attachment short on a slow line.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "desktop/mail/mail_transport.hpp"

namespace korvanta::desktop::mail {

struct SmtpOptions {
  // Trusted in place of the system's roots (the test harness's test CA); the program leaves it
  // empty.
  std::optional<std::filesystem::path> ca_file;
  // Whole seconds: libcurl's response and low-speed limits take no finer unit.
  std::chrono::seconds timeout{30};
};

class SmtpMailTransport final : public MailTransport {
 public:
  explicit SmtpMailTransport(SmtpOptions options = {});

  Expected<void, MailError> send(const store::EmailSettings& settings, std::string_view password,
                                 const BuiltMail& mail) const override;

 private:
  SmtpOptions options_;
};

}  // namespace korvanta::desktop::mail
