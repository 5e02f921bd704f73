#include "app/win32/controls.h"

#include <commctrl.h>

#include "platform/unicode_text.h"
#include "platform/win32/paint_bitmap.h"

namespace vestrel {

namespace {

// kPanelClass and kImageClass, as the Unicode registration names them.
constexpr wchar_t kPanelClassW[] = L"VestrelPanel";
constexpr wchar_t kImageClassW[] = L"VestrelImage";

constexpr UINT_PTR kForwardSubclass = 1;
constexpr UINT_PTR kHandCursorSubclass = 2;

template <typename T>
T* WindowData(HWND window) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Keeps the creation parameter as the window's data.
void KeepCreateParam(HWND window, LPARAM lparam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

// One pixel of bevel around rect, which then shrinks by that pixel.
void DrawBevel(HDC dc, RECT& rect, TBevelCut cut) {
  if (cut == TBevelCut::None) return;
  DrawEdge(dc, &rect, cut == TBevelCut::Lowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  InflateRect(&rect, -1, -1);
}

void PaintPanel(HWND window, const TPanelLook& look) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT rect;
  GetClientRect(window, &rect);
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  DrawBevel(dc, rect, look.Outer);
  InflateRect(&rect, -look.BorderWidth, -look.BorderWidth);
  DrawBevel(dc, rect, look.Inner);
  if (!look.Caption.empty()) {
    HGDIOBJ old = SelectObject(dc, look.Font ? look.Font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The caption may name windows in any script.
    const std::u16string caption = Utf8ToUtf16(look.Caption);
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(caption.c_str()),
              static_cast<int>(caption.size()), &rect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (ForwardToTopLevel(window, message, wparam, lparam, result)) return result;
  switch (message) {
    case WM_NCCREATE:
      KeepCreateParam(window, lparam);
      break;
    case WM_PAINT:
      if (const auto* look = WindowData<TPanelLook>(window)) {
        PaintPanel(window, *look);
        return 0;
      }
      break;
    case WM_CLOSE:
      // A multi-line edit sends this to its parent for Escape: only the main window closes.
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK ImageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      KeepCreateParam(window, lparam);
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
      if (auto* bitmap = WindowData<TBitmap>(window)) PaintBitmap(dc, *bitmap, 0, 0);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK ForwardingSubclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR, DWORD_PTR) {
  LRESULT result = 0;
  if (ForwardToTopLevel(window, message, wparam, lparam, result)) return result;
  if (message == WM_ERASEBKGND) {
    // A group box paints only its frame and caption, and its parent clips it out: its inside
    // is painted here.
    RECT rect;
    GetClientRect(window, &rect);
    FillRect(reinterpret_cast<HDC>(wparam), &rect, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, ForwardingSubclass, kForwardSubclass);
  return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT CALLBACK HandCursorSubclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR, DWORD_PTR) {
  if (message == WM_SETCURSOR && LOWORD(lparam) == HTCLIENT) {
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
  if (message == WM_NCDESTROY)
    RemoveWindowSubclass(window, HandCursorSubclass, kHandCursorSubclass);
  return DefSubclassProc(window, message, wparam, lparam);
}

// Unicode windows: a panel's caption (the status line) may hold any script, and other programs
// read it exactly.
bool RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC proc, UINT style = 0) {
  WNDCLASSW existing;
  if (GetClassInfoW(instance, name, &existing)) return true;
  WNDCLASSW window_class = {};
  window_class.style = style;
  window_class.lpfnWndProc = proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = name;
  return RegisterClassW(&window_class) != 0;
}

}  // namespace

bool ForwardToTopLevel(HWND container, UINT message, WPARAM wparam, LPARAM lparam,
                       LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_NEXTDLGCTL:
      break;
    default:
      return false;
  }
  HWND top_level = GetAncestor(container, GA_ROOT);
  if (!top_level || top_level == container) return false;
  result = SendMessageA(top_level, message, wparam, lparam);
  return true;
}

bool RegisterControlClasses(HINSTANCE instance) {
  return RegisterClassOnce(instance, kPanelClassW, PanelProc, CS_HREDRAW | CS_VREDRAW) &&
         RegisterClassOnce(instance, kImageClassW, ImageProc);
}

HWND CreatePanel(HWND parent, HINSTANCE instance, const TPanelLook& look, DWORD style,
                 DWORD ex_style, const RECT& bounds) {
  return CreateWindowExA(ex_style, kPanelClass, look.Caption.c_str(),
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | style,
                         bounds.left, bounds.top, bounds.right - bounds.left,
                         bounds.bottom - bounds.top, parent, nullptr, instance,
                         const_cast<TPanelLook*>(&look));
}

void SetPanelCaption(HWND panel, TPanelLook& look, const std::string& caption) {
  look.Caption = caption;
  // The window text too: other programs (and the tests) read the caption there.
  const std::u16string text = Utf8ToUtf16(caption);
  SetWindowTextW(panel, reinterpret_cast<const wchar_t*>(text.c_str()));
  InvalidateRect(panel, nullptr, TRUE);
}

HWND CreateImageControl(HWND parent, HINSTANCE instance, TBitmap& bitmap, const RECT& bounds) {
  return CreateWindowExA(0, kImageClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, bounds.left,
                         bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                         nullptr, instance, &bitmap);
}

void SetImageBitmap(HWND image, TBitmap& bitmap) {
  SetWindowLongPtrA(image, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&bitmap));
  InvalidateRect(image, nullptr, FALSE);
}

void ForwardNotifications(HWND container) {
  SetWindowSubclass(container, ForwardingSubclass, kForwardSubclass, 0);
}

void UseHandCursor(HWND control) {
  SetWindowSubclass(control, HandCursorSubclass, kHandCursorSubclass, 0);
}

}  // namespace vestrel
