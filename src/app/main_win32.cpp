// Placeholder main window: an empty "Vestrel" window of the main window's size, centred on the
// screen, until the real form takes its place. It lets the Wine harness start, find and close
// the program.
#include <windows.h>

namespace vestrel {
namespace {

constexpr char kWindowClass[] = "VestrelMainWindow";
constexpr char kCaption[] = "Vestrel";
constexpr int kWidth = 560;
constexpr int kHeight = 685;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

int Run(HINSTANCE instance, int show) {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = MainWindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  if (!RegisterClassA(&window_class)) return 1;

  const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME;
  HWND window = CreateWindowExA(0, kWindowClass, kCaption, style, left, top, kWidth, kHeight,
                                nullptr, nullptr, instance, nullptr);
  // Without a display there is no window: end with an error instead of waiting for nothing.
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace
}  // namespace vestrel

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return vestrel::Run(instance, show);
}
