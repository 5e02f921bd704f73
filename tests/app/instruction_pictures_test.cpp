// The instruction pictures: the picture step of the main form's creation, with the program's
// own resources and with resources made for the failure cases.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Vestrel1.h"
#include "app/main_form_layout.h"
#include "app/res_picture.h"
#include "app/simulated_form_view.h"
#include "app/simulated_screen.h"
#include "platform/application.h"
#include "platform/exceptions.h"
#include "platform/simulated_window_system.h"

namespace vestrel {
namespace {

// A stream that counts its own release, to see that every opened resource is let go.
class TCountedStream final : public TMemoryStream {
 public:
  TCountedStream(const std::string& bytes, int& released) : released_(released) {
    WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    SetPosition(0);
  }
  ~TCountedStream() override { ++released_; }

 private:
  int& released_;
};

// A BMP file of the given size, made by the bitmap itself: the loader takes BMP too.
std::string BmpFile(int32_t width, int32_t height) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return std::string(reinterpret_cast<const char*>(stream.Memory()),
                     static_cast<size_t>(stream.Size()));
}

// Resources by name, as the program's would be; every opening is logged, and a missing name
// raises what the program's resources raise.
struct TFakeResources {
  std::map<std::string, std::string> Files;
  std::vector<std::string> Opened;
  int Released = 0;

  TResourceOpener Opener() {
    return [this](const std::string& name) -> std::unique_ptr<TStream> {
      Opened.push_back(name);
      auto found = Files.find(name);
      if (found == Files.end()) throw EResNotFound(Format("Resource %s not found", name.c_str()));
      return std::make_unique<TCountedStream>(found->second, Released);
    };
  }
};

// The form on an 800 x 600 screen, where fitting changes the window's bounds.
struct PictureFixture : ::testing::Test {
  TSimulatedWindowSystem windows;
  TSimulatedScreen screen{800, 600, TSimulatedScreen::TaskBar::Bottom};
  TSimulatedFormView view;
  TFakeResources resources;
  std::vector<std::string> shown;

  // Runs the creation as the application runs an event handler.
  void Create(TForm3& form) {
    SetExceptionDisplay([this](const std::exception& error) { shown.push_back(error.what()); });
    HandleEvent([&] { form.FormCreate(); });
    SetExceptionDisplay(nullptr);
  }
  bool Fitted() const { return view.Bounds.Height() < kFormHeight; }
};

using InstructionPictures = PictureFixture;

int CountRedPixels(TBitmap& bitmap) {
  int red = 0;
  for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
    for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
      red += bitmap.GetPixel(x, y) == RGB(255, 0, 0);
  return red;
}

TEST_F(InstructionPictures, TheProgramsPicturesLoadAtTheirSizesWithTheirRedMarks) {
  TForm3 form(view, windows, screen, [] {});
  Create(form);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(Fitted());
  const struct {
    const char* name;
    TBitmap& bitmap;
    int32_t width, height;
  } pictures[] = {
      {"SShot", form.SShot(), 245, 125},
      {"ImagePre1", form.ImagePre1(), 272, 25},
      {"ImagePre2", form.ImagePre2(), 272, 44},
  };
  for (const auto& picture : pictures) {
    EXPECT_EQ(picture.bitmap.GetWidth(), picture.width) << picture.name;
    EXPECT_EQ(picture.bitmap.GetHeight(), picture.height) << picture.name;
    EXPECT_EQ(picture.bitmap.PixelFormat(), TPixelFormat::pf24bit) << picture.name;
    // Each marks what to look for with red lines at least as long as a short word.
    EXPECT_GE(CountRedPixels(picture.bitmap), 2 * 40) << picture.name;
  }
}

TEST_F(InstructionPictures, SShotPre2IsTallerThanItsControl) {
  // Its control shows only the upper 25 rows; so does SShot's, larger both ways.
  TForm3 form(view, windows, screen, [] {});
  Create(form);
  for (const TControlRow& row : MainFormControls()) {
    const std::string name = row.Name;
    if (name == "ImagePre2") {
      EXPECT_EQ(row.Bounds.Height(), 25);
      EXPECT_GT(form.ImagePre2().GetHeight(), row.Bounds.Height());
    } else if (name == "SShot") {
      EXPECT_GT(form.SShot().GetWidth(), row.Bounds.Width());
      EXPECT_GT(form.SShot().GetHeight(), row.Bounds.Height());
    }
  }
}

TEST_F(InstructionPictures, LoadInOrderIntoTheirOwnBitmaps) {
  resources.Files = {
      {"SShot", BmpFile(3, 1)}, {"SShotPre1", BmpFile(5, 2)}, {"SShotPre2", BmpFile(7, 4)}};
  TForm3 form(
      view, windows, screen, [] {}, resources.Opener());
  Create(form);
  EXPECT_EQ(resources.Opened, (std::vector<std::string>{"SShot", "SShotPre1", "SShotPre2"}));
  EXPECT_EQ(resources.Released, 3);
  EXPECT_EQ(form.SShot().GetWidth(), 3);
  EXPECT_EQ(form.ImagePre1().GetWidth(), 5);
  EXPECT_EQ(form.ImagePre2().GetWidth(), 7);
  EXPECT_TRUE(Fitted());
}

// A missing resource or a damaged picture ends the creation: it is shown, the pictures before
// it stay, the later ones are not asked for, the window is neither fitted nor centred; every
// opened stream is released.
TEST_F(InstructionPictures, FailureEndsTheCreationAndIsShown) {
  std::string truncated_png;
  {
    const std::unique_ptr<TStream> real = ProgramResources()("SShotPre1");
    truncated_png.resize(60);
    real->ReadBuffer(&truncated_png[0], 60);
  }
  const struct {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> opened;
    const char* message;  // nullptr: only that something was shown
  } cases[] = {
      {"SShotPre1 missing",
       {{"SShot", BmpFile(3, 1)}, {"SShotPre2", BmpFile(7, 4)}},
       {"SShot", "SShotPre1"},
       "Resource SShotPre1 not found"},
      {"SShot missing", {}, {"SShot"}, "Resource SShot not found"},
      {"SShotPre1 damaged",
       {{"SShot", BmpFile(3, 1)}, {"SShotPre1", truncated_png}, {"SShotPre2", BmpFile(7, 4)}},
       {"SShot", "SShotPre1"},
       nullptr},
  };
  for (const auto& c : cases) {
    TSimulatedFormView view;
    view.State.Memo1 = "design text";
    TFakeResources resources;
    resources.Files = c.files;
    shown.clear();
    TForm3 form(
        view, windows, screen, [] {}, resources.Opener());
    SetExceptionDisplay([this](const std::exception& error) { shown.push_back(error.what()); });
    HandleEvent([&] { form.FormCreate(); });
    SetExceptionDisplay(nullptr);

    ASSERT_EQ(shown.size(), 1u) << c.name;
    if (c.message) {
      EXPECT_EQ(shown[0], c.message) << c.name;
    }
    EXPECT_EQ(resources.Opened, c.opened) << c.name;
    EXPECT_EQ(resources.Released,
              static_cast<int>(resources.Opened.size()) - (c.files.count(c.opened.back()) ? 0 : 1))
        << c.name;
    EXPECT_EQ(view.State.Memo1, "") << c.name << ": the reset came first";
    EXPECT_EQ(view.Bounds.Height(), kFormHeight) << c.name << ": not fitted";
    EXPECT_EQ(view.Bounds.Left, 0) << c.name << ": not centred";
    EXPECT_EQ(form.SShot().GetWidth(), c.files.count("SShot") ? 3 : 0) << c.name;
    EXPECT_TRUE(form.ImagePre2().GetEmpty()) << c.name;
  }
}

TEST_F(InstructionPictures, UnknownFormatLeavesTheBitmapEmptySilently) {
  resources.Files = {{"SShot", BmpFile(3, 1)},
                     {"SShotPre1", "This is no picture at all."},
                     {"SShotPre2", BmpFile(7, 4)}};
  TForm3 form(
      view, windows, screen, [] {}, resources.Opener());
  Create(form);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(form.ImagePre1().GetEmpty());
  EXPECT_EQ(form.ImagePre2().GetWidth(), 7) << "the next picture is still loaded";
  EXPECT_TRUE(Fitted());
  EXPECT_EQ(resources.Released, 3);
}

}  // namespace
}  // namespace vestrel
