#include "app/win32/window_finder.h"

#include <windowsx.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "app/win32/controls.h"
#include "platform/unicode_text.h"
#include "platform/window_system.h"

namespace vestrel {

namespace {

constexpr wchar_t kFinderClassW[] = L"VestrelWindowFinder";
constexpr wchar_t kOutlineClassW[] = L"VestrelFinderOutline";
// The control's height at 96 dots per inch: the outline's width scales with it.
constexpr int kDesignHeight = 24;
constexpr int kOutlineDesignWidth = 3;
constexpr COLORREF kOutlineColor = RGB(220, 0, 0);

// Window handles are 32-bit significant; a 64-bit process sign-extends them.
HWND ToHwnd(HWnd wnd) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(wnd)));
}

bool IsOwnWindow(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

// The rectangle a top-level window shows on the screen: without the invisible resize borders
// that the desktop composition adds around it (Windows Vista and later; looked up at run time).
RECT VisibleBounds(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  using TGetAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
  static const auto get_attribute = [] {
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    return dwm ? reinterpret_cast<TGetAttribute>(
                     reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
               : nullptr;
  }();
  constexpr DWORD kExtendedFrameBounds = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS
  RECT frame{};
  if (get_attribute && get_attribute(window, kExtendedFrameBounds, &frame, sizeof frame) == S_OK &&
      frame.right > frame.left && frame.bottom > frame.top)
    return frame;
  return rect;
}

// The crosshair, drawn at the control's size in the colours of the window: a sunken box like
// an edit's, holding a circle and a cross; while dragging the box is empty (the crosshair is
// the cursor then).
void PaintFinder(HDC dc, const RECT& client, bool dragging, bool enabled) {
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  RECT box = client;
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &box, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  if (dragging) return;
  const int size = std::min(box.right - box.left, box.bottom - box.top);
  if (size < 5) return;
  const COLORREF color = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  const int stroke = std::max(1, (size + 4) / 14);
  const int radius = size * 3 / 10;
  const int arm = size * 9 / 20;
  // The centre pixel, and the strokes laid symmetrically around it.
  const int cx = box.left + (box.right - box.left - 1) / 2;
  const int cy = box.top + (box.bottom - box.top - 1) / 2;
  const int half = (stroke - 1) / 2;

  HPEN pen = CreatePen(PS_SOLID | PS_INSIDEFRAME, stroke, color);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, cx - radius - half, cy - radius - half, cx + radius + stroke - half,
          cy + radius + stroke - half);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);

  HBRUSH brush = CreateSolidBrush(color);
  const RECT across{cx - arm, cy - half, cx + arm + 1, cy - half + stroke};
  const RECT down{cx - half, cy - arm, cx - half + stroke, cy + arm + 1};
  FillRect(dc, &across, brush);
  FillRect(dc, &down, brush);
  DeleteObject(brush);
}

LRESULT CALLBACK OutlineProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HBRUSH brush = CreateSolidBrush(kOutlineColor);
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class TFinder {
 public:
  TFinder(HWND window, TWindowFinderEvents events) : window_(window), events_(std::move(events)) {}
  ~TFinder() {
    if (outline_) DestroyWindow(outline_);
  }
  TFinder(const TFinder&) = delete;
  TFinder& operator=(const TFinder&) = delete;

  void SetTooltip(HWND tooltip) { tooltip_ = tooltip; }
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void BeginDrag();
  // The cursor is at point (screen coordinates): outline and report what lies there.
  void Track(POINT point);
  // Ends the drag: the picture back, the outline gone, the mouse and the focus given back.
  void EndDrag();
  void ShowOutline(HWND top_level);
  POINT ScreenPoint(LPARAM lparam) const {
    POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ClientToScreen(window_, &point);
    return point;
  }

  HWND window_;
  TWindowFinderEvents events_;
  HWND tooltip_ = nullptr;
  HFONT font_ = nullptr;
  HWND outline_ = nullptr;
  HWND outlined_ = nullptr;  // the top-level window the outline stands around
  HWND focus_before_ = nullptr;
  bool dragging_ = false;
  bool hovered_ = false;  // a Hover was reported during this drag
  HWnd under_ = 0;        // reported to Hover last
};

LRESULT TFinder::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      RECT client;
      GetClientRect(window_, &client);
      PaintFinder(dc, client, dragging_, IsWindowEnabled(window_) != FALSE);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_ENABLE:
      InvalidateRect(window_, nullptr, FALSE);
      return 0;
    // Kept like any control's font, though the picture has no text: the window sets every
    // control's font at each density.
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_LBUTTONDOWN:
      if (!dragging_) BeginDrag();
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) Track(ScreenPoint(lparam));
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        const POINT point = ScreenPoint(lparam);
        const HWnd picked = SystemWindows().WindowFromPoint(TPoint{point.x, point.y});
        EndDrag();
        if (events_.Pick) events_.Pick(picked);
      }
      return 0;
    case WM_KEYDOWN:
      if (dragging_ && wparam == VK_ESCAPE) {
        EndDrag();
        if (events_.Cancel) events_.Cancel();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (a system dialog, Alt+Tab): no drop happened.
      if (dragging_ && reinterpret_cast<HWND>(lparam) != window_) {
        EndDrag();
        if (events_.Cancel) events_.Cancel();
      }
      return 0;
    case WM_GETDLGCODE:
      // While dragging, Esc is the finder's, not the dialog navigation's.
      return dragging_ ? DLGC_WANTALLKEYS : 0;
    case WM_SETCURSOR:
      if (dragging_) {
        SetCursor(LoadCursor(nullptr, IDC_CROSS));
        return TRUE;
      }
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void TFinder::BeginDrag() {
  dragging_ = true;
  hovered_ = false;
  under_ = 0;
  focus_before_ = GetFocus();
  // The keys go here meanwhile, so that Esc reaches the finder wherever the focus was.
  SetFocus(window_);
  SetCapture(window_);
  SetCursor(LoadCursor(nullptr, IDC_CROSS));
  if (tooltip_) SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
  InvalidateRect(window_, nullptr, FALSE);
}

void TFinder::Track(POINT point) {
  SetCursor(LoadCursor(nullptr, IDC_CROSS));
  HWnd under = SystemWindows().WindowFromPoint(TPoint{point.x, point.y});
  HWND top_level = under ? GetAncestor(ToHwnd(under), GA_ROOT) : nullptr;
  // This program's windows (the finder itself, the outline) are neither outlined nor named.
  if (top_level && IsOwnWindow(top_level)) {
    under = 0;
    top_level = nullptr;
  }
  ShowOutline(top_level);
  if (hovered_ && under == under_) return;
  hovered_ = true;
  under_ = under;
  if (events_.Hover) events_.Hover(under);
}

void TFinder::ShowOutline(HWND top_level) {
  if (!top_level) {
    if (outline_) ShowWindow(outline_, SW_HIDE);
    outlined_ = nullptr;
    return;
  }
  const RECT bounds = VisibleBounds(top_level);
  if (!outline_) {
    // Above every window, never active, and let through by the mouse and by the search for the
    // window under the cursor.
    outline_ = CreateWindowExW(
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT,
        kOutlineClassW, L"", WS_POPUP, 0, 0, 0, 0, window_, nullptr,
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
    if (!outline_) return;
    SetLayeredWindowAttributes(outline_, 0, 255, LWA_ALPHA);
  }
  RECT client;
  GetClientRect(window_, &client);
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  const int line = std::max(2, MulDiv(kOutlineDesignWidth, client.bottom, kDesignHeight));
  // A frame: only its lines belong to the window, so the mouse and the eye pass through inside.
  HRGN frame = CreateRectRgn(0, 0, width, height);
  if (width > 2 * line && height > 2 * line) {
    HRGN inside = CreateRectRgn(line, line, width - line, height - line);
    CombineRgn(frame, frame, inside, RGN_DIFF);
    DeleteObject(inside);
  }
  SetWindowRgn(outline_, frame, FALSE);  // the window owns the region from here on
  SetWindowPos(outline_, HWND_TOPMOST, bounds.left, bounds.top, width, height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (outlined_ != top_level) InvalidateRect(outline_, nullptr, FALSE);
  outlined_ = top_level;
}

void TFinder::EndDrag() {
  dragging_ = false;  // first: releasing the mouse reports a capture change
  ShowOutline(nullptr);
  if (GetCapture() == window_) ReleaseCapture();
  if (tooltip_) SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
  if (focus_before_ && IsWindow(focus_before_)) SetFocus(focus_before_);
  focus_before_ = nullptr;
  InvalidateRect(window_, nullptr, FALSE);
}

LRESULT CALLBACK FinderProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* events = static_cast<TWindowFinderEvents*>(create->lpCreateParams);
    auto* finder = new TFinder(window, events ? std::move(*events) : TWindowFinderEvents{});
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(finder));
  }
  auto* finder = reinterpret_cast<TFinder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete finder;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (!finder) return DefWindowProcW(window, message, wparam, lparam);
  return finder->Handle(message, wparam, lparam);
}

}  // namespace

bool RegisterWindowFinderClass(HINSTANCE instance) {
  // Both paint every pixel they cover: no background to erase first.
  return RegisterWindowClassOnce(instance, kFinderClassW, FinderProc, 0, nullptr) &&
         RegisterWindowClassOnce(instance, kOutlineClassW, OutlineProc, 0, nullptr);
}

HWND CreateWindowFinder(HWND parent, HINSTANCE instance, const RECT& bounds, const char* text,
                        TWindowFinderEvents events) {
  const std::u16string wide = Utf8ToUtf16(text);
  const auto* name = reinterpret_cast<const wchar_t*>(wide.c_str());
  HWND finder = CreateWindowExW(0, kFinderClassW, name, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                bounds.left, bounds.top, bounds.right - bounds.left,
                                bounds.bottom - bounds.top, parent, nullptr, instance, &events);
  if (!finder) return nullptr;

  // The same words as a tooltip.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 GetAncestor(parent, GA_ROOT), nullptr, instance, nullptr);
  if (tooltip) {
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(finder);
    tool.lpszText = const_cast<wchar_t*>(name);
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    reinterpret_cast<TFinder*>(GetWindowLongPtrW(finder, GWLP_USERDATA))->SetTooltip(tooltip);
  }
  return finder;
}

}  // namespace vestrel
