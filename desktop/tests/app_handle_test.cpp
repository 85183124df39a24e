// The dialog helpers the commands call: what they ask of the shell, and how they hold its answer
// to the kind of dialog.
#include "desktop/app_handle.hpp"

#include <gtest/gtest.h>

#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

TEST(AppHandleDialogs, EachHelperAsksForItsKindAndHoldsTheAnswerToIt) {
  NoDesktop shell;
  const std::vector<FileFilter> pictures = {{"Bilder", {"jpg", "png"}}};
  shell.dialog_answers = {Paths{"/a.jpg", "/b.jpg"}, Paths{"/a.jpg", "/b.jpg"}, Paths{"/out/x.csv"},
                          Paths{"/backups/one", "/backups/two"}, Paths{}};

  // A dialog of one choice answers the first path even when the shell gave more.
  EXPECT_EQ(shell.choose_file("Logo", pictures), fs::path("/a.jpg"));
  EXPECT_EQ(shell.choose_files("Fotos", pictures), (Paths{"/a.jpg", "/b.jpg"}));
  EXPECT_EQ(shell.choose_save_path(std::nullopt, "export.csv", {{"CSV", {"csv"}}}), fs::path("/out/x.csv"));
  EXPECT_EQ(shell.choose_folder("Sicherung"), fs::path("/backups/one"));
  // No path at all is a cancel, as is an empty queue.
  EXPECT_EQ(shell.choose_files("Fotos", pictures), std::nullopt);
  EXPECT_EQ(shell.choose_file("Logo", pictures), std::nullopt);

  ASSERT_EQ(shell.dialogs.size(), 6u);
  const FileDialog& open = shell.dialogs[0];
  EXPECT_EQ(open.kind, FileDialogKind::Open);
  EXPECT_FALSE(open.multiple);
  EXPECT_EQ(open.title, "Logo");
  ASSERT_EQ(open.filters.size(), 1u);
  EXPECT_EQ(open.filters[0].extensions, (std::vector<std::string>{"jpg", "png"}));
  EXPECT_TRUE(shell.dialogs[1].multiple);
  const FileDialog& save = shell.dialogs[2];
  EXPECT_EQ(save.kind, FileDialogKind::Save);
  EXPECT_EQ(save.title, std::nullopt);
  EXPECT_EQ(save.proposed_name, "export.csv");
  EXPECT_EQ(save.filters[0].name, "CSV");
  const FileDialog& folder = shell.dialogs[3];
  EXPECT_EQ(folder.kind, FileDialogKind::Folder);
  EXPECT_TRUE(folder.filters.empty());
  EXPECT_EQ(folder.proposed_name, std::nullopt);
}

}  // namespace
}  // namespace korvanta::desktop
