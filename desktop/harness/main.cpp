// korvanta-harness --data-dir DIR [--http PORT]
// Runs the real start-up on DIR without a window and serves the dispatcher: on standard input and
// output (see protocol.hpp), or with --http on 127.0.0.1:PORT (see http_server.hpp). Test-only:
// never part of what the program starts.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/dispatcher.hpp"
#include "desktop/harness/harness_app.hpp"
#include "desktop/harness/http_server.hpp"
#include "desktop/harness/stdin_mode.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/startup.hpp"
#include "desktop/worker_pool.hpp"

namespace {

using namespace korvanta::desktop;

struct HarnessOptions {
  std::filesystem::path data_dir;
  // Set for the loopback HTTP mode.
  std::optional<std::uint16_t> http_port;
};

constexpr std::string_view usage = "usage: korvanta-harness --data-dir DIR [--http PORT]\n";

std::optional<HarnessOptions> parse_options(int argc, char** argv) {
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::uint16_t> http_port;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    if (arg == "--data-dir") {
      data_dir = argv[++i];
    } else if (arg == "--http") {
      http_port = harness::parse_port(argv[++i]);
      if (!http_port) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!data_dir) return std::nullopt;
  return HarnessOptions{*data_dir, http_port};
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << usage;
    return 2;
  }
  // The same start-up as the window; secrets stay in memory so tests never touch a keyring.
  auto state = setup_app(StartupOptions{options->data_dir}, std::make_unique<MemorySecretStore>());
  if (!state) {
    std::cerr << "korvanta-harness: " << state.error() << '\n';
    return 1;
  }
  harness::HarnessApp app;
  WorkerPool pool(4);
  Dispatcher dispatcher(state->get(), app, pool);
  if (options->http_port) return harness::run_http_mode(dispatcher, *options->http_port, std::cout);
  harness::run_stdin_mode(dispatcher, std::cin, std::cout);
  return 0;
}
