// The context the program is started from: what it holds, where the window opens on screens of
// every size, and the thread it is built on.
#include "desktop/shell/app_context.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace korvanta::desktop::shell {
namespace {

// Width and height from a PNG's header, or {0, 0} when the bytes are no PNG.
WindowSize png_size(std::span<const unsigned char> png) {
  static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 24 || !std::equal(std::begin(signature), std::end(signature), png.begin())) return {0, 0};
  auto big_endian = [&](std::size_t at) {
    return static_cast<int>((png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]);
  };
  return {big_endian(16), big_endian(20)};
}

TEST(AppContext, HoldsTheProgramsIdentityItsWindowAndItsPage) {
  const AppContext context = generate_context();
  EXPECT_EQ(context.product_name, "Korvanta");
  EXPECT_EQ(context.version, "0.4.0");
  EXPECT_EQ(context.identifier, "app.korvanta.desktop");
  const WindowSettings& window = context.window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Korvanta");
  EXPECT_EQ((WindowSize{window.width, window.height}), (WindowSize{1320, 860}));
  EXPECT_EQ((WindowSize{window.min_width, window.min_height}), (WindowSize{1024, 680}));
  constexpr int sizes[] = {32, 128, 256};
  ASSERT_EQ(window.icons.size(), std::size(sizes));
  for (std::size_t i = 0; i < window.icons.size(); ++i) {
    const WindowIcon& icon = window.icons[i];
    EXPECT_EQ(icon.size, sizes[i]);
    EXPECT_EQ(png_size(icon.png), (WindowSize{icon.size, icon.size})) << icon.size;
  }
  EXPECT_NE(context.assets.find("/index.html"), nullptr);
}

TEST(AppContext, TheWindowOpensWithinTheWorkAreaOfEveryScreen) {
  const WindowSettings window = generate_context().window;
  struct Case {
    WindowSize work_area;
    WindowGeometry opens;
  };
  const Case cases[] = {
      {{1920, 1050}, {{1320, 860}, {1024, 680}}},
      {{1320, 860}, {{1320, 860}, {1024, 680}}},
      // The 1366 x 768 laptop, with and without a panel: 92 and more pixels would lie below it.
      {{1366, 768}, {{1320, 768}, {1024, 680}}},
      {{1366, 736}, {{1320, 736}, {1024, 680}}},
      {{1280, 800}, {{1280, 800}, {1024, 680}}},
      // Smaller than the minimum: the minimum gives way too, or the window could not fit at all.
      {{1024, 600}, {{1024, 600}, {1024, 600}}},
      {{800, 600}, {{800, 600}, {800, 600}}},
      // A display that tells no work area.
      {{0, 0}, {{1320, 860}, {1024, 680}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(initial_window_geometry(window, c.work_area), c.opens) << c.work_area.width << "x" << c.work_area.height;
  }
}

TEST(AppContext, IsBuiltOnAThreadOfItsOwnWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  char name[16] = {};
  bool on_main_thread = true;
  auto built = build_app_context([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
    on_main_thread = gettid() == getpid();
    return generate_context();
  });
  ASSERT_TRUE(built.has_value()) << built.error().notice;
  EXPECT_EQ(built->window.width, 1320);
  EXPECT_FALSE(on_main_thread);
  EXPECT_GE(stack, std::size_t{8} * 1024 * 1024);
  EXPECT_STREQ(name, "app-context");
}

TEST(AppContext, AContextThatFailsEndsTheStartWithCode101) {
  auto built = build_app_context([]() -> AppContext { throw std::runtime_error("asset table missing"); });
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error().exit_code, 101);
  EXPECT_EQ(built.error().notice,
            "Korvanta: the generated application context failed during its creation: asset table missing");
}

// Cuts the process's address space to what it uses now and a little more, so that no room for an
// 8 MiB stack is left, then starts as the program does and ends with its exit code.
[[noreturn]] void start_without_room_for_a_stack() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 2 * 1024 * 1024;
  const rlimit limit{room, room};
  setrlimit(RLIMIT_AS, &limit);
  auto built = build_app_context(generate_context);
  if (built) std::_Exit(0);
  std::fprintf(stderr, "%s\n", built.error().notice.c_str());
  std::_Exit(built.error().exit_code);
}

// In a child process of its own, since the limit stays with the process.
TEST(AppContextDeathTest, AThreadThatCannotBeCreatedEndsTheStart) {
  EXPECT_EXIT(start_without_room_for_a_stack(), ::testing::ExitedWithCode(1),
              "unable to create thread with 8MiB stack: ");
}

}  // namespace
}  // namespace korvanta::desktop::shell
