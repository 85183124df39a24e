// The real window (GTK and WebKitGTK, the program's own start-up, dispatcher and scheme handler) on
// a workspace's data folder: the CPU time the web process spends on each switch of the jobs list
// and on to the invoices, and its memory with all jobs shown beside its memory on the dashboard.
// Started by bench/window/window_bench.mjs, which prepares the folder and the page probe and
// reports; it needs a display (the wrapper runs it under Xvfb):
//
//   window_bench --data-dir DIR --now INSTANT --probe FILE [--repeat N]
//
// Prints one JSON object: per step the fastest of N rounds of the web process's busy CPU time
// and of the page's own time until the step had painted, and the least memory of the rounds.
#include <glib.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "bench/dispatch_support.hpp"
#include "desktop/assets/ipc_response.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/shell/app_context.hpp"
#include "desktop/shell/main_window.hpp"
#include "desktop/shell/scheme_handler.hpp"
#include "desktop/shell/tests/page_driver.hpp"
#include "desktop/startup.hpp"
#include "desktop/worker_pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvanta;
using namespace korvanta::desktop;

struct Options {
  fs::path data_dir;
  std::string now;
  fs::path probe;
  int repeat = 3;
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--data-dir") options.data_dir = value;
    else if (name == "--now") options.now = value;
    else if (name == "--probe") options.probe = value;
    else if (name == "--repeat") options.repeat = std::atoi(value.c_str());
    else throw std::runtime_error("unknown option " + name);
  }
  if (options.data_dir.empty() || options.now.empty() || options.probe.empty() || options.repeat < 1) {
    throw std::runtime_error("usage: window_bench --data-dir DIR --now INSTANT --probe FILE [--repeat N]");
  }
  return options;
}

std::string read_text(const fs::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The fields of /proc/PID/stat after the command name, which may hold blanks and parentheses.
std::vector<std::string> stat_fields(pid_t pid) {
  const std::string text = read_text("/proc/" + std::to_string(pid) + "/stat");
  std::vector<std::string> fields;
  const auto close = text.rfind(')');
  if (close == std::string::npos) return fields;
  fields.push_back(text.substr(text.find('(') + 1, close - text.find('(') - 1));
  std::istringstream rest(text.substr(close + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// User and system time, in seconds.
double cpu_seconds(pid_t pid) {
  const auto fields = stat_fields(pid);
  // After the name: state, ppid, ... utime is the 14th field of the file, stime the 15th.
  if (fields.size() < 15) return 0;
  return static_cast<double>(std::stoll(fields[12]) + std::stoll(fields[13])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A "Name:  N kB" line of a /proc file, in MiB.
double proc_mib(const std::string& path, const std::string& name) {
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024.0;
  }
  return 0;
}

// The web process this program started; with several, the largest.
pid_t web_process() {
  pid_t found = 0;
  double largest = -1;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const auto fields = stat_fields(pid);
    if (fields.size() < 3 || fields[0] != "WebKitWebProces" || std::stol(fields[2]) != getpid()) continue;
    const double rss = proc_mib("/proc/" + name + "/status", "VmRSS");
    if (rss > largest) {
      largest = rss;
      found = pid;
    }
  }
  return found;
}

void run_loop_for(int ms) {
  bool done = false;
  g_timeout_add(static_cast<guint>(ms), [](gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

// Until the web process has used less than 20 ms of CPU in a quarter of a second (at most two
// minutes): what it does after the page painted (layout of what is off screen, collection) is
// still the switch's cost.
void until_idle(pid_t pid) {
  double before = cpu_seconds(pid);
  for (int i = 0; i < 480; ++i) {
    run_loop_for(250);
    const double now = cpu_seconds(pid);
    if (now - before < 0.02) return;
    before = now;
  }
}

struct Figures {
  double cpu = std::numeric_limits<double>::infinity();
  double page_ms = std::numeric_limits<double>::infinity();
};

class Bench {
 public:
  Bench(const Options& options, shell::AppContext& context)
      : scheme_(context.assets),
        window_(scheme_, options.data_dir / "webview", context.window) {
    auto state = setup_app(StartupOptions{options.data_dir}, std::make_unique<MemorySecretStore>());
    if (!state) throw std::runtime_error(state.error().text);
    state_ = std::move(*state);
    dispatcher_ = std::make_unique<Dispatcher>(state_.get(), app_, pool_);
    scheme_.set_ipc([this](std::string_view command, std::string_view media_type, std::string body,
                           AnswerPieces* pieces, shell::WebResponder done) {
      assets::dispatch_ipc(*dispatcher_, command, media_type, std::move(body), pieces, std::move(done));
    });
    const std::string script = read_text(options.probe);
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(window_.view()), user_script);
    webkit_user_script_unref(user_script);
  }

  void start() {
    shell::testing::load_page(window_);
    page("for (let i = 0; i < 1200 && !document.querySelector('nav a'); i += 1) await new Promise((r) => setTimeout(r, 50));"
         "return 'ok';");
    pid_ = web_process();
    if (pid_ == 0) throw std::runtime_error("no web process found");
    home();
  }

  std::string page(const std::string& body) { return shell::testing::run_in_page(window_.view(), body); }

  void home() {
    page("location.hash = '#/'; await window.__bench.idle(); return 'ok';");
    until_idle(pid_);
  }

  // Runs one step (a page expression answering its times) and keeps its fastest figures: the web
  // process's CPU time until it is idle again, and the page's time until every answer was drawn.
  void step(const std::string& name, const std::string& expression) {
    const double before = cpu_seconds(pid_);
    const std::string answer = page("return String((await " + expression + ").settled);");
    until_idle(pid_);
    const double busy = cpu_seconds(pid_) - before;
    char* end = nullptr;
    const double ms = std::strtod(answer.c_str(), &end);
    if (end == answer.c_str()) throw std::runtime_error(name + ": " + answer);
    std::cerr << "  " << name << ": " << busy << " s of CPU, " << ms << " ms in the page" << std::endl;
    Figures& kept = steps_[name];
    kept.cpu = std::min(kept.cpu, busy);
    kept.page_ms = std::min(kept.page_ms, ms);
  }

  // A command as the page sends it: its answer and JSON.parse in the page, and the web process's
  // CPU time for both.
  void command(const std::string& name, const std::string& args) {
    const double before = cpu_seconds(pid_);
    const std::string answer = page("const f = await window.__bench.command('" + name + "', " + args +
                                    "); return f.answer + ' ' + f.parse + ' ' + f.bytes;");
    until_idle(pid_);
    const double busy = cpu_seconds(pid_) - before;
    double answered = 0;
    double parsed = 0;
    double bytes = 0;
    if (std::sscanf(answer.c_str(), "%lf %lf %lf", &answered, &parsed, &bytes) != 3) {
      throw std::runtime_error(name + ": " + answer);
    }
    Json& kept = commands_[name];
    if (kept.is_null() || kept["answer_ms"].get<double>() > answered) {
      kept = Json{{"answer_ms", answered}, {"parse_ms", parsed}, {"bytes", bytes}, {"cpu_s", busy}};
    }
  }

  Json memory() const {
    const std::string proc = "/proc/" + std::to_string(pid_);
    return Json{{"rss_mib", proc_mib(proc + "/smaps_rollup", "Rss")},
                {"pss_mib", proc_mib(proc + "/smaps_rollup", "Pss")},
                {"peak_rss_mib", proc_mib(proc + "/status", "VmHWM")}};
  }

  // What the web process holds depends on when its collector last ran, so each round measures
  // and the least of the rounds is kept, as for the times.
  static void keep_least(Json& result, const char* key, Json memory) {
    if (!result.contains(key) || memory["pss_mib"].get<double>() < result[key]["pss_mib"].get<double>()) {
      result[key] = std::move(memory);
    }
  }

  Json run(int repeat) {
    Json result = Json::object();
    for (int round = 0; round < repeat; ++round) {
      home();
      keep_least(result, "memory_dashboard", memory());
      step("jobs_open_from_dashboard", "window.__bench.navigate('Aufträge')");
      step("jobs_open_to_all", "window.__bench.change('alle')");
      keep_least(result, "memory_all_jobs", memory());
      step("jobs_all_to_open", "window.__bench.change('offen', 'alle')");
      page("await window.__bench.change('alle'); return 'ok';");
      until_idle(pid_);
      step("jobs_all_to_invoices", "window.__bench.navigate('Rechnungen')");
      command("app_status", "{}");
      command("list_jobs", "{status: null}");
    }
    Json steps = Json::object();
    for (const auto& [name, figures] : steps_) steps[name] = Json{{"cpu_s", figures.cpu}, {"page_ms", figures.page_ms}};
    result["steps"] = steps;
    result["commands"] = commands_;
    result["memory_end"] = memory();
    result["window"] = page("return innerWidth + 'x' + innerHeight;");
    return result;
  }

 private:
  shell::SchemeHandler scheme_;
  shell::MainWindow window_;
  std::unique_ptr<AppState> state_;
  // The steps open nothing and answer no dialog.
  bench::NoDesktop app_;
  WorkerPool pool_{4};
  std::unique_ptr<Dispatcher> dispatcher_;
  pid_t pid_ = 0;
  std::map<std::string, Figures> steps_;
  Json commands_ = Json::object();
};

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parse_options(argc, argv);
    auto now = parse_timestamp(options.now);
    if (!now) throw std::runtime_error("--now takes an RFC 3339 instant");
    // Before the start-up, as the harness sets it: "today" is the workspace's.
    set_clock(*now);
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("no display");
    auto context = shell::build_app_context();
    if (!context) throw std::runtime_error(context.error().notice);
    Bench bench(options, *context);
    bench.start();
    std::cout << to_compact_text(bench.run(options.repeat)) << std::endl;
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "window_bench: " << error.what() << '\n';
    return 1;
  }
}
