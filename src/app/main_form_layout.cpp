#include "app/main_form_layout.h"

#include <algorithm>
#include <cstring>

#include "app/pixel_density.h"

namespace vestrel {

namespace {

using K = TControlKind;

constexpr TFontStyle kBold13{"Verdana", 13, true};
constexpr TFontStyle kBold12{"Verdana", 12, true};
constexpr TFontStyle kPlain11{"Verdana", 11};
constexpr TFontStyle kItalic12{"Verdana", 12, false, true};
constexpr TFontStyle kLink13{"Verdana", 13, false, true, true};
constexpr TFontStyle kLink11{"Verdana", 11, false, false, true};
constexpr TFontStyle kMemoFont{"Courier New", 11};

constexpr TRect At(int32_t left, int32_t top, int32_t width = 0, int32_t height = 0) {
  return TRect{left, top, left + width, top + height};
}

// The image inside a frame of the given size.
constexpr TRect ImageIn(int32_t frame_width, int32_t frame_height) {
  return At(kImageFrameInset, kImageFrameInset, frame_width - 2 * kImageFrameInset,
            frame_height - 2 * kImageFrameInset);
}

constexpr char kInstructions[] =
    "Please, open the window containing Error Report Contents title and adjust the textes if "
    "your Windows is non-english. Note, the textes are case-sensitive and make sure the "
    "scrolling is in the upper position";
// Its "t" of "test it" is the link's access key (the link itself is underlined whole).
constexpr char kTestHint[] = "To test the program click \"&test it\" and do necessary actions";

// Bevel lines are two pixels high: a shadow line above a highlight line.
constexpr int32_t kBevelHeight = 2;

}  // namespace

const std::vector<TControlRow>& MainFormControls() {
  static const std::vector<TControlRow> controls = {
      {"Label2", K::Label, nullptr, At(16, 8, 513, 48), kInstructions, kBold12, TTextAlign::Left,
       true},
      {"Label9", K::Label, nullptr, At(16, 70), "1.", kBold13},
      {"ImagePre1Frame", K::ImageFrame, nullptr, At(32, 59, 291, 37), "", kFormFont},
      {"ImagePre1", K::Image, "ImagePre1Frame", ImageIn(291, 37), "", kFormFont},
      {"Label10", K::Label, nullptr, At(15, 141), "2.", kBold13},
      {"ImagePre2Frame", K::ImageFrame, nullptr, At(32, 133, 291, 37), "", kFormFont},
      {"ImagePre2", K::Image, "ImagePre2Frame", ImageIn(291, 37), "", kFormFont},
      {"Label11", K::Label, nullptr, At(311, 107), "3.", kBold13},
      {"SShotFrame", K::ImageFrame, nullptr, At(333, 58, 201, 113), "", kFormFont},
      {"SShot", K::Image, "SShotFrame", ImageIn(201, 113), "", kFormFont},
      {"Label1", K::Label, nullptr, At(10, 197, 79, 26), "&Error Report Contents Title", kPlain11,
       TTextAlign::Right, true},
      {"RepEdit", K::Edit, nullptr, At(96, 199, 177, 24), "Error Report Contents", kFormFont},
      {"Label3", K::Label, nullptr, At(294, 198, 55, 26), "&Start of error text", kPlain11,
       TTextAlign::Right, true},
      {"RepStartEdit", K::Edit, nullptr, At(360, 199, 169, 24), "Exception Information", kFormFont},
      // Under the start edit's right end, above the "Test it" line.
      {"DefaultsLink", K::LinkLabel, nullptr, At(476, 225), "&Defaults", kLink11},
      {"Label7", K::Label, nullptr, At(72, 242), kTestHint, kItalic12},
      {"Label8", K::LinkLabel, nullptr, At(437, 241), "Test it", kLink13},
      {"Bevel1", K::Bevel, nullptr, At(42, 259, 449, kBevelHeight), "", kFormFont},
      {"Button1", K::Button, nullptr, At(160, 275, 230, 24), "&Find Report", kBold13},
      // Beside Find Report: the other way to the same search.
      {"WindowFinder", K::WindowFinder, nullptr, At(400, 275, 24, 24), "Pick the report window",
       kFormFont},
      {"GroupBox1", K::GroupBox, nullptr, At(24, 305, 505, 99), "Found window handles", kFormFont},
      {"Label4", K::Label, "GroupBox1", At(16, 28), "Error report window", kFormFont},
      {"TopLevEdit", K::ReadOnlyEdit, "GroupBox1", At(160, 25, 121, 24), "-", kFormFont},
      {"Label5", K::Label, "GroupBox1", At(51, 65), "Report control", kFormFont},
      {"StaticWndEdit", K::ReadOnlyEdit, "GroupBox1", At(160, 62, 121, 24), "-", kFormFont},
      {"Label6", K::Label, "GroupBox1", At(295, 49), "Scroller", kFormFont},
      {"ScrollerEdit", K::ReadOnlyEdit, "GroupBox1", At(360, 45, 121, 24), "-", kFormFont},
      {"Bevel2", K::Bevel, nullptr, At(38, 412, 449, kBevelHeight), "", kFormFont},
      {"GrabBtn", K::Button, nullptr, At(160, 427, 230, 25), "&Grab", kBold13, TTextAlign::Left,
       false, false},
      {"Memo1", K::Memo, nullptr, At(19, 462, 508, 117), "", kMemoFont},
      {"CopyBtn", K::Button, nullptr, At(160, 588, 230, 25), "&Copy", kBold13, TTextAlign::Left,
       false, false},
      // Beside Copy, up to the memo's right edge.
      {"SaveBtn", K::Button, nullptr, At(400, 588, 127, 25), "Sa&ve...", kBold13, TTextAlign::Left,
       false, false},
  };
  return controls;
}

TPoint FormSizeAt(int32_t dpi) {
  return TPoint{ScaleToDpi(kFormWidth, dpi), ScaleToDpi(kFormHeight, dpi)};
}

TPoint ContentSizeAt(int32_t dpi) {
  return TPoint{ScaleToDpi(kContentWidth, dpi), ScaleToDpi(kContentHeight, dpi)};
}

int32_t ImageFrameInsetAt(int32_t dpi) {
  return ScaleToDpi(kImageFrameInset, dpi);
}

TFontStyle FontAt(const TFontStyle& design, int32_t dpi) {
  TFontStyle font = design;
  font.Height = ScaleToDpi(design.Height, dpi);
  return font;
}

TRect ControlBoundsAt(const TControlRow& row, int32_t dpi) {
  if (row.Kind == K::Image && row.Parent) {
    // What the scaled frame leaves inside its scaled bevels and border, so that rounding never
    // lets the picture cover the inner bevel.
    const TRect frame = ScaleToDpi(FindControlSpec(row.Parent)->Bounds, dpi);
    const int32_t inset = ImageFrameInsetAt(dpi);
    return TRect{inset, inset, std::max(inset, frame.Width() - inset),
                 std::max(inset, frame.Height() - inset)};
  }
  return ScaleToDpi(row.Bounds, dpi);
}

TClientLayout LayOutClient(TPoint client, int32_t dpi) {
  const int32_t width = std::max(0, client.X);
  const int32_t height = std::max(0, client.Y);
  const int32_t panel = ScaleToDpi(kCreditPanelHeight, dpi);
  const int32_t box_height = height > panel ? height - panel : 0;
  return TClientLayout{TRect{0, 0, width, box_height}, TRect{0, box_height, width, height}};
}

TPoint MinClientSizeAt(int32_t dpi) {
  return TPoint{ScaleToDpi(kMinClientWidth, dpi), ScaleToDpi(kMinClientHeight, dpi)};
}

const TControlRow* FindControlSpec(const char* name) {
  for (const TControlRow& row : MainFormControls()) {
    if (std::strcmp(row.Name, name) == 0) return &row;
  }
  return nullptr;
}

std::string ShownText(const char* text) {
  std::string shown;
  for (const char* c = text; *c; ++c) {
    if (*c == '&' && *++c == '\0') break;
    shown += *c;
  }
  return shown;
}

char AccessKey(const char* text) {
  for (const char* c = text; *c; ++c) {
    if (*c != '&') continue;
    ++c;
    if (*c == '\0') break;
    if (*c == '&') continue;
    return (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
  }
  return 0;
}

bool IsTabStop(TControlKind kind) {
  switch (kind) {
    case K::Edit:
    case K::ReadOnlyEdit:
    case K::Memo:
    case K::Button:
      return true;
    default:
      return false;
  }
}

std::vector<const TControlRow*> TabOrder() {
  std::vector<const TControlRow*> order;
  for (const TControlRow& row : MainFormControls()) {
    if (IsTabStop(row.Kind)) order.push_back(&row);
  }
  return order;
}

}  // namespace vestrel
