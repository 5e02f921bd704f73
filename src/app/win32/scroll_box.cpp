#include "app/win32/scroll_box.h"

#include <algorithm>

#include "app/pixel_density.h"
#include "app/win32/controls.h"

namespace vestrel {

namespace {

constexpr int32_t kLineStep = 8;  // pixels per arrow click at 96 dpi
constexpr int32_t kWheelLines = 3;

// A system metric at a pixel density: the system's own where it can tell (Windows 10 1607 and
// later, looked up at run time), else the metric at the system's density.
int SystemMetricAt(int index, int32_t dpi) {
  using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
  static const auto for_dpi = reinterpret_cast<TGetSystemMetricsForDpi>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "GetSystemMetricsForDpi")));
  return for_dpi ? for_dpi(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

void SetBar(HWND window, int bar, bool shown, int32_t content, int32_t view, int32_t position) {
  ShowScrollBar(window, bar, shown);
  if (!shown) return;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = content - 1;
  info.nPage = static_cast<UINT>(view);
  info.nPos = position;
  SetScrollInfo(window, bar, &info, TRUE);
}

}  // namespace

bool TScrollBox::RegisterClass(HINSTANCE instance) {
  WNDCLASSA existing;
  if (GetClassInfoA(instance, kScrollBoxClass, &existing)) return true;
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kScrollBoxClass;
  return ::RegisterClassA(&window_class) != 0;
}

HWND TScrollBox::Create(HWND parent, HINSTANCE instance) {
  return CreateWindowExA(WS_EX_CONTROLPARENT, kScrollBoxClass, "",
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                         parent, nullptr, instance, this);
}

void TScrollBox::SetDpi(int32_t dpi) {
  dpi_ = dpi;
}

void TScrollBox::SetContent(HWND content, TPoint size) {
  content_ = content;
  size_ = size;
  UpdateBars();
}

LRESULT CALLBACK TScrollBox::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TScrollBox*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TScrollBox*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->content_ = nullptr;
    return DefWindowProcA(window, message, wparam, lparam);
  }
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT TScrollBox::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (ForwardToTopLevel(window_, message, wparam, lparam, result)) return result;
  switch (message) {
    case WM_SIZE:
      UpdateBars();
      return 0;
    case WM_VSCROLL:
      ScrollTo({position_.X, RequestedPosition(SB_VERT, LOWORD(wparam), HIWORD(wparam),
                                               ScaleToDpi(kLineStep, dpi_), layout_.View.Y)});
      return 0;
    case WM_HSCROLL:
      ScrollTo({RequestedPosition(SB_HORZ, LOWORD(wparam), HIWORD(wparam),
                                  ScaleToDpi(kLineStep, dpi_), layout_.View.X),
                position_.Y});
      return 0;
    case WM_MOUSEWHEEL:
      if (layout_.Vertical) {
        const int delta = GET_WHEEL_DELTA_WPARAM(wparam);
        ScrollTo({position_.X,
                  position_.Y - delta * kWheelLines * ScaleToDpi(kLineStep, dpi_) / WHEEL_DELTA});
        return 0;
      }
      break;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

void TScrollBox::UpdateBars() {
  // Showing or hiding a bar resizes the client area and sends WM_SIZE again; the layout comes
  // from the whole window, so that call would find the same answer.
  if (!window_ || !content_ || updating_) return;
  updating_ = true;
  RECT bounds;
  GetWindowRect(window_, &bounds);
  const TPoint area{bounds.right - bounds.left, bounds.bottom - bounds.top};
  layout_ = LayOutScrollBars(
      area, size_, {SystemMetricAt(SM_CXVSCROLL, dpi_), SystemMetricAt(SM_CYHSCROLL, dpi_)});
  position_.X = ClampScrollPosition(position_.X, layout_.MaxPosition.X);
  position_.Y = ClampScrollPosition(position_.Y, layout_.MaxPosition.Y);
  SetBar(window_, SB_HORZ, layout_.Horizontal, size_.X, layout_.View.X, position_.X);
  SetBar(window_, SB_VERT, layout_.Vertical, size_.Y, layout_.View.Y, position_.Y);
  SetWindowPos(content_, nullptr, -position_.X, -position_.Y, size_.X, size_.Y,
               SWP_NOZORDER | SWP_NOACTIVATE);
  updating_ = false;
}

int32_t TScrollBox::RequestedPosition(int bar, WORD request, WORD thumb, int32_t line,
                                      int32_t page) {
  const int32_t current = bar == SB_VERT ? position_.Y : position_.X;
  const int32_t max = bar == SB_VERT ? layout_.MaxPosition.Y : layout_.MaxPosition.X;
  switch (request) {
    case SB_LINEUP:
      return current - line;
    case SB_LINEDOWN:
      return current + line;
    case SB_PAGEUP:
      return current - std::max(line, page);
    case SB_PAGEDOWN:
      return current + std::max(line, page);
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return max;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The content is a few hundred pixels high, so the message's 16-bit thumb position
      // holds it whole.
      return thumb;
    default:
      return current;
  }
}

void TScrollBox::ScrollTo(TPoint position) {
  position.X = ClampScrollPosition(position.X, layout_.MaxPosition.X);
  position.Y = ClampScrollPosition(position.Y, layout_.MaxPosition.Y);
  if (position.X == position_.X && position.Y == position_.Y) return;
  position_ = position;
  if (layout_.Horizontal) SetScrollPos(window_, SB_HORZ, position_.X, TRUE);
  if (layout_.Vertical) SetScrollPos(window_, SB_VERT, position_.Y, TRUE);
  SetWindowPos(content_, nullptr, -position_.X, -position_.Y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TScrollBox::ScrollInView(HWND control) {
  if (!window_ || !content_ || !IsChild(content_, control)) return;
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, content_, reinterpret_cast<POINT*>(&rect), 2);
  ScrollTo({ScrollIntoView(position_.X, layout_.View.X, rect.left, rect.right),
            ScrollIntoView(position_.Y, layout_.View.Y, rect.top, rect.bottom)});
}

}  // namespace vestrel
