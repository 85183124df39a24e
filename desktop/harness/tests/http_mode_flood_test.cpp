// The HTTP mode against a hostile local client: floods of idle connections and of large bodies
// without the token. The harness must keep running and keep answering the test that owns it.
#include <poll.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/harness/loopback_listener.hpp"
#include "desktop/harness/tests/http_harness.hpp"

namespace korvanta::desktop::harness {
namespace {

using testing::HttpHarness;
using testing::Reply;
using testing::TempFolder;

// Raises this test's own descriptor limit (and the hard limit, which root may).
void allow_descriptors(rlim_t wanted) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur >= wanted) return;
  if (limit.rlim_max < wanted) limit.rlim_max = wanted;
  limit.rlim_cur = wanted;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0) << "this test needs " << wanted << " descriptors";
}

// The most the process has held in memory so far (VmHWM), in KiB.
long peak_resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

// Whether the server has ended the connection (end of stream or reset), without waiting.
bool closed_by_server(int fd) {
  char byte;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST(HttpModeFlood, TwoThousandIdleConnectionsNeitherStopItNorOutstayTheirTimeout) {
  constexpr int kIdle = 2000;
  allow_descriptors(kIdle + 200);
  TempFolder folder;
  // A desktop session's limit: fewer descriptors than the flood has connections.
  HttpHarness harness(folder.path(), {.descriptors = 1024});

  std::vector<int> idle;
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(testing::connect_to(harness.port()));
    // Half send nothing at all, half a request line and no more.
    if (i % 2 == 1) testing::send_all(idle.back(), "GET / HTTP/1.1\r\n");
  }

  // Answered at once, long before any idle connection times out on its own.
  harness.set_read_timeout(LoopbackListener::idle_timeout_seconds * 2 / 3);
  for (int i = 0; i < 3; ++i) {
    const Reply status = harness.command("app_status", "{}");
    EXPECT_EQ(status.status, 200) << "request " << i;
    EXPECT_TRUE(status.body.starts_with(R"({"state":"needs_setup")")) << status.body;
  }
  EXPECT_TRUE(harness.running());
  EXPECT_TRUE(closed_by_server(idle.front())) << "the oldest idle connection should have made room";

  // The others go once their idle timeout has passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::vector<int> open = idle;
  while (!open.empty() && std::chrono::steady_clock::now() < deadline) {
    std::erase_if(open, closed_by_server);
    if (!open.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  EXPECT_EQ(open.size(), 0u) << "idle connections still open";
  harness.set_read_timeout(60);
  EXPECT_EQ(harness.command("app_status", "{}").status, 200);
  for (int fd : idle) ::close(fd);
}

TEST(HttpModeFlood, LargeBodiesWithoutTheTokenAreNeverKept) {
  constexpr int kSenders = 20;
  constexpr std::size_t kChunk = 1024 * 1024;
  constexpr std::size_t kChunks = 63;
  TempFolder folder;
  HttpHarness harness(folder.path());

  const std::string chunk(kChunk, 'x');
  const std::string head = "POST /ipc/app_status HTTP/1.1\r\nHost: " + harness.own_host() +
                           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(kChunk * kChunks) + "\r\n\r\n";
  std::vector<Reply> replies(kSenders);
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i) {
    senders.emplace_back([&, i] {
      const int fd = testing::connect_to(harness.port());
      bool sent = testing::send_all(fd, head);
      for (std::size_t n = 0; n < kChunks && sent; ++n) sent = testing::send_all(fd, chunk);
      replies[i] = testing::read_reply(fd);
    });
  }
  for (auto& sender : senders) sender.join();
  for (int i = 0; i < kSenders; ++i) {
    EXPECT_EQ(replies[i].status, 403) << "sender " << i;
    EXPECT_EQ(replies[i].body, "forbidden: no token") << "sender " << i;
  }

  const Reply status = harness.command("app_status", "{}");
  EXPECT_EQ(status.status, 200);
  EXPECT_TRUE(status.body.starts_with(R"({"state":"needs_setup")")) << status.body;
  const long peak = peak_resident_kib(harness.pid());
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 200 * 1024) << "peak resident memory in KiB";
}

}  // namespace
}  // namespace korvanta::desktop::harness
