#include "gif/QxGifData.h"

#include <gtest/gtest.h>

#include <memory>

#include "gif_builder.h"
#include "gif_fixtures.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::GifBuilder;
using testing::Repeated;
using testing::TableOf;

const std::vector<uint32_t> kFourColors = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};

// Data holding the given file, as an image stores it.
std::unique_ptr<TGIFData> Load(const Bytes& file) {
  auto data = std::make_unique<TGIFData>();
  data->Data = std::make_unique<TMemoryStream>();
  if (!file.empty()) data->Data->WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
  return data;
}

const TGIFFrame& FrameOf(TGIFData& data, int index) {
  return data.Frame(index);
}

std::string ParseError(TGIFData& data) {
  try {
    data.Parse();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "";
}

TEST(TGIFData, ReadsTheLogicalScreenAndTheGlobalTable) {
  Bytes file = GifBuilder(300, 200, std::vector<uint32_t>(256, 0x123456)).Finish();
  file[11] = 7;   // background index
  file[12] = 49;  // aspect ratio
  auto data = Load(file);
  EXPECT_EQ(data->FrameCount(), 0);
  EXPECT_EQ(data->ScreenWidth, 300);
  EXPECT_EQ(data->ScreenHeight, 200);
  EXPECT_EQ(data->BackgroundIndex, 7);
  EXPECT_EQ(data->AspectRatio, 49);
  ASSERT_NE(data->GlobalColorTable, nullptr);
  EXPECT_EQ(data->GlobalColorTable->Count(), 256);
  EXPECT_EQ(data->GlobalColorTable->GetColor(255), RGB(0x12, 0x34, 0x56));

  auto without = Load(GifBuilder(1, 1).Finish());
  EXPECT_EQ(without->FrameCount(), 0);
  EXPECT_EQ(without->GlobalColorTable, nullptr);
}

TEST(TGIFData, IgnoresTheVersionBytes) {
  Bytes file = GifBuilder(2, 1, kFourColors).Image(0, 0, 2, 1, {0, 1}).Finish();
  for (const char* version : {"89a", "87a", "x\x01?"}) {
    std::copy(version, version + 3, file.begin() + 3);
    EXPECT_EQ(Load(file)->FrameCount(), 1) << version;
  }
}

TEST(TGIFFrame, TakesItsTimingAndTransparencyFromTheLastControlExtension) {
  const struct {
    const char* what;
    std::vector<std::tuple<int, int, bool>> controls;  // delay, index, flag
    int delay;
    int transparent_index;
    bool transparent;
  } cases[] = {
      {"no control extension", {}, 10, -1, false},
      {"delay 0", {{0, 3, true}}, 10, 3, true},
      {"delay 7", {{7, 2, true}}, 7, 2, true},
      {"the second of two governs", {{5, 1, true}, {9, 2, false}}, 9, 2, false},
      {"flag clear still sets the index", {{4, 2, false}}, 4, 2, false},
  };
  for (const auto& c : cases) {
    GifBuilder gif(2, 1, kFourColors);
    for (const auto& [delay, index, flag] : c.controls)
      gif.ControlExtension(delay, index, flag);
    auto data = Load(gif.Image(0, 0, 2, 1, {0, 1}).Finish());
    ASSERT_EQ(data->FrameCount(), 1) << c.what;
    const TGIFFrame& frame = FrameOf(*data, 0);
    EXPECT_EQ(frame.Delay, c.delay) << c.what;
    EXPECT_EQ(frame.TransparentIndex, c.transparent_index) << c.what;
    EXPECT_EQ(frame.Transparent, c.transparent) << c.what;
    EXPECT_EQ(data->FrameDelay(0), c.delay) << c.what;
  }
}

TEST(TGIFFrame, KeepsTheExtensionsBeforeItsImageAndDropsThoseAfterTheLastImage) {
  GifBuilder gif(8, 4, kFourColors);
  gif.Comment({"first", "second line"})
      .Raw({0x21, 0x42, 3, 'a', 'b', 'c', 2, 'd', 'e', 0})  // unknown label: skipped
      .Raw({0x21, 0xFF, 11, 'A', 'P', 'P', 'L', 'I', 'C', 'A', 'T', 'I', 'O', 'N', 3, 1, 2, 3, 0})
      .ControlExtension(20, 0, false)
      .Image(1, 2, 3, 1, {0, 1, 2})
      .Image(0, 0, 8, 4, Bytes(32, 3))
      .Comment({"trailing"});
  auto data = Load(gif.Finish());
  ASSERT_EQ(data->FrameCount(), 2);

  const TGIFFrame& first = FrameOf(*data, 0);
  ASSERT_NE(first.Extensions(), nullptr);
  ASSERT_EQ(first.Extensions()->Count(), 3);
  const auto* comment = dynamic_cast<const TCommentExtension*>(first.Extensions()->Items(0));
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->Lines, (std::vector<std::string>{"first", "second line"}));
  const auto* application =
      dynamic_cast<const TApplicationExtension*>(first.Extensions()->Items(1));
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(std::string(application->Identifier, application->Identifier + 8), "APPLICAT");
  EXPECT_EQ(std::string(application->AuthCode, application->AuthCode + 3), "ION");
  EXPECT_EQ(application->Stream.DataSize(), 3);
  EXPECT_NE(dynamic_cast<const TGraphicControlExtension*>(first.Extensions()->Items(2)), nullptr);
  EXPECT_EQ(first.Position.X, 1);
  EXPECT_EQ(first.Position.Y, 2);
  EXPECT_EQ(first.Size.X, 3);
  EXPECT_EQ(first.Size.Y, 1);
  EXPECT_EQ(data->FrameSize(0).X, 3);

  const TGIFFrame& second = FrameOf(*data, 1);
  EXPECT_EQ(second.Extensions(), nullptr);
  EXPECT_EQ(second.Delay, 10);
}

TEST(TGIFFrame, ReadsThePlainTextHeaderAndLines) {
  GifBuilder gif(8, 8, kFourColors);
  gif.PlainText(1, 2, 30, 10, 5, 9, 1, 2, {"hello", "world"}).Image(0, 0, 1, 1, {0});
  auto data = Load(gif.Finish());
  ASSERT_EQ(data->FrameCount(), 1);
  const auto* text =
      dynamic_cast<const TPlainTextExtension*>(FrameOf(*data, 0).Extensions()->Items(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GridLeft, 1);
  EXPECT_EQ(text->GridTop, 2);
  EXPECT_EQ(text->GridWidth, 30);
  EXPECT_EQ(text->GridHeight, 10);
  EXPECT_EQ(text->CellWidth, 5);
  EXPECT_EQ(text->CellHeight, 9);
  EXPECT_EQ(text->ForegroundIndex, 1);
  EXPECT_EQ(text->BackgroundColorIndex, 2);
  EXPECT_EQ(text->Lines, (std::vector<std::string>{"hello", "world"}));
}

TEST(TGIFFrame, KeepsTheDescriptorsTableChoice) {
  const std::vector<uint32_t> local = {0x010203, 0x040506};
  auto data = Load(GifBuilder(2, 1, kFourColors)
                       .Image(0, 0, 2, 1, {0, 1}, 2, true, local)
                       .Image(0, 0, 2, 1, {0, 1})
                       .Finish());
  ASSERT_EQ(data->FrameCount(), 2);
  const TImageDescriptor& own = *FrameOf(*data, 0).Descriptor();
  EXPECT_TRUE(own.HasLocalColorTable());
  EXPECT_TRUE(own.Interlaced());
  EXPECT_EQ(own.LocalColorTableSize(), 6);
  EXPECT_EQ(own.ColorTable()->GetColor(1), RGB(4, 5, 6));
  const TImageDescriptor& shared = *FrameOf(*data, 1).Descriptor();
  EXPECT_FALSE(shared.HasLocalColorTable());
  EXPECT_EQ(shared.LocalColorTableSize(), 0);
  EXPECT_EQ(shared.ColorTable(), data->GlobalColorTable.get());
}

TEST(TGIFData, RaisesTheSeparatorErrorForAnUnknownBlock) {
  Bytes file = GifBuilder(1, 1, kFourColors).Image(0, 0, 1, 1, {0}).SoFar();
  file.push_back(0x2E);
  auto data = Load(file);
  EXPECT_EQ(ParseError(*data), "Invalid GIF format seperator: $2E");
  // The frames read before the failure stay; later counts answer them without parsing again.
  EXPECT_EQ(data->FrameCount(), 1);
}

TEST(TGIFData, CountsZeroFramesOnTheFirstFailedParseAndTheCompletedFramesLater) {
  Bytes file = GifBuilder(1, 1, kFourColors).Image(0, 0, 1, 1, {0}).SoFar();
  file.push_back(0x00);
  auto data = Load(file);
  EXPECT_EQ(data->FrameCount(), 0);
  EXPECT_EQ(data->FrameCount(), 1);
}

TEST(TGIFData, KeepsItsModelWithinTheFilesBudget) {
  // Frames of a few bytes each: those that fit the budget stay, and the parse ends there.
  const Bytes frame = GifBuilder(1, 1).Image(0, 0, 1, 1, {0}).SoFar();
  const Bytes tiny_frame(frame.begin() + 13, frame.end());
  auto many = Load(GifBuilder(1, 1, kFourColors).Raw(Repeated(tiny_frame, 200000)).Finish());
  const int32_t kept = many->FrameCount();
  EXPECT_GT(kept, 1000);
  EXPECT_LT(kept, 200000);
  EXPECT_EQ(ParseError(*many), "");  // the parse ended quietly, as at a trailer
  ASSERT_NE(many->ParseFailure(), nullptr);
  EXPECT_EQ(FrameOf(*many, kept - 1).Size.X, 1);

  // Blocks that each keep an object, in front of the first image: no frame is complete.
  const struct {
    const char* what;
    Bytes blocks;
  } cases[] = {
      {"empty comments", Repeated({0x21, 0xFE, 0}, 200000)},
      {"control extensions", Repeated({0x21, 0xF9, 0, 0}, 200000)},
      {"one-byte lines", Repeated({1, 'x'}, 300000)},
  };
  for (const auto& c : cases) {
    Bytes blocks = c.blocks;
    if (blocks[0] == 1) {
      blocks.insert(blocks.begin(), {0x21, 0xFE});
      blocks.push_back(0);
    }
    const Bytes file = GifBuilder(1, 1, kFourColors).Raw(blocks).Raw(tiny_frame).Finish();
    auto data = Load(file);
    EXPECT_EQ(data->FrameCount(), 0) << c.what;
    try {
      std::rethrow_exception(data->ParseFailure());
    } catch (const EGIFTooManyBlocks& error) {
      EXPECT_EQ(error.Message(),
                "Too many GIF blocks for a file of " + std::to_string(file.size()) + " bytes")
          << c.what;
    }
  }

  // A file of ordinary blocks is far from its budget.
  GifBuilder ordinary(16, 16, kFourColors);
  for (int i = 0; i < 2000; ++i)
    ordinary.ControlExtension(5, 0, false).Comment({"frame"}).Image(0, 0, 4, 4, Bytes(16, 1));
  auto data = Load(ordinary.Finish());
  EXPECT_EQ(data->FrameCount(), 2000);
  EXPECT_EQ(data->ParseFailure(), nullptr);
}

TEST(TGIFData, ChecksFrameIndices) {
  GifBuilder gif(1, 1, kFourColors);
  for (int i = 0; i < 3; ++i)
    gif.Image(0, 0, 1, 1, {0});
  auto data = Load(gif.Finish());
  try {
    data->FrameDelay(3);
    ADD_FAILURE();
  } catch (const EInvalidGraphicOperation& error) {
    EXPECT_EQ(error.Message(), "Invalid frame number 3 (0..2)");
  }
  // A negative index fails in the list's own check.
  EXPECT_THROW(data->FrameSize(-1), EListError);
}

TEST(TGIFData, RefusesQueriesWithoutStoredBytes) {
  TGIFData data;
  EXPECT_EQ(data.FrameCount(), 0);
  EXPECT_EQ(ParseError(data), "No GIF data");
  EXPECT_THROW(data.FrameDelay(0), EInvalidGraphicOperation);
}

TEST(TGIFData, EndsTruncatedFilesInAnErrorOrFewerFrames) {
  GifBuilder gif(4, 4, kFourColors);
  gif.Comment({"abc"}).ControlExtension(5, 1, true).Image(0, 0, 4, 4, Bytes(16, 2));
  gif.Image(0, 0, 4, 4, Bytes(16, 1));
  const Bytes file = gif.Finish();
  for (size_t length = 0; length < file.size(); ++length) {
    auto data = Load(Bytes(file.begin(), file.begin() + static_cast<long>(length)));
    EXPECT_NE(ParseError(*data), "") << length;  // no trailer: the parse fails
    EXPECT_LE(data->FrameCount(), 2) << length;
  }
}

TEST(ReleaseGIFData, FreesAtTheLastReference) {
  auto* data = new TGIFData;
  data->AddRef();
  data->AddRef();
  ReleaseGIFData(data);
  EXPECT_EQ(data->RefCount, 1);
  ReleaseGIFData(data);  // freed here (the sanitizer build would see a leak otherwise)
  ReleaseGIFData(nullptr);
}

TEST(GifBlocks, ReadHeaderBlockStopsAtMaxAndTakesAnEmptyBlockAsItsSize) {
  const Bytes bytes = {5, 1, 2, 3, 4, 5, 0};
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  uint8_t header[3] = {};
  gif_blocks::ReadHeaderBlock(stream, header, 3);
  EXPECT_EQ(header[2], 3);
  EXPECT_EQ(stream.Position(), 4);  // the rest of the block stays where it is

  const Bytes empty = {0, 7};
  TReadOnlyMemoryStream second(empty.data(), 2);
  uint8_t untouched[2] = {};
  gif_blocks::ReadHeaderBlock(second, untouched, 2);
  EXPECT_EQ(untouched[0], 0);
  EXPECT_EQ(second.Position(), 1);
}

TEST(GifBlocks, ReadAndSkipDataBlocksUpToTheEmptyBlock) {
  const Bytes bytes = {2, 'a', 'b', 1, 'c', 0, 9};
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  TMemoryStream joined;
  gif_blocks::ReadDataBlocks(stream, joined);
  EXPECT_EQ(joined.DataSize(), 3);
  EXPECT_EQ(joined.Memory()[2], 'c');
  EXPECT_EQ(stream.Position(), 6);

  stream.SetPosition(0);
  gif_blocks::SkipDataBlocks(stream);
  EXPECT_EQ(stream.Position(), 6);

  stream.SetPosition(0);
  std::vector<std::string> lines;
  gif_blocks::ReadTextBlocks(stream, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "c"}));
}

TEST(TSubBlockStream, ReadsTheJoinedBytesWhereTheyAre) {
  const Bytes bytes = {3, 'a', 'b', 'c', 1, 'd', 2, 'e', 'f', 0, 9};
  TSubBlockStream stream(bytes.data(), bytes.data() + bytes.size());
  EXPECT_EQ(stream.Size(), 6);
  EXPECT_EQ(stream.StoredBytes(), 10);
  char out[8] = {};
  EXPECT_EQ(stream.Read(out, 2), 2);
  EXPECT_EQ(stream.Read(out + 2, 8), 4);
  EXPECT_EQ(std::string(out, 6), "abcdef");
  EXPECT_EQ(stream.Read(out, 1), 0);
  // Back and forth.
  stream.SetPosition(3);
  EXPECT_EQ(stream.Read(out, 2), 2);
  EXPECT_EQ(std::string(out, 2), "de");
  stream.SetPosition(1);
  EXPECT_EQ(stream.Read(out, 1), 1);
  EXPECT_EQ(out[0], 'b');
  EXPECT_THROW(stream.Write(out, 1), EStreamError);

  // A chain cut short holds the bytes up to the end, wherever the cut is.
  const int64_t joined_bytes_by_cut[] = {0, 0, 1, 2, 3, 3, 4, 4, 5, 6};
  for (size_t length = 0; length < std::size(joined_bytes_by_cut); ++length) {
    TSubBlockStream cut(bytes.data(), bytes.data() + length);
    const int64_t size = joined_bytes_by_cut[length];
    EXPECT_EQ(cut.Size(), size) << length;
    char all[16] = {};
    EXPECT_EQ(cut.Read(all, 16), size) << length;
    EXPECT_EQ(std::string(all, static_cast<size_t>(size)), std::string("abcdef", size)) << length;
  }
}

TEST(ReadGIFBytes, ReadsZerosPastTheEnd) {
  const Bytes bytes = {7, 8};
  TReadOnlyMemoryStream stream(bytes.data(), 2);
  uint8_t buffer[4] = {1, 1, 1, 1};
  EXPECT_EQ(ReadGIFBytes(stream, buffer, 4), 2);
  EXPECT_EQ(buffer[1], 8);
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[3], 0);
}

TEST(ReadGIFBytes, PassesReadsToTheFilterAndRefusesLargeOnes) {
  static int filtered = 0;
  GIFReadFilter = [](void*, int32_t count) { filtered += count; };
  const Bytes bytes(70000, 1);
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  std::vector<uint8_t> buffer(70000);
  ReadGIFBytes(stream, buffer.data(), 100);
  EXPECT_EQ(filtered, 100);
  try {
    ReadGIFBytes(stream, buffer.data(), 65536);
    ADD_FAILURE();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Invalid Buffer Size");
  }
  GIFReadFilter = nullptr;
  EXPECT_EQ(ReadGIFBytes(stream, buffer.data(), 65536), 65536);
}

TEST(TColorTable, AnswersEntriesAndColoursAndChecksIndices) {
  const TColorTable table = TableOf({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.GetEntry(1).Blue, 6);
  EXPECT_EQ(table.GetColor(0), TColor{0x030201});
  for (int index : {-1, 2}) {
    try {
      table.GetColor(index);
      ADD_FAILURE();
    } catch (const EListError& error) {
      EXPECT_EQ(error.Message(), "Index " + std::to_string(index) + " out of range [0..1]");
    }
  }
  EXPECT_EQ(TableOf({}).Count(), 0);
}

}  // namespace
}  // namespace vestrel
