// Korvanta's entry: the window shell over the command layer. The set-up step runs the shared
// start-up (data folder, log, panic hook, banner, secret store, database) once the window exists;
// commands reach the dispatcher from the page's korvanta://localhost/ipc/<command> requests.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/error.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/assets/ipc_response.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/secrets/libsecret_store.hpp"
#include "desktop/shell/run.hpp"
#include "desktop/startup.hpp"
#include "desktop/updater/check_and_install.hpp"
#include "desktop/worker_pool.hpp"

namespace {

using namespace korvanta::desktop;
using korvanta::AnswerPieces;
using korvanta::SystemResult;

// The window's services as the commands see them.
class WindowAppHandle final : public AppHandle {
 public:
  explicit WindowAppHandle(shell::ShellServices& services) : services_(services) {}
  SystemResult<void> open_path(const std::filesystem::path& path) override {
    return services_.open_path(path);
  }
  DialogChoice show_file_dialog(const FileDialog& dialog) override {
    return services_.show_file_dialog(dialog);
  }
  void emit(std::string_view name, std::string_view payload_json) override { services_.emit(name, payload_json); }

 private:
  shell::ShellServices& services_;
};

// The command layer for the life of the window. Members end in reverse order: the dispatcher,
// then the pool (which finishes its running commands), then the state they used.
struct CommandLayer {
  CommandLayer(std::unique_ptr<AppState> s, shell::ShellServices& services)
      : state(std::move(s)), app(services), dispatcher(state.get(), app, pool) {}
  std::unique_ptr<AppState> state;
  WindowAppHandle app;
  WorkerPool pool{4};
  Dispatcher dispatcher;
};

SystemResult<shell::IpcHandler> set_up(shell::ShellServices& services, std::optional<UpdateServiceConfig> updates) {
  std::unique_ptr<AppState> state = TRY(setup_app(StartupOptions{}, std::make_unique<LibsecretStore>()));
  state->configure_update_service(std::move(updates));
  auto layer = std::make_shared<CommandLayer>(std::move(state), services);
  return [layer](std::string_view command, std::string_view media_type, std::string body, AnswerPieces* pieces,
                 shell::WebResponder done) {
    assets::dispatch_ipc(layer->dispatcher, command, media_type, std::move(body), pieces, std::move(done));
  };
}

}  // namespace

int main(int argc, char** argv) {
  auto folder = resolve_data_folder(StartupOptions{});
  if (!folder) {
    std::fprintf(stderr, "error while running Korvanta: %s\n", folder.error().text.c_str());
    return 1;
  }
  // The program file as it is now: after an update /proc/self/exe still names the replaced file.
  std::error_code ec;
  std::optional<std::filesystem::path> program_file = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) program_file.reset();
  auto updates = update_service_config(updater::build_update_settings(), std::move(program_file),
                                       std::vector<std::string>(argv, argv + argc));
  return shell::run_shell(argc, argv, {*folder, [updates = std::move(updates)](shell::ShellServices& services) {
                                         return set_up(services, updates);
                                       }});
}
