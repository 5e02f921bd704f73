// Progress events of decoding and encoding, and their throttling, on the simulated clock.
#include <gtest/gtest.h>

#include <jerror.h>

#include "jpeg/jpeg_codec.h"
#include "jpeg/jpeg_image.h"
#include "jpeg_fixtures.h"
#include "jpeg_test_support.h"
#include "platform/clock.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::JpegErrorOf;
using testing::JpegErrorText;
using testing::ProgressCall;
using testing::ProgressLog;

// ---- Progress throttling ----

class ProgressThrottling : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDecompressor(context);
    InstallProgressMonitor(context, &graphic);
    log.Attach(graphic);
    codec.output_width = 100;
    codec.output_height = 50;
    context.ProgressRecord.pass_limit = 100;
    context.ProgressRecord.total_passes = 1;
  }
  void TearDown() override { simulated_clock::Set(1); }

  // One monitor call at time ticks after pass_counter has reached counter, with the codec at
  // output row scanline.
  void CallAt(uint32_t ticks, long counter, JDIMENSION scanline) {
    simulated_clock::Set(ticks);
    context.ProgressRecord.pass_counter = counter;
    codec.output_scanline = scanline;
    ReportCodecProgress(&context.Common);
  }

  TJpegImage graphic;
  ProgressLog log;
  TJpegCodecContext context;
  jpeg_decompress_struct& codec = context.Decompress;
};

TEST_F(ProgressThrottling, TheFirstCallOnlyStartsTheClock) {
  CallAt(10000, 50, 25);
  EXPECT_TRUE(log.calls.empty());
  CallAt(10499, 60, 30);  // under 500 ms later
  EXPECT_TRUE(log.calls.empty());
  CallAt(10500, 60, 30);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].stage, TProgressStage::psRunning);
  EXPECT_EQ(log.calls[0].percent, 60);
}

TEST_F(ProgressThrottling, ReportsOnlyWholePercentChanges) {
  CallAt(10000, 0, 0);
  CallAt(11000, 20, 10);
  CallAt(12000, 20, 12);  // same percentage: nothing
  CallAt(13000, 21, 14);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[1].percent, 21);
  // The second report covers the rows since the first one.
  EXPECT_EQ(log.calls[1].rect.Top, 10);
  EXPECT_EQ(log.calls[1].rect.Bottom, 14);
  EXPECT_EQ(log.calls[1].rect.Right, 100);
}

TEST_F(ProgressThrottling, ARedrawNeedsFourNewRows) {
  CallAt(10000, 0, 0);
  CallAt(11000, 10, 10);
  CallAt(12000, 20, 13);  // 3 new rows
  CallAt(13000, 30, 17);  // 4 new rows
  ASSERT_EQ(log.calls.size(), 3u);
  EXPECT_FALSE(log.calls[1].redraw);
  EXPECT_TRUE(log.calls[2].redraw);
}

TEST_F(ProgressThrottling, ANewPassReachesToTheBottom) {
  CallAt(10000, 0, 0);
  CallAt(11000, 10, 40);
  context.ProgressRecord.completed_passes = 1;
  context.ProgressRecord.total_passes = 2;
  CallAt(12000, 10, 5);  // the next output pass started again at the top
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[1].percent, 55);
  EXPECT_EQ(log.calls[1].rect.Top, 40);
  EXPECT_EQ(log.calls[1].rect.Bottom, 50);
}

TEST_F(ProgressThrottling, NoReportsWithoutAGraphic) {
  context.ReportTo = nullptr;
  CallAt(10000, 0, 0);
  CallAt(20000, 50, 20);
  EXPECT_TRUE(log.calls.empty());
}

// ---- Progress through whole operations ----

// Options whose OnRowsReady moves the clock on by step milliseconds after every batch of rows.
TJpegDecodeOptions ClockAdvancingOptions(uint32_t step) {
  TJpegDecodeOptions options;
  options.OnRowsReady = [step](const TJpegRowsInfo&, bool&) { simulated_clock::Advance(step); };
  return options;
}

class JpegProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    simulated_clock::Set(100000);
    TMemoryStream stream;
    testing::Load(stream, testing::MakeJpeg(64, 256, testing::Gradient));
    image.LoadFromStream(stream);
    log.Attach(image);
  }
  void TearDown() override { simulated_clock::Set(1); }
  TJpegImage image;
  ProgressLog log;
};

TEST_F(JpegProgress, AShortDecodeReportsOnlyItsStartAndEnd) {
  image.GetDecoded();  // the clock does not move
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0].stage, TProgressStage::psStarting);
  EXPECT_EQ(log.calls[0].percent, 0);
  EXPECT_EQ(log.calls[1].stage, TProgressStage::psEnding);
  EXPECT_EQ(log.calls[1].percent, 100);
}

TEST_F(JpegProgress, ASlowDecodeReportsWhileItRuns) {
  const TJpegDecodeOptions options = ClockAdvancingOptions(100);
  image.DecodeBitmap(&options, false);
  EXPECT_EQ(log.calls.front().stage, TProgressStage::psStarting);
  EXPECT_EQ(log.calls.back().stage, TProgressStage::psEnding);
  EXPECT_GE(log.Count(TProgressStage::psRunning), 10);
  int last = 0;
  for (const ProgressCall& c : log.calls)
    if (c.stage == TProgressStage::psRunning) {
      EXPECT_GT(c.percent, last);
      last = c.percent;
    }
}

TEST_F(JpegProgress, AnAbortFromOnProgressEndsTheDecodeSilently) {
  log.raise_at = TProgressStage::psRunning;
  const TJpegDecodeOptions options = ClockAdvancingOptions(100);
  TBitmap* bitmap = nullptr;
  ASSERT_NO_THROW(bitmap = image.DecodeBitmap(&options, false));
  ASSERT_EQ(bitmap, image.DecodedBitmap());
  EXPECT_EQ(bitmap->Height(), 256);  // sized, partly decoded, the rest white
  EXPECT_NE(bitmap->GetPixel(10, 0), clWhite);
  EXPECT_EQ(bitmap->GetPixel(10, 255), clWhite);
  EXPECT_EQ(log.Count(TProgressStage::psRunning), 1);
  EXPECT_EQ(log.calls.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(log.calls.back().percent, 0);
}

TEST_F(JpegProgress, OtherExceptionsFromOnProgressPassOnAfterTheEnd) {
  log.raise_at = TProgressStage::psRunning;
  log.raise = [] { throw Exception("handler failed"); };
  const TJpegDecodeOptions options = ClockAdvancingOptions(100);
  EXPECT_THROW(image.DecodeBitmap(&options, false), Exception);
  EXPECT_EQ(log.calls.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(log.calls.back().percent, 0);
  ASSERT_NE(image.DecodedBitmap(), nullptr);
  EXPECT_EQ(image.DecodedBitmap()->GetPixel(10, 255), clWhite);
}

TEST_F(JpegProgress, ACodecErrorEndsWithZeroPercent) {
  TMemoryStream cmyk;
  testing::Load(cmyk, testing::MakeCmykJpeg(
                          8, 8, [](int, int) { return std::array<uint8_t, 4>{}; }, true, false));
  image.LoadFromStream(cmyk);
  image.SetGrayOutput(true);
  log.calls.clear();
  // Gray output of a CMYK file is a conversion the codec refuses.
  EXPECT_EQ(JpegErrorOf([&] { image.GetDecoded(); }), JpegErrorText(JERR_CONVERSION_NOTIMPL));
  EXPECT_EQ(log.Count(TProgressStage::psStarting), 1);
  EXPECT_EQ(log.calls.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(log.calls.back().percent, 0);
}

class JpegEncodeProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    TBitmap source;
    source.SetPixelFormat(TPixelFormat::pf24bit);
    source.SetSize(64, 512);
    image.Assign(source);
    log.Attach(image);
  }
  void TearDown() override {
    simulated_clock::AdvanceOnEachRead(0);
    simulated_clock::Set(1);
  }
  TJpegImage image;
  ProgressLog log;
};

TEST_F(JpegEncodeProgress, ReportsStartRunAndEnd) {
  simulated_clock::Set(100000);
  simulated_clock::AdvanceOnEachRead(50);
  image.EncodeBitmap();
  ASSERT_NE(image.SharedData().Bytes, nullptr);
  EXPECT_GT(image.SharedData().Bytes->DataSize(), 0);
  EXPECT_EQ(log.calls.front().stage, TProgressStage::psStarting);
  EXPECT_GE(log.Count(TProgressStage::psRunning), 1);
  EXPECT_EQ(log.calls.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(log.calls.back().percent, 100);
}

TEST_F(JpegEncodeProgress, AnAbortBeforeTheCodecStartsLeavesNoBytes) {
  log.raise_at = TProgressStage::psStarting;
  EXPECT_NO_THROW(image.EncodeBitmap());
  EXPECT_EQ(image.SharedData().Bytes, nullptr);
  EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(JpegEncodeProgress, AnAbortWhileTheCodecRunsLeavesNoBytes) {
  simulated_clock::Set(100000);
  simulated_clock::AdvanceOnEachRead(50);
  log.raise_at = TProgressStage::psRunning;
  EXPECT_NO_THROW(image.EncodeBitmap());
  EXPECT_EQ(image.SharedData().Bytes, nullptr);
  EXPECT_EQ(log.Count(TProgressStage::psRunning), 1);
  EXPECT_EQ(log.calls.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(log.calls.back().percent, 0);
  // The picture itself is still there, and a save encodes it again.
  TMemoryStream saved;
  log.raise_at = static_cast<TProgressStage>(-1);
  image.SaveToStream(saved);
  EXPECT_GT(saved.DataSize(), 0);
}

TEST_F(JpegEncodeProgress, ASaveWhoseEncodeIsAbortedWritesNothing) {
  log.raise_at = TProgressStage::psStarting;
  TMemoryStream saved;
  EXPECT_NO_THROW(image.SaveToStream(saved));
  EXPECT_EQ(saved.DataSize(), 0);
}

TEST_F(JpegEncodeProgress, OtherExceptionsPassOnAfterTheEnd) {
  simulated_clock::Set(100000);
  simulated_clock::AdvanceOnEachRead(50);
  log.raise_at = TProgressStage::psRunning;
  log.raise = [] { throw Exception("handler failed"); };
  EXPECT_THROW(image.EncodeBitmap(), Exception);
  EXPECT_EQ(log.calls.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(log.calls.back().percent, 0);
}

}  // namespace
}  // namespace vestrel
