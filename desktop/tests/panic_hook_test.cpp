#include "desktop/panic_hook.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "desktop/log.hpp"
#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

TEST(PanicMessage, PayloadAndLocation) {
  const auto here = std::source_location::current();
  const std::string at_here = fmt::format(" at {}:{}", here.file_name(), here.line());

  Panic raised("boom", here);
  EXPECT_EQ(panic_message(std::make_exception_ptr(raised), std::source_location{}), "boom" + at_here);
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::runtime_error("bad")), here), "bad" + at_here);
  EXPECT_EQ(panic_message(std::make_exception_ptr("fixed text"), here), "fixed text" + at_here);
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::string("owned text")), here), "owned text" + at_here);
  // Any other payload is the empty text, so the message begins with a blank.
  EXPECT_EQ(panic_message(std::make_exception_ptr(42), here), at_here);
  EXPECT_EQ(panic_message(nullptr, here), at_here);
}

// The hook runs in a child process that dies; the child inherits the started log, so its line
// lands in the test's log folder.
TEST(PanicHookDeathTest, LogsThePanicLineThenRunsThePreviousHook) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const auto before = log_lines().size();
  EXPECT_DEATH(
      {
        install_panic_hook();
        try {
          throw Panic("hook payload");
        } catch (...) {
          std::terminate();
        }
      },
      "terminate called after throwing an instance of 'korvanta::desktop::Panic'");
  auto lines = log_lines();
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_TRUE(lines.back().find(" PANIC hook payload at ") != std::string::npos) << lines.back();
  // The location is where the Panic was raised, not the hook's own.
  EXPECT_TRUE(lines.back().find("desktop/tests/panic_hook_test.cpp:") != std::string::npos) << lines.back();
}

TEST(PanicHookDeathTest, ANonTextPayloadGivesTwoBlanksAfterTheLevel) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_DEATH(
      {
        install_panic_hook();
        try {
          throw 7;
        } catch (...) {
          std::terminate();
        }
      },
      "terminate called after throwing an instance of 'int'");
  EXPECT_TRUE(log_lines().back().find(" PANIC  at ") != std::string::npos) << log_lines().back();
}

}  // namespace
}  // namespace korvanta::desktop
