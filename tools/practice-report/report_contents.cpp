#include "report_contents.h"

#include <algorithm>
#include <string>

#include "page_down_messages.h"
#include "practice_controls.h"

namespace vestrel {

namespace {

// A Unicode window, so that its title may be in any script.
constexpr wchar_t kWindowClass[] = L"VestrelPracticeReport";
constexpr char kPanelClass[] = "VestrelPracticeReportPanel";
// How long the window's thread stops answering before it goes on.
constexpr DWORD kHangMs = 60000;

// What the window shows and where it stands.
struct TShownReport {
  std::vector<std::string> pages;
  size_t shown = 0;
  int close_after = 0;
  int hang_after = 0;
  bool utf8 = false;
  LONG page_downs = 0;  // received by the scroll bar so far
  LONG signal_at = 0;   // the count at which page_down_event is set
  HANDLE page_down_event = nullptr;
  HWND top_level = nullptr;
  HWND report = nullptr;
  HWND scroll_bar = nullptr;
};

TShownReport g_report;

void UpdateScrollBar() {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = static_cast<int>(g_report.pages.size()) - 1;
  info.nPage = 1;
  info.nPos = static_cast<int>(g_report.shown);
  SetScrollInfo(g_report.scroll_bar, SB_CTL, &info, TRUE);
}

void ShowPage(size_t index) {
  g_report.shown = index;
  // The report control is a Unicode window, as the system's is.
  const std::string& page = g_report.pages[index];
  const UINT code_page = g_report.utf8 ? CP_UTF8 : CP_ACP;
  const int length =
      MultiByteToWideChar(code_page, 0, page.data(), static_cast<int>(page.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    MultiByteToWideChar(code_page, 0, page.data(), static_cast<int>(page.size()), &text[0], length);
  SetWindowTextW(g_report.report, text.c_str());
  UpdateScrollBar();
}

void Scroll(int request, int thumb) {
  const size_t last = g_report.pages.size() - 1;
  size_t target = g_report.shown;
  switch (request) {
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      if (request == SB_PAGEDOWN) {
        ++g_report.page_downs;
        if (g_report.page_down_event && g_report.page_downs == g_report.signal_at)
          SetEvent(g_report.page_down_event);
      }
      if (g_report.close_after > 0 &&
          g_report.shown + 1 >= static_cast<size_t>(g_report.close_after)) {
        // Closed while someone reads the report: the window and its controls go at once.
        DestroyWindow(g_report.top_level);
        return;
      }
      if (g_report.hang_after > 0 &&
          g_report.shown + 1 >= static_cast<size_t>(g_report.hang_after)) {
        // A program that hangs (or sits in a debugger) while someone reads its report: the
        // window's thread answers nothing for a while, then goes on.
        g_report.hang_after = 0;
        Sleep(kHangMs);
      }
      if (target < last) ++target;
      break;
    case SB_LINEUP:
    case SB_PAGEUP:
      if (target > 0) --target;
      break;
    case SB_TOP:
      target = 0;
      break;
    case SB_BOTTOM:
      target = last;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      target = thumb < 0 ? 0 : std::min(static_cast<size_t>(thumb), last);
      break;
    default:
      return;
  }
  if (target != g_report.shown) ShowPage(target);
}

LRESULT SignalPageDownsAt(WPARAM count) {
  if (!g_report.page_down_event) {
    const std::wstring name = kPageDownEventPrefix + std::to_wstring(GetCurrentProcessId());
    g_report.page_down_event = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    if (!g_report.page_down_event) return 0;
  }
  g_report.signal_at = static_cast<LONG>(count);
  ResetEvent(g_report.page_down_event);
  if (g_report.page_downs >= g_report.signal_at) SetEvent(g_report.page_down_event);
  return 1;
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_VSCROLL) {
    Scroll(LOWORD(wparam), static_cast<short>(HIWORD(wparam)));
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK TopLevelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  static const UINT count_message = RegisterWindowMessageA(kPageDownCountMessage);
  static const UINT signal_message = RegisterWindowMessageA(kPageDownSignalMessage);
  if (message == count_message && count_message != 0) return g_report.page_downs;
  if (message == signal_message && signal_message != 0) return SignalPageDownsAt(wparam);
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      g_report.top_level = g_report.report = g_report.scroll_bar = nullptr;
      TopLevelClosed();
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

std::wstring Wide(const std::string& utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
  return wide;
}

bool RegisterReportClasses(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSW top = {};
  top.lpfnWndProc = TopLevelProc;
  top.hInstance = instance;
  top.hCursor = LoadCursor(nullptr, IDC_ARROW);
  top.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  top.lpszClassName = kWindowClass;
  WNDCLASSA panel = {};
  panel.lpfnWndProc = PanelProc;
  panel.hInstance = instance;
  panel.hCursor = top.hCursor;
  panel.hbrBackground = top.hbrBackground;
  panel.lpszClassName = kPanelClass;
  registered = RegisterClassW(&top) && RegisterClassA(&panel);
  return registered;
}

}  // namespace

bool ShowReportContents(HINSTANCE instance, const TReportContents& contents, int show) {
  if (g_report.top_level) {
    SetForegroundWindow(g_report.top_level);
    return true;
  }
  if (!RegisterReportClasses(instance)) return false;
  g_report.pages = contents.Pages;
  if (g_report.pages.empty()) g_report.pages.emplace_back();
  g_report.shown = 0;
  g_report.close_after = contents.CloseAfter;
  g_report.hang_after = contents.HangAfter;
  g_report.utf8 = contents.Utf8;

  HWND top =
      CreateWindowExW(0, kWindowClass, Wide(contents.Title).c_str(),
                      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                      CW_USEDEFAULT, 560, 420, nullptr, nullptr, instance, nullptr);
  if (!top) return false;
  TopLevelOpened();
  g_report.top_level = top;
  const TPracticeFonts& fonts = PracticeFonts();
  // The report begins close below the title, as in the system's window: the instruction
  // picture of the window's top shows both.
  AddControl(top, "Static",
             "The data of this practice report (Page Down on the scroll bar shows the next page):",
             SS_LEFT, 12, 8, 520, 16, -1, fonts.Text);
  HWND panel = CreateWindowExA(WS_EX_CLIENTEDGE, kPanelClass, "", WS_CHILD | WS_VISIBLE, 12, 30,
                               520, 300, top, nullptr, instance, nullptr);
  if (panel) {
    g_report.report = CreateWindowExW(
        0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 4, 4, 488, 288, panel,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(100)), instance, nullptr);
    if (g_report.report)
      SendMessageW(g_report.report, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Report), FALSE);
    g_report.scroll_bar =
        AddControl(panel, "ScrollBar", "", SBS_VERT | WS_TABSTOP, 498, 0, 18, 296, 101, fonts.Text);
  }
  AddControl(top, "Button", "Close", BS_PUSHBUTTON | WS_TABSTOP, 432, 344, 100, 26, IDCANCEL,
             fonts.Text);
  if (!g_report.report || !g_report.scroll_bar) {
    DestroyWindow(top);
    return false;
  }
  ShowPage(0);
  ShowWindow(top, show);
  UpdateWindow(top);
  SetFocus(g_report.scroll_bar);
  return true;
}

}  // namespace vestrel
