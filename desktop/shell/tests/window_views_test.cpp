// The real front end in the real window at 1366 x 768 (or the size KORVANTA_WINDOW_SIZE names,
// such as 1024x680, the smallest the program is made for), with the fonts WebKitGTK finds on this
// system: record numbers stay on one line where a long customer name squeezes the invoice list,
// and in the heading of the issued document; the list's cells, the sheet's cells and the head's
// buttons stay inside the page and off the title. The lists are also tried at every size the
// program is made for, on a job list longer than a screen. The page's commands are answered by the built
// harness in its standard-input mode, so the views show what the real back end stores. Pictures
// of both views are kept in KORVANTA_SHOT_DIR when it is set, named with the size.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/assets/asset_table.hpp"
#include "desktop/shell/app_context.hpp"
#include "desktop/shell/main_window.hpp"
#include "desktop/shell/scheme_handler.hpp"
#include "desktop/shell/tests/page_driver.hpp"

extern char** environ;

namespace korvanta::desktop::shell {
namespace {

namespace fs = std::filesystem;

// The harness on a data folder of its own, one request line in, one answer line out.
class Harness {
 public:
  explicit Harness(const fs::path& data) {
    const char* binary = std::getenv("KORVANTA_HARNESS");
    if (binary == nullptr) throw std::runtime_error("KORVANTA_HARNESS names no harness");
    // Close-on-exec, so that the web processes WebKit starts later hold no end of them: the
    // harness ends when this end of its input is closed.
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipes");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<std::string> args = {binary, "--data-dir", data.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, binary, &actions, nullptr, argv.data(), environ) != 0) throw std::runtime_error("no harness");
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;
  ~Harness() {
    std::fclose(to_);
    char* line = nullptr;
    std::size_t size = 0;
    while (getline(&line, &size, from_) > 0) {
    }
    std::free(line);
    std::fclose(from_);
    waitpid(pid_, nullptr, 0);
  }

  // The answer line to one request line, as the harness wrote it.
  std::string send(const std::string& request) {
    std::fputs((request + "\n").c_str(), to_);
    std::fflush(to_);
    char* line = nullptr;
    std::size_t size = 0;
    const ssize_t read = getline(&line, &size, from_);
    std::string answer = read > 0 ? std::string(line, static_cast<std::size_t>(read)) : std::string();
    std::free(line);
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }

  // The result of a command; a rejection fails the test.
  Json call(const std::string& command, const Json& args) {
    const std::string answer = send(to_compact_text(Json{{"command", command}, {"args", args}}));
    auto value = parse_json(answer);
    EXPECT_TRUE(value && value->contains("ok")) << command << ": " << answer;
    return value && value->contains("ok") ? (*value)["ok"] : Json();
  }

 private:
  pid_t pid_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};

// An answer line of the harness as the window's scheme answers it.
assets::WebResponse web_response(const std::string& line) {
  assets::WebResponse response;
  response.media_type = "application/json";
  auto value = parse_json(line);
  if (!value) {
    response.status = 500;
    response.body = "\"the harness answered no JSON\"";
  } else if (value->contains("ok")) {
    response.body = to_compact_text((*value)["ok"]);
  } else if (value->contains("bytes")) {
    gsize size = 0;
    guchar* bytes = g_base64_decode((*value)["bytes"].get<std::string>().c_str(), &size);
    response.media_type = "application/octet-stream";
    response.body.assign(reinterpret_cast<const char*>(bytes), size);
    g_free(bytes);
  } else {
    response.status = 400;
    response.body = to_compact_text((*value)["error"]);
  }
  return response;
}

std::string op_id(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "0190f7a1-0000-7000-8000-%012d", n);
  return text;
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

const char* const kLongName = "Karosserie- und Lackierzentrum Nordheide Meisterbetrieb GmbH & Co. KG";

struct WindowSize {
  int width = 1366;
  int height = 768;
  std::string text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

WindowSize window_size() {
  WindowSize size;
  if (const char* given = std::getenv("KORVANTA_WINDOW_SIZE")) {
    if (std::sscanf(given, "%dx%d", &size.width, &size.height) != 2) return WindowSize{};
  }
  return size;
}

class WindowViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_FAIL() << "no display (run under xvfb-run)";
  }

  void SetUp() override {
    data = fs::temp_directory_path() / ("korvanta-window-views-" + std::to_string(::getpid()));
    fs::remove_all(data);
    harness = std::make_unique<Harness>(data / "data");
    scheme.set_ipc([this](std::string_view command, std::string_view media_type, std::string body, AnswerPieces*,
                          WebResponder done) {
      Json request{{"command", std::string(command)}};
      if (media_type == "application/octet-stream") {
        gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(body.data()), body.size());
        request["bytes"] = encoded;
        g_free(encoded);
      } else {
        auto args = parse_json(body.empty() ? "{}" : body);
        request["args"] = args ? *args : Json::object();
      }
      done(web_response(harness->send(to_compact_text(request))));
    });
    window = std::make_unique<MainWindow>(scheme, data / "webview", generate_context().window);
    gtk_window_resize(window->window(), size.width, size.height);
  }

  void TearDown() override {
    gtk_widget_destroy(GTK_WIDGET(window->window()));
    window.reset();
    harness.reset();
    fs::remove_all(data);
  }

  std::string page(const std::string& body) { return testing::run_in_page(window->view(), body); }

  // Waits until `selector` is shown: "shown", or what the page shows instead.
  std::string wait_for(const std::string& selector) {
    return page("for (let i = 0; i < 400; i += 1) {"
                "  if (document.querySelector(\"" + selector + "\")) return 'shown';"
                "  await new Promise((resolve) => setTimeout(resolve, 50));"
                "}"
                "return 'nothing at ' + location.hash + ': ' + document.body.innerText.slice(0, 300);");
  }

  // Each element's text and the number of lines it takes on screen, as "text:lines" joined by " | ".
  std::string lines_of(const std::string& selector) {
    return page("return [...document.querySelectorAll(\"" + selector + "\")]"
                ".filter((element) => element.textContent.trim() !== '')"
                ".map((element) => {"
                "  const range = document.createRange();"
                "  range.selectNodeContents(element);"
                "  const tops = new Set([...range.getClientRects()].filter((box) => box.width > 0)"
                "    .map((box) => Math.round(box.top)));"
                "  return element.textContent.trim() + ':' + tops.size;"
                "}).join(' | ');");
  }

  // The picture of the window as it is, named with its size (the run's, unless another is given).
  void keep_picture(const std::string& name, const WindowSize* at = nullptr) {
    if (const char* folder = std::getenv("KORVANTA_SHOT_DIR")) {
      testing::keep_picture(window->view(), (fs::path(folder) / (name + "_" + (at ? *at : size).text() + ".png")).string());
    }
  }

  // The elements of `selector` whose box sticks out of the box of their closest `frame`, or out of
  // the window, by their first words: empty when all are inside.
  std::string outside(const std::string& selector, const std::string& frame) {
    return page("return [...document.querySelectorAll(\"" + selector + "\")].filter((element) => {"
                "  const box = element.getBoundingClientRect();"
                "  const outer = element.closest(\"" + frame + "\").getBoundingClientRect();"
                "  return box.left < outer.left - 0.5 || box.right > outer.right + 0.5 || box.right > innerWidth;"
                "}).map((element) => element.textContent.trim().slice(0, 20) || element.tagName).join(' | ');");
  }

  // The buttons of the page's head that overlap its back link, title, subtitle or meta line.
  std::string covering_buttons() {
    return page("const header = document.querySelector('main header');"
                "const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;"
                "const parts = [...header.firstElementChild.querySelectorAll('a, h1, p, div, span')];"
                "return [...header.querySelectorAll('button')].filter((button) => parts.some((part) =>"
                "  overlaps(button.getBoundingClientRect(), part.getBoundingClientRect())))"
                ".map((button) => button.textContent.trim() || button.getAttribute('aria-label')).join(' | ');");
  }

  // A workshop with its invoicing set up and one issued invoice, on a completed job, to a customer
  // whose name is longer than any column: answers the invoice's id and number and the job number.
  struct Issued {
    std::string id;
    std::string number;
    std::string job_number;
  };
  Issued seed() {
    harness->call("initialize_workspace", {{"input",
                                            {{"organization_name", "Dellen-Werkstatt"},
                                             {"owner_display_name", "Ina Ober"},
                                             {"device_name", "PC"}}}});
    auto config = parse_json(
        R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE",)"
        R"("tax_number":"143/123/12345"},"tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
        R"("tax_rounding":"per_tax_code_total","invoice_series":{"series":"belege","prefix":"RE-","width":5,"yearly_reset":true},)"
        R"("cancellation_series":{"series":"belege","prefix":"ST-","width":5,"yearly_reset":true},"payment_terms_days":14})");
    harness->call("update_invoicing_config", {{"opId", op_id(1)}, {"expectedVersion", nullptr}, {"config", *config}});
    const Json customer = harness->call(
        "create_customer", {{"opId", op_id(2)},
                            {"data",
                             {{"kind", "business"}, {"company_name", kLongName}, {"first_name", nullptr}, {"last_name", nullptr},
                              {"street", "Am Gewerbepark 12"}, {"postal_code", "21244"}, {"city", "Buchholz in der Nordheide"},
                              {"country_code", "DE"}, {"email", nullptr}, {"phone", nullptr}, {"vat_id", nullptr},
                              {"notes", nullptr}}}});
    Json job_data = Json::object();
    for (const char* field : {"vehicle_id", "damage_type", "damage_description", "internal_notes", "scheduled_start",
                              "assigned_actor_id", "assigned_employee_id", "insurance_company", "insurance_policy_number",
                              "claim_number", "deductible", "custom_reference", "repair_start", "repair_end",
                              "repair_location"}) {
      job_data[field] = nullptr;
    }
    job_data["customer_id"] = customer["id"];
    const Json job = harness->call("create_job", {{"opId", op_id(3)}, {"data", job_data}});
    harness->call("change_job_status", {{"opId", op_id(4)}, {"id", job["id"]}, {"version", job["version"]}, {"to", "abgeschlossen"}});
    const Json draft = harness->call(
        "create_draft", {{"opId", op_id(5)},
                         {"data",
                          {{"customer_id", customer["id"]}, {"job_id", job["id"]}, {"service_date", today()},
                           {"lines", Json::array({{{"description", "Hagelschaden Dach"}, {"quantity", "1"}, {"unit", "Pauschal"},
                                                   {"unit_price", 50000}, {"discount_percent", "0"}, {"tax_code", "S19"}}})},
                           {"customer_notes", nullptr}, {"payment_terms_days", nullptr}}}});
    const Json invoice = harness->call(
        "issue_invoice", {{"opId", op_id(6)}, {"draftId", draft["id"]}, {"version", draft["version"]}, {"issueDate", today()}});
    return {invoice.value("id", ""), invoice.value("document_number", ""), job.value("job_number", "")};
  }

  // A workshop's job list in short, after `seed`: one employee, one vehicle of a label longer than
  // its column, and `count` jobs on it with damage descriptions of the length a workshop types, all
  // for the long-named customer. Answers the number of jobs there are then.
  int seed_list(int count) {
    const Json jobs = harness->call("list_jobs", {{"status", nullptr}});
    const std::string customer_id = jobs.empty() ? std::string() : jobs[0].value("customer_id", "");
    const Json employee = harness->call(
        "create_employee", {{"opId", op_id(10)},
                            {"data",
                             {{"first_name", "Hans-Joachim"}, {"last_name", "Zimmermann-Kowalczyk"}, {"role", "Ausbeultechniker"},
                              {"email", nullptr}, {"phone", nullptr}, {"notes", nullptr}}}});
    const Json vehicle = harness->call(
        "create_vehicle", {{"opId", op_id(11)},
                           {"data",
                            {{"customer_id", customer_id}, {"make", "Mercedes-Benz"}, {"model", "GLE 350 de 4MATIC Coupé"},
                             {"variant", "AMG Line Premium Plus"}, {"registration_number", "WL-KZ 4711E"},
                             {"vin", "W1N1673231A123456"}, {"first_registration", "2021-03-18"}, {"color", nullptr},
                             {"mileage_km", 48210}, {"notes", nullptr}}}});
    for (int n = 0; n < count; n += 1) {
      Json job = Json::object();
      for (const char* field : {"internal_notes", "scheduled_start", "assigned_actor_id", "damage_type", "insurance_company",
                                "insurance_policy_number", "claim_number", "deductible", "custom_reference", "repair_start",
                                "repair_end", "repair_location"}) {
        job[field] = nullptr;
      }
      job["customer_id"] = customer_id;
      job["vehicle_id"] = vehicle["id"];
      job["assigned_employee_id"] = employee["id"];
      job["damage_description"] =
          "Hagelschaden: Dach, Motorhaube, Kofferraumdeckel und beide Kotflügel vorne, laut Gutachten etwa 180 Dellen, "
          "teils mit Kantenschaden an der Dachreling";
      harness->call("create_job", {{"opId", op_id(100 + n)}, {"data", job}});
    }
    return count + 1;
  }

  // Shows `route` and waits for its list's rows.
  std::string show(const std::string& route, const std::string& rows) {
    page("location.hash = '" + route + "'; return ''");
    return wait_for(rows);
  }

  // Resizes the window and waits until the page has the new size: "WIDTHxHEIGHT" as the page reads it.
  std::string resize_to(const WindowSize& wanted) {
    gtk_window_resize(window->window(), wanted.width, wanted.height);
    std::string seen;
    for (int i = 0; i < 100 && seen != wanted.text(); i += 1) {
      seen = page("await new Promise((resolve) => setTimeout(resolve, 50)); return innerWidth + 'x' + innerHeight");
    }
    return seen;
  }

  const WindowSize size = window_size();
  fs::path data;
  std::unique_ptr<Harness> harness;
  SchemeHandler scheme{assets::embedded_asset_table()};
  std::unique_ptr<MainWindow> window;
};

TEST_F(WindowViews, RecordNumbersStayOnOneLineInTheListAndTheHeading) {
  const Issued issued = seed();
  ASSERT_FALSE(issued.number.empty());
  ASSERT_FALSE(issued.job_number.empty());
  testing::load_page(*window, std::string(app_start_uri) + "#/rechnungen");
  ASSERT_EQ(wait_for("[data-test=documents] tbody tr"), "shown");
  EXPECT_EQ(page("return innerWidth + 'x' + innerHeight"), size.text());
  keep_picture("window_invoices");
  // The long name gives way, cut at the end of its column; the numbers beside it take one line each.
  EXPECT_EQ(lines_of("[data-test=documents] tbody td.record-number"), issued.number + ":1 | " + issued.job_number + ":1");
  EXPECT_EQ(page("const cell = document.querySelector('[data-test=documents] tbody td:nth-child(4)');"
                 "return cell.scrollWidth > cell.clientWidth + 1 && getComputedStyle(cell).textOverflow === 'ellipsis'"
                 "  ? 'cut' : 'whole'"),
            "cut");
  // The amounts and the status give the name its lines, never their place inside the card.
  EXPECT_EQ(outside("[data-test=documents] :is(th, td)", ".card"), "");

  // Opened as the user opens it, by its row.
  page("document.querySelector('[data-test=documents] tbody tr').click(); return ''");
  ASSERT_EQ(wait_for("main h1 .record-number"), "shown");
  keep_picture("window_document");
  EXPECT_EQ(lines_of("main h1 .record-number"), issued.number + ":1");
  EXPECT_EQ(lines_of("[data-test=sheet] h2 .record-number"), issued.number + ":1");
  EXPECT_EQ(lines_of("main h1"), std::string("Rechnung ") + issued.number + ":1");
  EXPECT_EQ(covering_buttons(), "");
  EXPECT_EQ(outside("[data-test=lines] :is(th, td)", "[data-test=sheet]"), "");
}

// The lists of a workshop in the real window at each size it is made for: every cell inside its
// card (too long a text is cut, never pushed past the card), and of a long list only the rows near
// the view in the page, the rest standing as blank space of their height.
TEST_F(WindowViews, ListsKeepTheirCellsInsideTheirCardsAtEverySize) {
  if (std::getenv("KORVANTA_WINDOW_SIZE") != nullptr) GTEST_SKIP() << "the sizes are tried in the run at the default size";
  seed();
  const int jobs = seed_list(150);
  testing::load_page(*window, std::string(app_start_uri) + "#/auftraege");
  for (const WindowSize wanted : {WindowSize{1024, 680}, WindowSize{1320, 860}, WindowSize{1366, 768}, WindowSize{1920, 1080}}) {
    SCOPED_TRACE(wanted.text());
    ASSERT_EQ(resize_to(wanted), wanted.text());
    for (const char* route : {"#/auftraege", "#/fahrzeuge", "#/kunden", "#/rechnungen"}) {
      SCOPED_TRACE(route);
      ASSERT_EQ(show(route, "main .card > table tbody tr:not([data-gap]) td"), "shown");
      page("await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))); return ''");
      EXPECT_EQ(outside("main .card > table :is(th, td:not([colspan]))", ".card"), "");
      EXPECT_EQ(page("const main = document.querySelector('main'); return String(main.scrollWidth > main.clientWidth + 1)"), "false");
    }
    ASSERT_EQ(show("#/auftraege", "main table[aria-rowcount='" + std::to_string(jobs + 1) + "'] tbody tr td"), "shown");
    keep_picture("window_jobs", &wanted);
    const int drawn = std::stoi(page("return String(document.querySelectorAll('main tbody tr:not([data-gap])').length)"));
    EXPECT_LT(drawn, jobs);
    // The last job is reached by scrolling to the end.
    EXPECT_EQ(page("const main = document.querySelector('main'); main.scrollTop = main.scrollHeight;"
                   "for (let i = 0; i < 40; i += 1) {"
                   "  await new Promise((resolve) => requestAnimationFrame(resolve));"
                   "  const rows = document.querySelectorAll('main tbody tr:not([data-gap])');"
                   "  if (rows[rows.length - 1].getAttribute('aria-rowindex') === '" + std::to_string(jobs + 1) + "') return 'reached';"
                   "}"
                   "return 'not reached';"),
              "reached");
  }
}

}  // namespace
}  // namespace korvanta::desktop::shell
