// vestrel.exe at one pixel density (the Wine prefix's LogPixels, given as --dpi N): every control
// where the scaled design puts it, nothing cut, the texts inside their controls, the pictures
// scaled into their frames; a screenshot per density goes to the build folder. At 96 dots per
// inch the window must equal the reference screenshot pixel for pixel.
//
//   dpi_e2e --dpi N [gtest options]
//   dpi_e2e --write-reference PNG VESTREL_EXE   (makes the 96-dpi reference from a given program)
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form_layout.h"
#include "app/pixel_density.h"
#include "app/reference_scaling.h"
#include "app/res_picture.h"
#include "app/window_placement.h"
#include "imaging/uImgUtils.h"
#include "platform/bitmap.h"
#include "platform/screen.h"
#include "platform/stream.h"
#include "screenshot.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

int g_dpi = kDesignDpi;
constexpr int kFirstControlId = 100;  // the table's first control; the rest follow in order

// This process sees the other process's windows in the screen's pixels, not in 96-dpi units.
void BecomeDpiAware() {
  using TSetContext = BOOL(WINAPI*)(HANDLE);
  const auto set_context = reinterpret_cast<TSetContext>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  if (!set_context || !set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))))
    SetProcessDPIAware();
}

int SystemDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

// The control of the table row with this index, among the content panel's descendants.
HWND ControlOfRow(const TVestrelControls& c, size_t index) {
  for (HWND window : Descendants(c.Content))
    if (GetDlgCtrlID(window) == kFirstControlId + static_cast<int>(index)) return window;
  return nullptr;
}

HWND ParentOf(const TVestrelControls& c, const TControlRow& row) {
  const auto& rows = MainFormControls();
  if (!row.Parent) return c.Content;
  for (size_t i = 0; i < rows.size(); ++i)
    if (std::strcmp(rows[i].Name, row.Parent) == 0) return ControlOfRow(c, i);
  return nullptr;
}

// A font as the window makes it at this density, for measuring texts here.
class TFont {
 public:
  explicit TFont(const TFontStyle& design) {
    const TFontStyle style = FontAt(design, g_dpi);
    font_ =
        CreateFontA(-style.Height, 0, 0, 0, style.Bold ? FW_BOLD : FW_NORMAL, style.Italic,
                    style.Underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, style.Face);
  }
  ~TFont() { DeleteObject(font_); }
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // The text's extent, wrapped at width when width > 0.
  SIZE Measure(const std::string& text, int width = 0) const {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_);
    RECT rect{0, 0, width, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_CALCRECT | DT_NOPREFIX | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
  }

 private:
  HFONT font_ = nullptr;
};

TEST(DpiE2E, TheSystemRunsAtTheDensityAsked) {
  EXPECT_EQ(SystemDpi(), g_dpi) << "the prefix's LogPixels";
}

TEST(DpiE2E, WindowAndControlsFollowTheScaledDesign) {
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();

  // The outer size scaled, cut to the screen and centred as at 96 dpi.
  RECT window;
  GetWindowRect(c.Main, &window);
  const TPoint size = FormSizeAt(g_dpi);
  const TRect expected = PlaceMainWindow(SystemScreen(), size.X, size.Y);
  std::printf("%d dpi: window %ld x %ld at %ld, %ld\n", g_dpi, window.right - window.left,
              window.bottom - window.top, window.left, window.top);
  EXPECT_EQ(window.left, expected.Left);
  EXPECT_EQ(window.top, expected.Top);
  EXPECT_EQ(window.right, expected.Right);
  EXPECT_EQ(window.bottom, expected.Bottom);

  // The content panel at its scaled size; where the screen holds the whole window, it fits its
  // scroll box as at 96 dpi: no scroll bars, nothing cut.
  const RECT content = RectIn(c.Content, c.ScrollBox);
  const TPoint content_size = ContentSizeAt(g_dpi);
  EXPECT_EQ(content.right - content.left, content_size.X);
  EXPECT_EQ(content.bottom - content.top, content_size.Y);
  RECT credit;
  GetClientRect(c.CreditPanel, &credit);
  EXPECT_EQ(credit.bottom, ScaleToDpi(kCreditPanelHeight, g_dpi));
  if (expected.Width() == size.X && expected.Height() == size.Y) {
    RECT box;
    GetClientRect(c.ScrollBox, &box);
    EXPECT_GE(box.right, content_size.X);
    EXPECT_GE(box.bottom, content_size.Y);
    EXPECT_FALSE(GetWindowLongA(c.ScrollBox, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  }

  const auto& rows = MainFormControls();
  for (size_t i = 0; i < rows.size(); ++i) {
    const TControlRow& row = rows[i];
    HWND control = ControlOfRow(c, i);
    ASSERT_NE(control, nullptr) << row.Name;
    const RECT at = RectIn(control, ParentOf(c, row));
    const TRect want = ControlBoundsAt(row, g_dpi);
    EXPECT_NEAR(at.left, want.Left, 1) << row.Name;
    EXPECT_NEAR(at.top, want.Top, 1) << row.Name;
    if (row.Kind == TControlKind::Bevel) {
      // The system's etched line may widen itself by an edge on each side (Wine does, at every
      // density).
      EXPECT_GE(at.right - at.left, want.Width() - 1) << row.Name;
      EXPECT_LE(at.right - at.left, want.Width() + 2) << row.Name;
    } else if (want.Width() > 0) {
      EXPECT_NEAR(at.right - at.left, want.Width(), 1) << row.Name;
      EXPECT_NEAR(at.bottom - at.top, want.Height(), 1) << row.Name;
    }

    // Texts fit: a label's (wrapped at its width when it wraps), a button's with room for its
    // edges, the group box's caption beside its frame.
    RECT client;
    GetClientRect(control, &client);
    const std::string text = ShownText(row.Text);
    if (text.empty()) continue;
    const TFont font(row.Font);
    switch (row.Kind) {
      case TControlKind::Label:
      case TControlKind::LinkLabel:
      case TControlKind::Button:
      case TControlKind::GroupBox: {
        const SIZE extent = font.Measure(text, row.WordWrap ? client.right : 0);
        const int margin = row.Kind == TControlKind::Button     ? ScaleToDpi(6, g_dpi)
                           : row.Kind == TControlKind::GroupBox ? ScaleToDpi(16, g_dpi)
                                                                : 0;
        EXPECT_LE(extent.cx + margin, client.right) << row.Name << ": " << text;
        EXPECT_LE(extent.cy, client.bottom) << row.Name << ": " << text;
        break;
      }
      default:
        break;
    }
  }

  // The pictures fill their image controls as at 96 dpi, scaled as a resampler written apart
  // from the program's scales them.
  const struct {
    const char* image;
    const char* resource;
  } pictures[] = {{"ImagePre1", "SShotPre1"}, {"ImagePre2", "SShotPre2"}, {"SShot", "SShot"}};
  for (const auto& picture : pictures) {
    size_t index = 0;
    while (std::strcmp(rows[index].Name, picture.image) != 0)
      ++index;
    HWND image = ControlOfRow(c, index);
    ASSERT_NE(image, nullptr) << picture.image;
    TBitmap design;
    LoadResPicture(picture.resource, design, ProgramResources());
    // The expectation made apart from the program's resampler (reference_scaling.h).
    const int32_t scaled_width = ScaleToDpi(design.GetWidth(), g_dpi);
    const int32_t scaled_height = ScaleToDpi(design.GetHeight(), g_dpi);
    TBitmap expected_picture;
    expected_picture.SetPixelFormat(TPixelFormat::pf24bit);
    expected_picture.SetSize(scaled_width, scaled_height);
    for (int32_t y = 0; y < scaled_height; ++y)
      for (int32_t x = 0; x < scaled_width; ++x)
        expected_picture.SetPixel(
            x, y,
            g_dpi == kDesignDpi ? design.GetPixel(x, y)
                                : ReferenceScaledPixel(design, scaled_width, scaled_height, x, y));
    RECT rect;
    GetWindowRect(image, &rect);
    const int width = rect.right - rect.left;
    const int shown_width = std::min(width, expected_picture.GetWidth());
    const int shown_height = std::min<int>(rect.bottom - rect.top, expected_picture.GetHeight());
    size_t equal = 0, compared = 0;
    WaitUntil(
        [&] {
          const std::vector<uint8_t> screen = ScreenPixels(rect);
          equal = compared = 0;
          for (int y = 0; y < shown_height && !screen.empty(); ++y) {
            for (int x = 0; x < shown_width; ++x) {
              const uint8_t* bgr = &screen[(static_cast<size_t>(y) * width + x) * 3];
              const TColor want = expected_picture.GetPixel(x, y);
              ++compared;
              equal += NearColor(RGB(bgr[2], bgr[1], bgr[0]), want);
            }
          }
          return compared > 0 && equal * 100 >= compared * 99;
        },
        10000);
    std::printf("%s at %d dpi: %zu of %zu pixels as the reference scaling (within %d)\n",
                picture.resource, g_dpi, equal, compared, kReferenceScalingTolerance);
    // The picture covers the control as far as it reaches, as at 96 dpi.
    EXPECT_EQ(shown_width, std::min(width, ScaleToDpi(design.GetWidth(), g_dpi)));
    EXPECT_GE(equal * 100, compared * 99) << picture.resource;
  }

  char name[64];
  std::snprintf(name, sizeof name, "vestrel-main-window-%ddpi-%dx%d.png", g_dpi,
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const std::string screenshot = WindowsPath(std::string(VESTREL_SCREENSHOT_DIR) + "/" + name);
  EXPECT_TRUE(SaveWindowScreenshot(c.Main, screenshot)) << screenshot;
  std::printf("screenshot: %s\n", screenshot.c_str());
}

// The reference's pixels (top-down rows of blue, green, red), or empty.
std::vector<uint8_t> ReferencePixels(const std::string& path, int& width, int& height) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> data{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
  TReadOnlyMemoryStream stream(data.data(), static_cast<int64_t>(data.size()));
  TBitmap bitmap;
  if (data.empty() || !LoadImageToBitmap(stream, bitmap)) return {};
  width = bitmap.GetWidth();
  height = bitmap.GetHeight();
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const TColor color = bitmap.GetPixel(x, y);
      pixels.insert(pixels.end(), {GetBValue(color), GetGValue(color), GetRValue(color)});
    }
  }
  return pixels;
}

// The system's keyboard-cue setting for the programs started meanwhile, put back afterwards.
class TKeyboardCues {
 public:
  explicit TKeyboardCues(BOOL shown) {
    SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &before_, 0);
    Set(shown);
  }
  ~TKeyboardCues() { Set(before_); }
  TKeyboardCues(const TKeyboardCues&) = delete;
  TKeyboardCues& operator=(const TKeyboardCues&) = delete;

 private:
  static void Set(BOOL shown) {
    SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0,
                          reinterpret_cast<void*>(static_cast<INT_PTR>(shown)),
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  }
  BOOL before_ = FALSE;
};

// The access-key controls' rectangles in window coordinates.
std::vector<RECT> AccessKeyControls(const TVestrelControls& c, const RECT& window) {
  std::vector<RECT> rects;
  const auto& rows = MainFormControls();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!AccessKey(rows[i].Text)) continue;
    RECT rect{};
    GetWindowRect(ControlOfRow(c, i), &rect);
    OffsetRect(&rect, -window.left, -window.top);
    rects.push_back(rect);
  }
  return rects;
}

// With the keyboard cues off (Windows' default: underlines show once Alt is pressed), the
// window at rest is the reference, pixel for pixel. Where the system draws the access keys'
// underlines all the same (Wine keeps no keyboard-cue state), they are the only difference:
// one row of at most a letter's width in each control with an access key.
TEST(DpiE2E, At96DpiTheWindowEqualsTheReference) {
  if (g_dpi != kDesignDpi) GTEST_SKIP() << "the reference is of 96 dpi";
  int width = 0, height = 0;
  const std::string reference = WindowsPath(VESTREL_REFERENCE_SCREENSHOT);
  const std::vector<uint8_t> expected = ReferencePixels(reference, width, height);
  ASSERT_FALSE(expected.empty()) << reference;

  const TKeyboardCues cues(FALSE);
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  RECT window;
  GetWindowRect(c.Main, &window);
  ASSERT_EQ(window.right - window.left, width);
  ASSERT_EQ(window.bottom - window.top, height);
  DWORD_PTR ui_state = 0;
  SendMessageTimeoutA(c.Main, WM_QUERYUISTATE, 0, 0, SMTO_ABORTIFHUNG, kDriverTimeoutMs, &ui_state);
  const bool underlines_hidden = (ui_state & UISF_HIDEACCEL) != 0;
  const std::vector<RECT> keyed = AccessKeyControls(c, window);

  // Differences outside the underlines allowed; the caret blinks in the focused edit, so one
  // of a few screenshots must catch it as the reference did.
  std::vector<std::vector<POINT>> underlines;
  size_t others = 0;
  const bool same = WaitUntil(
      [&] {
        const std::vector<uint8_t> shown = ScreenPixels(window);
        if (shown.size() != expected.size()) return false;
        underlines.assign(keyed.size(), {});
        others = 0;
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            if (shown[i] == expected[i] && shown[i + 1] == expected[i + 1] &&
                shown[i + 2] == expected[i + 2])
              continue;
            size_t k = 0;
            const POINT at{x, y};
            while (k < keyed.size() && (underlines_hidden || !PtInRect(&keyed[k], at)))
              ++k;
            if (k == keyed.size()) {
              ++others;
            } else {
              underlines[k].push_back(at);
            }
          }
        }
        return others == 0;
      },
      5000);
  EXPECT_TRUE(same) << others << " pixels differ from " << reference;
  for (const auto& line : underlines) {
    if (line.empty()) continue;
    EXPECT_LE(line.size(), 12u) << "an underline is at most a letter wide";
    for (const POINT& at : line)
      EXPECT_EQ(at.y, line.front().y) << "an underline is one row";
  }
  std::printf("access-key underlines %s\n", underlines_hidden ? "hidden" : "shown");
}

// Starts a program, waits for its main window and saves its screenshot as the reference.
int WriteReference(const std::string& png, const std::string& exe) {
  TChildProcess program(WindowsPath(exe), {});
  HWND main = program.WaitForWindow("VestrelMainWindow", "Vestrel");
  if (!main) return 1;
  Sleep(1000);  // let it paint
  const bool saved = SaveWindowScreenshot(main, WindowsPath(png));
  PostMessageA(main, WM_CLOSE, 0, 0);
  program.HasEnded(kDriverTimeoutMs);
  return saved ? 0 : 1;
}

}  // namespace
}  // namespace vestrel

int main(int argc, char** argv) {
  vestrel::BecomeDpiAware();
  if (argc == 4 && std::strcmp(argv[1], "--write-reference") == 0)
    return vestrel::WriteReference(argv[2], argv[3]);
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--dpi") == 0) vestrel::g_dpi = std::atoi(argv[i + 1]);
  return RUN_ALL_TESTS();
}
