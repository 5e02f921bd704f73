#include "app/win32/controls.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/unicode_text.h"
#include "platform/win32/paint_bitmap.h"

namespace vestrel {

namespace {

constexpr UINT_PTR kForwardSubclass = 1;
constexpr UINT_PTR kHandCursorSubclass = 2;

template <typename T>
T* WindowData(HWND window) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Keeps the creation parameter as the window's data.
void KeepCreateParam(HWND window, LPARAM lparam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

std::wstring WideText(const std::string& text) {
  const std::u16string units = Utf8ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

// One pixel of bevel around rect, which then shrinks by that pixel.
void DrawBevel(HDC dc, RECT& rect, TBevelCut cut) {
  if (cut == TBevelCut::None) return;
  DrawEdge(dc, &rect, cut == TBevelCut::Lowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  InflateRect(&rect, -1, -1);
}

// The panel's inside, within its bevels and border.
RECT PanelInside(HWND window, const TPanelLook& look) {
  RECT rect;
  GetClientRect(window, &rect);
  const int inset = (look.Outer != TBevelCut::None) + (look.Inner != TBevelCut::None);
  InflateRect(&rect, -(inset + look.BorderWidth), -(inset + look.BorderWidth));
  return rect;
}

// Where and how a panel's caption goes: on one line in the panel's font when it fits, else in
// up to two lines of the compact font (when the look has one), cut with an ellipsis beyond.
struct TCaptionLayout {
  RECT Rect;
  HFONT Font;
  UINT Format;
};

TCaptionLayout LayOutCaption(HWND window, HDC dc, const TPanelLook& look) {
  const RECT inside = PanelInside(window, look);
  const std::wstring text = WideText(look.Caption);
  HFONT font = look.Font ? look.Font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const int room =
      std::max(0, static_cast<int>(inside.right - inside.left) - std::max(0, look.TrailingWidth));
  const auto measure = [&](HFONT with, UINT format, int width) {
    RECT measured{0, 0, width, 0};
    HGDIOBJ old = SelectObject(dc, with);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
              format | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    return measured;
  };
  TCaptionLayout layout{inside, font, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS};
  int width = static_cast<int>(measure(font, DT_SINGLELINE, 0).right);
  if (width > room && look.CompactFont) {
    const RECT lines = measure(look.CompactFont, DT_WORDBREAK, room);
    const int height = static_cast<int>(inside.bottom - inside.top);
    if (lines.bottom <= height) {
      layout.Font = look.CompactFont;
      layout.Format = DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS;
      layout.Rect.top = inside.top + (height - lines.bottom) / 2;
      layout.Rect.bottom = layout.Rect.top + lines.bottom;
      width = std::min(static_cast<int>(lines.right), room);
    }
  }
  if (look.TrailingWidth > 0) {
    // The caption and the room after it, centred together.
    width = std::min(width, room);
    layout.Rect.left = inside.left + (room - width) / 2;
    layout.Rect.right = layout.Rect.left + width;
  }
  return layout;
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
    TCaptionLayout caption = LayOutCaption(window, dc, look);
    HGDIOBJ old = SelectObject(dc, caption.Font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::wstring text = WideText(look.Caption);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption.Rect,
              caption.Format | DT_NOPREFIX);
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

// Panels are Unicode windows: their captions quote texts of any script.
bool RegisterClassOnce(HINSTANCE instance, const char* name, WNDPROC proc, UINT style = 0) {
  return RegisterWindowClassOnce(instance, WideText(name).c_str(), proc, style,
                                 reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

}  // namespace

bool RegisterWindowClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC proc, UINT style,
                             HBRUSH background) {
  WNDCLASSW existing;
  if (GetClassInfoW(instance, name, &existing)) return true;
  WNDCLASSW window_class = {};
  window_class.style = style;
  window_class.lpfnWndProc = proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = background;
  window_class.lpszClassName = name;
  return RegisterClassW(&window_class) != 0;
}

bool ForwardToTopLevel(HWND container, UINT message, WPARAM wparam, LPARAM lparam,
                       LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_NEXTDLGCTL:
    case WM_DRAWITEM:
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
  return RegisterClassOnce(instance, kPanelClass, PanelProc, CS_HREDRAW | CS_VREDRAW) &&
         RegisterClassOnce(instance, kImageClass, ImageProc);
}

HWND CreatePanel(HWND parent, HINSTANCE instance, const TPanelLook& look, DWORD style,
                 DWORD ex_style, const RECT& bounds) {
  return CreateWindowExW(ex_style, WideText(kPanelClass).c_str(), WideText(look.Caption).c_str(),
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | style,
                         bounds.left, bounds.top, bounds.right - bounds.left,
                         bounds.bottom - bounds.top, parent, nullptr, instance,
                         const_cast<TPanelLook*>(&look));
}

void SetPanelCaption(HWND panel, TPanelLook& look, const std::string& caption) {
  look.Caption = caption;
  // The window text too: other programs (and the tests) read the caption there.
  SetWindowTextW(panel, WideText(caption).c_str());
  InvalidateRect(panel, nullptr, TRUE);
}

RECT PanelCaptionRect(HWND panel, const TPanelLook& look) {
  if (look.Caption.empty()) return PanelInside(panel, look);
  RECT rect = PanelInside(panel, look);
  if (HDC dc = GetDC(panel)) {
    rect = LayOutCaption(panel, dc, look).Rect;
    ReleaseDC(panel, dc);
  }
  return rect;
}

HWND CreateLinkButton(HWND parent, HINSTANCE instance, int id) {
  return CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | BS_OWNERDRAW,
                         0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         instance, nullptr);
}

void DrawLinkButton(const DRAWITEMSTRUCT& item, HFONT font, COLORREF color) {
  RECT rect = item.rcItem;
  FillRect(item.hDC, &rect, GetSysColorBrush(COLOR_BTNFACE));
  const int length = GetWindowTextLengthW(item.hwndItem);
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(
      std::max(GetWindowTextW(item.hwndItem, text.data(), static_cast<int>(text.size())), 0)));
  HGDIOBJ old = SelectObject(item.hDC, font);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, (item.itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : color);
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, old);
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT))
    DrawFocusRect(item.hDC, &item.rcItem);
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
