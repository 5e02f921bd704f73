// A bitmap through the clipboard's bitmap format, natively on the simulated clipboard and
// display, under Wine on the real ones.
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/device_bitmap.h"
#include "platform/exceptions.h"
#include "platform/palette.h"
#include "platform/simulated_clipboard.h"
#include "platform/window_system.h"

namespace vestrel {
namespace {

// A picture whose every pixel differs from its neighbours.
void Paint(TBitmap& bitmap, TPixelFormat format, int32_t width, int32_t height) {
  bitmap.SetPixelFormat(format);
  if (format == TPixelFormat::pf8bit)
    for (int i = 0; i < 256; ++i)
      bitmap.ColorTable()[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                static_cast<uint8_t>(i * 7), 0};
  bitmap.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      if (format == TPixelFormat::pf8bit)
        bitmap.ScanLine(y)[x] = static_cast<uint8_t>(x * 13 + y * 31);
      else
        bitmap.SetPixel(x, y,
                        RGB(static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 17),
                            static_cast<uint8_t>(x + y)));
    }
}

void ExpectSamePixels(TBitmap& expected, TBitmap& actual) {
  ASSERT_EQ(actual.Width(), expected.Width());
  ASSERT_EQ(actual.Height(), expected.Height());
  for (int32_t y = 0; y < expected.Height(); ++y)
    for (int32_t x = 0; x < expected.Width(); ++x)
      ASSERT_EQ(actual.GetPixel(x, y), expected.GetPixel(x, y)) << x << ", " << y;
}

class BitmapClipboard : public ::testing::Test {
 protected:
  TClipboard clipboard{SystemWindows().Clipboard()};
};

TEST_F(BitmapClipboard, PuttingABitmapThereOnlyReadsItsSharedPixels) {
  // A copy shares the pixels until either side writes; the clipboard only reads them.
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf8bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    TBitmap original;
    Paint(original, format, 37, 11);
    TBitmap copy;
    copy.Assign(original);
    const TBitmap& shared = copy;
    const uint8_t* pixels = shared.Bits();
    ASSERT_EQ(static_cast<const TBitmap&>(original).Bits(), pixels);
    clipboard.Assign(original);
    EXPECT_EQ(static_cast<const TBitmap&>(original).Bits(), pixels);
    EXPECT_EQ(shared.Bits(), pixels);
    TBitmap pasted;
    clipboard.AssignTo(pasted);
    ExpectSamePixels(original, pasted);
  }
}

TEST_F(BitmapClipboard, ATrueColourBitmapComesBackPixelForPixel) {
  TBitmap original;
  Paint(original, TPixelFormat::pf24bit, 37, 11);
  clipboard.Assign(original);
  EXPECT_TRUE(clipboard.HasFormat(kCfBitmap));
  EXPECT_FALSE(clipboard.HasFormat(kCfText));
  EXPECT_FALSE(clipboard.HasFormat(kCfPalette));  // no colour indexes, no palette

  TBitmap pasted;
  clipboard.AssignTo(pasted);
  EXPECT_EQ(pasted.PixelFormat(), TPixelFormat::pf24bit);
  ExpectSamePixels(original, pasted);
}

TEST_F(BitmapClipboard, AnIndexedBitmapGoesWithItsPaletteAndComesBackInItsColours) {
  TBitmap original;
  Paint(original, TPixelFormat::pf8bit, 40, 9);
  clipboard.Assign(original);
  EXPECT_TRUE(clipboard.HasFormat(kCfBitmap));
  EXPECT_TRUE(clipboard.HasFormat(kCfPalette));

  TBitmap pasted;
  clipboard.AssignTo(pasted);
  ExpectSamePixels(original, pasted);
  // The bitmap keeps its own copy of the clipboard's palette.
  const std::vector<TPaletteEntry> entries = GetPaletteEntries(pasted.GetPalette(), 0, 256);
  ASSERT_EQ(entries.size(), 256u);
  EXPECT_EQ(entries[5].Red, 5);
  EXPECT_EQ(entries[5].Green, 250);
  EXPECT_EQ(entries[5].Blue, 35);
}

TEST_F(BitmapClipboard, WhatCannotGoThereOrComeBackLeavesBothSidesAsTheyWere) {
  clipboard.SetAsText("held before");
  TBitmap empty;
  EXPECT_THROW(clipboard.Assign(empty), EInvalidGraphic);
  EXPECT_EQ(clipboard.AsText(), "held before");

  // Text only: there is no bitmap to load, and the bitmap keeps its picture.
  TBitmap kept;
  Paint(kept, TPixelFormat::pf24bit, 3, 2);
  try {
    clipboard.AssignTo(kept);
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidGraphic& error) {
    EXPECT_EQ(error.Message(), "Unsupported clipboard format");
  }
  EXPECT_EQ(kept.Width(), 3);
  EXPECT_THROW(kept.LoadFromClipboardFormat(kCfText, 1, 0), EInvalidGraphic);
  EXPECT_THROW(kept.LoadFromClipboardFormat(kCfBitmap, 0, 0), EInvalidGraphic);
  EXPECT_EQ(kept.Width(), 3);
}

TEST_F(BitmapClipboard, SavingHandsOutNewObjectsThatTheCallerFrees) {
  TBitmap original;
  Paint(original, TPixelFormat::pf8bit, 4, 4);
  uint16_t format = 0;
  THandle data = 0;
  HPalette palette = 0;
  original.SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, kCfBitmap);
  EXPECT_NE(data, 0u);
  EXPECT_NE(palette, 0u);
  EXPECT_NE(palette, original.GetPalette());
  TBitmap copy;
  copy.LoadFromClipboardFormat(format, data, palette);
  ExpectSamePixels(original, copy);
  DeleteDeviceBitmap(data);
  DeletePalette(palette);
}

#ifndef _WIN32
TEST(SimulatedBitmapClipboard, FreesTheBitmapAndPaletteItNoLongerHolds) {
  const int bitmaps = simulated_display::LiveDeviceBitmapCount();
  const int palettes = simulated_display::LivePaletteCount();
  {
    TSimulatedClipboard system;
    TClipboard clipboard(system);
    TBitmap original;
    Paint(original, TPixelFormat::pf8bit, 4, 4);
    clipboard.Assign(original);
    EXPECT_EQ(simulated_display::LiveDeviceBitmapCount(), bitmaps + 1);
    EXPECT_EQ(simulated_display::LivePaletteCount(), palettes + 1);
    clipboard.SetAsText("replaced");
    EXPECT_EQ(simulated_display::LiveDeviceBitmapCount(), bitmaps);
    EXPECT_EQ(simulated_display::LivePaletteCount(), palettes);

    // Refused by the clipboard: freed by the clipboard object.
    system.SetFailingCall(TSimulatedClipboard::TCall::SetData);
    EXPECT_THROW(clipboard.Assign(original), Exception);
    EXPECT_EQ(simulated_display::LiveDeviceBitmapCount(), bitmaps);
    EXPECT_EQ(simulated_display::LivePaletteCount(), palettes);
  }
}
#endif

}  // namespace
}  // namespace vestrel
