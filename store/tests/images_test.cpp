/*
 * Checks how image bytes are recognised, measured, decoded, turned upright, scaled, flattened and
 * encoded again. The inputs are built in memory, passed through one or more entry points, and
 * compared by sides, layout and chosen pixels with values worked out by hand. read_image_header
 * judges a file by its header, decode_image yields its pixels, and decode_image_within also fits
 * them into a box; unreadable input must give the same refusal from each. Where hand-worked pixels
 * are impractical, one path is checked against another, such as scaling during reading against
 * scaling afterwards. The tests share no mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/images/decode.hpp"
#include "store/images/encode_jpeg.hpp"
#include "store/images/media_type.hpp"
#include "store/images/orientation.hpp"
#include "store/images/scale.hpp"
#include "store/tests/image_fixtures.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::store::images {
namespace {

using namespace korvanta::store::testing;
using namespace std::string_literals;

// The whole text of a refusal. The tests compare it in full, so a failure of another kind, or one
// with another reason, does not pass for a refused image.
constexpr std::string_view unreadable = "business rule violated: image_unreadable";

// Each case goes to both functions, since they answer separately: a HEIC file has no MediaType
// here, yet looks_like_heic must still name it.
TEST(SniffImageType, RecognisesByTheFirstBytesOnly) {
  struct Case {
    std::string bytes;
    std::optional<MediaType> type;
    bool heic;
  };
  // The length 4 is given because a plain literal would end at its first zero byte. The four size
  // bytes and "ftyp" make 8 bytes, so the brand fills bytes 8 to 11 and "hei" leaves it one byte
  // short.
  const std::string ftyp = std::string("\0\0\0\x18", 4) + "ftyp";
  const Case cases[] = {
      {""s, std::nullopt, false},
      {"\xFF\xD8"s, std::nullopt, false},
      {"\xFF\xD8\xFF"s, MediaType::jpeg, false},
      {"\x89PNG\r\n\x1A"s, std::nullopt, false},  // one byte short of the signature
      {"\x89PNG\r\n\x1A\n"s, MediaType::png, false},
      {"RIFF\x10\0\0\0WEBPVP8 "s, MediaType::webp, false},
      {"RIFF\x10\0\0\0WAVEfmt "s, std::nullopt, false},
      {"GIF89a\x01\0\x01\0\0\0"s, std::nullopt, false},
      {ftyp + "heic\0\0\0\0"s, std::nullopt, true},
      {ftyp + "mif1\0\0\0\0"s, std::nullopt, true},
      {ftyp + "avif\0\0\0\0"s, std::nullopt, false},
      {ftyp + "hei", std::nullopt, false},  // 11 bytes
      // Only the first 16 bytes count: a PNG signature further in is not seen.
      {std::string(16, 'x') + "\x89PNG\r\n\x1A\n", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sniff_image_type(c.bytes), c.type) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(looks_like_heic(c.bytes), c.heic) << ::testing::PrintToString(c.bytes);
  }
}

// Each type must survive the way to its text and back. The refused texts show that nothing is
// forgiven in between: no change of case, no parameters, no leading blank, and an empty text is no
// type.
TEST(MediaTypeText, IsTheExactTextOnly) {
  for (MediaType t : {MediaType::jpeg, MediaType::png, MediaType::webp}) EXPECT_EQ(from_key<MediaType>(key_of(t)), t);
  EXPECT_EQ(key_of(MediaType::webp), "image/webp");
  for (std::string_view text : {"IMAGE/JPEG", "image/jpeg; q=1", " image/png", "image/gif", ""}) {
    EXPECT_EQ(from_key<MediaType>(text), std::nullopt) << text;
  }
}

TEST(ExifOrientation, ReadsTheTagInEitherByteOrder) {
  struct Case {
    std::string block;
    Orientation expected;
  };
  std::string wrong_type = exif_block(6);
  wrong_type[6 + 10 + 12 + 2] = 4;  // the orientation entry's type: LONG instead of SHORT
  // The function has no way to report an error, so whatever it cannot use must come out as
  // upright. That holds for the values 0 and 9, just outside the valid 1 to 8, for a block that
  // breaks off and for an unknown byte-order mark. The third case leaves out the "Exif" prefix,
  // which must be optional.
  const Case cases[] = {
      {exif_block(6), Orientation::rotated_90},
      {exif_block(8, true), Orientation::rotated_270},
      {exif_block(3, false, false), Orientation::rotated_180},
      {exif_block(0), Orientation::upright},
      {exif_block(9), Orientation::upright},
      {wrong_type, Orientation::upright},
      {exif_block(6).substr(0, 20), Orientation::upright},  // cut inside the directory
      {"Exif\0\0XX*\0"s, Orientation::upright},
      {"", Orientation::upright},
  };
  for (const auto& c : cases) EXPECT_EQ(exif_orientation(c.block), c.expected) << ::testing::PrintToString(c.block);
}

// Quadrants red, green / blue, white as stored; each orientation must show them turned upright.
TEST(DecodeImage, TurnsEveryOrientationUpright) {
  struct Case {
    int orientation;
    // In orientation 6 the stored top-left red ends top-right and the stored bottom-left blue ends
    // top-left, which gives blue, red, white, green.
    std::array<Rgba, 4> upright;  // top-left, top-right, bottom-left, bottom-right
  };
  const Case cases[] = {
      {1, {red, green, blue, white}},   {2, {green, red, white, blue}}, {3, {white, blue, green, red}},
      {4, {blue, white, red, green}},   {5, {red, blue, green, white}}, {6, {blue, red, white, green}},
      {7, {white, green, blue, red}},   {8, {green, white, red, blue}},
  };
  // The sides differ so that a turn without a swap of width and height shows. PNG loses nothing,
  // so the corners can be compared exactly.
  const Image stored = quadrants(8, 4, {red, green, blue, white}, PixelLayout::rgb);
  for (const auto& c : cases) {
    auto image = decode_image(png_file(stored, c.orientation));
    ASSERT_TRUE(image) << c.orientation;
    // Orientations 5 to 8 exchange the sides, so 8 x 4 becomes 4 x 8. The corners below are taken
    // from the decoded sides for that reason.
    const bool swapped = c.orientation >= 5;
    EXPECT_EQ(image->width, swapped ? 4u : 8u) << c.orientation;
    const std::uint32_t w = image->width, h = image->height;
    EXPECT_EQ(pixel(*image, 0, 0), c.upright[0]) << c.orientation;
    EXPECT_EQ(pixel(*image, w - 1, 0), c.upright[1]) << c.orientation;
    EXPECT_EQ(pixel(*image, 0, h - 1), c.upright[2]) << c.orientation;
    EXPECT_EQ(pixel(*image, w - 1, h - 1), c.upright[3]) << c.orientation;
  }
}

TEST(DecodeImage, FindsTheOrientationInEachFormatsOwnPlace) {
  const Image stored = quadrants(64, 32, {red, green, blue, white}, PixelLayout::rgb);
  struct Case {
    std::string name;
    std::string file;
  };
  std::string second_app1 = jpeg_file(stored, 6);
  // A non-EXIF APP1 (an XMP packet) before the EXIF one is passed over.
  const std::string xmp = "http://ns.adobe.com/xap/1.0/\0<x/>";
  // Offset 2 is directly behind the two-byte start marker, ahead of the EXIF segment. A JPEG
  // segment's length counts its own two bytes, hence the + 2. Its high byte is written as 0, so
  // the segment must stay below 256 bytes.
  second_app1.insert(2, std::string{'\xFF', '\xE1', 0, static_cast<char>(xmp.size() + 2)} + xmp);
  const Case cases[] = {
      {"jpeg app1", jpeg_file(stored, 6)},
      {"jpeg second app1", second_app1},
      {"png exif before the pixels", png_file(stored, 6)},
      {"png exif after the pixels", png_file(stored, 6, true)},
      {"webp exif chunk", webp_file(stored, 6)},
  };
  for (const auto& c : cases) {
    auto header = read_image_header(c.file);
    ASSERT_TRUE(header) << c.name << ": " << failure_text(header);
    EXPECT_EQ(header->orientation, Orientation::rotated_90) << c.name;
    // The header keeps the stored sides and the orientation apart, and upright() combines them: 64
    // x 32 with a quarter turn gives 32 x 64. Code that compares a header with decoded pixels must
    // use upright().
    EXPECT_EQ(header->stored, (Size{64, 32})) << c.name;
    EXPECT_EQ(header->upright(), (Size{32, 64})) << c.name;
    auto image = decode_image(c.file);
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->width, 32u) << c.name;
    EXPECT_TRUE(near(pixel(*image, 31, 0), red, 40)) << c.name;  // stored top-left ends top-right
    EXPECT_TRUE(near(pixel(*image, 0, 0), blue, 40)) << c.name;
    // With upright off, the pixels stay as stored although the file carries an orientation, so the
    // width is 64 again and not 32.
    auto stored_pixels = decode_image(c.file, {.upright = false, .at_least = std::nullopt});
    ASSERT_TRUE(stored_pixels) << c.name;
    EXPECT_EQ(stored_pixels->width, 64u) << c.name;
  }
}

// The layout follows the file: an image with alpha stays RGBA, and one without it is not widened
// to four channels. The CMYK file must arrive as ordinary RGB colour.
TEST(DecodeImage, KeepsAlphaAndConvertsInks) {
  auto png = decode_image(png_file(quadrants(4, 4, {clear, red, red, red}, PixelLayout::rgba)));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->layout, PixelLayout::rgba);
  EXPECT_EQ(pixel(*png, 0, 0), clear);
  auto webp = decode_image(webp_file(quadrants(4, 4, {clear, red, red, red}, PixelLayout::rgba)));
  ASSERT_TRUE(webp);
  EXPECT_EQ(webp->layout, PixelLayout::rgba);
  EXPECT_EQ(pixel(*webp, 3, 3), red);
  auto rgb = decode_image(webp_file(solid(4, 4, green, PixelLayout::rgb)));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->layout, PixelLayout::rgb);
  // Cyan-free, full magenta and yellow, no black: red.
  auto cmyk = decode_image(cmyk_jpeg_file(16, 16, {0, 255, 255, 0}));
  ASSERT_TRUE(cmyk) << failure_text(cmyk);
  EXPECT_TRUE(near(pixel(*cmyk, 8, 8), red, 8)) << int{pixel(*cmyk, 8, 8)[0]} << "," << int{pixel(*cmyk, 8, 8)[1]};
}

TEST(DecodeImage, RefusesWhatItCannotDecodeWithinTheLimits) {
  const std::string jpeg = jpeg_file(solid(64, 64, red, PixelLayout::rgb));
  std::string broken_png = png_file(solid(64, 64, red, PixelLayout::rgb));
  // Four bytes of chunk name and six of data lie before the changed byte, so the chunk's length
  // and name stay intact while its data no longer matches its checksum. The header in front of it
  // can still be read, which the last expectation of this test relies on.
  broken_png[broken_png.find("IDAT") + 10] ^= 0x55;
  struct Case {
    std::string name;
    std::string bytes;
  };
  const Case cases[] = {
      {"three bytes of a jpeg", "\xFF\xD8\xFF"},
      {"jpeg cut in its data", jpeg.substr(0, jpeg.size() - 8)},
      {"png with damaged data", broken_png},
      {"webp header and nothing else", "RIFF\x04\0\0\0WEBP"s},
      {"animated webp", animated_webp_file()},
      {"gif", "GIF89a\x01\0\x01\0\x80\0\0"s},
      {"jpeg 16001 wide", jpeg_file(solid(16001, 8, red, PixelLayout::rgb), std::nullopt, 50)},
      {"png 16001 wide", png_file(solid(16001, 1, red, PixelLayout::rgb))},
      {"webp 16001 high", webp_file(solid(1, 16001, red, PixelLayout::rgb))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_text(decode_image(c.bytes)), unreadable) << c.name;
    // The box makes the scaled result tiny, but a small target must not let damaged or oversized
    // input through.
    EXPECT_EQ(failure_text(decode_image_within(c.bytes, {4, 4})), unreadable) << c.name;
    // Both sides are booleans: the header must be refused in each case except the two whose damage
    // lies behind it. So a header that reads well does not promise that the pixels will decode.
    EXPECT_EQ(failure_text(read_image_header(c.bytes)) == unreadable,
              c.name != "jpeg cut in its data" && c.name != "png with damaged data")
        << c.name;
  }
}

// The headers alone decide: 16000 x 12582 x 4 bytes fit into 768 MiB, one row more does not.
TEST(ReadImageHeader, RefusesPixelsOverTheMemoryLimitBeforeDecoding) {
  struct Case {
    std::uint32_t w, h;
    bool alpha;
    bool fits;
  };
  // The limit is 805,306,368 bytes. 16000 x 12582 x 4 is 805,248,000 and fits; one more row adds
  // 64,000 and goes over. The last case would need 768,048,000 bytes of RGB, which is still within
  // the memory limit, so it is its side of 16001 that gets it refused.
  const Case cases[] = {
      {16000, 12582, true, true},
      {16000, 12583, true, false},
      {16000, 16000, false, true},  // 768,000,000 bytes of RGB
      {16000, 16001, false, false},
  };
  for (const auto& c : cases) {
    const std::string file = png_header_only(c.w, c.h, c.alpha);
    auto header = read_image_header(file);
    EXPECT_EQ(header.has_value(), c.fits) << c.w << "x" << c.h;
    // The cases that fit stop at the header, because the fixture holds no pixels that could be
    // decoded.
    if (!c.fits) {
      EXPECT_EQ(failure_text(header), unreadable);
      EXPECT_EQ(failure_text(decode_image(file)), unreadable);
    }
  }
}

TEST(DecodeImage, JpegStartsAtTheSmallestDctScaleThatKeepsTheTarget) {
  struct Case {
    Size stored, target;
    unsigned denominator;
  };
  // Both sides must still reach the target after division, and the divided sides round up. 4000 x
  // 3000 at 1/8 is 500 x 375, enough for 300 x 225. 2401 x 1801 at 1/8 is 301 x 226 after rounding
  // up, which just suffices. 600 / 2 is 300, one short of 301, so that file is read at full size.
  const Case cases[] = {
      {{4000, 3000}, {300, 225}, 8}, {{4000, 3000}, {2048, 1536}, 1}, {{4000, 3000}, {1000, 750}, 4},
      {{600, 450}, {300, 225}, 2},   {{600, 450}, {301, 225}, 1},      {{2401, 1801}, {301, 226}, 8},
      {{300, 2}, {300, 1}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jpeg_scale_denominator(c.stored, c.target), c.denominator) << c.stored.width << " " << c.target.width;
  }
  // The target is upright; a quarter-turned file is scaled on its stored sides.
  const std::string turned = jpeg_file(solid(2400, 1800, red, PixelLayout::rgb), 6, 50);
  // The upright target 225 x 300 is 300 x 225 on the stored sides, exactly 2400 x 1800 divided by
  // 8. One more pixel of upright width asks for 226 stored rows, so the next step, 1/4, gives 600
  // x 450, or 450 x 600 when turned.
  auto image = decode_image(turned, {.upright = true, .at_least = Size{225, 300}});
  ASSERT_TRUE(image);
  EXPECT_EQ((Size{image->width, image->height}), (Size{225, 300}));
  auto larger = decode_image(turned, {.upright = true, .at_least = Size{226, 300}});
  ASSERT_TRUE(larger);
  EXPECT_EQ((Size{larger->width, larger->height}), (Size{450, 600}));
}

// Every stored pixel's centre, carried by the renderer's transform, lands on the centre of the
// pixel that apply_orientation moved it to.
TEST(OrientationTransform, AgreesWithTheTurnedPixels) {
  const std::uint32_t w = 3, h = 2;
  Image stored{w, h, PixelLayout::rgb, {}};
  // The first channel holds the pixel's own index, 0 to 5, so each pixel can be recognised after
  // the turn.
  for (std::uint8_t i = 0; i < w * h; ++i) stored.pixels.insert(stored.pixels.end(), {i, 0, 0});
  for (int o = 1; o <= 8; ++o) {
    const auto orientation = static_cast<Orientation>(o);
    const Image turned = apply_orientation(stored, orientation);
    const Affine m = orientation_transform(orientation, w, h);
    for (std::uint32_t sy = 0; sy < h; ++sy) {
      for (std::uint32_t sx = 0; sx < w; ++sx) {
        // Centres are used because a corner can land on the far border: mirrored in a width of 3,
        // x = 0 becomes 3, outside the image, whereas 0.5 becomes 2.5 and truncates to column 2.
        const double x = sx + 0.5, y = sy + 0.5;
        const auto dx = static_cast<std::uint32_t>(m.xx * x + m.xy * y + m.x0);
        const auto dy = static_cast<std::uint32_t>(m.yx * x + m.yy * y + m.y0);
        // The bounds are asserted first, since pixel() is then called with these coordinates.
        ASSERT_LT(dx, turned.width) << o;
        ASSERT_LT(dy, turned.height) << o;
        EXPECT_EQ(pixel(turned, dx, dy)[0], sy * w + sx) << "orientation " << o << " pixel " << sx << "," << sy;
      }
    }
  }
}

TEST(ScaleBox, AveragesTheAreaEachPixelCovers) {
  struct Case {
    std::string name;
    Image source;
    Size target;
    std::vector<std::uint8_t> expected;  // first channel of every pixel, row by row
  };
  // Builds a grey image one pixel high, so that looking at the first channel is enough.
  const auto row = [](std::vector<std::uint8_t> values) {
    Image image{static_cast<std::uint32_t>(values.size()), 1, PixelLayout::rgb, {}};
    for (auto v : values) image.pixels.insert(image.pixels.end(), {v, v, v});
    return image;
  };
  // Halves round up: (200 + 255) / 2 is 227.5 and gives 228. In the fractional case each output
  // covers 1.5 source pixels: (0 + 90 / 2) / 1.5 is 30 and (90 / 2 + 180) / 1.5 is 150. A target
  // of 0 x 0 is raised to one pixel.
  const Case cases[] = {
      {"halving", row({0, 100, 200, 255}), {2, 1}, {50, 228}},
      // Three into two: each output takes one whole pixel and half of the middle one.
      {"fractional", row({0, 90, 180}), {2, 1}, {30, 150}},
      {"enlarging keeps the ends", row({0, 200}), {4, 1}, {0, 0, 200, 200}},
      {"to one pixel", row({10, 20, 30, 40, 50}), {1, 1}, {30}},
      {"never zero wide", row({10, 20}), {0, 0}, {15}},
  };
  for (const auto& c : cases) {
    const Image out = scale_box(c.source, c.target);
    ASSERT_EQ(out.width * out.height, c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out.pixels[i * 3], c.expected[i]) << c.name << " " << i;
  }
  // A 2 x 2 block of alpha is averaged like a colour.
  const Image alpha = scale_box(quadrants(2, 2, {clear, red, red, red}, PixelLayout::rgba), {1, 1});
  // Three of four pixels are opaque red, and 255 x 3 / 4 is 191.25 in the red channel and in alpha
  // alike. The colour is not weighted by alpha: the clear pixel's black counts as a full quarter.
  EXPECT_EQ(pixel(alpha, 0, 0), (Rgba{191, 0, 0, 191}));
}

// Colour that changes from pixel to pixel in both directions, so a row or column out of place shows.
Image gradient(std::uint32_t w, std::uint32_t h, PixelLayout layout) {
  // The layout's numeric value serves as its count of channels, so the buffer has its final size
  // before the loop writes into it.
  Image image{w, h, layout, std::vector<std::uint8_t>(std::size_t{w} * h * static_cast<std::size_t>(layout))};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgba c{static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h),
                   static_cast<std::uint8_t>((x + 2 * y) % 256), static_cast<std::uint8_t>(255 - x % 128)};
      // For RGB the copy stops after three values and the alpha is left out. Where it is kept, it
      // runs from 255 down to 128, so no pixel is fully transparent.
      std::copy_n(c.begin(), image.channels(), image.pixels.begin() + y * image.stride() + x * image.channels());
    }
  }
  return image;
}

// The largest channel difference of two images of the same sides.
int difference(const Image& a, const Image& b) {
  // 256 is more than two bytes can differ, so images of unequal shape fail at any tolerance, and
  // the loop below can index both buffers alike.
  if (a.width != b.width || a.height != b.height || a.layout != b.layout) return 256;
  int most = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) most = std::max(most, std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
  return most;
}

TEST(DecodeImageWithin, ScalesALargeImageAsItIsReadAsTheBoxFilterDoesAndLeavesOneThatFits) {
  const Image rgb = gradient(301, 157, PixelLayout::rgb);
  const Image rgba = gradient(301, 157, PixelLayout::rgba);
  struct Case {
    std::string name;
    std::string file;
    Size box;
    Size expected;
    int tolerance;  // against the whole image decoded and then scaled
  };
  // The tighter side sets the scale. 301 x 157 into 60 x 60 gives 157 x 60 / 301 = 31.3, so 31
  // rows; into 100 x 40 it gives 301 x 40 / 157 = 76.7, so 77 columns. The single column would
  // shrink to 0.4 and is kept at 1.
  const Case cases[] = {
      {"png", png_file(rgb), {60, 60}, {60, 31}, 0},
      {"png with alpha", png_file(rgba), {100, 40}, {77, 40}, 0},
      // The passes bring the same pixels in another order; their sums may round apart by one.
      {"interlaced png", interlaced_png_file(rgba), {60, 60}, {60, 31}, 1},
      {"interlaced png of one column", interlaced_png_file(gradient(1, 157, PixelLayout::rgb)), {60, 60}, {1, 60}, 1},
      {"quarter-turned png", png_file(rgb, 6), {60, 60}, {31, 60}, 1},
      {"jpeg from its dct scale", jpeg_file(gradient(640, 480, PixelLayout::rgb)), {100, 100}, {100, 75}, 0},
      {"png that fits", png_file(rgb), {301, 157}, {301, 157}, 0},
  };
  for (const auto& c : cases) {
    auto scaled = decode_image_within(c.file, c.box);
    ASSERT_TRUE(scaled) << c.name << ": " << failure_text(scaled);
    EXPECT_EQ((Size{scaled->width, scaled->height}), c.expected) << c.name;
    // Passing the expected size lets the JPEG reference start from a reduced DCT scale too: 640 x
    // 480 at 1/4 is 160 x 120, while 1/8 would be 80 wide and too small for 100. A reference
    // decoded in full would differ by more than the scaling.
    auto whole = decode_image(c.file, {.upright = true, .at_least = c.expected});
    ASSERT_TRUE(whole) << c.name;
    EXPECT_LE(difference(*scaled, scale_box(*whole, c.expected)), c.tolerance) << c.name;
  }
  // WebP is scaled by its own decoder: the same sides, the same colours where they do not meet.
  const Image colours = quadrants(400, 320, {red, green, blue, white}, PixelLayout::rgb);
  // The stored 400 x 320 is 320 x 400 upright, so the height decides and the width is 320 x 30 /
  // 400 = 24.
  auto webp = decode_image_within(webp_file(colours, 8), {30, 30});
  ASSERT_TRUE(webp) << failure_text(webp);
  ASSERT_EQ((Size{webp->width, webp->height}), (Size{24, 30}));
  // Orientation 8 turns the image a quarter counter-clockwise: its right half is now on top.
  EXPECT_TRUE(near(pixel(*webp, 6, 6), green, 4));
  // The sampled points lie well inside their quadrants, away from the borders at column 12 and row
  // 15 where colours blend.
  EXPECT_TRUE(near(pixel(*webp, 18, 6), white, 4));
  EXPECT_TRUE(near(pixel(*webp, 6, 24), red, 4));
  EXPECT_TRUE(near(pixel(*webp, 18, 24), blue, 4));
}

TEST(FlattenOntoWhite, BlendsByAlphaDroppingTheRemainder) {
  struct Case {
    Rgba in;
    Rgba out;
  };
  // With alpha 0 the colour beneath has no effect and the result is plain white; with alpha 255 it
  // comes through unchanged.
  const Case cases[] = {
      {{200, 10, 0, 0}, {255, 255, 255, 255}},
      {{200, 10, 0, 255}, {200, 10, 0, 255}},
      // (0·128 + 255·127) / 255 = 127; (200·128 + 255·127) / 255 = 227.4
      {{0, 200, 255, 128}, {127, 227, 255, 255}},
  };
  for (const auto& c : cases) {
    const Image out = flatten_onto_white(solid(1, 1, c.in, PixelLayout::rgba));
    // The result has no alpha channel; the 255 in the expected values is what pixel() reports for
    // RGB.
    EXPECT_EQ(out.layout, PixelLayout::rgb);
    EXPECT_EQ(pixel(out, 0, 0), c.out);
  }
}

TEST(EncodeJpeg, RoundTripsRgbAndRefusesAlpha) {
  auto jpeg = encode_jpeg(solid(40, 30, blue, PixelLayout::rgb), 82);
  ASSERT_TRUE(jpeg);
  auto back = decode_image(*jpeg);
  ASSERT_TRUE(back);
  EXPECT_EQ((Size{back->width, back->height}), (Size{40, 30}));
  EXPECT_TRUE(near(pixel(*back, 20, 15), blue, 8));
  // Alpha is refused rather than silently dropped, so an RGBA image has to be made RGB first, as
  // flatten_onto_white does.
  EXPECT_EQ(encode_jpeg(solid(4, 4, red, PixelLayout::rgba), 82).error().text, "the image has an alpha channel");
}

}  // namespace
}  // namespace korvanta::store::images
