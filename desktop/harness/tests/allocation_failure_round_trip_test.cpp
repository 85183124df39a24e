// The built harness with every allocation past 32 MiB failing (tests/preload/fail_large_allocations.c
// preloaded): a request whose parsing needs more than that is answered with the internal error a
// throwing command gets, a PANIC line is logged, and the next request is served as usual, in
// both modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/harness/tests/http_harness.hpp"

namespace korvanta::desktop::harness::testing {
namespace {

// For the harnesses started while it lives: the allocation limit, preloaded.
class FailingLargeAllocations {
 public:
  explicit FailingLargeAllocations(std::string above = "33554432") {
    setenv("LD_PRELOAD", KORVANTA_FAIL_ALLOCATIONS_PRELOAD, 1);
    setenv("KORVANTA_FAIL_ALLOCATIONS_ABOVE", above.c_str(), 1);
  }
  FailingLargeAllocations(const FailingLargeAllocations&) = delete;
  FailingLargeAllocations& operator=(const FailingLargeAllocations&) = delete;
  ~FailingLargeAllocations() {
    unsetenv("LD_PRELOAD");
    unsetenv("KORVANTA_FAIL_ALLOCATIONS_ABOVE");
  }
};

// Three million zeros: 6 MB of text, but the parsed array needs one block of 48 MB or more.
std::string huge_array() {
  std::string text = "[0";
  text.reserve(6'000'002);
  for (int i = 1; i < 3'000'000; ++i) text += ",0";
  text += "]";
  return text;
}

// The rejection of a throw while `subject`'s request was read; the log holds `panics` PANIC lines
// by then, one for each such request.
void expect_panic_answer(const Json& rejection, std::string_view subject, const std::filesystem::path& data,
                         std::size_t panics) {
  EXPECT_EQ(rejection["kind"], "internal");
  EXPECT_EQ(rejection["code"], "internal");
  EXPECT_EQ(rejection["fields"], Json::array());
  const std::string message = rejection.value("message", "");
  EXPECT_TRUE(message.starts_with(std::string(subject) + " panicked: std::bad_alloc at ")) << message;
  std::size_t logged = 0;
  for (const auto& line : lines_of(data / "logs" / "korvanta.log")) {
    if (line.find(" PANIC std::bad_alloc at ") != std::string::npos) ++logged;
  }
  EXPECT_EQ(logged, panics);
}

TEST(AllocationFailure, AHugeLineIsAnsweredAndTheNextOneServed) {
  TempFolder folder;
  const FailingLargeAllocations failing;
  const auto answers = run_harness(
      folder.path(), {R"({"command":"app_status","args":)" + huge_array() + "}", R"({"command":"app_status"})"});
  ASSERT_EQ(answers.size(), 2u);
  expect_panic_answer(line_value(answers[0])["error"], "request", folder.path() / "data", 1);
  EXPECT_EQ(line_value(answers[1])["ok"]["state"], "needs_setup") << answers[1];
}

// Where a line cannot even be kept while it is read, the rest of it is read past.
TEST(AllocationFailure, ALineThatCannotBeKeptIsAnsweredAndTheNextOneServed) {
  TempFolder folder;
  const FailingLargeAllocations failing("1000000");
  const auto answers = run_harness(folder.path(), {R"({"command":"app_status","args":")" + std::string(3'000'000, 'x') + "\"}",
                                                   R"({"command":"app_status"})"});
  ASSERT_EQ(answers.size(), 2u);
  expect_panic_answer(line_value(answers[0])["error"], "request", folder.path() / "data", 1);
  EXPECT_EQ(line_value(answers[1])["ok"]["state"], "needs_setup") << answers[1];
}

TEST(AllocationFailure, AHugeBodyIsAnsweredAndTheNextRequestServed) {
  TempFolder folder;
  const FailingLargeAllocations failing;
  HttpHarness harness(folder.path());
  const Reply refused = harness.command("app_status", huge_array());
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.header("content-type"), "application/json");
  expect_panic_answer(line_value(refused.body), "command app_status", folder.path(), 1);

  const Reply dialog = harness.send("POST", "/harness/dialog", harness.with_token(), huge_array());
  EXPECT_EQ(dialog.status, 400);
  expect_panic_answer(line_value(dialog.body)["error"], "request", folder.path(), 2);

  expect_serving_a_new_folder(harness);
}

}  // namespace
}  // namespace korvanta::desktop::harness::testing
