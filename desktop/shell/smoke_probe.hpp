// The smoke test's eyes inside the real program. With KORVANTA_SMOKE_PROBE set to a folder, the
// program, once its page has loaded, checks from within the page what a user's page would meet
// (title, an inline script refused by the policy, an inline style applied, one command answered,
// a foreign address refused), writes the findings to FOLDER/probe.json with the window's title
// and sizes, saves the page as FOLDER/smoke.png, then waits for one request of a second start to
// present the window, notes it in FOLDER/presented and closes. Without the variable nothing of
// this exists.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "desktop/shell/main_window.hpp"

namespace korvanta::desktop::shell {

class SmokeProbe {
 public:
  // The probe asked for by the environment, or none.
  static std::unique_ptr<SmokeProbe> from_environment(MainWindow& window);

  SmokeProbe(MainWindow& window, std::filesystem::path folder);
  SmokeProbe(const SmokeProbe&) = delete;
  SmokeProbe& operator=(const SmokeProbe&) = delete;

  // Called after each present of the window for a second start.
  void on_present();

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  void run_page_checks();
  void write_findings(const std::string& page_json);

  MainWindow& window_;
  std::filesystem::path folder_;
  bool started_ = false;
  bool ready_ = false;
};

}  // namespace korvanta::desktop::shell
