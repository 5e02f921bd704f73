// GIF decoding speed: this project's decoder against giflib, both producing the same 24-bit
// bitmap (the first frame on a white logical screen). The test pictures are made and encoded
// with giflib at start-up: a 2000 x 2000 photo-like picture (256 colours, smooth shades with
// grain) and a screenshot-like one (flat areas, frames and lines of small glyphs, 16 colours),
// each plain and interlaced. The ratio giflib time / project time is printed at the end, with
// the project decoder's heap beyond the bitmap.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "gif/GifScreenRender.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/stream.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kSize = 2000;

struct Picture {
  std::vector<uint8_t> indices;  // kSize x kSize, row by row
  std::vector<GifColorType> colors;
};

uint32_t NextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

Picture PhotoLike() {
  Picture picture;
  for (int i = 0; i < 256; ++i)  // a colour ramp
    picture.colors.push_back({static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i / 2),
                              static_cast<GifByteType>((i * 7) & 255)});
  picture.indices.resize(size_t{kSize} * kSize);
  uint32_t state = 1;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double shade =
          128 + 60 * std::sin(x / 97.0) * std::cos(y / 131.0) + 50 * std::sin((x + y) / 53.0);
      const int grain = static_cast<int>(NextRandom(state) % 9) - 4;
      picture.indices[size_t{kSize} * y + x] =
          static_cast<uint8_t>(std::min(255, std::max(0, static_cast<int>(shade) + grain)));
    }
  return picture;
}

Picture ScreenshotLike() {
  Picture picture;
  const GifColorType palette[16] = {
      {255, 255, 255}, {0, 0, 0},       {212, 208, 200}, {10, 36, 106},
      {128, 128, 128}, {255, 255, 225}, {0, 0, 128},     {192, 192, 192},
      {64, 64, 64},    {0, 128, 0},     {128, 0, 0},     {236, 233, 216},
      {49, 106, 197},  {255, 0, 0},     {0, 0, 255},     {240, 240, 240}};
  picture.colors.assign(palette, palette + 16);
  picture.indices.assign(size_t{kSize} * kSize, 11);
  uint32_t state = 7;
  auto fill = [&](int left, int top, int width, int height, uint8_t color) {
    for (int y = top; y < std::min(kSize, top + height); ++y)
      std::memset(&picture.indices[size_t{kSize} * y + left], color,
                  static_cast<size_t>(std::max(0, std::min(width, kSize - left))));
  };
  // Windows with title bars, bodies and lines of "text": glyphs of 5 x 8 pixels.
  for (int window = 0; window < 40; ++window) {
    const int left = static_cast<int>(NextRandom(state) % (kSize - 400));
    const int top = static_cast<int>(NextRandom(state) % (kSize - 300));
    const int width = 200 + static_cast<int>(NextRandom(state) % 200);
    const int height = 150 + static_cast<int>(NextRandom(state) % 150);
    fill(left, top, width, height, 2);
    fill(left, top, width, 18, 3);
    fill(left + 4, top + 22, width - 8, height - 26, 0);
    for (int line = top + 26; line + 8 < top + height - 4; line += 12)
      for (int x = left + 8; x + 5 < left + width - 8; x += 6) {
        const uint32_t glyph = NextRandom(state);
        if (glyph % 7 == 0) continue;  // a blank
        for (int gy = 0; gy < 8; ++gy)
          for (int gx = 0; gx < 5; ++gx)
            if (glyph >> ((gy * 5 + gx) % 24) & 1)
              picture.indices[size_t{kSize} * (line + gy) + x + gx] = 1;
      }
  }
  return picture;
}

int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Rows of an interlaced image in file order.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      order.push_back(y);
    return order;
  }
  const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass])
      order.push_back(y);
  return order;
}

Bytes Encode(const Picture& picture, bool interlaced) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  int bits = 1;
  while ((1 << bits) < static_cast<int>(picture.colors.size()))
    ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  std::memcpy(map->Colors, picture.colors.data(), picture.colors.size() * sizeof(GifColorType));
  bool ok = gif && EGifPutScreenDesc(gif, kSize, kSize, bits, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, kSize, kSize, interlaced, nullptr) == GIF_OK;
  for (int y : RowOrder(kSize, interlaced))
    ok = ok && EGifPutLine(gif, const_cast<GifPixelType*>(&picture.indices[size_t{kSize} * y]),
                           kSize) == GIF_OK;
  GifFreeMapObject(map);
  if (!gif || EGifCloseFile(gif, &error) != GIF_OK || !ok)
    throw std::runtime_error("giflib could not encode the test picture");
  return out;
}

struct Reader {
  const Bytes* bytes;
  size_t position = 0;
};

int ReadFromVector(GifFileType* gif, GifByteType* data, int length) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const size_t n =
      std::min<size_t>(static_cast<size_t>(length), reader->bytes->size() - reader->position);
  std::memcpy(data, reader->bytes->data() + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

// giflib's way to the same bitmap: lines of indices, then colours looked up per pixel.
void DecodeWithGiflib(const Bytes& file, vestrel::TBitmap& bitmap) {
  Reader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromVector, &error);
  if (!gif) throw std::runtime_error("giflib could not open the picture");
  GifRecordType record;
  while (DGifGetRecordType(gif, &record) == GIF_OK && record != IMAGE_DESC_RECORD_TYPE) {
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* extension;
      DGifGetExtension(gif, &code, &extension);
      while (extension)
        DGifGetExtensionNext(gif, &extension);
    }
  }
  if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK)
    throw std::runtime_error("giflib found no image");
  const GifImageDesc& image = gif->Image;
  const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
  const int width = std::max(gif->SWidth, image.Left + image.Width);
  const int height = std::max(gif->SHeight, image.Top + image.Height);
  bitmap.SetPixelFormat(vestrel::TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  bitmap.Canvas().Brush.Color = vestrel::clWhite;
  bitmap.Canvas().FillRect(vestrel::Rect(0, 0, width, height));
  std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
  for (int y : RowOrder(image.Height, image.Interlace)) {
    if (DGifGetLine(gif, line.data(), image.Width) != GIF_OK)
      throw std::runtime_error("giflib could not decode a line");
    uint8_t* out = bitmap.ScanLine(image.Top + y) + 3 * image.Left;
    for (int x = 0; x < image.Width; ++x, out += 3) {
      const GifColorType& c = map->Colors[line[static_cast<size_t>(x)] % map->ColorCount];
      out[0] = c.Blue;
      out[1] = c.Green;
      out[2] = c.Red;
    }
  }
  DGifCloseFile(gif, &error);
}

void DecodeWithProject(const Bytes& file, vestrel::TBitmap& bitmap) {
  vestrel::TReadOnlyMemoryStream stream(file.data(), static_cast<int64_t>(file.size()));
  vestrel::RenderFirstFrameOnScreen(stream, bitmap);
}

struct TestFile {
  std::string name;
  Bytes bytes;
};

const std::vector<TestFile>& TestFiles() {
  static const std::vector<TestFile> files = [] {
    const Picture photo = PhotoLike();
    const Picture screenshot = ScreenshotLike();
    return std::vector<TestFile>{{"photo", Encode(photo, false)},
                                 {"photo_interlaced", Encode(photo, true)},
                                 {"screenshot", Encode(screenshot, false)},
                                 {"screenshot_interlaced", Encode(screenshot, true)}};
  }();
  return files;
}

template <void (*Decode)(const Bytes&, vestrel::TBitmap&)>
void BM_Decode(benchmark::State& state, const TestFile* file) {
  vestrel::TBitmap bitmap;
  for (auto _ : state) {
    Decode(file->bytes, bitmap);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize * 3);
  state.counters["file_bytes"] = static_cast<double>(file->bytes.size());
}

std::map<std::string, int64_t>& ExtraHeap() {
  static std::map<std::string, int64_t> extra;
  return extra;
}

// Checks once that both decoders give the same pixels, so the race is a fair one, and notes
// the heap this project's decoder takes beyond a bitmap that already has its size.
void CheckSameOutput() {
  for (const TestFile& file : TestFiles()) {
    vestrel::TBitmap mine, theirs;
    DecodeWithProject(file.bytes, mine);
    DecodeWithGiflib(file.bytes, theirs);
    bool same = mine.Width() == theirs.Width() && mine.Height() == theirs.Height();
    for (int y = 0; same && y < mine.Height(); ++y)
      same = std::memcmp(mine.ScanLine(y), theirs.ScanLine(y), size_t{3} * mine.Width()) == 0;
    if (!same) throw std::runtime_error("the decoders disagree on " + file.name);
    ExtraHeap()[file.name] =
        vestrel::bench::PeakHeapDuring([&] { DecodeWithProject(file.bytes, mine); });
  }
}

// Console output as usual, then the speed ratio per picture.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || !vestrel::bench::IsRepresentative(run)) continue;
      times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nSpeed of this project's GIF decoder relative to giflib, by CPU time (higher is "
        "better), and its heap beyond the bitmap:\n");
    for (const TestFile& file : TestFiles()) {
      const auto mine = times_.find("BM_Decode/vestrel/" + file.name);
      const auto theirs = times_.find("BM_Decode/giflib/" + file.name);
      if (mine == times_.end() || theirs == times_.end()) continue;
      std::printf("  %-24s %.2fx %10.1f KB\n", file.name.c_str(), theirs->second / mine->second,
                  ExtraHeap()[file.name] / 1024.0);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // The machine is shared: the table takes the median of three runs.
  vestrel::bench::InitializeWithRepetitions(argc, argv);
  CheckSameOutput();
  for (const TestFile& file : TestFiles()) {
    benchmark::RegisterBenchmark(("BM_Decode/vestrel/" + file.name).c_str(),
                                 BM_Decode<DecodeWithProject>, &file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Decode/giflib/" + file.name).c_str(),
                                 BM_Decode<DecodeWithGiflib>, &file)
        ->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
