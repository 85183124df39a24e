#include "desktop/harness/http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "desktop/assets/ipc_response.hpp"
#include "desktop/assets/web_response.hpp"

namespace korvanta::desktop::harness {
namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 64 * 1024 * 1024;
constexpr std::string_view kCookie = "korvanta_token";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool same_secret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The value of `name` in a "k=v; k2=v2" list (cookies) or a "k=v&k2=v2" list (queries).
std::optional<std::string_view> list_value(std::string_view list, char separator, std::string_view name) {
  while (!list.empty()) {
    const std::size_t end = list.find(separator);
    std::string_view item = trim(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && item.substr(0, eq) == name) return item.substr(eq + 1);
  }
  return std::nullopt;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string random_token() {
  std::array<unsigned char, 24> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
  std::string token;
  for (unsigned char b : bytes) token += fmt::format("{:02x}", b);
  return token;
}

}  // namespace

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  auto it = headers.find(std::string(name));
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

std::expected<HttpRequest, int> read_http_request(int fd) {
  std::string data;
  std::size_t head_end = std::string::npos;
  std::array<char, 16 * 1024> buffer{};
  while (head_end == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(400);
    data.append(buffer.data(), static_cast<std::size_t>(n));
    head_end = data.find("\r\n\r\n");
    if (head_end == std::string::npos && data.size() > kMaxHead) return std::unexpected(431);
  }

  HttpRequest request;
  std::string_view head(data.data(), head_end);
  const std::size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const std::size_t sp1 = request_line.find(' ');
  const std::size_t sp2 = request_line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1 || !request_line.substr(sp2 + 1).starts_with("HTTP/1.")) {
    return std::unexpected(400);
  }
  request.method = request_line.substr(0, sp1);
  const std::string_view target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  if (!target.starts_with('/')) return std::unexpected(400);
  const std::size_t question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string_view::npos) request.query = target.substr(question + 1);

  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::unexpected(400);
    const std::string name = lower(line.substr(0, colon));
    // A repeated Host, Origin or token header is a request we cannot read one way only.
    if (!request.headers.emplace(name, std::string(trim(line.substr(colon + 1)))).second &&
        name != "cookie" && name != "accept") {
      return std::unexpected(400);
    }
  }
  if (request.header("transfer-encoding")) return std::unexpected(411);

  std::size_t length = 0;
  if (auto value = request.header("content-length")) {
    const std::string text(*value);
    if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), ::isdigit)) {
      return std::unexpected(400);
    }
    length = std::stoull(text);
    if (length > kMaxBody) return std::unexpected(413);
  }
  request.body = data.substr(head_end + 4);
  while (request.body.size() < length) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(400);
    request.body.append(buffer.data(), static_cast<std::size_t>(n));
  }
  request.body.resize(length);
  return request;
}

std::string serialise_http_response(const assets::WebResponse& response) {
  std::string out = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n",
                                response.status, assets::reason_phrase(response.status), response.media_type,
                                response.body.size());
  for (const auto& [name, value] : response.headers) out += fmt::format("{}: {}\r\n", name, value);
  out += "\r\n";
  out += response.body;
  return out;
}

std::expected<HttpServer, std::string> HttpServer::bind(std::uint16_t port, Dispatcher& dispatcher,
                                                        assets::AssetTable assets) {
  std::string token = random_token();
  if (token.empty()) return std::unexpected(std::string("cannot draw a token"));
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(fmt::format("cannot create a socket: {}", std::strerror(errno)));
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only, never all interfaces
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
    const std::string text = fmt::format("cannot listen on 127.0.0.1:{}: {}", port, std::strerror(errno));
    ::close(fd);
    return std::unexpected(text);
  }
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return HttpServer(fd, ntohs(address.sin_port), std::move(token), dispatcher, assets);
}

HttpServer::HttpServer(int fd, std::uint16_t port, std::string token, Dispatcher& dispatcher,
                       assets::AssetTable assets)
    : listen_fd_(fd), port_(port), token_(std::move(token)), dispatcher_(dispatcher), assets_(assets) {}

HttpServer::HttpServer(HttpServer&& other) noexcept
    : listen_fd_(std::exchange(other.listen_fd_, -1)),
      port_(other.port_),
      token_(std::move(other.token_)),
      dispatcher_(other.dispatcher_),
      assets_(other.assets_) {}

HttpServer::~HttpServer() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

std::string HttpServer::start_url() const { return fmt::format("http://127.0.0.1:{}/?token={}", port_, token_); }

void HttpServer::serve() {
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) continue;
      return;
    }
    std::thread([this, fd] { handle_connection(fd); }).detach();
  }
}

void HttpServer::handle_connection(int fd) {
  auto request = read_http_request(fd);
  const assets::WebResponse response =
      request ? answer(*request) : assets::text_response(request.error(), assets::reason_phrase(request.error()));
  send_all(fd, serialise_http_response(response));
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

bool HttpServer::authorised(const HttpRequest& request) const {
  if (auto header = request.header("x-korvanta-token"); header && same_secret(*header, token_)) return true;
  if (auto cookies = request.header("cookie")) {
    if (auto value = list_value(*cookies, ';', kCookie); value && same_secret(*value, token_)) return true;
  }
  if (request.method == "GET") {
    if (auto value = list_value(request.query, '&', "token"); value && same_secret(*value, token_)) return true;
  }
  return false;
}

assets::WebResponse HttpServer::answer(const HttpRequest& request) {
  const std::string own_host = fmt::format("127.0.0.1:{}", port_);
  const std::string own_origin = "http://" + own_host;
  if (request.header("host") != std::optional<std::string_view>(own_host)) {
    return assets::text_response(403, "forbidden: foreign host");
  }
  if (auto origin = request.header("origin"); origin && *origin != own_origin) {
    return assets::text_response(403, "forbidden: foreign origin");
  }
  if (!authorised(request)) return assets::text_response(403, "forbidden: no token");

  if (request.path.starts_with(assets::ipc_prefix)) {
    const auto name = assets::ipc_command_name(request.path);
    if (!name) return assets::text_response(404, "not found");
    if (request.method != "POST") return assets::text_response(405, "method not allowed");
    auto body = assets::ipc_body(request.header("content-type").value_or(""), request.body);
    if (!body) return assets::ipc_response(Answer(std::move(body).error()));
    std::promise<Answer> answered;
    auto answer = answered.get_future();
    {
      std::lock_guard one_at_a_time(dispatch_mutex_);
      dispatcher_.dispatch(*name, std::move(*body), [&answered](Answer a) { answered.set_value(std::move(a)); });
    }
    return assets::ipc_response(answer.get());
  }

  if (request.method != "GET" && request.method != "HEAD") return assets::text_response(405, "method not allowed");
  assets::WebResponse response = assets::asset_response(assets_, request.path);
  // The first page load carries the token in its query; from then on the cookie does.
  if (list_value(request.query, '&', "token")) {
    response.headers.emplace_back("Set-Cookie", fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict", kCookie, token_));
  }
  if (request.method == "HEAD") response.body.clear();
  return response;
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
  const unsigned long value = std::stoul(std::string(text));
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

int run_http_mode(Dispatcher& dispatcher, std::uint16_t port, std::ostream& out) {
  auto server = HttpServer::bind(port, dispatcher, assets::embedded_asset_table());
  if (!server) {
    std::fprintf(stderr, "korvanta-harness: %s\n", server.error().c_str());
    return 1;
  }
  out << server->start_url() << '\n' << std::flush;
  server->serve();
  return 0;
}

}  // namespace korvanta::desktop::harness
