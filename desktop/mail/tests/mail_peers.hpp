// The real programs the mail tests talk to: Python's mail parser reading a built message
// (read_mail.py), and aiosmtpd playing the workshop's mail server (smtp_peer.py), with a test
// certificate authority made for the run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "base/tests/temp_folder.hpp"

namespace korvanta::desktop::mail::testing {

inline constexpr std::string_view peer_password = "geheim ✓ 1";

using korvanta::testing::TempFolder;

// What Python's mail parser (email.policy.default) makes of the message text: {headers: [[name,
// decoded value]...], from: {display_name, address}, content_type, defects, parts: [{content_type,
// charset, transfer_encoding, disposition, filename, defects, text | data (base64)}]}.
Json read_with_python(std::string_view message_text);

// ca.pem, server.pem and server.key for the name "localhost", in a folder of their own.
class TestCertificates {
 public:
  TestCertificates();
  std::filesystem::path ca_file() const { return folder_.path() / "ca.pem"; }
  std::filesystem::path certificate() const { return folder_.path() / "server.pem"; }
  std::filesystem::path key() const { return folder_.path() / "server.key"; }

 private:
  TempFolder folder_;
};

enum class PeerTls { None, StartTls, Implicit };

struct AcceptedMail {
  // {mail_from, rcpt_tos, mechanism, user, password}
  Json envelope;
  // The message text as the server received it.
  std::string content;
};

// One aiosmtpd process on 127.0.0.1 offering `mechanisms` (see smtp_peer.py, also for the cases
// its user names play). Stopped when the object goes.
class SmtpPeer {
 public:
  SmtpPeer(PeerTls tls, std::string mechanisms, const TestCertificates& certificates);
  SmtpPeer(const SmtpPeer&) = delete;
  SmtpPeer& operator=(const SmtpPeer&) = delete;
  ~SmtpPeer();

  // Waits until the server takes connections.
  void wait_until_ready() const;
  std::uint16_t port() const { return port_; }
  // The messages it accepted, oldest first.
  std::vector<AcceptedMail> accepted() const;
  // How many sessions greeted it with EHLO, and how many logins were tried.
  std::size_t sessions() const;
  std::size_t logins() const;

 private:
  TempFolder records_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

// A port on 127.0.0.1 that nothing listened on a moment ago.
std::uint16_t unused_port();

}  // namespace korvanta::desktop::mail::testing
