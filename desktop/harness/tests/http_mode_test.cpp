// The harness's HTTP mode as a browser test meets it: the real binary on a data folder of the
// test's own, talked to over a loopback socket.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "desktop/harness/http_server.hpp"
#include "desktop/harness/tests/harness_run.hpp"

namespace korvanta::desktop::harness {
namespace {

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "<absent>" : it->second;
  }
};

// One harness in HTTP mode for the whole suite: starting it runs the real start-up.
class HttpMode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    signal(SIGPIPE, SIG_IGN);
    folder = std::make_unique<testing::TempFolder>();
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);  // as in CI
    pid = testing::start_harness(folder->path(), actions, {"--http", "0"});
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    char line[512] = {};
    if (std::fgets(line, sizeof line, from) == nullptr) throw std::runtime_error("the harness printed nothing");
    start_url = line;
    if (!start_url.empty() && start_url.back() == '\n') start_url.pop_back();
    std::fclose(from);
    const std::size_t colon = start_url.find(':', 7);
    const std::size_t slash = start_url.find('/', colon);
    port = std::stoi(start_url.substr(colon + 1, slash - colon - 1));
    token = start_url.substr(start_url.find("?token=") + 7);
  }

  static void TearDownTestSuite() {
    kill(pid, SIGTERM);
    testing::wait_for_harness(pid);
    folder.reset();
  }

  // Sends the raw request text (Host and Content-Length added unless given) and reads the reply.
  static Reply send(std::string method, std::string target, std::string headers = "", std::string body = "") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("connect");
    if (headers.find("Host:") == std::string::npos) headers += "Host: " + own_host() + "\r\n";
    if (!body.empty()) headers += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    const std::string request = method + " " + target + " HTTP/1.1\r\n" + headers + "\r\n" + body;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string raw;
    char buffer[8192];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) raw.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);

    Reply reply;
    const std::size_t head_end = raw.find("\r\n\r\n");
    if (head_end == std::string::npos) return reply;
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
    return reply;
  }

  static std::string own_host() { return "127.0.0.1:" + std::to_string(port); }
  static std::string with_token() { return "X-Korvanta-Token: " + token + "\r\n"; }
  static Reply command(const std::string& name, const std::string& body, const std::string& extra = "") {
    return send("POST", "/ipc/" + name, with_token() + "Content-Type: application/json\r\n" + extra, body);
  }

  static inline std::unique_ptr<testing::TempFolder> folder;
  static inline pid_t pid = 0;
  static inline std::string start_url;
  static inline int port = 0;
  static inline std::string token;
};

TEST_F(HttpMode, FirstLineIsTheLoopbackAddressWithAFreshToken) {
  EXPECT_TRUE(start_url.starts_with("http://127.0.0.1:")) << start_url;
  EXPECT_NE(port, 0);
  EXPECT_EQ(token.size(), 48u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(HttpMode, FirstPageLoadSetsTheCookieWhichThenServes) {
  const Reply page = send("GET", "/?token=" + token);
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.header("content-type"), "text/html");
  EXPECT_EQ(page.header("set-cookie"), "korvanta_token=" + token + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_TRUE(page.header("content-security-policy").starts_with("default-src 'self'; img-src 'self' data: blob:;"));
  EXPECT_NE(page.body.find("<title>Korvanta</title>"), std::string::npos);

  const Reply route = send("GET", "/kunden", "Cookie: other=1; korvanta_token=" + token + "\r\n");
  EXPECT_EQ(route.status, 200);
  EXPECT_EQ(route.body, page.body);
  EXPECT_EQ(route.header("set-cookie"), "<absent>");
}

TEST_F(HttpMode, RequestsWithoutTheTokenOrFromElsewhereAreRefused) {
  struct Case {
    const char* what;
    std::string method, target, headers, body;
    std::string refusal;
  };
  const Case cases[] = {
      {"no token", "GET", "/", "", "", "forbidden: no token"},
      {"wrong token", "GET", "/?token=0000", "", "", "forbidden: no token"},
      {"wrong cookie", "GET", "/", "Cookie: korvanta_token=" + token + "x\r\n", "", "forbidden: no token"},
      {"token query on a command", "POST", "/ipc/app_status?token=" + token, "Content-Type: application/json\r\n",
       "{}", "forbidden: no token"},
      {"foreign host", "GET", "/", with_token() + "Host: evil.example:" + std::to_string(port) + "\r\n", "",
       "forbidden: foreign host"},
      {"localhost by name", "GET", "/", with_token() + "Host: localhost:" + std::to_string(port) + "\r\n", "",
       "forbidden: foreign host"},
      {"foreign origin", "POST", "/ipc/app_status",
       with_token() + "Origin: http://evil.example\r\nContent-Type: application/json\r\n", "{}",
       "forbidden: foreign origin"},
  };
  for (const Case& c : cases) {
    const Reply reply = send(c.method, c.target, c.headers, c.body);
    EXPECT_EQ(reply.status, 403) << c.what;
    EXPECT_EQ(reply.body, c.refusal) << c.what;
  }
}

TEST_F(HttpMode, CommandsAnswerAsInTheWindow) {
  const Reply status = command("app_status", "{}", "Origin: http://" + own_host() + "\r\n");
  ASSERT_EQ(status.status, 200) << status.body;
  EXPECT_EQ(status.header("content-type"), "application/json");
  EXPECT_TRUE(status.body.starts_with("{\"state\":\"needs_setup\"")) << status.body;

  const Reply unknown = command("no_such_command", "{}");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.header("content-type"), "application/json");
  EXPECT_EQ(unknown.body, "\"Command no_such_command not found\"");

  const Reply broken = command("app_status", "{\"a\":");
  EXPECT_EQ(broken.status, 400);
  EXPECT_TRUE(broken.body.starts_with("\"invalid JSON body: ")) << broken.body;

  EXPECT_EQ(send("GET", "/ipc/app_status", with_token()).status, 405);
  EXPECT_EQ(send("POST", "/ipc/Bad-Name", with_token(), "{}").status, 404);
}

TEST(HttpPort, OnlyDigitsUpTo65535) {
  EXPECT_EQ(parse_port("0"), std::optional<std::uint16_t>(0));
  EXPECT_EQ(parse_port("65535"), std::optional<std::uint16_t>(65535));
  EXPECT_EQ(parse_port("65536"), std::nullopt);
  EXPECT_EQ(parse_port("-1"), std::nullopt);
  EXPECT_EQ(parse_port("80x"), std::nullopt);
  EXPECT_EQ(parse_port(""), std::nullopt);
}

}  // namespace
}  // namespace korvanta::desktop::harness
