// A photo thumbnail (size 300, cache miss) of a 4000 x 3000 camera-like JPEG, beside its floor:
// libjpeg decoding the same bytes at the DCT scale the thumbnail starts from. The thumbnail adds
// the hash-checked read, the box filter to 300 x 225 and the JPEG encoding; the goal is at most
// 1.2 times the floor.
#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/files/file_store.hpp"
#include "store/files/photo_files.hpp"
#include "store/files/thumbnails.hpp"
#include "store/images/decode.hpp"
#include "store/images/encode_jpeg.hpp"
#include "store/images/thumbnail.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvanta::store;

constexpr images::Size photo_size{4000, 3000};
constexpr std::uint32_t thumbnail_side = 300;

// Smooth light and colour with fine grain, so the file is as large and as costly to decode as a
// camera's (a few MB at quality 90), not a flat picture that compresses to nothing.
std::string camera_like_jpeg() {
  images::Image image{photo_size.width, photo_size.height, images::PixelLayout::rgb, {}};
  image.pixels.resize(image.stride() * image.height);
  std::uint32_t noise = 12345;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double grain = static_cast<double>(noise >> 24) / 255.0 * 24.0 - 12.0;
      const double light = 128 + 70 * std::sin(x / 410.0) * std::cos(y / 330.0);
      std::uint8_t* p = image.pixels.data() + y * image.stride() + x * 3;
      p[0] = static_cast<std::uint8_t>(std::clamp(light + 40 * std::sin(y / 90.0) + grain, 0.0, 255.0));
      p[1] = static_cast<std::uint8_t>(std::clamp(light + 25 * std::cos(x / 70.0) + grain, 0.0, 255.0));
      p[2] = static_cast<std::uint8_t>(std::clamp(light - 30 * std::sin((x + y) / 150.0) + grain, 0.0, 255.0));
    }
  }
  return images::encode_jpeg(image, 90).value();
}

struct Photo {
  fs::path root;
  std::string jpeg;
  std::string sha256;

  Photo() : root(fs::temp_directory_path() / ("korvanta-thumbnail-bench-" + std::to_string(::getpid()))) {
    fs::remove_all(root);
    fs::create_directories(root);
    jpeg = camera_like_jpeg();
    sha256 = store_photo_bytes(root, jpeg).value().sha256;
    // A file where the cache folder belongs: every request misses the cache and its write fails
    // at once, so each iteration renders and none pays for a disk sync.
    std::ofstream(root / "thumbnails") << "no cache";
  }
  ~Photo() { fs::remove_all(root); }
};

const Photo& photo() {
  static const Photo instance;
  return instance;
}

void BM_thumbnail_12mp(benchmark::State& state) {
  const Photo& p = photo();
  for (auto _ : state) {
    auto jpeg = render_thumbnail(p.root, p.sha256, p.jpeg.size(), thumbnail_side);
    if (!jpeg) {
      state.SkipWithError(jpeg.error().message().c_str());
      break;
    }
    benchmark::DoNotOptimize(jpeg->data());
  }
  state.counters["file_MB"] = static_cast<double>(p.jpeg.size()) / 1e6;
}
BENCHMARK(BM_thumbnail_12mp)->Unit(benchmark::kMillisecond);

void BM_scaled_decode_12mp(benchmark::State& state) {
  const Photo& p = photo();
  const unsigned denominator =
      images::jpeg_scale_denominator(photo_size, images::thumbnail_size(photo_size, thumbnail_side));
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(p.jpeg.data()), p.jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    std::vector<std::uint8_t> pixels(std::size_t{cinfo.output_width} * cinfo.output_height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = pixels.data() + std::size_t{cinfo.output_scanline} * cinfo.output_width * 3;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["denominator"] = denominator;
}
BENCHMARK(BM_scaled_decode_12mp)->Unit(benchmark::kMillisecond);

}  // namespace
