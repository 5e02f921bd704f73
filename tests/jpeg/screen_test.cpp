// What the JPEG graphic takes from the screen: the default output depth and the halftone
// palette for palette screens (on the simulated display).
#include <gtest/gtest.h>

#include "jpeg/jpeg_image.h"
#include "jpeg_fixtures.h"
#include "platform/palette.h"

namespace vestrel {
namespace {

class PaletteScreen : public ::testing::Test {
 protected:
  void SetScreenBits(int bits) {
    TScreenCaps caps;
    caps.BitsPixel = bits;
    caps.SizePalette = bits <= 8 ? 256 : 0;
    simulated_display::SetCaps(caps);
  }
  void TearDown() override {
    simulated_display::SetCaps(TScreenCaps{});
    PickDefaultDepth();
  }
};

TEST_F(PaletteScreen, PaletteScreensGetPaletteOutputByDefault) {
  SetScreenBits(8);
  PickDefaultDepth();
  EXPECT_EQ(TJpegImage().OutputDepth(), TJpegOutputDepth::odPalette);
  SetScreenBits(16);
  PickDefaultDepth();
  EXPECT_EQ(TJpegImage().OutputDepth(), TJpegOutputDepth::odTrueColor);
}

TEST_F(PaletteScreen, TrueColourImagesOfferAHalftonePaletteOnPaletteScreens) {
  const int live = simulated_display::LivePaletteCount();
  {
    SetScreenBits(8);
    TJpegImage image;
    image.SetOutputDepth(TJpegOutputDepth::odTrueColor);
    const HPalette palette = image.GetPalette();
    ASSERT_NE(palette, 0u);
    EXPECT_EQ(image.HeldPalette(), palette);
    EXPECT_EQ(image.GetPalette(), palette);  // made once
    EXPECT_EQ(GetPaletteEntries(palette, 0, 256).size(), 256u);

    TJpegImage palette_output;
    palette_output.SetOutputDepth(TJpegOutputDepth::odPalette);
    EXPECT_EQ(palette_output.GetPalette(), 0u);

    SetScreenBits(24);
    TJpegImage deep;
    deep.SetOutputDepth(TJpegOutputDepth::odTrueColor);
    EXPECT_EQ(deep.GetPalette(), 0u);
  }
  // The images deleted what they held.
  EXPECT_EQ(simulated_display::LivePaletteCount(), live);
}

TEST_F(PaletteScreen, DecodingLeaksNoPalettes) {
  const int live = simulated_display::LivePaletteCount();
  {
    TJpegImage image;
    image.SetOutputDepth(TJpegOutputDepth::odPalette);
    TMemoryStream stream;
    testing::Load(stream, testing::MakeJpeg(16, 16, testing::Gradient, {90, true}));
    image.LoadFromStream(stream);
    image.SetShowScans(true);
    image.SetPalette(CreatePalette({{1, 2, 3, 0}, {200, 100, 50, 0}}));
    image.GetDecoded();
    image.SetPalette(CreatePalette({{9, 9, 9, 0}}));
    image.GetDecoded();
    TJpegImage copy;
    copy.Assign(image);
    TBitmap bitmap;
    bitmap.Assign(copy);
  }
  EXPECT_EQ(simulated_display::LivePaletteCount(), live);
}

}  // namespace
}  // namespace vestrel
