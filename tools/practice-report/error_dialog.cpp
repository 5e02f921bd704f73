#include "error_dialog.h"

#include <utility>

#include "practice_controls.h"

namespace vestrel {

namespace {

constexpr char kDialogClass[] = "VestrelPracticeErrorDialog";
constexpr char kPageClass[] = "VestrelPracticeErrorDialogPage";

constexpr int kWidth = 440;
constexpr int kHeight = 244;
constexpr int kHeaderHeight = 56;  // the white band at the top of each page

// Controls with these ids and above sit on the white band.
constexpr int kFirstHeaderId = 300;
constexpr int kReportDataLinkId = 200;     // the invitation's: on to the details page
constexpr int kTechnicalInfoLinkId = 201;  // the details page's: the report contents window

struct TDialog {
  HWND window = nullptr;
  HWND invitation = nullptr;
  HWND details = nullptr;
  std::function<void()> open_contents;
};

TDialog g_dialog;

HWND AddHeader(HWND page, const char* heading, const char* line) {
  const TPracticeFonts& fonts = PracticeFonts();
  AddControl(page, "Static", heading, SS_LEFT | SS_NOPREFIX, 12, 10, 416, 16, kFirstHeaderId,
             fonts.Bold);
  AddControl(page, "Static", line, SS_LEFT | SS_NOPREFIX, 12, 30, 416, 16, kFirstHeaderId + 1,
             fonts.Text);
  return AddControl(page, "Static", "", SS_ETCHEDHORZ, 0, kHeaderHeight, kWidth, 2, -1, fonts.Text);
}

void AddButtonRow(HWND page, std::initializer_list<std::pair<const char*, int>> buttons) {
  AddControl(page, "Static", "", SS_ETCHEDHORZ, 0, 196, kWidth, 2, -1, PracticeFonts().Text);
  int x = kWidth - 16 - 100 * static_cast<int>(buttons.size()) -
          8 * (static_cast<int>(buttons.size()) - 1);
  for (const auto& [text, id] : buttons) {
    AddControl(page, "Button", text, BS_PUSHBUTTON | WS_TABSTOP, x, 208, 100, 24, id,
               PracticeFonts().Text);
    x += 108;
  }
}

HWND CreatePage(HWND dialog) {
  return CreateWindowExA(WS_EX_CONTROLPARENT, kPageClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                         kWidth, kHeight, dialog, nullptr, GetModuleHandleA(nullptr), nullptr);
}

HWND CreateInvitationPage(HWND dialog) {
  HWND page = CreatePage(dialog);
  if (!page) return nullptr;
  const TPracticeFonts& fonts = PracticeFonts();
  AddHeader(page, "practice-report.exe has met a problem and has to close.",
            "This is a practice dialog: nothing has failed.");
  AddControl(page, "Static", "If you were working on something, unsaved changes may be lost.",
             SS_LEFT | SS_NOPREFIX, 12, 68, 416, 16, -1, fonts.Text);
  AddControl(page, "Static", "Tell the program's makers about this problem.", SS_LEFT | SS_NOPREFIX,
             12, 94, 416, 16, -1, fonts.Bold);
  AddControl(page, "Static",
             "A report of the fault has been prepared. Sending it helps to improve the "
             "program; it is handled as confidential and carries no name.",
             SS_LEFT | SS_NOPREFIX, 12, 112, 416, 30, -1, fonts.Text);
  AddTextLine(
      page, 12, 152, 416,
      {{"To see what data this report contains, "}, {"click here", kReportDataLinkId}, {"."}});
  AddButtonRow(page, {{"Send Report", IDOK}, {"Don't Send", IDCANCEL}});
  return page;
}

HWND CreateDetailsPage(HWND dialog) {
  HWND page = CreatePage(dialog);
  if (!page) return nullptr;
  const TPracticeFonts& fonts = PracticeFonts();
  AddHeader(page, "Error report details", "What the prepared report says about the fault.");
  AddControl(page, "Button", "Fault", BS_GROUPBOX, 12, 64, 416, 78, -1, fonts.Text);
  const char* const summary[] = {
      "Program: practice-report.exe    Version: 1.0.0.0",
      "Module: practice-report.exe    Offset: 0x00001a2b",
      "Code: 0xc0000005    Address: 0x0000000000401a2b",
  };
  for (int i = 0; i < 3; ++i)
    AddControl(page, "Static", summary[i], SS_LEFT | SS_NOPREFIX, 24, 82 + 18 * i, 392, 16, -1,
               fonts.Text);
  AddTextLine(
      page, 12, 152, 416,
      {{"For technical details of the report, "}, {"click here", kTechnicalInfoLinkId}, {"."}});
  // Far enough below the link's line that the main window, which shows only the upper 25
  // rows of the picture of these two lines, cuts cleanly between them.
  AddControl(page, "Static", "The report is sent only when you choose to send it.",
             SS_LEFT | SS_NOPREFIX, 12, 176, 416, 16, -1, fonts.Text);
  AddButtonRow(page, {{"Close", IDCANCEL}});
  return page;
}

void ShowPage(TDialogPage page) {
  const bool details = page == TDialogPage::Details;
  if (details && !g_dialog.details) g_dialog.details = CreateDetailsPage(g_dialog.window);
  HWND shown = details ? g_dialog.details : g_dialog.invitation;
  HWND hidden = details ? g_dialog.invitation : g_dialog.details;
  if (hidden) ShowWindow(hidden, SW_HIDE);
  if (shown) ShowWindow(shown, SW_SHOW);
}

LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) >= kFirstHeaderId) {
        SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_ERASEBKGND: {
      RECT band = {0, 0, kWidth, kHeaderHeight};
      RECT rest = {0, kHeaderHeight, kWidth, kHeight};
      auto dc = reinterpret_cast<HDC>(wparam);
      FillRect(dc, &band, GetSysColorBrush(COLOR_WINDOW));
      FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kReportDataLinkId:
          ShowPage(TDialogPage::Details);
          return 0;
        case kTechnicalInfoLinkId:
          if (g_dialog.open_contents) g_dialog.open_contents();
          return 0;
        case IDOK:
        case IDCANCEL:
          DestroyWindow(g_dialog.window);
          return 0;
      }
      return 0;
  }
  return DefWindowProcA(page, message, wparam, lparam);
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    g_dialog = TDialog{};
    TopLevelClosed();
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterDialogClasses(HINSTANCE instance) {
  WNDCLASSA dialog = {};
  dialog.lpfnWndProc = DialogProc;
  dialog.hInstance = instance;
  dialog.hCursor = LoadCursor(nullptr, IDC_ARROW);
  dialog.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  dialog.lpszClassName = kDialogClass;
  WNDCLASSA page = dialog;
  page.lpfnWndProc = PageProc;
  page.lpszClassName = kPageClass;
  return RegisterClassA(&dialog) && RegisterClassA(&page);
}

}  // namespace

bool ShowErrorDialog(HINSTANCE instance, TDialogPage page, std::function<void()> open_contents,
                     int show) {
  if (!RegisterDialogClasses(instance)) return false;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  RECT outer = {0, 0, kWidth, kHeight};
  AdjustWindowRect(&outer, style, FALSE);
  HWND window = CreateWindowExA(WS_EX_CONTROLPARENT, kDialogClass, "practice-report.exe", style,
                                CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                                outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  if (!window) return false;
  TopLevelOpened();
  g_dialog.window = window;
  g_dialog.open_contents = std::move(open_contents);
  g_dialog.invitation = CreateInvitationPage(window);
  ShowPage(page);
  if (!g_dialog.invitation || (page == TDialogPage::Details && !g_dialog.details)) {
    DestroyWindow(window);
    return false;
  }
  ShowWindow(window, show);
  UpdateWindow(window);
  return true;
}

}  // namespace vestrel
