// korvanta-harness --data-dir DIR [--http PORT] [--update-endpoint URL --update-public-key KEY
//                  [--update-ca-file PEM] [--update-target FILE]]
// Runs the real start-up on DIR without a window and serves the dispatcher: on standard input and
// output (see protocol.hpp), or with --http on 127.0.0.1:PORT (see http_server.hpp). The update
// options stand in for the build's update settings and the system's certificate store; only with
// --update-target does an update replace a program file (FILE) and start it again with the
// harness's own arguments, so the harness never replaces itself. Test-only: never part of what
// the program starts.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/dispatcher.hpp"
#include "desktop/harness/harness_app.hpp"
#include "desktop/harness/http_server.hpp"
#include "desktop/harness/stdin_mode.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/startup.hpp"
#include "desktop/updates.hpp"
#include "desktop/worker_pool.hpp"

namespace {

using namespace korvanta::desktop;

struct HarnessOptions {
  std::filesystem::path data_dir;
  // Set for the loopback HTTP mode.
  std::optional<std::uint16_t> http_port;
  updater::UpdateSettings updates;
  std::optional<std::filesystem::path> update_target;
};

constexpr std::string_view usage =
    "usage: korvanta-harness --data-dir DIR [--http PORT] [--update-endpoint URL] [--update-public-key KEY]\n"
    "                        [--update-ca-file PEM] [--update-target FILE]\n";

std::optional<HarnessOptions> parse_options(int argc, char** argv) {
  std::optional<std::filesystem::path> data_dir;
  HarnessOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    if (arg == "--data-dir") {
      data_dir = argv[++i];
    } else if (arg == "--http") {
      options.http_port = harness::parse_port(argv[++i]);
      if (!options.http_port) return std::nullopt;
    } else if (arg == "--update-endpoint") {
      options.updates.endpoint = argv[++i];
    } else if (arg == "--update-public-key") {
      options.updates.public_key = argv[++i];
    } else if (arg == "--update-ca-file") {
      options.updates.ca_file = argv[++i];
    } else if (arg == "--update-target") {
      options.update_target = argv[++i];
    } else {
      return std::nullopt;
    }
  }
  if (!data_dir) return std::nullopt;
  options.data_dir = *data_dir;
  return options;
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
  (*state)->configure_update_service(update_service_config(options->updates, options->update_target,
                                                           std::vector<std::string>(argv, argv + argc)));
  harness::HarnessApp app;
  WorkerPool pool(4);
  Dispatcher dispatcher(state->get(), app, pool);
  if (options->http_port) return harness::run_http_mode(dispatcher, *options->http_port, std::cout);
  harness::run_stdin_mode(dispatcher, std::cin, std::cout);
  return 0;
}
