/*
 * Checks how thumbnails are rendered from stored images: the size arithmetic, the decoded pixels,
 * the cache files and the failures. The rendering tests store bytes in a fresh folder, keep the
 * SHA-256 that names them, and pass it with a byte limit and a side length to render_thumbnail,
 * which answers JPEG bytes. A result is kept under "thumbnails" by hash and size, and a later call
 * for the same pair is answered from there. Several tests therefore change the stored file or the
 * cache file between calls, so that the answer shows which of them was used.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>

#include "base/sha256.hpp"
#include "store/files/file_store.hpp"
#include "store/files/photo_files.hpp"
#include "store/files/thumbnails.hpp"
#include "store/images/decode.hpp"
#include "store/images/thumbnail.hpp"
#include "store/tests/image_fixtures.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;
using namespace korvanta::store::testing;
using images::PixelLayout;
using images::Size;

// The longer side becomes the requested size and the other is scaled by the same factor, rounded,
// but never below 1. For 4000x3000 at 300 the height is 3000 * 300 / 4000 = 225. For 5000x1 at 64
// it would be 0.0128, which rounds to 0 and is raised to 1. Small images are enlarged: 100x50 at
// 400 gives 400x200.
TEST(ThumbnailSize, FitsTheSquareRoundingHalvesAwayFromZero) {
  struct Case {
    Size image;
    std::uint32_t size;
    Size expected;
  };
  const Case cases[] = {
      {{4000, 3000}, 300, {300, 225}}, {{4000, 3000}, 2048, {2048, 1536}}, {{3000, 4000}, 300, {225, 300}},
      {{100, 50}, 400, {400, 200}},    {{5000, 1}, 64, {64, 1}},           {{300, 300}, 64, {64, 64}},
      {{100, 3}, 50, {50, 2}},  // 1.5 rounds up
      {{7, 5}, 2, {2, 1}},      // 1.43 rounds down
  };
  for (const auto& c : cases) {
    EXPECT_EQ(images::thumbnail_size(c.image, c.size), c.expected) << c.image.width << "x" << c.image.height << "@" << c.size;
  }
}

struct ThumbnailTest : FolderFixture {

  // Returns the hash that the other calls take as the image's name. If storing fails, the test is
  // marked failed and the empty string avoids reading a value that is not there.
  std::string stored(const std::string& bytes) {
    auto file = store_photo_bytes(folder, bytes);
    EXPECT_TRUE(file) << failure_text(file);
    return file ? file->sha256 : std::string();
  }

};

// Each thumbnail decoded again: its sides, and the colours of its top-left and top-right corners.
TEST_F(ThumbnailTest, GeometryOrientationAndTransparency) {
  // Order of the quadrants: top-left, top-right, bottom-left, bottom-right.
  const std::array<Rgba, 4> marked{red, green, blue, white};
  struct Case {
    std::string name;
    std::string file;
    std::uint32_t size;
    Size expected;
    Rgba top_left, top_right;
  };
  // Orientation 6 turns the picture a quarter clockwise: 2400x1800 is shown as 1800x2400, hence
  // 225x300, with the blue bottom-left corner now top-left and the red top-left corner now
  // top-right. Orientation 2 swaps left and right, so green comes first.
  const Case cases[] = {
      // Large enough that the decode starts at a DCT scale of 1/8.
      {"jpeg", jpeg_file(quadrants(2400, 1800, marked, PixelLayout::rgb), std::nullopt, 80), 300, {300, 225}, red, green},
      {"jpeg turned a quarter", jpeg_file(quadrants(2400, 1800, marked, PixelLayout::rgb), 6, 80), 300, {225, 300}, blue,
       red},
      {"png enlarged", png_file(quadrants(100, 50, marked, PixelLayout::rgb)), 400, {400, 200}, red, green},
      {"png never zero high", png_file(solid(5000, 1, green, PixelLayout::rgb)), 64, {64, 1}, green, green},
      {"png transparent areas turn white", png_file(quadrants(64, 64, {clear, red, clear, red}, PixelLayout::rgba)), 64,
       {64, 64}, white, red},
      {"webp mirrored", webp_file(quadrants(60, 40, marked, PixelLayout::rgb), 2), 30, {30, 20}, green, red},
  };
  for (const auto& c : cases) {
    const std::string sha = stored(c.file);
    auto jpeg = render_thumbnail(folder, sha, max_import_bytes, c.size);
    ASSERT_TRUE(jpeg) << c.name << ": " << failure_text(jpeg);
    ASSERT_EQ(images::sniff_image_type(*jpeg), images::MediaType::jpeg) << c.name;
    auto image = images::decode_image(*jpeg);
    ASSERT_TRUE(image) << c.name;
    // JPEG has no alpha channel, so transparency must already have been blended into a colour,
    // white in the transparent case.
    EXPECT_EQ(image->layout, PixelLayout::rgb) << c.name;
    EXPECT_EQ((Size{image->width, image->height}), c.expected) << c.name;
    // JPEG is lossy, so a corner is compared for closeness and not for equality.
    EXPECT_TRUE(near(pixel(*image, 0, 0), c.top_left, 24)) << c.name;
    EXPECT_TRUE(near(pixel(*image, image->width - 1, 0), c.top_right, 24)) << c.name;
  }
}

TEST_F(ThumbnailTest, ACachedThumbnailIsAnsweredAsItIs) {
  const std::string sha = stored(png_file(solid(40, 20, blue, PixelLayout::rgb)));
  auto first = render_thumbnail(folder, sha, max_import_bytes, 300);
  ASSERT_TRUE(first);
  const fs::path cache = folder / "thumbnails" / (sha + "-300.jpg");
  {
    // Proves that the first call wrote the cache file. The braces close the stream before the file
    // is overwritten.
    std::ifstream in(cache, std::ios::binary);
    ASSERT_TRUE(in) << cache;
  }
  // The cache file is trusted without a look: changed, it is answered changed; the stored image
  // is not even read, so its loss does not matter.
  std::ofstream(cache, std::ios::binary) << "cached bytes";
  fs::remove(*stored_file_path(folder, sha));
  EXPECT_EQ(render_thumbnail(folder, sha, max_import_bytes, 300).value(), "cached bytes");
  // Another size is another file, rendered afresh: the stored image is gone now.
  EXPECT_EQ(failure_text(render_thumbnail(folder, sha, max_import_bytes, 301)),
            "business rule violated: attachment_file_missing");
  EXPECT_FALSE(fs::exists(folder / "thumbnails" / (sha + "-301.jpg")));
}

// A cache file is only what this program wrote there: anything else in its place is neither waited
// for nor followed nor read whole, but rendered afresh and written over.
TEST_F(ThumbnailTest, WhatIsNoCacheFileIsRenderedAgainAndReplaced) {
  const std::string image = png_file(solid(40, 20, blue, PixelLayout::rgb));
  const std::string sha = stored(image);
  const fs::path cache = folder / "thumbnails" / (sha + "-300.jpg");
  // The byte limit is exactly the image's length, so an image at the limit must still be accepted.
  // The result is the reference for every case below, which relies on rendering the same image
  // twice giving the same bytes.
  const std::string fresh = render_thumbnail(folder, sha, image.size(), 300).value();
  struct Case {
    std::string name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", cache); }},
      {"a sparse file of 2 GB", [&] {
         // Growing a one-byte file leaves a hole, so it reports 2 GB while taking hardly any space
         // where the file system supports sparse files.
         std::ofstream(cache, std::ios::binary) << "x";
         fs::resize_file(cache, 2'000'000'000);
       }},
  };
  for (const auto& c : cases) {
    // The path must be free first: mkfifo and create_symlink both fail on an existing name.
    fs::remove(cache);
    c.plant();
    // Opening a FIFO for reading normally waits for a writer. Rendering on another thread lets the
    // test notice such a wait instead of hanging with it.
    auto rendering = std::async(std::launch::async, [&] { return render_thumbnail(folder, sha, image.size(), 300); });
    if (rendering.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Opening and closing the write end releases a reader stuck on the FIFO, so that get() below
      // can return.
      ADD_FAILURE() << c.name << " blocked the read";
      ::close(::open(cache.c_str(), O_WRONLY | O_NONBLOCK));
    }
    auto jpeg = rendering.get();
    ASSERT_TRUE(jpeg) << c.name << ": " << failure_text(jpeg);
    EXPECT_EQ(*jpeg, fresh) << c.name;
    // symlink_status does not follow links, so a link left in place would fail here even if its
    // target were a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache))) << c.name;
    EXPECT_EQ(fs::file_size(cache), fresh.size()) << c.name;
  }
}

TEST_F(ThumbnailTest, FailuresOfTheStoredImageAreTheAnswer) {
  const std::string pdf = store_content(folder, "%PDF-1.7\n%%EOF\n").value();
  const std::string altered = stored(png_file(solid(4, 4, red, PixelLayout::rgb)));
  // The content no longer matches the hash it is stored under, which is reported as corrupt and
  // not as an unreadable image.
  std::ofstream(*stored_file_path(folder, altered), std::ios::binary) << "altered";
  struct Case {
    std::string name;
    std::string sha;
    std::string error;
  };
  const Case cases[] = {
      {"a stored pdf", pdf, "business rule violated: image_unreadable"},
      {"a missing file", sha256_hex("never stored"), "business rule violated: attachment_file_missing"},
      {"a damaged file", altered, "business rule violated: attachment_corrupt"},
      // Checked before the cache path is formed: this one would name a file outside the cache.
      {"a path for a name", "../../../../../../../../../../../../../../../../../../etc/passwd",
       "business rule violated: attachment_corrupt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_text(render_thumbnail(folder, c.sha, max_import_bytes, 64)), c.error) << c.name;
  }
  // None of the failures may get as far as creating the cache folder.
  EXPECT_FALSE(fs::exists(folder / "thumbnails"));
}

TEST_F(ThumbnailTest, AnUnwritableCacheStillAnswersTheThumbnail) {
  const std::string sha = stored(png_file(solid(40, 20, blue, PixelLayout::rgb)));
  // A file where the cache folder belongs: no folder can be made, whoever runs the test.
  std::ofstream(folder / "thumbnails") << "not a folder";
  auto jpeg = render_thumbnail(folder, sha, max_import_bytes, 100);
  ASSERT_TRUE(jpeg) << failure_text(jpeg);
  // 40x20 at 100 gives 100x50. The failure to write the cache is not passed on to the caller.
  EXPECT_EQ(images::read_image_header(*jpeg).value().stored, (Size{100, 50}));
}

}  // namespace
}  // namespace korvanta::store
