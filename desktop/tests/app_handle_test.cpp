// The dialog helpers the commands call: what they ask of the shell, how they hold its answer to
// the kind of dialog, and which chosen locations are local files.
#include "desktop/app_handle.hpp"

#include <gtest/gtest.h>

#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;
using Uris = std::vector<std::string>;

const CommandError not_a_path{CommandErrorKind::Io, "invalid_path", "URL is not a valid path", {}};

TEST(AppHandleDialogs, EachHelperAsksForItsKindAndHoldsTheAnswerToIt) {
  NoDesktop shell;
  const std::vector<FileFilter> pictures = {{"Bilder", {"jpg", "png"}}};
  shell.dialog_answers = {Paths{"/a.jpg", "/b.jpg"}, Paths{"/a.jpg", "/b c.jpg"}, Paths{"/out/x.csv"},
                          Paths{"/backups/one", "/backups/two"}, Paths{}};

  // A dialog of one choice answers the first path even when the shell gave more.
  EXPECT_EQ(shell.choose_file("Logo", pictures), fs::path("/a.jpg"));
  // Several choices stay entries until the command takes each in its turn.
  EXPECT_EQ(shell.choose_files("Fotos", pictures), (Uris{"file:///a.jpg", "file:///b%20c.jpg"}));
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

TEST(AppHandleDialogs, OnlyAFileUriOfThisMachineIsALocalPath) {
  struct Case {
    std::string_view uri;
    std::optional<std::string_view> path;  // none: refused
  };
  const Case cases[] = {
      {"file:///tmp/Rechnung%201.pdf", "/tmp/Rechnung 1.pdf"},
      {"file://localhost/srv/sicherung", "/srv/sicherung"},
      // A name need not be UTF-8: its bytes come back as they were escaped.
      {"file:///tmp/Haube%20%C3%A4%FF.jpg", "/tmp/Haube \xc3\xa4\xff.jpg"},
      {"https://example.com/Haube.jpg", std::nullopt},
      {"sftp://werkstatt-nas/fotos/Haube.jpg", std::nullopt},
      {"smb://nas/share/Rechnung.pdf", std::nullopt},
      {"file://nas/share/Rechnung.pdf", std::nullopt},
      {"file:Rechnung.pdf", std::nullopt},
      {"file:///tmp/a%2Fb.pdf", std::nullopt},  // an escaped slash names no file
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto path = local_file_path(c.uri);
    if (c.path) {
      ASSERT_TRUE(path.has_value()) << c.uri;
      EXPECT_EQ(path->native(), *c.path) << c.uri;
    } else {
      ASSERT_FALSE(path.has_value()) << c.uri << " -> " << path->native();
      EXPECT_EQ(path.error(), not_a_path) << c.uri;
    }
  }
}

TEST(AppHandleDialogs, EveryByteOfAPathSurvivesItsUri) {
  for (const fs::path& path : {fs::path("/tmp/Haube links.jpg"), fs::path("/tmp/100%#?.pdf"),
                              fs::path("/tmp/\xff\xfe name"), fs::path("/")}) {
    const std::string uri = file_uri(path);
    EXPECT_TRUE(uri.starts_with("file:///")) << uri;
    EXPECT_EQ(local_file_path(uri), path) << uri;
  }
}

}  // namespace
}  // namespace korvanta::desktop
