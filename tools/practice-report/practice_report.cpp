// practice-report.exe: a stand-in for the system's error report window, to practise capturing a
// report without making anything fail, and for the end-to-end tests.
//
//   practice-report [--title TEXT] [--report FILE] [--lines-per-page N]
//                   [--line-break crlf|cr|lf|mixed] [--close-after N]
//
// The window is laid out like the system's dialog: a few static texts and an inner panel that
// holds the report control (a "Static" showing one page of the report) and a vertical
// "ScrollBar"; so the report control lies two levels below the top-level window. Page Down on
// the scroll bar shows the next page; the last page stays.
//
//   --title          window title (default "Error Report Contents")
//   --report         the report text (any line breaks); default a built-in sample report
//   --lines-per-page lines shown per page (default 12)
//   --line-break     breaks between the lines of a page; "mixed" takes CR LF, lone CR and lone
//                    LF page by page and ends every fourth page with a break (default crlf)
//   --close-after    close the window at a Page Down on page N (default 0: never)
//
// Exit status: 0 when the window was closed, 1 when it could not be shown (no display, unreadable
// report), 2 for bad options.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vestrel {
namespace {

constexpr char kWindowClass[] = "VestrelPracticeReport";
constexpr char kPanelClass[] = "VestrelPracticeReportPanel";

struct Options {
  std::string title = "Error Report Contents";
  std::string report_file;
  int lines_per_page = 12;
  std::string line_break = "crlf";
  int close_after = 0;
};

// What the window shows and where it stands.
struct Practice {
  std::vector<std::string> pages;
  size_t shown = 0;
  int close_after = 0;
  HWND top_level = nullptr;
  HWND report = nullptr;
  HWND scroll_bar = nullptr;
};

Practice g_practice;

std::string SampleReport() {
  std::ostringstream text;
  text << "Exception Information\r\n"
          "Code: 0xc0000005    Flags: 0x00000000\r\n"
          "Record: 0x0000000000000000    Address: 0x0000000000401a2b\r\n"
          "\r\n"
          "System Information\r\n"
          "Windows version: 6.1 (build 7601)\r\n"
          "Processors: 2    Memory: 4096 MB\r\n"
          "\r\n"
          "Module 1\r\n"
          "practice-report.exe\r\n"
          "Image base: 0x0000000000400000    Image size: 0x00040000\r\n"
          "\r\n"
          "Thread 0\r\n";
  for (int frame = 0; frame < 30; ++frame) {
    char line[96];
    std::snprintf(line, sizeof line, "Frame %02d: 0x%016llx  0x%016llx  0x%016llx\r\n", frame,
                  0x401000ULL + frame * 0x1c3ULL, 0x22fe00ULL - frame * 0x40ULL,
                  0x7ff0000ULL + frame * 0x11ULL);
    text << line;
  }
  text << "\r\nThis is a practice report: nothing has failed.\r\n";
  return text.str();
}

// Lines of text; CR LF, lone CR and lone LF each end one line, a final break adds no line.
std::vector<std::string> ReportLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n')
      ++i;
    lines.push_back(text.substr(start, i - start));
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

std::vector<std::string> MakePages(const std::vector<std::string>& lines, const Options& options) {
  const char* const mixed[] = {"\r\n", "\r", "\n"};
  std::vector<std::string> pages;
  for (size_t first = 0; first < lines.size(); first += options.lines_per_page) {
    const size_t number = pages.size();
    const char* line_break = options.line_break == "cr"      ? "\r"
                             : options.line_break == "lf"    ? "\n"
                             : options.line_break == "mixed" ? mixed[number % 3]
                                                             : "\r\n";
    std::string page;
    for (size_t i = first; i < lines.size() && i < first + options.lines_per_page; ++i) {
      if (i > first) page += line_break;
      page += lines[i];
    }
    if (options.line_break == "mixed" && number % 4 == 3) page += line_break;
    pages.push_back(std::move(page));
  }
  if (pages.empty()) pages.emplace_back();
  return pages;
}

void UpdateScrollBar() {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = static_cast<int>(g_practice.pages.size()) - 1;
  info.nPage = 1;
  info.nPos = static_cast<int>(g_practice.shown);
  SetScrollInfo(g_practice.scroll_bar, SB_CTL, &info, TRUE);
}

void ShowPage(size_t index) {
  g_practice.shown = index;
  SetWindowTextA(g_practice.report, g_practice.pages[index].c_str());
  UpdateScrollBar();
}

void Scroll(int request, int thumb) {
  const size_t last = g_practice.pages.size() - 1;
  size_t target = g_practice.shown;
  switch (request) {
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      if (g_practice.close_after > 0 &&
          g_practice.shown + 1 >= static_cast<size_t>(g_practice.close_after)) {
        // Closed while someone reads the report: the window and its controls go at once.
        DestroyWindow(g_practice.top_level);
        return;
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
  if (target != g_practice.shown) ShowPage(target);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_VSCROLL) {
    Scroll(LOWORD(wparam), static_cast<short>(HIWORD(wparam)));
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK TopLevelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

HWND AddControl(HWND parent, const char* window_class, const char* text, DWORD style, int x, int y,
                int width, int height, int id, HFONT font) {
  HWND control = CreateWindowExA(0, window_class, text, WS_CHILD | WS_VISIBLE | style, x, y, width,
                                 height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

bool RegisterClasses(HINSTANCE instance) {
  WNDCLASSA top = {};
  top.lpfnWndProc = TopLevelProc;
  top.hInstance = instance;
  top.hCursor = LoadCursor(nullptr, IDC_ARROW);
  top.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  top.lpszClassName = kWindowClass;
  WNDCLASSA panel = top;
  panel.lpfnWndProc = PanelProc;
  panel.lpszClassName = kPanelClass;
  return RegisterClassA(&top) && RegisterClassA(&panel);
}

bool CreateReportWindow(HINSTANCE instance, const std::string& title) {
  HWND top = CreateWindowExA(
      0, kWindowClass, title.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      CW_USEDEFAULT, CW_USEDEFAULT, 560, 460, nullptr, nullptr, instance, nullptr);
  if (!top) return false;
  g_practice.top_level = top;
  auto gui_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  auto fixed_font = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  AddControl(top, "Static",
             "This window stands in for an error report, so that you can practise capturing "
             "one. Nothing has failed.",
             SS_LEFT, 12, 10, 520, 32, -1, gui_font);
  AddControl(top, "Static",
             "The report (Page Down on the scroll bar shows the next page):", SS_LEFT, 12, 48, 520,
             18, -1, gui_font);
  HWND panel = CreateWindowExA(WS_EX_CLIENTEDGE, kPanelClass, "", WS_CHILD | WS_VISIBLE, 12, 70,
                               520, 300, top, nullptr, instance, nullptr);
  if (!panel) return false;
  g_practice.report =
      AddControl(panel, "Static", "", SS_LEFT | SS_NOPREFIX, 4, 4, 488, 288, 100, fixed_font);
  g_practice.scroll_bar =
      AddControl(panel, "ScrollBar", "", SBS_VERT | WS_TABSTOP, 498, 0, 18, 296, 101, gui_font);
  AddControl(top, "Button", "Close", BS_PUSHBUTTON | WS_TABSTOP, 432, 384, 100, 26, IDCANCEL,
             gui_font);
  if (!g_practice.report || !g_practice.scroll_bar) return false;
  ShowPage(0);
  return true;
}

bool ParseCount(const char* text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 0 || parsed > 1000000) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (option == "--title") {
      options.title = value;
    } else if (option == "--report") {
      options.report_file = value;
    } else if (option == "--lines-per-page") {
      if (!ParseCount(value, options.lines_per_page) || options.lines_per_page < 1) return false;
    } else if (option == "--line-break") {
      options.line_break = value;
      if (options.line_break != "crlf" && options.line_break != "cr" &&
          options.line_break != "lf" && options.line_break != "mixed")
        return false;
    } else if (option == "--close-after") {
      if (!ParseCount(value, options.close_after)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

int Run(HINSTANCE instance, int argc, char** argv, int show) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: practice-report [--title TEXT] [--report FILE] [--lines-per-page N] "
                 "[--line-break crlf|cr|lf|mixed] [--close-after N]\n");
    return 2;
  }
  std::string report = SampleReport();
  if (!options.report_file.empty() && !ReadFile(options.report_file, report)) {
    std::fprintf(stderr, "practice-report: cannot read %s\n", options.report_file.c_str());
    return 1;
  }
  g_practice.pages = MakePages(ReportLines(report), options);
  g_practice.close_after = options.close_after;

  if (!RegisterClasses(instance) || !CreateReportWindow(instance, options.title)) {
    // Without a display there is no window to wait on: fail instead.
    std::fprintf(stderr, "practice-report: cannot create the window (is there a display?)\n");
    if (g_practice.top_level) DestroyWindow(g_practice.top_level);
    return 1;
  }
  ShowWindow(g_practice.top_level, show);
  UpdateWindow(g_practice.top_level);
  SetFocus(g_practice.scroll_bar);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

}  // namespace
}  // namespace vestrel

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return vestrel::Run(instance, __argc, __argv, show);
}
