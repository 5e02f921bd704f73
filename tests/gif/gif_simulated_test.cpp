// GIF behaviour that rests on the native build's simulations: the display's palettes and
// screen depth, the clock and the timers. The Windows build has the real ones instead.
#include <gtest/gtest.h>

#include "gif/QxGifData.h"
#include "gif/QxGifImg.h"
#include "gif/QxTimer.h"
#include "gif_builder.h"
#include "gif_fixtures.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/palette.h"
#include "platform/stream.h"
#include "platform/timer.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::kGreen;
using testing::LoadBytes;
using testing::TableOf;
using testing::ThreeFrames;

TEST(TColorTable, MakesAPaletteOfItsColoursOrOfTheSystemsFixedColours) {
  const int before = simulated_display::LivePaletteCount();
  EXPECT_EQ(TableOf({}).MakePalette(), HPalette{0});

  Bytes rgb;
  for (int i = 0; i < 16; ++i)
    rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  const TColorTable sixteen = TableOf(rgb);

  simulated_display::SetCaps(TScreenCaps{32, 1, 0});
  HPalette palette = sixteen.MakePalette();
  auto entries = GetPaletteEntries(palette, 0, 16);
  ASSERT_EQ(entries.size(), 16u);
  EXPECT_EQ(entries[9].Red, 9);
  DeletePalette(palette);

  // A palette screen with 20 system colours: entries 0-7 and 12-19 of the system palette.
  std::vector<TPaletteEntry> system;
  for (int i = 0; i < 20; ++i)
    system.push_back({uint8_t(100 + i), 0, 0, 0});
  simulated_display::SetSystemPalette(system);
  simulated_display::SetCaps(TScreenCaps{8, 1, 20});
  palette = sixteen.MakePalette();
  entries = GetPaletteEntries(palette, 0, 16);
  ASSERT_EQ(entries.size(), 16u);
  EXPECT_EQ(entries[7].Red, 107);
  EXPECT_EQ(entries[8].Red, 112);
  EXPECT_EQ(entries[15].Red, 119);
  DeletePalette(palette);

  // Other sizes keep their own colours on any screen.
  palette = TableOf({9, 8, 7, 6, 5, 4}).MakePalette();
  entries = GetPaletteEntries(palette, 0, 2);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Blue, 4);
  DeletePalette(palette);
  simulated_display::SetCaps(TScreenCaps{});
  simulated_display::SetSystemPalette({});
  EXPECT_EQ(simulated_display::LivePaletteCount(), before);
}

TEST(TGIFImage, StepsThroughTheFramesOnceItsTriggerIsEnabled) {
  simulated_clock::Set(5000);
  TGIFImage image;
  LoadBytes(image, ThreeFrames());
  SharedTimerPool()->FindTrigger(image.TriggerHandle()).SetEnabled(true);
  image.SetFrameIndex(2);  // the pool recomputes its timer here
  ASSERT_NE(SharedTimerPool()->Timer(), nullptr);
  simulated_timers::Run(100);
  EXPECT_EQ(image.FrameIndex(), 0);
  simulated_timers::Run(100);
  EXPECT_EQ(image.FrameIndex(), 1);
}

TEST(TGIFImage, RendersTheFrameIntoItsOwnBitmapWithItsPalette) {
  const int palettes = simulated_display::LivePaletteCount();
  {
    TGIFImage image;
    LoadBytes(image, ThreeFrames());
    image.SetFrameIndex(1);
    TBitmap& own = image.CurrentBitmap();
    EXPECT_EQ(own.Width(), 2);
    EXPECT_EQ(own.Height(), 2);
    EXPECT_EQ(own.PixelFormat(), TPixelFormat::pfDevice);
    EXPECT_EQ(own.GetPixel(0, 0), kGreen);  // at (0, 0): its own bitmap has no offset
    const auto entries = GetPaletteEntries(own.GetPalette(), 0, 4);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].Blue, 255);
    image.CurrentBitmap();  // renders again, replacing the palette
    EXPECT_EQ(simulated_display::LivePaletteCount(), palettes + 1);
  }
  EXPECT_EQ(simulated_display::LivePaletteCount(), palettes);
}

}  // namespace
}  // namespace vestrel
