// The harness's stand-in for the shell, in process: the dialogs answered from the queue and the
// lines it reports for dialogs, events and opened paths.
#include "desktop/harness/harness_app.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;

// A newline at the very end adds no empty last entry, so the result holds one string for each
// finished report and an empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HarnessApp, DialogsTakeTheQueuedAnswersInOrderAndAreReported) {
  std::ostringstream reports;
  HarnessApp app(reports);
  // Four answers are queued for the five dialogs below. The first holds two entries although its
  // dialog picks a single file: the first entry is taken, its %20 decoded to a space, and
  // /tmp/b.pdf does not slip through to the next dialog. The null stands for a cancelled dialog.
  for (const char* answer : {R"(["file:///tmp/Rechnung%201.pdf", "/tmp/b.pdf"])", "null", R"("/srv/sicherungen")",
                             R"(["/tmp/a b.jpg", "sftp://nas/fotos/b.jpg"])"}) {
    // An answer refused here would shift the later ones onto the wrong dialogs, so the test stops
    // instead of going on.
    ASSERT_TRUE(app.dialogs().push(parse_json(answer).value())) << answer;
  }

  EXPECT_EQ(app.choose_file("Datei zum Auftrag hinzufügen", {{"PDF und Bilder", {"pdf", "jpg"}}}),
            fs::path("/tmp/Rechnung 1.pdf"));
  EXPECT_EQ(app.choose_save_path(std::nullopt, "export.csv", {{"CSV", {"csv"}}}), std::nullopt);
  EXPECT_EQ(app.choose_folder("Sicherung wählen"), fs::path("/srv/sicherungen"));
  // A path is queued as the URI a desktop's dialog answers; any other URI as it was given.
  EXPECT_EQ(app.choose_files("Fotos", {}), (std::vector<std::string>{"file:///tmp/a%20b.jpg", "sftp://nas/fotos/b.jpg"}));
  EXPECT_EQ(app.choose_file(std::nullopt, {}), std::nullopt);  // the queue is empty

  const std::string dialog = "korvanta-harness: dialog ";
  // Five lines for four queued answers: the call that found the queue empty is reported too. A
  // missing title or proposed name is written as null, and missing filters as an empty array.
  EXPECT_EQ(lines_of(reports.str()),
            (std::vector<std::string>{
                dialog + R"({"kind":"open","multiple":false,"title":"Datei zum Auftrag hinzufügen",)"
                         R"("filters":[{"name":"PDF und Bilder","extensions":["pdf","jpg"]}],"proposed_name":null})",
                dialog + R"({"kind":"save","multiple":false,"title":null,"filters":[{"name":"CSV","extensions":["csv"]}],)"
                         R"("proposed_name":"export.csv"})",
                dialog + R"({"kind":"folder","multiple":false,"title":"Sicherung wählen","filters":[],"proposed_name":null})",
                dialog + R"({"kind":"open","multiple":true,"title":"Fotos","filters":[],"proposed_name":null})",
                dialog + R"({"kind":"open","multiple":false,"title":null,"filters":[],"proposed_name":null})",
            }));
}

TEST(HarnessApp, EventsAndOpenedPathsAreReportedWholeFromEveryThread) {
  std::ostringstream reports;
  HarnessApp app(reports);
  // The payload is handed over as JSON text and must appear in the report as a nested object, not
  // as a quoted string.
  app.emit("update-progress", R"({"phase":"download","downloaded":512,"total":null})");
  ASSERT_TRUE(app.open_path("/tmp/Rechnung 1.pdf").has_value());
  EXPECT_EQ(lines_of(reports.str()),
            (std::vector<std::string>{
                R"(korvanta-harness: event {"name":"update-progress","payload":{"phase":"download","downloaded":512,"total":null}})",
                "korvanta-harness: open /tmp/Rechnung 1.pdf",
            }));

  // Drops the two lines checked above, so that the count below covers the threads' events alone.
  reports.str("");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run.
    threads.emplace_back([&app, t] {
      for (int i = 0; i < 200; ++i) app.emit("tick", R"({"thread":)" + std::to_string(t) + R"(,"i":)" + std::to_string(i) + "}");
    });
  }
  // The stream may be read only after every writer has ended.
  for (auto& thread : threads) thread.join();
  const auto lines = lines_of(reports.str());
  ASSERT_EQ(lines.size(), 8u * 200u);
  const std::string prefix = "korvanta-harness: event ";
  // Lines of different threads may mix in any way; next[t] is the i expected from thread t alone.
  // The sequence t0 i0, t3 i0, t0 i1 passes, while t0 i1 before t0 i0 fails.
  std::vector<int> next(8, 0);
  for (const auto& line : lines) {
    ASSERT_TRUE(line.starts_with(prefix)) << line;
    const Json event = parse_json(line.substr(prefix.size())).value();
    const int thread = event["payload"]["thread"];
    EXPECT_EQ(event["payload"]["i"], next[thread]++) << "each thread's events in its order";
  }
}

}  // namespace
}  // namespace korvanta::desktop::harness
