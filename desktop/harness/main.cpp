// korvanta-harness --data-dir DIR [--http PORT] [--now INSTANT] [--update-endpoint URL
//                  --update-public-key KEY [--update-ca-file PEM] [--update-max-bytes N]
//                  [--update-target FILE]] [--secret-service] [--smtp-ca-file PEM]
// Runs the real start-up on DIR without a window and serves the dispatcher: on standard input and
// output (see protocol.hpp), or with --http on 127.0.0.1:PORT (see http_server.hpp). The update
// options stand in for the build's update settings and the system's certificate store, and
// --update-max-bytes for the size past which a download is stopped; only with
// --update-target does an update replace a program file (FILE) and start it again with the
// harness's own arguments, so the harness never replaces itself. Secrets stay in memory unless
// --secret-service asks for the desktop's Secret Service, as the window uses it; --smtp-ca-file
// trusts PEM's certificates for SMTP over TLS in place of the system's roots. Test-only: never
// part of what the program starts. The options are told in README.md beside this file.
#include <charconv>
#include <cstdint>
#include <system_error>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/expected.hpp"
#include "base/timestamp.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/harness/harness_app.hpp"
#include "desktop/harness/http_server.hpp"
#include "desktop/harness/stdin_mode.hpp"
#include "desktop/mail/smtp_transport.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/secrets/libsecret_store.hpp"
#include "desktop/startup.hpp"
#include "desktop/updater/check_and_install.hpp"
#include "desktop/worker_pool.hpp"

namespace {

using namespace korvanta;
using namespace korvanta::desktop;

struct HarnessOptions {
  std::optional<std::filesystem::path> data_dir;
  // Set for the loopback HTTP mode.
  std::optional<std::uint16_t> http_port;
  // The instant the clock starts from.
  std::optional<Timestamp> now;
  updater::UpdateSettings updates;
  std::optional<std::filesystem::path> update_target;
  bool secret_service = false;
  std::optional<std::filesystem::path> smtp_ca_file;
};

// One row per option: its name, the name of its value in the usage line (none for a flag), and
// how the value is taken (a flag's is empty; the error says why it does not read). The reasons stay
// plain texts: they go nowhere but the line this program prints above its usage before it ends.
struct Option {
  std::string_view name;
  std::string_view value;
  Expected<void, std::string> (*take)(HarnessOptions& options, std::string_view value);
};

constexpr Option options_table[] = {
    {"--data-dir", "DIR",
     [](HarnessOptions& o, std::string_view v) -> Expected<void, std::string> {
       o.data_dir = std::filesystem::path(v);
       return {};
     }},
    {"--http", "PORT",
     [](HarnessOptions& o, std::string_view v) -> Expected<void, std::string> {
       o.http_port = harness::parse_port(v);
       if (!o.http_port) return std::unexpected(std::string("a port is a number from 0 to 65535"));
       return {};
     }},
    {"--now", "INSTANT",
     [](HarnessOptions& o, std::string_view v) -> Expected<void, std::string> {
       o.now = TRY(parse_timestamp(v));
       return {};
     }},
    {"--update-endpoint", "URL",
     [](HarnessOptions& o, std::string_view v) -> Expected<void, std::string> {
       o.updates.endpoint = v;
       return {};
     }},
    {"--update-public-key", "KEY",
     [](HarnessOptions& o, std::string_view v) -> Expected<void, std::string> {
       o.updates.public_key = v;
       return {};
     }},
    {"--update-ca-file", "PEM",
     [](HarnessOptions& o, std::string_view v) -> Expected<void, std::string> {
       o.updates.ca_file = std::filesystem::path(v);
       return {};
     }},
    {"--update-max-bytes", "N",
     [](HarnessOptions& o, std::string_view v) -> Expected<void, std::string> {
       std::uint64_t bytes = 0;
       const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), bytes);
       if (error != std::errc() || end != v.data() + v.size() || bytes == 0) {
         return std::unexpected(std::string("a size is a whole number of bytes above 0"));
       }
       o.updates.max_package_bytes = bytes;
       return {};
     }},
    {"--update-target", "FILE",
     [](HarnessOptions& o, std::string_view v) -> Expected<void, std::string> {
       o.update_target = std::filesystem::path(v);
       return {};
     }},
    {"--secret-service", "",
     [](HarnessOptions& o, std::string_view) -> Expected<void, std::string> {
       o.secret_service = true;
       return {};
     }},
    {"--smtp-ca-file", "PEM",
     [](HarnessOptions& o, std::string_view v) -> Expected<void, std::string> {
       o.smtp_ca_file = std::filesystem::path(v);
       return {};
     }},
};

std::string usage() {
  std::string line = "usage: korvanta-harness";
  for (const Option& option : options_table) {
    const std::string text = option.value.empty() ? std::string(option.name) : fmt::format("{} {}", option.name, option.value);
    line += option.name == "--data-dir" ? " " + text : " [" + text + "]";
  }
  return line;
}

Expected<HarnessOptions, std::string> parse_options(int argc, char** argv) {
  HarnessOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const Option* option = nullptr;
    for (const Option& row : options_table) {
      if (row.name == arg) option = &row;
    }
    if (option == nullptr) return std::unexpected(fmt::format("unknown option {}", arg));
    if (option->value.empty()) {
      if (auto taken = option->take(options, {}); !taken) return std::unexpected(fmt::format("{}: {}", arg, taken.error()));
      continue;
    }
    if (i + 1 >= argc) return std::unexpected(fmt::format("{} needs its {}", arg, option->value));
    if (auto taken = option->take(options, argv[++i]); !taken) {
      return std::unexpected(fmt::format("{} {}: {}", arg, argv[i], taken.error()));
    }
  }
  if (!options.data_dir) return std::unexpected(std::string("--data-dir is required"));
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << "korvanta-harness: " << options.error() << '\n' << usage() << '\n';
    return 2;
  }
  // Before the start-up, so that even the migrations' records carry the given time.
  if (options->now) set_clock(*options->now);
  // The same start-up as the window; secrets stay in memory unless asked, so tests never touch
  // the user's keyring by accident.
  std::unique_ptr<SecretStore> secrets;
  if (options->secret_service) {
    secrets = std::make_unique<LibsecretStore>();
  } else {
    secrets = std::make_unique<MemorySecretStore>();
  }
  auto transport = std::make_unique<mail::SmtpMailTransport>(mail::SmtpOptions{options->smtp_ca_file});
  auto state = setup_app(StartupOptions{options->data_dir}, std::move(secrets), std::move(transport));
  if (!state) {
    std::cerr << "korvanta-harness: " << state.error().text << '\n';
    return 1;
  }
  (*state)->configure_update_service(update_service_config(options->updates, options->update_target,
                                                           std::vector<std::string>(argv, argv + argc)));
  harness::HarnessApp app(std::cerr);
  WorkerPool pool(4);
  Dispatcher dispatcher(state->get(), app, pool);
  if (options->http_port) return harness::run_http_mode(dispatcher, app.dialogs(), *options->http_port, std::cout);
  harness::run_stdin_mode(dispatcher, app.dialogs(), std::cin, std::cout);
  return 0;
}
