// The built harness in an address space of 1.2 GB, as a smaller machine would give it: requests
// past the bound are refused before they are read and the next one is served, over standard input
// and over HTTP with many large bodies at once. Read into JSON, an array of 30 million elements
// or an object of 3 million keys needs more than that address space, and freeing it allocates
// again, inside a destructor that may not throw: unrefused, such a request ends the process.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "desktop/assets/request_bound.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/harness/tests/http_harness.hpp"

namespace korvanta::desktop::harness::testing {
namespace {

constexpr HarnessLimits kSmallMachine{.address_space_kb = 1'200'000};
const std::string kTooLarge = "request refused: larger than 16777216 bytes";
const std::string kTooManyAtOnce = "request refused: the requests read at once would hold more than 16777216 bytes";

// `count` copies of `element` as a JSON array.
std::string array_of(std::string_view element, std::size_t count) {
  std::string text = "[";
  text.reserve(count * (element.size() + 1) + 1);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += element;
  }
  return text + "]";
}

std::string object_of_keys(std::size_t count) {
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) text += fmt::format("{}\"k{}\":0", i > 0 ? "," : "", i);
  return text + "}";
}

// A JSON text of exactly `size` bytes: `json`, padded with blanks.
std::string padded(std::string json, std::size_t size) {
  json.resize(size, ' ');
  return json;
}

// The heaviest value of its size the reader takes, at most `room` bytes: an array of empty objects,
// each element a map of its own.
std::string heaviest_value(std::size_t room) { return array_of("{}", (room - 1) / 3); }

TEST(LargeRequests, OverStandardInputALineBeyondTheBoundIsRefusedAndTheNextOneAnswered) {
  TempFolder folder;
  const std::string head = R"({"command":"app_status","args":)";
  const std::vector<std::string> lines = {
      head + array_of("0", 30'000'000) + "}",
      head + object_of_keys(3'000'000) + "}",
      padded(head + "[]}", assets::max_request_bytes + 1),
      padded(head + "[]}", assets::max_request_bytes),
      head + heaviest_value(assets::max_request_bytes - head.size() - 1) + "}",
      R"({"command":"app_status"})",
  };
  {
    std::ofstream in(folder.path() / "requests.txt", std::ios::binary);
    for (const auto& line : lines) in << line << '\n';
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, (folder.path() / "requests.txt").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder.path() / "answers.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = start_harness(folder.path() / "data", actions, {}, kSmallMachine);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(wait_for_harness(pid), 0);

  const auto answers = lines_of(folder.path() / "answers.txt");
  ASSERT_EQ(answers.size(), lines.size());
  const Json refused = Json{{"error", kTooLarge}};
  for (std::size_t i : {0u, 1u, 2u}) EXPECT_EQ(line_value(answers[i]), refused) << "line " << i;
  for (std::size_t i : {3u, 4u, 5u}) EXPECT_EQ(line_value(answers[i])["ok"]["state"], "needs_setup") << "line " << i;
}

TEST(LargeRequests, OverHttpManyLargeBodiesAtOnceAreRefusedAndTheNextRequestServed) {
  TempFolder folder;
  HttpHarness harness(folder.path(), kSmallMachine);
  const std::string beyond(50'000'000, ' ');
  const std::string heaviest = heaviest_value(assets::max_request_bytes);
  const std::string chunked = [&] {
    std::string chunks;
    for (std::size_t at = 0; at < beyond.size(); at += 1'000'000) chunks += fmt::format("{:x}\r\n{}\r\n", 1'000'000, beyond.substr(at, 1'000'000));
    return chunks + "0\r\n\r\n";
  }();
  // save_photo runs on the workers, so the value read from its body outlives the reading of the next.
  const std::string missing_id = "invalid args `id` for command `save_photo`: command save_photo missing required key id";

  struct Sent {
    std::string kind;
    Reply reply;
  };
  std::vector<Sent> sent(12);
  std::vector<std::thread> clients;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    clients.emplace_back([&, i] {
      switch (i % 3) {
        case 0: sent[i] = {"declared", harness.command("save_photo", beyond)}; break;
        case 1: sent[i] = {"chunked", harness.command("save_photo", chunked, "Transfer-Encoding: chunked\r\n")}; break;
        default: sent[i] = {"under the bound", harness.command("save_photo", heaviest)};
      }
    });
  }
  for (auto& client : clients) client.join();

  for (const auto& [kind, reply] : sent) {
    EXPECT_EQ(reply.status, 400) << kind;
    const Json refusal = line_value(reply.body);
    ASSERT_TRUE(refusal.is_string()) << kind << ": " << reply.body;
    const std::set<std::string> expected =
        kind == "declared"  ? std::set<std::string>{kTooLarge}
        : kind == "chunked" ? std::set<std::string>{kTooLarge, kTooManyAtOnce}
                            : std::set<std::string>{missing_id, kTooManyAtOnce};
    EXPECT_TRUE(expected.contains(refusal.get<std::string>())) << kind << ": " << reply.body;
  }
  // Everything the bodies held was given back: the heaviest request is read whole again.
  EXPECT_EQ(line_value(harness.command("save_photo", heaviest).body), missing_id);
  expect_serving_a_new_folder(harness);
}

}  // namespace
}  // namespace korvanta::desktop::harness::testing
