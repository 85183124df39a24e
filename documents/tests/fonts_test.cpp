/*
 * Checks the font files built into the program and the copies of them written to a folder. The
 * first test compares the embedded bytes with fixed names and sizes and with the hash each font
 * carries. The others call write_font_files below the fixture's folder: into a new folder, again
 * over damaged copies, and where the folder cannot be made.
 */
#include "documents/fonts.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/sha256.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::documents {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string_view as_text(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(EmbeddedFonts, AreThePublishedFilesOfSourceSans3) {
  struct Face {
    std::string_view file;
    std::size_t size;
  } faces[] = {{"SourceSans3-Regular.ttf", 431196},
               {"SourceSans3-Semibold.ttf", 425904},
               {"SourceSans3-Bold.ttf", 428176},
               {"SourceSans3-It.ttf", 315812}};
  auto fonts = embedded_fonts();
  ASSERT_EQ(fonts.size(), 4u);
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_EQ(fonts[i].file_name, faces[i].file);
    EXPECT_EQ(fonts[i].bytes.size(), faces[i].size) << faces[i].file;
    EXPECT_EQ(sha256_hex(as_text(fonts[i].bytes)), fonts[i].sha256) << faces[i].file;
  }
}

struct FontFiles : store::testing::FolderFixture {};

TEST_F(FontFiles, AreWrittenUnderTheirHashAndADamagedCopyIsReplaced) {
  const fs::path fonts = folder / "cache" / "fonts";
  auto written = write_font_files(fonts);
  ASSERT_TRUE(written) << written.error().text;
  ASSERT_EQ(written->size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& font = embedded_fonts()[i];
    EXPECT_EQ((*written)[i], fonts / (std::string(font.sha256) + ".ttf"));
    EXPECT_EQ(bytes_of((*written)[i]), as_text(font.bytes));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(fonts), fs::directory_iterator{}), 4);

  // An intact copy is kept as it is; a truncated one and a foreign one are written again.
  const auto kept = fs::last_write_time((*written)[0]);
  fs::resize_file((*written)[1], 1000);
  // The foreign copy keeps the right length, so a look at the size alone would not find it.
  std::ofstream((*written)[2], std::ios::binary | std::ios::trunc) << std::string(embedded_fonts()[2].bytes.size(), 'x');
  ASSERT_TRUE(write_font_files(fonts));
  // The unchanged write time shows that the first file was not written again, which equal bytes
  // alone would not prove.
  EXPECT_EQ(fs::last_write_time((*written)[0]), kept);
  EXPECT_EQ(bytes_of((*written)[1]), as_text(embedded_fonts()[1].bytes));
  EXPECT_EQ(bytes_of((*written)[2]), as_text(embedded_fonts()[2].bytes));
  // Still four entries: the repair leaves no extra file beside the fonts.
  EXPECT_EQ(std::distance(fs::directory_iterator(fonts), fs::directory_iterator{}), 4);
}

TEST_F(FontFiles, AFolderThatCannotBeMadeIsReported) {
  // A regular file stands where a parent folder is needed, so the folder below it cannot be
  // created.
  std::ofstream(folder / "file") << "x";
  auto written = write_font_files(folder / "file" / "fonts");
  ASSERT_FALSE(written);
  // Searching backwards from position 0 tests for a prefix; the reason after the colon is left
  // open.
  EXPECT_EQ(written.error().text.rfind("cannot create " + (folder / "file" / "fonts").string() + ": ", 0), 0u)
      << written.error().text;
}

}  // namespace
}  // namespace korvanta::documents
