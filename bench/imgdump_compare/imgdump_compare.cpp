// Whole processes compared: imgdump against plain libjpeg-turbo and libpng programs doing the same
// decode-and-dump (plain_jpeg_dump, plain_png_dump), on 3000 x 2000 photo-like pictures made at
// start-up. Each program runs 21 times on each picture, interleaved (whole processes on a shared
// machine vary by tens of percent from run to run); the table gives the medians of CPU time
// (user + system) and of peak resident memory, and imgdump's over the plain program's. The dumps
// of both are compared once first.
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "dump_file.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kRuns = 21;

// A photograph-like picture: smooth shapes, a little texture and some sensor noise.
void PhotoPixel(int x, int y, unsigned char* rgb) {
  const double fx = x / 300.0, fy = y / 300.0;
  const double light =
      0.5 + 0.25 * std::sin(fx * 1.3 + std::cos(fy * 0.7)) + 0.2 * std::cos(fy * 1.1 - fx * 0.4);
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  const int noise = static_cast<int>(h >> 28) - 8;
  const double tint[3] = {1.0, 0.8 + 0.1 * std::sin(fx), 0.6 + 0.2 * std::cos(fy)};
  for (int c = 0; c < 3; ++c) {
    const int v = static_cast<int>(255 * light * tint[c]) + noise + ((x ^ y) >> 6 & 3);
    rgb[c] = static_cast<unsigned char>(std::clamp(v, 0, 255));
  }
}

std::vector<unsigned char> PhotoRow(int y) {
  std::vector<unsigned char> row(static_cast<size_t>(kWidth) * 3);
  for (int x = 0; x < kWidth; ++x)
    PhotoPixel(x, y, &row[static_cast<size_t>(x) * 3]);
  return row;
}

void WriteJpeg(const std::string& path, bool progressive) {
  jpeg_compress_struct codec;
  jpeg_error_mgr error;
  codec.err = jpeg_std_error(&error);
  jpeg_create_compress(&codec);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&codec, out);
  codec.image_width = kWidth;
  codec.image_height = kHeight;
  codec.input_components = 3;
  codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, 90, TRUE);
  if (progressive) jpeg_simple_progression(&codec);
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < codec.image_height) {
    std::vector<unsigned char> row = PhotoRow(static_cast<int>(codec.next_scanline));
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&codec, rows, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  std::fclose(out);
}

void WritePng(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::exit(1);
  png_init_io(png, out);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) {
    std::vector<unsigned char> row = PhotoRow(y);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

struct Usage {
  double cpu_ms;
  double peak_mb;
};

// Runs program INPUT OUTPUT in a child process; its CPU time and peak resident memory.
Usage Run(const std::string& program, const std::string& input, const std::string& output) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), input.c_str(), output.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed\n", program.c_str(), input.c_str());
    std::exit(1);
  }
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss / 1024.0};
}

// Whether both files could be read and hold the same bytes. (Nothing of them stays in memory:
// the programs measured after it are forked from this one, and start from its size.)
bool SameContents(const std::string& a, const std::string& b) {
  std::vector<unsigned char> first, second;
  return ReadWholeFile(a.c_str(), first) && ReadWholeFile(b.c_str(), second) && first == second;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "vestrel-imgdump-compare";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    std::string file;
    const char* plain;
  };
  const Case cases[] = {
      {"JPEG baseline", (dir / "photo.jpg").string(), VESTREL_PLAIN_JPEG_DUMP},
      {"JPEG progressive", (dir / "photo-progressive.jpg").string(), VESTREL_PLAIN_JPEG_DUMP},
      {"PNG RGB", (dir / "photo.png").string(), VESTREL_PLAIN_PNG_DUMP},
  };
  WriteJpeg(cases[0].file, false);
  WriteJpeg(cases[1].file, true);
  WritePng(cases[2].file);

  std::printf(
      "imgdump against a plain program doing the same decode-and-dump, %d x %d photos,\n"
      "medians of %d runs (CPU = user + system):\n",
      kWidth, kHeight, kRuns);
  std::printf("  %-18s %8s %12s %11s %7s %13s %12s %7s\n", "picture", "file KB", "imgdump ms",
              "plain ms", "ratio", "imgdump MB", "plain MB", "ratio");
  for (const Case& c : cases) {
    const std::string ours = (dir / "imgdump.out").string(), theirs = (dir / "plain.out").string();
    Run(VESTREL_IMGDUMP, c.file, ours);
    Run(c.plain, c.file, theirs);
    if (!SameContents(ours, theirs)) {
      std::fprintf(stderr, "%s: the dumps differ\n", c.name);
      return 1;
    }
    std::vector<double> cpu[2], peak[2];
    for (int run = 0; run < kRuns; ++run) {
      for (int which = 0; which < 2; ++which) {
        const Usage usage = Run(which == 0 ? VESTREL_IMGDUMP : c.plain, c.file, "/dev/null");
        cpu[which].push_back(usage.cpu_ms);
        peak[which].push_back(usage.peak_mb);
      }
    }
    const double ours_cpu = Median(cpu[0]), plain_cpu = Median(cpu[1]);
    const double ours_peak = Median(peak[0]), plain_peak = Median(peak[1]);
    std::printf("  %-18s %8.0f %12.1f %11.1f %7.3f %13.1f %12.1f %7.3f\n", c.name,
                std::filesystem::file_size(c.file) / 1024.0, ours_cpu, plain_cpu,
                ours_cpu / plain_cpu, ours_peak, plain_peak, ours_peak / plain_peak);
  }
  return 0;
}
