// Decoding large JPEGs through TJpegImage (loading it and asking for its decoded bitmap) and
// through plain libjpeg calls into the same output (a 24-bit bitmap, or for grayscale a 236-colour
// palette bitmap; CMYK converted by the weighted formula). The pictures are made at start-up with
// libjpeg. After the benchmarks the program prints the graphic's time over the plain codec's for
// each kind of file, and the heap each way takes at its peak beyond the bitmap.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "jpeg/jpeg_image.h"
#include "jpeg/uCmyk.h"
#include "platform/bitmap.h"
#include "platform/palette.h"
#include "platform/stream.h"

using namespace vestrel;

// Heap accounting: the codec allocates with malloc, so malloc itself is counted, with glibc's
// allocator doing the work underneath.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<int64_t> g_heap_now{0};
std::atomic<int64_t> g_heap_peak{0};

void* Counted(void* block) {
  if (block == nullptr) return nullptr;
  const int64_t now = g_heap_now += static_cast<int64_t>(malloc_usable_size(block));
  int64_t peak = g_heap_peak.load();
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void Uncount(void* block) {
  if (block != nullptr) g_heap_now -= static_cast<int64_t>(malloc_usable_size(block));
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  return Counted(__libc_malloc(size));
}
void* calloc(size_t count, size_t size) {
  return Counted(__libc_calloc(count, size));
}
void* realloc(void* block, size_t size) {
  const int64_t before = block ? static_cast<int64_t>(malloc_usable_size(block)) : 0;
  void* moved = __libc_realloc(block, size);
  if (moved == nullptr) return nullptr;  // the old block stays
  g_heap_now -= before;
  return Counted(moved);
}
void* memalign(size_t alignment, size_t size) {
  return Counted(__libc_memalign(alignment, size));
}
void* aligned_alloc(size_t alignment, size_t size) {
  return memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) {
  *block = memalign(alignment, size);
  return *block || size == 0 ? 0 : ENOMEM;
}
void free(void* block) {
  Uncount(block);
  __libc_free(block);
}
}

namespace {

// Runs decode once and answers the heap it held at its peak beyond the bitmap it made.
template <class Decode>
int64_t ExtraHeap(Decode decode) {
  const int64_t before = g_heap_now.load();
  g_heap_peak = before;
  const int64_t bitmap_bytes = decode();
  return g_heap_peak.load() - before - bitmap_bytes;
}

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;

enum class Kind { kBaseline, kProgressive, kGrayscale, kCmyk };

[[noreturn]] void StopOnError(j_common_ptr codec) {
  char text[JMSG_LENGTH_MAX];
  (*codec->err->format_message)(codec, text);
  std::fprintf(stderr, "libjpeg: %s\n", text);
  std::exit(1);
}

// A photograph-like picture: smooth gradients with some texture, so that the file is neither
// trivially small nor noise.
uint8_t Sample(int x, int y, int channel) {
  const int v =
      (x * (3 + channel) + y * (5 - channel)) / 8 + ((x * y) >> (7 + channel)) % 23 + ((x ^ y) & 7);
  return static_cast<uint8_t>(v);
}

std::vector<uint8_t> MakeFile(Kind kind) {
  jpeg_compress_struct codec{};
  jpeg_error_mgr error{};
  codec.err = jpeg_std_error(&error);
  error.error_exit = StopOnError;
  jpeg_create_compress(&codec);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&codec, &out, &out_size);
  codec.image_width = kWidth;
  codec.image_height = kHeight;
  const bool cmyk = kind == Kind::kCmyk;
  codec.input_components = cmyk ? 4 : 3;
  codec.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, 90, TRUE);
  if (kind == Kind::kGrayscale) jpeg_set_colorspace(&codec, JCS_GRAYSCALE);
  if (kind == Kind::kProgressive) jpeg_simple_progression(&codec);
  jpeg_start_compress(&codec, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(kWidth) * codec.input_components);
  while (codec.next_scanline < codec.image_height) {
    const int y = static_cast<int>(codec.next_scanline);
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < codec.input_components; ++c)
        row[static_cast<size_t>(x) * codec.input_components + c] = Sample(x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&codec, rows, 1);
  }
  jpeg_finish_compress(&codec);
  std::vector<uint8_t> file(out, out + out_size);
  jpeg_destroy_compress(&codec);
  std::free(out);
  return file;
}

const std::vector<uint8_t>& File(Kind kind) {
  static std::map<Kind, std::vector<uint8_t>> files;
  auto found = files.find(kind);
  if (found == files.end()) found = files.emplace(kind, MakeFile(kind)).first;
  return found->second;
}

int64_t BitmapBytes(TBitmap& bitmap) {
  return int64_t{bitmap.RowBytes()} * bitmap.Height();
}

// ---- Through the graphic ----

// One decode through the graphic; answers the bytes of its bitmap.
int64_t GraphicDecode(const std::vector<uint8_t>& file) {
  TReadOnlyMemoryStream stream(file.data(), static_cast<int64_t>(file.size()));
  TJpegImage image;
  image.SetOutputDepth(TJpegOutputDepth::odTrueColor);
  image.LoadFromStream(stream);
  TBitmap* bitmap = image.GetDecoded();
  benchmark::DoNotOptimize(bitmap->Bits());
  return BitmapBytes(*bitmap);
}

void DecodeThroughGraphic(benchmark::State& state, Kind kind) {
  const std::vector<uint8_t>& file = File(kind);
  for (auto _ : state)
    GraphicDecode(file);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

// ---- Through plain libjpeg calls ----

// One decode through plain libjpeg calls into the same bitmap; answers the bytes of the bitmap.
int64_t PlainDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& cmyk_row) {
  jpeg_decompress_struct codec{};
  jpeg_error_mgr error{};
  codec.err = jpeg_std_error(&error);
  error.error_exit = StopOnError;
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&codec, TRUE);
  const bool gray = codec.out_color_space == JCS_GRAYSCALE;
  const bool cmyk = codec.out_color_space == JCS_CMYK;
  if (codec.out_color_space == JCS_RGB) codec.out_color_space = JCS_EXT_BGR;
  if (gray) {
    codec.quantize_colors = TRUE;
    codec.desired_number_of_colors = 236;
  }
  jpeg_start_decompress(&codec);
  TBitmap bitmap;
  bitmap.SetPixelFormat(gray ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
  bitmap.SetSize(static_cast<int32_t>(codec.output_width),
                 static_cast<int32_t>(codec.output_height));
  if (gray) {
    std::vector<TPaletteEntry> entries(static_cast<size_t>(codec.actual_number_of_colors));
    for (size_t i = 0; i < entries.size(); ++i)
      entries[i].Red = entries[i].Green = entries[i].Blue = codec.colormap[0][i];
    std::copy(entries.begin(), entries.end(), bitmap.ColorTable().begin());
    bitmap.SetPalette(CreatePalette(entries));
  }
  cmyk_row.resize(static_cast<size_t>(codec.output_width) * 4);
  while (codec.output_scanline < codec.output_height) {
    uint8_t* dest = bitmap.ScanLine(static_cast<int32_t>(codec.output_scanline));
    JSAMPROW rows[1] = {cmyk ? cmyk_row.data() : dest};
    jpeg_read_scanlines(&codec, rows, 1);
    if (cmyk) {
      const bool inverted = codec.saw_Adobe_marker;
      const uint8_t* p = cmyk_row.data();
      for (JDIMENSION x = 0; x < codec.output_width; ++x, p += 4, dest += 3) {
        if (inverted)
          ConvertCmykWeighted(255 - p[0], 255 - p[1], 255 - p[2], 255 - p[3], dest);
        else
          ConvertCmykWeighted(p[0], p[1], p[2], p[3], dest);
      }
    }
  }
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  benchmark::DoNotOptimize(bitmap.Bits());
  return BitmapBytes(bitmap);
}

void DecodePlain(benchmark::State& state, Kind kind) {
  const std::vector<uint8_t>& file = File(kind);
  std::vector<uint8_t> cmyk_row;
  for (auto _ : state)
    PlainDecode(file, cmyk_row);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

const std::pair<const char*, Kind> kKinds[] = {
    {"baseline", Kind::kBaseline},
    {"progressive", Kind::kProgressive},
    {"grayscale", Kind::kGrayscale},
    {"cmyk", Kind::kCmyk},
};

// Keeps the median time of every benchmark, by name, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        median_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
  }
  void PrintRatios() const {
    std::printf(
        "\nTJpegImage time / plain libjpeg time (medians), and the heap each takes at its\n"
        "peak beyond the bitmap:\n");
    std::printf("  %-12s %10s %10s %18s %18s\n", "", "real", "cpu", "graphic extra KB",
                "plain extra KB");
    for (const auto& [name, kind] : kKinds) {
      const auto graphic = median_.find(std::string("graphic/") + name);
      const auto plain = median_.find(std::string("plain/") + name);
      if (graphic == median_.end() || plain == median_.end()) continue;
      const double real = graphic->second.first / plain->second.first;
      const double cpu = graphic->second.second / plain->second.second;
      std::vector<uint8_t> cmyk_row;
      const int64_t graphic_heap = ExtraHeap([&] { return GraphicDecode(File(kind)); });
      const int64_t plain_heap = ExtraHeap([&] { return PlainDecode(File(kind), cmyk_row); });
      std::printf("  %-12s %10.3f %10.3f %18.1f %18.1f\n", name, real, cpu, graphic_heap / 1024.0,
                  plain_heap / 1024.0);
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> median_;  // real, cpu
};

}  // namespace

int main(int argc, char** argv) {
  for (const auto& [name, kind] : kKinds) {
    File(kind);  // made before any timing
    benchmark::RegisterBenchmark(
        (std::string("graphic/") + name).c_str(),
        [kind = kind](benchmark::State& s) { DecodeThroughGraphic(s, kind); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark((std::string("plain/") + name).c_str(),
                                 [kind = kind](benchmark::State& s) { DecodePlain(s, kind); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
  }
  // The repetitions of all benchmarks are interleaved, so that graphic and plain runs see the
  // same machine load; the command line can still override it.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
