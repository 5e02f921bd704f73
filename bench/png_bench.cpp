// Decoding speed of the PNG reader against libpng, in one run, on the larger peer PNGs and on
// large images generated at start-up (encoded with libpng). Both decoders produce the same
// 24-bit blue-green-red bitmap; the table at the end gives libpng's time over ours (above 1:
// we are faster), the share of the reader's time that is its own work (all but inflating) and
// its heap use beyond the bitmap.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "imaging/uPng.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/zlib_stream.h"

namespace {

using vestrel::TBitmap;
using Bytes = std::vector<uint8_t>;

struct TestImage {
  std::string name;
  Bytes png;
};

// --- Encoding generated images with libpng ---

struct PngShape {
  int width, height, color_type, bit_depth, interlace;
};

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

Bytes EncodePng(const PngShape& shape, const std::vector<Bytes>& rows,
                const std::vector<png_color>& palette = {}) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fprintf(stderr, "encoding failed\n");
    std::exit(1);
  }
  png_set_write_fn(png, &out, WriteToVector, nullptr);
  png_set_IHDR(png, info, shape.width, shape.height, shape.bit_depth, shape.color_type,
               shape.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (const Bytes& row : rows)
    pointers.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Smooth shading with mild noise, like a photograph: every filter type is used.
std::vector<Bytes> PhotoRows(int w, int h, int samples, int bytes_per_sample) {
  std::mt19937 random(7);
  std::vector<Bytes> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    Bytes& row = rows[static_cast<size_t>(y)];
    row.resize(static_cast<size_t>(w) * samples * bytes_per_sample);
    for (int x = 0; x < w; ++x)
      for (int s = 0; s < samples; ++s) {
        const double v = 128 + 60 * std::sin(x * 0.011 * (s + 1) + y * 0.007) +
                         50 * std::cos(y * 0.013 - x * 0.005 * s) + (random() % 9) - 4.0;
        const int level = std::clamp(static_cast<int>(v * (bytes_per_sample == 2 ? 257 : 1)), 0,
                                     bytes_per_sample == 2 ? 65535 : 255);
        uint8_t* p = &row[(static_cast<size_t>(x) * samples + s) * bytes_per_sample];
        if (bytes_per_sample == 2) {
          p[0] = static_cast<uint8_t>(level >> 8);
          p[1] = static_cast<uint8_t>(level);
        } else {
          p[0] = static_cast<uint8_t>(level);
        }
      }
  }
  return rows;
}

// Flat areas, frames and text-like strokes, like a screenshot of a dialog.
std::vector<Bytes> ScreenshotRows(int w, int h) {
  std::mt19937 random(3);
  std::vector<Bytes> rows(static_cast<size_t>(h), Bytes(static_cast<size_t>(w) * 3));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rows[static_cast<size_t>(y)][static_cast<size_t>(x) * 3];
      int r = 236, g = 233, b = 216;                              // dialog face
      if (y % 200 < 24) r = 10, g = 36, b = 106 + (x * 100) / w;  // title bars
      if ((x % 300 > 20 && x % 300 < 280) && (y % 200 > 60 && y % 200 < 180)) r = g = b = 255;
      if ((y % 200 > 70 && y % 200 < 170) && (y % 12 < 8) && (x % 300 > 30 && x % 300 < 270) &&
          ((x * 7 + y * 3) % 11 < 4))
        r = g = b = 0;  // text
      p[0] = static_cast<uint8_t>(r);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(b + (random() % 64 == 0 ? 1 : 0));
    }
  return rows;
}

std::vector<TestImage> GeneratedImages() {
  std::vector<TestImage> images;
  const int w = 2048, h = 1536;
  images.push_back(
      {"gen-photo-rgb8", EncodePng({w, h, PNG_COLOR_TYPE_RGB, 8, 0}, PhotoRows(w, h, 3, 1))});
  images.push_back(
      {"gen-screenshot-rgb8", EncodePng({w, h, PNG_COLOR_TYPE_RGB, 8, 0}, ScreenshotRows(w, h))});
  images.push_back(
      {"gen-photo-rgba8", EncodePng({w, h, PNG_COLOR_TYPE_RGBA, 8, 0}, PhotoRows(w, h, 4, 1))});
  {
    std::vector<png_color> palette(256);
    for (int k = 0; k < 256; ++k)
      palette[k] = {static_cast<png_byte>(k), static_cast<png_byte>(255 - k),
                    static_cast<png_byte>(k * 7)};
    std::vector<Bytes> grey = PhotoRows(w, h, 1, 1);
    images.push_back(
        {"gen-palette8", EncodePng({w, h, PNG_COLOR_TYPE_PALETTE, 8, 0}, grey, palette)});
  }
  images.push_back({"gen-photo-rgb16", EncodePng({1024, 1024, PNG_COLOR_TYPE_RGB, 16, 0},
                                                 PhotoRows(1024, 1024, 3, 2))});
  images.push_back({"gen-photo-rgba16", EncodePng({1024, 1024, PNG_COLOR_TYPE_RGBA, 16, 0},
                                                  PhotoRows(1024, 1024, 4, 2))});
  images.push_back(
      {"gen-interlaced-rgb8", EncodePng({w, h, PNG_COLOR_TYPE_RGB, 8, 1}, PhotoRows(w, h, 3, 1))});
  {
    // 1-bit grey text page.
    std::vector<Bytes> rows(static_cast<size_t>(h), Bytes(static_cast<size_t>(w) / 8));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!((y % 16 < 10) && ((x * 5 + y * 3) % 13 < 5)))
          rows[static_cast<size_t>(y)][static_cast<size_t>(x) / 8] |=
              static_cast<uint8_t>(0x80 >> (x % 8));
    images.push_back({"gen-bilevel-grey1", EncodePng({w, h, PNG_COLOR_TYPE_GRAY, 1, 0}, rows)});
  }
  return images;
}

// --- The two decoders ---

void DecodeVestrel(const Bytes& png, TBitmap& bitmap) {
  vestrel::TReadOnlyMemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
  vestrel::TPngFile file;
  file.OpenStream(stream);
  file.ConvertToBitmap(bitmap);
}

struct MemoryReader {
  const Bytes* data;
  size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->at + length > reader->data->size()) png_error(png, "unexpected end of data");
  std::memcpy(out, reader->data->data() + reader->at, length);
  reader->at += length;
}

// libpng set up to give the same blue-green-red rows, written into a bitmap likewise.
bool DecodeLibpng(const Bytes& data, TBitmap& bitmap) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{&data, 0};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  const int color_type = png_get_color_type(png, info);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int w = static_cast<int>(png_get_image_width(png, info));
  const int h = static_cast<int>(png_get_image_height(png, info));
  bitmap.SetHeight(0);
  bitmap.SetPixelFormat(vestrel::TPixelFormat::pf24bit);
  bitmap.SetWidth(w);
  bitmap.SetHeight(h);
  rows.resize(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    rows[static_cast<size_t>(y)] = bitmap.ScanLine(y);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The image data alone, joined from the IDAT chunks, and its inflated size: the part of the
// work the decoders hand to their inflaters.
Bytes JoinedImageData(const Bytes& png, size_t& inflated_size) {
  Bytes joined;
  size_t at = 8;
  inflated_size = 0;
  while (at + 8 <= png.size()) {
    const size_t length =
        size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
    if (at + 12 + length > png.size()) break;
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
      joined.insert(joined.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += 12 + length;
  }
  z_stream z{};
  inflateInit(&z);
  Bytes out(1 << 16);
  z.next_in = joined.data();
  z.avail_in = static_cast<uInt>(joined.size());
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    result = inflate(&z, Z_NO_FLUSH);
    inflated_size += out.size() - z.avail_out;
  }
  inflateEnd(&z);
  return joined;
}

// The reader's own decompression stream on the joined data, read in place in portions of the
// size the row reader uses at most.
void InflateAll(const Bytes& joined, size_t inflated_size) {
  vestrel::TReadOnlyMemoryStream source(joined.data(), static_cast<int64_t>(joined.size()));
  vestrel::TDecompressionStream inflater(source);
  for (size_t left = inflated_size; left > 0;) {
    const size_t n = std::min<size_t>(left, 64 * 1024);
    benchmark::DoNotOptimize(inflater.ReadInPlace(static_cast<int32_t>(n)));
    left -= n;
  }
}

// --- Benchmarks and the comparison table ---

std::vector<TestImage>& Images() {
  static std::vector<TestImage> images;
  return images;
}

std::map<std::string, int64_t>& ExtraHeap() {
  static std::map<std::string, int64_t> extra;
  return extra;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!vestrel::bench::IsRepresentative(run)) continue;
      const std::string name = run.run_name.function_name;
      const size_t slash = name.find('/');
      times_[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-44s %14s %14s %9s %9s %14s\n", "image", "vestrel cpu ms", "libpng cpu ms",
                "speed-up", "own work", "extra heap KB");
    for (const auto& [image, by] : times_) {
      if (!by.count("Vestrel") || !by.count("Libpng")) continue;
      const double ours = by.at("Vestrel"), theirs = by.at("Libpng");
      const double inflating = by.count("Inflate") ? by.at("Inflate") : 0;
      std::printf("%-44s %14.3f %14.3f %8.2fx %8.0f%% %14.1f\n", image.c_str(), ours, theirs,
                  theirs / ours, 100 * (ours - inflating) / ours, ExtraHeap()[image] / 1024.0);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

void RegisterImage(const TestImage& image) {
  TBitmap ours, theirs;
  try {
    DecodeVestrel(image.png, ours);
  } catch (const vestrel::Exception& e) {
    std::fprintf(stderr, "skipping %s: %s\n", image.name.c_str(), e.what());
    return;
  }
  if (!DecodeLibpng(image.png, theirs)) {
    std::fprintf(stderr, "skipping %s: libpng refuses it\n", image.name.c_str());
    return;
  }
  for (int y = 0; y < ours.GetHeight(); ++y)
    if (std::memcmp(ours.ScanLine(y), theirs.ScanLine(y),
                    static_cast<size_t>(ours.GetWidth()) * 3)) {
      std::fprintf(stderr, "skipping %s: the decoders disagree at row %d\n", image.name.c_str(), y);
      return;
    }
  // Heap beyond the bitmap during one decode into a bitmap that already has its size.
  ExtraHeap()[image.name] = vestrel::bench::PeakHeapDuring([&] { DecodeVestrel(image.png, ours); });
  const std::string name = image.name + " (" + std::to_string(ours.GetWidth()) + "x" +
                           std::to_string(ours.GetHeight()) + ")";
  ExtraHeap()[name] = ExtraHeap()[image.name];
  const Bytes* png = &image.png;
  benchmark::RegisterBenchmark(("Vestrel/" + name).c_str(), [png](benchmark::State& state) {
    TBitmap bitmap;
    for (auto _ : state) {
      DecodeVestrel(*png, bitmap);
      benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(png->size()));
  })->Unit(benchmark::kMillisecond);
  // The reader's inflater alone on the same data: how much of its work is inflating.
  size_t inflated_size = 0;
  auto joined = std::make_shared<Bytes>(JoinedImageData(image.png, inflated_size));
  benchmark::RegisterBenchmark(("Inflate/" + name).c_str(), [joined, inflated_size](
                                                                benchmark::State& state) {
    for (auto _ : state)
      InflateAll(*joined, inflated_size);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Libpng/" + name).c_str(), [png](benchmark::State& state) {
    TBitmap bitmap;
    for (auto _ : state) {
      DecodeLibpng(*png, bitmap);
      benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(png->size()));
  })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  // The machine is shared: the table takes the median of three runs.
  vestrel::bench::InitializeWithRepetitions(argc, argv);
  const std::filesystem::path peers = std::filesystem::path(VESTREL_PEERS_DIR) / "png";
  if (std::filesystem::is_directory(peers)) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(peers))
      if (entry.path().extension() == ".png" && entry.file_size() >= 12000)
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      std::ifstream file(path, std::ios::binary);
      Images().push_back(
          {"peer-" + path.filename().string(),
           Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>())});
    }
  } else {
    std::fprintf(stderr, "peer images not found at %s: generated images only\n", peers.c_str());
  }
  for (TestImage& image : GeneratedImages())
    Images().push_back(std::move(image));
  for (const TestImage& image : Images())
    RegisterImage(image);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
