#include "practice_controls.h"

#include <memory>
#include <utility>

namespace vestrel {

namespace {

constexpr char kTextLineClass[] = "VestrelPracticeTextLine";
constexpr int kLineHeight = 16;

int g_open_windows = 0;

// The dialogs' font, 8 points at 96 pixels per inch. A TrueType face: text measured in it
// matches text drawn in it, so the pieces of a line join up exactly.
HFONT DialogFont(LONG weight, BYTE underline) {
  LOGFONTA look = {};
  look.lfHeight = -11;
  look.lfWeight = weight;
  look.lfUnderline = underline;
  look.lfCharSet = DEFAULT_CHARSET;
  look.lfOutPrecision = OUT_TT_PRECIS;
  look.lfQuality = NONANTIALIASED_QUALITY;
  lstrcpyA(look.lfFaceName, "Tahoma");
  return CreateFontIndirectA(&look);
}

struct TLinePiece {
  TTextRun Run;
  RECT Bounds{};  // where the last paint put it
};

using TLine = std::vector<TLinePiece>;

TLine* LineOf(HWND window) {
  return reinterpret_cast<TLine*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Draws text from x with every character at the advance the font's metrics give it (Wine's
// drawing may otherwise space the glyphs a little tighter than it measures them); returns the
// width.
int DrawMeasured(HDC dc, int x, const std::string& text) {
  const int length = static_cast<int>(text.size());
  if (length == 0) return 0;
  std::vector<int> ends(text.size());
  SIZE size = {};
  GetTextExtentExPointA(dc, text.c_str(), length, 0, nullptr, ends.data(), &size);
  std::vector<int> advances(text.size());
  for (int i = 0; i < length; ++i)
    advances[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
  ExtTextOutA(dc, x, 0, 0, nullptr, text.c_str(), length, advances.data());
  return size.cx;
}

void PaintLine(HWND window, TLine& line) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  const TPracticeFonts& fonts = PracticeFonts();
  HGDIOBJ old = SelectObject(dc, fonts.Text);
  int x = 0;
  for (TLinePiece& piece : line) {
    const bool link = piece.Run.LinkId != 0;
    SelectObject(dc, link ? fonts.Link : fonts.Text);
    SetTextColor(dc, link ? kLinkColor : GetSysColor(COLOR_BTNTEXT));
    const int width = DrawMeasured(dc, x, piece.Run.Text);
    piece.Bounds = RECT{x, 0, x + width, client.bottom};
    x += width;
  }
  SelectObject(dc, old);
  EndPaint(window, &paint);
}

const TLinePiece* LinkAt(TLine& line, POINT point) {
  for (const TLinePiece& piece : line)
    if (piece.Run.LinkId && PtInRect(&piece.Bounds, point)) return &piece;
  return nullptr;
}

LRESULT CALLBACK TextLineProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  TLine* line = LineOf(window);
  switch (message) {
    case WM_NCDESTROY:
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      delete line;
      break;
    case WM_PAINT:
      if (line) {
        PaintLine(window, *line);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (line) {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(window, &point);
        SetCursor(LoadCursor(nullptr, LinkAt(*line, point) ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_LBUTTONUP:
      if (line) {
        const POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        if (const TLinePiece* link = LinkAt(*line, point))
          SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(link->Run.LinkId, STN_CLICKED),
                       reinterpret_cast<LPARAM>(window));
        return 0;
      }
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterTextLineClass() {
  static const bool registered = [] {
    WNDCLASSA line = {};
    line.lpfnWndProc = TextLineProc;
    line.hInstance = GetModuleHandleA(nullptr);
    line.lpszClassName = kTextLineClass;
    return RegisterClassA(&line) != 0;
  }();
  return registered;
}

}  // namespace

const TPracticeFonts& PracticeFonts() {
  static const TPracticeFonts fonts = [] {
    return TPracticeFonts{DialogFont(FW_NORMAL, FALSE), DialogFont(FW_BOLD, FALSE),
                          DialogFont(FW_NORMAL, TRUE),
                          static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT))};
  }();
  return fonts;
}

HWND AddControl(HWND parent, const char* window_class, const char* text, DWORD style, int x, int y,
                int width, int height, int id, HFONT font) {
  HWND control = CreateWindowExA(0, window_class, text, WS_CHILD | WS_VISIBLE | style, x, y, width,
                                 height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

HWND AddTextLine(HWND parent, int x, int y, int width, std::vector<TTextRun> runs) {
  if (!RegisterTextLineClass()) return nullptr;
  HWND control = CreateWindowExA(0, kTextLineClass, "", WS_CHILD | WS_VISIBLE, x, y, width,
                                 kLineHeight, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!control) return nullptr;
  auto line = std::make_unique<TLine>();
  for (TTextRun& run : runs)
    line->push_back(TLinePiece{std::move(run)});
  SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(line.release()));
  InvalidateRect(control, nullptr, TRUE);
  return control;
}

void TopLevelOpened() {
  ++g_open_windows;
}

void TopLevelClosed() {
  if (--g_open_windows <= 0) PostQuitMessage(0);
}

}  // namespace vestrel
