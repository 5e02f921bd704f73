#include "gif/QxGifImg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "gif/GifScreenRender.h"
#include "gif/QxTimer.h"
#include "gif_builder.h"
#include "gif_fixtures.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/window_system.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::GifBuilder;
using testing::kBlue;
using testing::kColors;
using testing::kGreen;
using testing::kRed;
using testing::LoadBytes;
using testing::ThreeFrames;

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "";
}

TEST(TGIFImage, SelectsTheFirstFrameOnLoading) {
  TGIFImage image;
  EXPECT_TRUE(image.GetEmpty());
  EXPECT_EQ(image.FrameIndex(), -1);
  EXPECT_EQ(image.GetWidth(), 0);
  LoadBytes(image, ThreeFrames());
  EXPECT_FALSE(image.GetEmpty());
  EXPECT_EQ(image.FrameIndex(), 0);
  EXPECT_EQ(image.FrameCount(), 3);
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_EQ(image.GetHeight(), 2);
  image.SetFrameIndex(1);
  EXPECT_EQ(image.GetFrameSize().X, 2);
  EXPECT_EQ(image.GetFrameSize().Y, 2);
}

TEST(TGIFImage, LoadsFromTheStreamsPosition) {
  Bytes bytes = {1, 2, 3};
  const Bytes gif = ThreeFrames();
  bytes.insert(bytes.end(), gif.begin(), gif.end());
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(3);
  TGIFImage image;
  image.LoadFromStream(stream);
  EXPECT_EQ(image.FrameCount(), 3);
}

TEST(TGIFImage, ClampsTheFrameIndexAndSignalsOnlyRealChanges) {
  TGIFImage image;
  LoadBytes(image, ThreeFrames());
  int changes = 0;
  image.OnChange = [&](TGraphic&) { ++changes; };
  image.SetFrameIndex(100);
  EXPECT_EQ(image.FrameIndex(), 2);
  image.SetFrameIndex(-5);
  EXPECT_EQ(image.FrameIndex(), 0);
  EXPECT_EQ(changes, 2);
  image.SetFrameIndex(0);
  EXPECT_EQ(changes, 2);

  image.SetFrameIndex(2);
  image.NextFrame();
  EXPECT_EQ(image.FrameIndex(), 0);
  image.NextFrame();
  EXPECT_EQ(image.FrameIndex(), 1);
}

TEST(TGIFImage, GivesItsTriggerTheFramesDelayWithThePoolsFloor) {
  TGIFImage image;
  LoadBytes(image, ThreeFrames());
  TQxTimerPool& pool = *SharedTimerPool();
  TTrigger& trigger = pool.FindTrigger(image.TriggerHandle());
  EXPECT_FALSE(trigger.Enabled());
  EXPECT_EQ(trigger.Interval(), 100);
  image.SetFrameIndex(1);
  EXPECT_EQ(trigger.Interval(), 55);  // 3 hundredths, raised to the floor
}

TEST(TGIFImage, SharesOnePoolThatGoesWithTheLastImage) {
  auto first = std::make_unique<TGIFImage>();
  TQxTimerPool* pool = SharedTimerPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_FALSE(pool->DefEnabled);
  auto second = std::make_unique<TGIFImage>();
  EXPECT_EQ(SharedTimerPool(), pool);
  EXPECT_EQ(pool->TriggerCount(), 2);
  first.reset();
  EXPECT_EQ(pool->TriggerCount(), 1);
  second.reset();
  EXPECT_EQ(SharedTimerPool(), nullptr);
  TGIFImage third;
  EXPECT_NE(SharedTimerPool(), nullptr);
}

TEST(TGIFImage, APoolWhoseLastImageGoesDuringATickGoesWhenTheTickEnds) {
  auto image = std::make_unique<TGIFImage>();
  TQxTimerPool* pool = SharedTimerPool();
  ASSERT_NE(pool, nullptr);
  pool->OnAllTriggers = [&](TQxTimerPool* sender, int32_t, int32_t, int32_t) {
    image.reset();
    EXPECT_EQ(SharedTimerPool(), sender);  // still delivering its tick
  };
  pool->Tick();
  EXPECT_EQ(SharedTimerPool(), nullptr);

  // An image made during the tick keeps the pool.
  image = std::make_unique<TGIFImage>();
  std::unique_ptr<TGIFImage> successor;
  SharedTimerPool()->OnAllTriggers = [&](TQxTimerPool*, int32_t, int32_t, int32_t) {
    image.reset();
    successor = std::make_unique<TGIFImage>();
  };
  pool = SharedTimerPool();
  pool->Tick();
  EXPECT_EQ(SharedTimerPool(), pool);
  EXPECT_EQ(pool->TriggerCount(), 1);
  pool->OnAllTriggers = nullptr;
  successor.reset();
  EXPECT_EQ(SharedTimerPool(), nullptr);
}

TEST(TGIFImage, GoesQuietlyWhenItsTriggerWasRemovedBeforeIt) {
  auto first = std::make_unique<TGIFImage>();
  TQxTimerPool* pool = SharedTimerPool();
  const int32_t handle = first->TriggerHandle();
  pool->RemoveTrigger(handle);
  // The free handle goes to the next image; the first image's end must leave that trigger.
  auto second = std::make_unique<TGIFImage>();
  ASSERT_EQ(second->TriggerHandle(), handle);
  first.reset();  // an exception here would end the program
  EXPECT_EQ(pool->TriggerCount(), 1);
  EXPECT_NO_THROW(pool->FindTrigger(handle));
  second.reset();
  EXPECT_EQ(SharedTimerPool(), nullptr);

  auto alone = std::make_unique<TGIFImage>();
  SharedTimerPool()->RemoveTrigger(alone->TriggerHandle());
  alone.reset();
  EXPECT_EQ(SharedTimerPool(), nullptr);  // no trigger left: the pool went too
}

TEST(TGIFImage, SavesExactlyTheBytesItLoaded) {
  const Bytes bytes = ThreeFrames();
  TGIFImage image;
  EXPECT_EQ(ErrorOf([&] {
              TMemoryStream out;
              image.SaveToStream(out);
            }),
            "No GIF data");
  LoadBytes(image, bytes);
  TMemoryStream out;
  image.SaveToStream(out);
  EXPECT_EQ(Bytes(out.Memory(), out.Memory() + out.DataSize()), bytes);
}

TEST(TGIFImage, StreamsItsBytesAsAProperty) {
  TGIFImage empty;
  TMemoryStream nothing;
  empty.WriteData(nothing);
  EXPECT_EQ(Bytes(nothing.Memory(), nothing.Memory() + nothing.DataSize()), Bytes(4, 0));

  const Bytes bytes = ThreeFrames();
  TGIFImage image;
  LoadBytes(image, bytes);
  image.SetFrameIndex(2);
  TMemoryStream property;
  image.WriteData(property);
  ASSERT_EQ(property.DataSize(), static_cast<int64_t>(4 + bytes.size()));
  EXPECT_EQ(property.Memory()[0], bytes.size());
  property.WriteBuffer("tail", 4);  // what follows the property is not taken
  property.SetPosition(0);
  TGIFImage copy;
  copy.ReadData(property);
  EXPECT_EQ(copy.FrameIndex(), 0);
  EXPECT_EQ(copy.FrameCount(), 3);
  EXPECT_EQ(property.Position(), static_cast<int64_t>(4 + bytes.size()));
  EXPECT_TRUE(copy.Equals(image));
}

TEST(TGIFImage, RefusesAPropertyLongerThanItsStream) {
  Bytes property = {0xFF, 0xFF, 0xFF, 0x7F, 'G', 'I', 'F'};
  TReadOnlyMemoryStream stream(property.data(), static_cast<int64_t>(property.size()));
  TGIFImage image;
  EXPECT_THROW(image.ReadData(stream), EReadError);
  EXPECT_TRUE(image.GetEmpty());
}

TEST(TGIFImage, SharesDataThroughAssign) {
  TGIFImage source;
  LoadBytes(source, ThreeFrames());
  source.SetFrameIndex(1);
  TGIFImage target;
  int changes = 0;
  target.OnChange = [&](TGraphic&) { ++changes; };
  target.Assign(source);
  EXPECT_EQ(&target.Data(), &source.Data());
  EXPECT_EQ(source.Data().RefCount, 2);
  EXPECT_EQ(target.FrameIndex(), 1);
  EXPECT_EQ(target.GetFrameSize().X, 2);
  EXPECT_EQ(changes, 1);

  target.Assign(nullptr);
  EXPECT_TRUE(target.GetEmpty());
  EXPECT_EQ(target.FrameIndex(), -1);
  EXPECT_EQ(source.Data().RefCount, 1);
  EXPECT_EQ(changes, 2);

  TBitmap bitmap;
  EXPECT_EQ(ErrorOf([&] { target.Assign(bitmap); }), "Cannot assign to TGIFImage");
}

TEST(TGIFImage, KeepsSharedDataAliveAfterTheFirstOwnerGoes) {
  TGIFImage target;
  {
    TGIFImage source;
    LoadBytes(source, ThreeFrames());
    target.Assign(source);
  }
  EXPECT_EQ(target.FrameCount(), 3);
  EXPECT_EQ(target.CurrentBitmap().GetPixel(0, 0), kRed);
}

// Natively the simulated clipboard; under Wine the real one.
TEST(TGIFImage, PutsTheCurrentFrameOnTheClipboardAsABitmap) {
  TGIFImage image;
  LoadBytes(image, ThreeFrames());
  image.SetFrameIndex(1);
  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.Assign(image);
  EXPECT_TRUE(clipboard.HasFormat(kCfBitmap));
  EXPECT_TRUE(clipboard.HasFormat(kCfPalette));  // the frame's colour table

  TBitmap pasted;
  clipboard.AssignTo(pasted);
  TBitmap& frame = image.CurrentBitmap();
  ASSERT_EQ(pasted.Width(), 2);
  ASSERT_EQ(pasted.Height(), 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) {
      EXPECT_EQ(frame.GetPixel(x, y), kGreen);
      EXPECT_EQ(pasted.GetPixel(x, y), kGreen);
    }

  // Loading from the clipboard leaves a GIF image as it is.
  clipboard.AssignTo(image);
  EXPECT_EQ(image.FrameIndex(), 1);
  EXPECT_EQ(image.FrameCount(), 3);
}

TEST(TGIFImage, IgnoresClipboardDataAndNotesSizesOnly) {
  TGIFImage image;
  LoadBytes(image, ThreeFrames());
  image.LoadFromClipboardFormat(1, 0, 0);
  EXPECT_EQ(image.FrameCount(), 3);
  int changes = 0;
  image.OnChange = [&](TGraphic&) { ++changes; };
  image.SetWidth(100);  // limited to 4
  image.SetWidth(4);
  image.SetHeight(1);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(image.GetWidth(), 4);
}

TEST(TGIFImage, RefusesFrameOperationsBeforeLoading) {
  TGIFImage image;
  TBitmap target;
  EXPECT_EQ(ErrorOf([&] { image.CurrentBitmap(); }), "No GIF data");
  EXPECT_EQ(ErrorOf([&] { image.DrawFrame(target); }), "No GIF data");
  EXPECT_EQ(ErrorOf([&] { image.GetFrameSize(); }), "No GIF data");
  EXPECT_EQ(ErrorOf([&] { image.Draw(target.Canvas(), Rect(0, 0, 1, 1)); }), "No GIF data");
  EXPECT_EQ(image.FrameCount(), 0);
}

TEST(TGIFImage, ReportsAMalformedFileAtTheFirstUseOfItsFrame) {
  Bytes bytes = GifBuilder(2, 2, kColors).Image(0, 0, 2, 2, Bytes(4, 1)).SoFar();
  bytes.push_back(0x99);
  TGIFImage image;
  LoadBytes(image, bytes);  // no error here
  EXPECT_EQ(image.FrameIndex(), -1);
  EXPECT_THROW(image.CurrentBitmap(), EListError);
}

TEST(TGIFImage, RefusesAFrameWithoutAnyColourTable) {
  TGIFImage image;
  LoadBytes(image, GifBuilder(2, 1).Image(0, 0, 2, 1, {0, 1}).Finish());
  TBitmap target;
  target.SetPixelFormat(TPixelFormat::pf24bit);
  target.SetSize(2, 1);
  EXPECT_EQ(ErrorOf([&] { image.DrawFrame(target); }), "No color table");
  EXPECT_EQ(ErrorOf([&] { image.CurrentBitmap(); }), "No color table");
}

TEST(TGIFImage, DrawsTheCurrentFrameScaledIntoARectangle) {
  TGIFImage image;
  LoadBytes(image, ThreeFrames());
  image.SetFrameIndex(2);
  TBitmap target;
  target.SetPixelFormat(TPixelFormat::pf24bit);
  target.SetSize(10, 10);
  target.Canvas().StretchDraw(Rect(2, 2, 10, 6), image);
  EXPECT_EQ(target.GetPixel(9, 5), kBlue);
  EXPECT_EQ(target.GetPixel(1, 1), clBlack);
}

TEST(TGIFImage, DrawsAFrameAtItsPositionIntoACallersBitmap) {
  // A 3 x 2 frame at (10, 5), drawn into a white bitmap of the frame's own size: it lands
  // outside it entirely; into a 12 x 6 bitmap only its top-left 2 x 1 pixels show.
  Bytes indices = {0, 1, 2, 1, 1, 1};
  TGIFImage image;
  LoadBytes(image, GifBuilder(20, 20, kColors).Image(10, 5, 3, 2, indices).Finish());
  for (const TPoint& size : {TPoint{3, 2}, TPoint{12, 6}}) {
    TBitmap target;
    target.SetPixelFormat(TPixelFormat::pf24bit);
    target.SetSize(size.X, size.Y);
    target.Canvas().FillRect(Rect(0, 0, size.X, size.Y));
    image.DrawFrame(target);
    EXPECT_EQ(target.Width(), size.X);
    for (int y = 0; y < size.Y; ++y)
      for (int x = 0; x < size.X; ++x) {
        TColor expected = clWhite;
        if (x == 10 && y == 5) expected = kRed;
        if (x == 11 && y == 5) expected = kGreen;
        EXPECT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
      }
  }
}

TEST(TGIFImage, DrawsPlainTextOnlyIntoTheFramesOwnBitmap) {
  // A white 16 x 12 frame; the text grid at (2, 3), 8 x 6, in blue on green.
  const std::vector<uint32_t> colors = {0xFFFFFF, 0x0000FF, 0x00FF00, 0x000000};
  TGIFImage image;
  LoadBytes(image, GifBuilder(16, 12, colors)
                       .PlainText(2, 3, 8, 6, 4, 6, 1, 2, {"Hi", "second line"})
                       .Image(0, 0, 16, 12, Bytes(16 * 12, 0))
                       .Finish());
  TBitmap& own = image.CurrentBitmap();
  int foreground = 0, background = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      const TColor c = own.GetPixel(x, y);
      const bool in_grid = x >= 2 && x < 10 && y >= 3 && y < 9;
      if (c == kBlue) ++foreground;
      if (c == kGreen) ++background;
      if (!in_grid) {
        EXPECT_EQ(c, clWhite) << x << "," << y;
      }
    }
  EXPECT_GT(foreground, 0);
  EXPECT_GT(background, 0);

  TBitmap target;
  target.SetPixelFormat(TPixelFormat::pf24bit);
  target.SetSize(16, 12);
  image.DrawFrame(target);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(target.GetPixel(x, y), clWhite);
}

TEST(TGIFImage, ShowsPlainTextErrorsAndGoesOn) {
  // The first text's colour indices lie beyond the 4-entry table; the second draws.
  std::vector<std::string> shown;
  SetExceptionDisplay([&](const std::exception& error) { shown.push_back(error.what()); });
  TGIFImage image;
  LoadBytes(image, GifBuilder(8, 8, kColors)
                       .PlainText(0, 0, 8, 8, 4, 6, 9, 9, {"x"})
                       .PlainText(0, 0, 8, 8, 4, 6, 1, 2, {"y"})
                       .Image(0, 0, 8, 8, Bytes(64, 3))
                       .Finish());
  TBitmap& own = image.CurrentBitmap();
  SetExceptionDisplay(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"Index 9 out of range [0..3]"}));
  EXPECT_EQ(own.GetPixel(0, 0), kBlue);
}

TEST(RenderFirstFrameOnScreen, GrowsTheWhiteScreenToHoldTheFirstFrame) {
  // A 4 x 2 frame at (3, 1) with a transparent index on a 5 x 2 screen: 7 x 3 in all.
  const Bytes bytes = GifBuilder(5, 2, kColors)
                          .ControlExtension(0, 1, true)
                          .Image(3, 1, 4, 2, {0, 1, 2, 3, 1, 1, 0, 0})
                          .Image(0, 0, 1, 1, {2})
                          .Finish();
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  RenderFirstFrameOnScreen(stream, bitmap);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  ASSERT_EQ(bitmap.Width(), 7);
  ASSERT_EQ(bitmap.Height(), 3);
  const TColor W = clWhite, R = kRed, B = kBlue, K = clBlack;
  const TColor expected[3][7] = {
      {W, W, W, W, W, W, W}, {W, W, W, R, W, B, K}, {W, W, W, W, W, R, R}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(bitmap.GetPixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(RenderFirstFrameOnScreen, FailsForAFileWithoutFrames) {
  const Bytes bytes = GifBuilder(5, 2, kColors).Finish();
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  TBitmap bitmap;
  EXPECT_THROW(RenderFirstFrameOnScreen(stream, bitmap), EListError);
}

std::string RenderError(const Bytes& bytes) {
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  TBitmap bitmap;
  return ErrorOf([&] { RenderFirstFrameOnScreen(stream, bitmap); });
}

TEST(RenderFirstFrameOnScreen, NamesTheParseErrorWhenLoadingSelectedNoFrame) {
  Bytes file = GifBuilder(2, 1, kColors).Image(0, 0, 2, 1, {0, 1}).SoFar();
  file.push_back(0x2E);
  EXPECT_EQ(RenderError(file), "Invalid GIF format seperator: $2E");
}

TEST(RenderFirstFrameOnScreen, RefusesAPictureMostlyBeyondItsData) {
  // A frame whose raster is 2 bytes fills at most 5462 pixels; up to 16 Mi more may be blank.
  const Bytes one_pixel = testing::LzwEncode({1}, 2);
  const struct {
    int screen_width, screen_height, left, top, width, height;
    bool refused;
  } cases[] = {
      {4096, 4096, 0, 0, 1, 1, false}, {4097, 4096, 0, 0, 1, 1, true},
      {1, 1, 4095, 4095, 1, 1, false}, {1, 1, 4096, 4095, 1, 1, true},
      {1, 1, 0, 0, 4100, 4100, true},
  };
  for (const auto& c : cases) {
    GifBuilder gif(c.screen_width, c.screen_height, kColors);
    gif.ImageWithCodes(c.left, c.top, c.width, c.height, one_pixel, 2);
    TGIFData data;
    data.Data = std::make_unique<TMemoryStream>();
    const Bytes file = gif.Finish();
    data.Data->WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
    const TGIFFrame& frame = data.Frame(0);
    const int32_t width = std::max(c.screen_width, c.left + c.width);
    const int32_t height = std::max(c.screen_height, c.top + c.height);
    const std::string error = ErrorOf([&] { frame.CheckFillable(width, height); });
    EXPECT_EQ(error, c.refused ? "GIF image data too short for " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels"
                               : "")
        << width << " x " << height;
  }
  // The check comes before the bitmap is made, and for the frame's own bitmap too.
  const Bytes file =
      GifBuilder(1, 1, kColors).ImageWithCodes(0, 0, 65535, 65535, one_pixel, 2).Finish();
  EXPECT_EQ(RenderError(file), "GIF image data too short for 65535 x 65535 pixels");
  TGIFImage image;
  LoadBytes(image, file);
  EXPECT_EQ(ErrorOf([&] { image.CurrentBitmap(); }),
            "GIF image data too short for 65535 x 65535 pixels");
}

TEST(RenderFirstFrameOnScreen, DrawsAPictureItsDataCanFill) {
  // 4096 x 4097 pixels of LZW data at its densest: far beyond 16 Mi pixels, and filled.
  const Bytes bomb = testing::LzwBomb(int64_t{4096} * 4097);
  const Bytes file = GifBuilder(1, 1, kColors).ImageWithCodes(0, 0, 4096, 4097, bomb, 2).Finish();
  TReadOnlyMemoryStream stream(file.data(), static_cast<int64_t>(file.size()));
  TBitmap bitmap;
  RenderFirstFrameOnScreen(stream, bitmap);
  EXPECT_EQ(bitmap.GetPixel(4095, 4096), kRed);
}

TEST(RenderFirstFrameOnScreen, EndsEveryCutOfAFileInAnErrorOrAPicture) {
  const Bytes file =
      GifBuilder(6, 4, kColors)
          .Comment({"cut me"})
          .PlainText(0, 0, 6, 4, 2, 2, 1, 2, {"text"})
          .Raw({0x21, 0xFF, 11, 'A', 'P', 'P', 'L', 'I', 'C', 'A', 'T', 'I', 'O', 'N', 2, 1, 2, 0})
          .ControlExtension(5, 3, true)
          .Image(1, 1, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, 2, true, {0xFF, 0xFF00})
          .Image(0, 0, 6, 4, Bytes(24, 1))
          .Finish();
  for (size_t length = 0; length <= file.size(); ++length) {
    const std::string error =
        RenderError(Bytes(file.begin(), file.begin() + static_cast<long>(length)));
    EXPECT_EQ(error.empty(), length == file.size()) << length << ": " << error;
  }
}

}  // namespace
}  // namespace vestrel
