/*
 * Checks the scripted dialogs, which play back queued answers in order whatever kind of dialog
 * asks, and record the options of each call.
 */
#include <gtest/gtest.h>

#include "desktop/shell/file_dialogs.hpp"

namespace korvanta::desktop::shell {
namespace {

DialogOptions titled(std::string title, std::string file_name = "") {
  DialogOptions options;
  options.title = std::move(title);
  options.file_name = std::move(file_name);
  return options;
}

TEST(ScriptedFileDialogs, AnswersInOrderThenCancels) {
  ScriptedFileDialogs dialogs;
  dialogs.push(std::vector<std::filesystem::path>{"/tmp/a.jpg", "/tmp/b.jpg"});
  // An empty optional in the queue plays a dialog the user cancelled.
  dialogs.push(std::nullopt);
  dialogs.push(std::vector<std::filesystem::path>{"/tmp/backups"});
  dialogs.push(std::vector<std::filesystem::path>{"/tmp/one.jpg", "/tmp/two.jpg"});

  EXPECT_EQ(dialogs.pick_files(titled("Fotos"), true),
            (std::vector<std::filesystem::path>{"/tmp/a.jpg", "/tmp/b.jpg"}));
  EXPECT_EQ(dialogs.pick_save_file(titled("Speichern", "x.pdf")), std::nullopt);
  EXPECT_EQ(dialogs.pick_folder(titled("Ordner")), std::filesystem::path("/tmp/backups"));
  // A single-file dialog never answers more than one file.
  EXPECT_EQ(dialogs.pick_files(titled("Logo"), false), (std::vector<std::filesystem::path>{"/tmp/one.jpg"}));
  // The four queued answers are used up by now, so this fifth call gets the cancelled result.
  EXPECT_EQ(dialogs.pick_folder(titled("leer")), std::nullopt);

  const auto asked = dialogs.asked();
  // Five calls against four answers: the one that found the queue empty is recorded too.
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_EQ(asked[0].title, "Fotos");
  EXPECT_EQ(asked[1].file_name, "x.pdf");
  EXPECT_EQ(asked[4].title, "leer");
}

}  // namespace
}  // namespace korvanta::desktop::shell
