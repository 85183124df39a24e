// The built harness in HTTP mode, as a browser test meets it: started on a data folder of the
// test's own, its address and token read from its first line, and talked to over loopback sockets
// one request per connection.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/harness/tests/harness_run.hpp"

namespace korvanta::desktop::harness::testing {

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "<absent>" : it->second;
  }
};

// A connected loopback socket; a read waits at most `read_timeout_seconds`, so a server that never
// answers fails the test instead of hanging it.
inline int connect_to(int port, int read_timeout_seconds = 60) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  timeval timeout{read_timeout_seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("connect");
  }
  return fd;
}

inline bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads the reply up to the end of the connection, then closes it. Status 0: no reply came.
inline Reply read_reply(int fd) {
  std::string raw;
  char buffer[8192];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) raw.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);

  Reply reply;
  const std::size_t head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos || !raw.starts_with("HTTP/1.")) return reply;
  reply.status = std::stoi(raw.substr(9, 3));
  std::size_t pos = raw.find("\r\n") + 2;
  while (pos < head_end) {
    const std::size_t end = raw.find("\r\n", pos);
    const std::string line = raw.substr(pos, end - pos);
    const std::size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    reply.headers[name] = line.substr(colon + 2);
    pos = end + 2;
  }
  reply.body = raw.substr(head_end + 4);
  if (reply.header("transfer-encoding") == "chunked") {
    // The chunks joined; a body cut short keeps what came whole.
    std::string joined;
    std::size_t at = 0;
    for (;;) {
      const std::size_t line_end = reply.body.find("\r\n", at);
      if (line_end == std::string::npos) break;
      const std::size_t size = std::stoul(reply.body.substr(at, line_end - at), nullptr, 16);
      if (size == 0 || line_end + 2 + size > reply.body.size()) break;
      joined.append(reply.body, line_end + 2, size);
      at = line_end + 2 + size + 2;
    }
    reply.body = std::move(joined);
  }
  return reply;
}

class HttpHarness {
 public:
  // `limits` are the harness's in place of the test's; `more` are options after --http.
  explicit HttpHarness(const std::filesystem::path& data_dir, HarnessLimits limits = {},
                       const std::vector<std::string>& more = {}) {
    signal(SIGPIPE, SIG_IGN);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);  // as in CI
    std::vector<std::string> options = {"--http", "0"};
    options.insert(options.end(), more.begin(), more.end());
    pid_ = start_harness(data_dir, actions, options, limits);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    char line[512] = {};
    const bool printed = std::fgets(line, sizeof line, from) != nullptr;
    std::fclose(from);
    if (!printed) throw std::runtime_error("the harness printed nothing");
    start_url_ = line;
    if (!start_url_.empty() && start_url_.back() == '\n') start_url_.pop_back();
    const std::size_t colon = start_url_.find(':', 7);
    const std::size_t slash = start_url_.find('/', colon);
    port_ = std::stoi(start_url_.substr(colon + 1, slash - colon - 1));
    token_ = start_url_.substr(start_url_.find("?token=") + 7);
  }
  HttpHarness(const HttpHarness&) = delete;
  HttpHarness& operator=(const HttpHarness&) = delete;
  ~HttpHarness() {
    kill(pid_, SIGTERM);
    wait_for_harness(pid_);
  }

  pid_t pid() const { return pid_; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  const std::string& start_url() const { return start_url_; }
  std::string own_host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string with_token() const { return "X-Korvanta-Token: " + token_ + "\r\n"; }
  // How long a reply may be awaited before the test fails.
  void set_read_timeout(int seconds) { read_timeout_seconds_ = seconds; }
  // Still running, neither ended nor killed.
  bool running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

  // Sends the raw request text (Host and Content-Length added unless given) and reads the reply.
  Reply send(const std::string& method, const std::string& target, std::string headers = "",
             const std::string& body = "") const {
    const int fd = connect_to(port_, read_timeout_seconds_);
    if (headers.find("Host:") == std::string::npos) headers += "Host: " + own_host() + "\r\n";
    if (!body.empty() && headers.find("Content-Length:") == std::string::npos &&
        headers.find("Transfer-Encoding:") == std::string::npos) {
      headers += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    send_all(fd, method + " " + target + " HTTP/1.1\r\n" + headers + "\r\n");
    send_all(fd, body);
    return read_reply(fd);
  }

  Reply command(const std::string& name, const std::string& body, const std::string& extra = "") const {
    return send("POST", "/ipc/" + name, with_token() + "Content-Type: application/json\r\n" + extra, body);
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
  std::string start_url_;
  int read_timeout_seconds_ = 60;
};

// The harness still runs and serves: app_status answers, on a folder not yet set up.
inline void expect_serving_a_new_folder(const HttpHarness& harness) {
  const Reply served = harness.command("app_status", "{}");
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(line_value(served.body)["state"], "needs_setup") << served.body;
  EXPECT_TRUE(harness.running());
}

}  // namespace korvanta::desktop::harness::testing
