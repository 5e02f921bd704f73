#include "app/win32/main_window.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/picture_scaling.h"
#include "app/report_pick.h"
#include "app/win32/elevated_restart_win32.h"
#include "app/win32/save_dialog.h"
#include "app/win32/test_thread.h"
#include "app/win32/window_finder.h"
#include "platform/application.h"
#include "platform/screen.h"
#include "platform/unicode_text.h"
#include "platform/user_folders.h"
#include "platform/window_system.h"
#include "settings/settings_file.h"

namespace vestrel {

namespace {

// The resource number of the program's icon (resources/vestrel.rc).
constexpr int kIconResource = 1;
constexpr int kFirstControlId = 100;
constexpr wchar_t kMainWindowClassW[] = L"VestrelMainWindow";
// Sent when the window's density changes (Windows 8.1 and later; the build targets Windows 7).
constexpr UINT kDpiChangedMessage = 0x02E0;

// The next portion of the memo's text (the harvest worker's end is kHarvestEndMessage).
constexpr UINT kMemoPortionMessage = WM_APP + 2;
constexpr UINT_PTR kProgressTimer = 1;
// While a harvest runs, the memo takes the new pages and the status line the progress this
// often (TMemoFiller repaints the memo less often still).
constexpr UINT kProgressTimerMs = 100;

// The controls a harvest leaves without input.
constexpr const char* kIdleOnlyControls[] = {"Button1", "RepEdit",      "RepStartEdit",
                                             "Label8",  "DefaultsLink", "WindowFinder"};

// The standard window class and styles behind each kind of control.
struct TKindClass {
  const char* ClassName;
  DWORD Style;
  DWORD ExStyle;
};

const TKindClass& ClassOf(TControlKind kind) {
  static const std::map<TControlKind, TKindClass> classes = {
      // Without SS_NOPREFIX where the text has an access key (see CreateControl).
      {TControlKind::Label, {"Static", 0, 0}},
      {TControlKind::LinkLabel, {"Static", SS_NOTIFY | SS_LEFTNOWORDWRAP, 0}},
      {TControlKind::Edit, {"Edit", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE}},
      {TControlKind::ReadOnlyEdit,
       {"Edit", WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE}},
      // A multi-line edit wraps words unless it scrolls horizontally.
      {TControlKind::Memo,
       {"Edit",
        WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
        WS_EX_CLIENTEDGE}},
      {TControlKind::Button, {"Button", WS_TABSTOP | BS_PUSHBUTTON, 0}},
      // Its controls lie inside it; Tab goes into it.
      {TControlKind::GroupBox, {"Button", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT}},
      {TControlKind::Bevel, {"Static", SS_ETCHEDHORZ, 0}},
      {TControlKind::ImageFrame, {kPanelClass, WS_CLIPCHILDREN, 0}},
      {TControlKind::Image, {kImageClass, 0, 0}},
  };
  return classes.at(kind);
}

DWORD LabelAlignment(const TControlRow& row) {
  if (!row.WordWrap) return SS_LEFTNOWORDWRAP;
  return row.Align == TTextAlign::Right ? SS_RIGHT : SS_LEFT;
}

// The controls' texts are Unicode; the program keeps them in UTF-8.
std::u16string Wide(const std::string& text) {
  return Utf8ToUtf16(text);
}

const wchar_t* WideChars(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(text.data()),
                     copied > 0 ? static_cast<size_t>(std::min(copied, length)) : 0);
}

void SetControlText(HWND window, const std::string& text) {
  SetWindowTextW(window, WideChars(Wide(text)));
}

// Edits and the memo are Unicode windows, so that they hold any character.
bool IsTextKind(TControlKind kind) {
  return kind == TControlKind::Edit || kind == TControlKind::ReadOnlyEdit ||
         kind == TControlKind::Memo;
}

RECT ToRect(const TRect& rect) {
  return RECT{rect.Left, rect.Top, rect.Right, rect.Bottom};
}

template <typename Function>
Function SystemFunction(const char* module, const char* name) {
  HMODULE loaded = GetModuleHandleA(module);
  if (!loaded) loaded = LoadLibraryA(module);
  return loaded ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(loaded, name)))
                : nullptr;
}

// The density the window is shown at (WindowDpiFrom). The calls are looked up at run time, as
// Windows 7 lacks them.
int32_t WindowDpi(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  static const auto get_dpi_for_window =
      SystemFunction<TGetDpiForWindow>("user32.dll", "GetDpiForWindow");
  static const auto get_dpi_for_monitor =
      SystemFunction<TGetDpiForMonitor>("shcore.dll", "GetDpiForMonitor");
  const UINT window_dpi = get_dpi_for_window ? get_dpi_for_window(window) : 0;
  UINT monitor_dpi = 0;
  if (window_dpi == 0 && get_dpi_for_monitor) {
    UINT x = 0, y = 0;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (monitor && SUCCEEDED(get_dpi_for_monitor(monitor, kEffectiveDpi, &x, &y))) monitor_dpi = y;
  }
  int system_dpi = 0;
  if (window_dpi == 0 && monitor_dpi == 0) {
    if (HDC dc = GetDC(nullptr)) {
      system_dpi = GetDeviceCaps(dc, LOGPIXELSY);
      ReleaseDC(nullptr, dc);
    }
  }
  return WindowDpiFrom(window_dpi, monitor_dpi, system_dpi);
}

bool IsSearchEdit(HWND control, HWND rep_edit, HWND rep_start_edit) {
  return control && (control == rep_edit || control == rep_start_edit);
}

char Lower(WPARAM character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : static_cast<char>(character);
}

}  // namespace

TMainWindow::TMainWindow(HINSTANCE instance)
    : instance_(instance), memo_filler_(kMemoPortionMessage) {
  frame_look_.Outer = TBevelCut::Lowered;
  frame_look_.Inner = TBevelCut::Raised;
  frame_look_.BorderWidth = kImageFrameInset - 2;
}

TMainWindow::~TMainWindow() {
  if (worker_) worker_->Stop();
  if (window_) DestroyWindow(window_);
}

bool TMainWindow::Create() {
  // A Unicode window, so that typed characters of any script reach the edits unchanged.
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance_;
  window_class.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kMainWindowClassW;
  // Registered once per process (tests make several windows).
  WNDCLASSW existing;
  const bool registered =
      GetClassInfoW(instance_, kMainWindowClassW, &existing) || RegisterClassW(&window_class) != 0;
  if (!registered || !RegisterControlClasses(instance_) || !RegisterWindowFinderClass(instance_) ||
      !TScrollBox::RegisterClass(instance_))
    return false;

  form_ = std::make_unique<TForm3>(*this, SystemWindows(), SystemScreen(), StartTestThread);
  settings_ = std::make_unique<TSettingsKeeper>(SettingsFilePath(AppDataFolder()));
  form_->UseSettings(*settings_);
  form_->Capture().SetHarvestStarter(
      [this](std::shared_ptr<THarvestRun> run) { StartHarvest(std::move(run)); });
  form_->Capture().SetDoubleClickMs(GetDoubleClickTime());
  form_->SetElevatedRestarter([this](const std::string& title, const std::string& start) {
    return RestartElevated(window_, kMainWindowClassW, title, start);
  });

  // System menu and minimise box, no maximise box; a sizeable border.
  const DWORD style =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;
  CreateWindowExW(WS_EX_CONTROLPARENT, kMainWindowClassW, WideChars(Wide(kFormCaption)), style, 0,
                  0, kFormWidth, kFormHeight, nullptr, nullptr, instance_, this);
  // Without a display there is no window: the caller ends instead of waiting for nothing.
  if (!window_) return false;
  // The design at the density of the monitor the window starts on.
  dpi_ = WindowDpi(window_);
  if (dpi_ != kDesignDpi) {
    const TPoint size = FormSizeAt(dpi_);
    SetWindowPos(window_, nullptr, 0, 0, size.X, size.Y,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!CreateControls()) return false;
  worker_ = std::make_unique<THarvestWorker>(window_, kHarvestEndMessage);
  memo_filler_.Attach(window_, Control("Memo1"));
  LayOut();
  RunCommand(&TForm3::FormCreate);
  ShowPictures();
  // Access-key underlines and focus rectangles as the system's keyboard-cue setting says: hidden
  // until the keyboard is used when it is off, as in a dialog.
  BOOL cues = TRUE;
  if (SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0) && !cues)
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL | UISF_HIDEFOCUS),
                 0);
  return true;
}

void TMainWindow::Show(int show) {
  ShowWindow(window_, show);
  UpdateWindow(window_);
}

void TMainWindow::ShowCommandLineTexts(const std::optional<std::string>& title,
                                       const std::optional<std::string>& start) {
  if (title) SetRepEditText(*title);
  if (start) SetRepStartEditText(*start);
}

bool TMainWindow::CreateControls() {
  HFONT form_font = FontOf(kFormFont);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(form_font), FALSE);

  frame_look_.BorderWidth = ImageFrameInsetAt(dpi_) - 2;
  if (!status_line_.Create(window_, instance_, kStatusLinkId) ||
      !scroll_box_.Create(window_, instance_))
    return false;
  SetStatusFonts();
  const TPoint content = ContentSizeAt(dpi_);
  scroll_box_.SetDpi(dpi_);
  content_ = CreatePanel(scroll_box_.Handle(), instance_, content_look_, 0, WS_EX_CONTROLPARENT,
                         RECT{0, 0, content.X, content.Y});
  if (!content_) return false;

  int id = kFirstControlId;
  for (const TControlRow& row : MainFormControls()) {
    HWND control = CreateControl(row, id++);
    if (!control) return false;
    controls_[row.Name] = control;
  }
  scroll_box_.SetContent(content_, content);
  // The status line after the scroll box's controls, for Tab as on the screen.
  SetWindowPos(status_line_.Panel(), HWND_BOTTOM, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

RECT TMainWindow::PlacedBounds(const TControlRow& row) {
  RECT bounds = ToRect(ControlBoundsAt(row, dpi_));
  if (bounds.right == bounds.left && bounds.bottom == bounds.top) {
    const SIZE size = MeasureText(FontOf(row.Font), row.Text);
    bounds.right = bounds.left + size.cx;
    bounds.bottom = bounds.top + size.cy;
  } else if (row.Kind == TControlKind::Label && row.WordWrap) {
    // Scaled line heights round on their own: a wrapped label grows by the pixel its last
    // line may need rather than cut it.
    const SIZE size = MeasureWrappedText(FontOf(row.Font), row.Text, bounds.right - bounds.left);
    bounds.bottom = std::max(bounds.bottom, bounds.top + size.cy);
  }
  return bounds;
}

HWND TMainWindow::CreateControl(const TControlRow& row, int id) {
  HWND parent = row.Parent ? Control(row.Parent) : content_;
  HFONT font = FontOf(row.Font);
  const RECT bounds = PlacedBounds(row);

  HWND control = nullptr;
  if (row.Kind == TControlKind::ImageFrame) {
    control = CreatePanel(parent, instance_, frame_look_, 0, 0, bounds);
  } else if (row.Kind == TControlKind::Image) {
    TBitmap* bitmap = BitmapOf(row.Name);
    if (bitmap) control = CreateImageControl(parent, instance_, *bitmap, bounds);
  } else if (row.Kind == TControlKind::WindowFinder) {
    TWindowFinderEvents events;
    events.Hover = [this](HWnd under) { OnFinderHover(under); };
    events.Pick = [this](HWnd wnd) { OnFinderPick(wnd); };
    events.Cancel = [this] { OnFinderCancel(); };
    control = CreateWindowFinder(parent, instance_, bounds, row.Text, std::move(events));
  } else {
    const TKindClass& kind = ClassOf(row.Kind);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.Style;
    if (row.Kind == TControlKind::Label) style |= LabelAlignment(row);
    if ((row.Kind == TControlKind::Label || row.Kind == TControlKind::LinkLabel) &&
        !AccessKey(row.Text))
      style |= SS_NOPREFIX;
    if (!row.Enabled) style |= WS_DISABLED;
    const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    if (IsTextKind(row.Kind)) {
      control = CreateWindowExW(kind.ExStyle, WideChars(Wide(kind.ClassName)),
                                WideChars(Wide(row.Text)), style, bounds.left, bounds.top, width,
                                height, parent, menu, instance_, nullptr);
    } else {
      control = CreateWindowExA(kind.ExStyle, kind.ClassName, row.Text, style, bounds.left,
                                bounds.top, width, height, parent, menu, instance_, nullptr);
    }
  }
  if (!control) return nullptr;
  // Every control carries its row's number, frames and images too, so that others can tell
  // them apart.
  SetWindowLongPtrW(control, GWLP_ID, id);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  switch (row.Kind) {
    case TControlKind::Memo:
      SendMessageA(control, EM_SETLIMITTEXT, 0, 0);  // as much text as the control can hold
      break;
    case TControlKind::GroupBox:
      ForwardNotifications(control);
      break;
    case TControlKind::LinkLabel:
      UseHandCursor(control);
      break;
    default:
      break;
  }
  return control;
}

TBitmap* TMainWindow::BitmapOf(const char* image_name) {
  if (std::strcmp(image_name, "SShot") == 0) return &form_->SShot();
  if (std::strcmp(image_name, "ImagePre1") == 0) return &form_->ImagePre1();
  if (std::strcmp(image_name, "ImagePre2") == 0) return &form_->ImagePre2();
  return nullptr;
}

HWND TMainWindow::Control(const char* name) const {
  auto found = controls_.find(name);
  return found != controls_.end() ? found->second : nullptr;
}

void TMainWindow::LayOut() {
  if (!status_line_.Panel() || !scroll_box_.Handle()) return;
  RECT client;
  GetClientRect(window_, &client);
  const TClientLayout layout = LayOutClient({client.right, client.bottom}, dpi_);
  for (const auto& [window, rect] : {std::pair{scroll_box_.Handle(), layout.ScrollBox},
                                     std::pair{status_line_.Panel(), layout.CreditPanel}}) {
    SetWindowPos(window, nullptr, rect.Left, rect.Top, rect.Width(), rect.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  status_line_.LayOut();
}

void TMainWindow::SetStatusFonts() {
  status_line_.SetFonts(FontOf(kCreditFont), FontOf(kStatusCompactFont), FontOf(kStatusLinkFont),
                        dpi_);
}

void TMainWindow::ChangeDpi(int32_t dpi, const RECT& suggested) {
  if (dpi <= 0 || !content_) return;
  dpi_ = dpi;
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(kFormFont)), FALSE);
  SetStatusFonts();
  frame_look_.BorderWidth = ImageFrameInsetAt(dpi_) - 2;
  const TPoint content = ContentSizeAt(dpi_);
  SetWindowPos(content_, nullptr, 0, 0, content.X, content.Y,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Parents before their controls, as the table lists them.
  for (const TControlRow& row : MainFormControls()) {
    HWND control = Control(row.Name);
    if (!control) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row.Font)), FALSE);
    const RECT bounds = PlacedBounds(row);
    SetWindowPos(control, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowPictures();
  scroll_box_.SetDpi(dpi_);
  scroll_box_.SetContent(content_, content);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TMainWindow::ShowPictures() {
  for (const char* name : {"ImagePre1", "ImagePre2", "SShot"}) {
    HWND image = Control(name);
    TBitmap* picture = BitmapOf(name);
    if (!image || !picture) continue;
    if (dpi_ == kDesignDpi) {
      scaled_pictures_.erase(name);
      SetImageBitmap(image, *picture);
      continue;
    }
    auto& scaled = scaled_pictures_[name];
    if (!scaled) scaled = std::make_unique<TBitmap>();
    ScalePicture(*picture, ScaleToDpi(picture->GetWidth(), dpi_),
                 ScaleToDpi(picture->GetHeight(), dpi_), *scaled);
    SetImageBitmap(image, *scaled);
  }
}

LRESULT CALLBACK TMainWindow::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<TMainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->controls_.clear();
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT TMainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      LayOut();
      return 0;
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnControlColor(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_NEXTDLGCTL:
      // Sent for Tab and access keys by the dialog manager, by a multi-line edit for Tab, and
      // by anyone who moves the focus like a dialog.
      if (LOWORD(lparam)) {
        FocusAsDialog(reinterpret_cast<HWND>(wparam));
      } else {
        MoveFocus(wparam != 0);
      }
      return 0;
    case WM_GETMINMAXINFO: {
      // Never smaller than the commands and a row of controls above the status line.
      const TPoint least = MinClientSizeAt(dpi_);
      RECT outer{0, 0, least.X, least.Y};
      AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, outer.right - outer.left);
      info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, outer.bottom - outer.top);
      return 0;
    }
    case WM_DRAWITEM:
      if (status_line_.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
      break;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) saved_focus_ = focus;
      } else {
        HWND focus = saved_focus_ && IsWindow(saved_focus_) && IsWindowEnabled(saved_focus_)
                         ? saved_focus_
                         : Control(TabOrder().front()->Name);
        if (focus) SetFocus(focus);
      }
      return 0;
    case kDpiChangedMessage:
      ChangeDpi(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case kHarvestEndMessage:
      OnHarvestEnd();
      return 0;
    case kMemoPortionMessage:
      memo_filler_.AddPortion();
      return 0;
    case WM_TIMER:
      if (wparam == kProgressTimer) {
        // The worker's end message may be lost (a full message queue): the timer sees the end.
        if (worker_->Ended()) {
          OnHarvestEnd();
          return 0;
        }
        form_->Capture().ShowHarvestProgress();
        memo_filler_.Tick();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Not from under the Save dialog, which still uses the window and the form: once it is
      // done.
      if (in_save_dialog_) {
        close_pending_ = true;
        return 0;
      }
      // No thread may go on sending to the report window: the harvest ends (within one
      // message's limit) before the window goes.
      if (worker_) worker_->Stop();
      RunCommand(&TForm3::FormClose);
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void TMainWindow::OnCommand(HWND control, WORD code) {
  // Buttons report BN_CLICKED, the link STN_CLICKED (both 0). A disabled button is not a
  // command even when someone sends it a click.
  if (!control || code != BN_CLICKED || !IsWindowEnabled(control)) return;
  if (control == Control("Button1")) {
    RunCommand(&TForm3::Button1Click);
  } else if (control == Control("GrabBtn")) {
    RunCommand(&TForm3::GrabBtnClick);
  } else if (control == Control("CopyBtn")) {
    RunCommand(&TForm3::CopyBtnClick);
  } else if (control == Control("Label8")) {
    RunCommand(&TForm3::Label8Click);
  } else if (control == status_line_.Link()) {
    const TStatusAction action = status_line_.Action();
    RunCommand([action](TForm3& form) { form.StatusLinkClick(action); });
  } else if (control == Control("SaveBtn")) {
    RunCommand(&TForm3::SaveBtnClick);
  } else if (control == Control("DefaultsLink")) {
    RunCommand(&TForm3::DefaultsLinkClick);
  }
}

LRESULT TMainWindow::OnControlColor(HDC dc, HWND control) {
  // Labels, read-only edits and the memo: on the button face; the link in its colour.
  const bool link = control == Control("Label8") || control == Control("DefaultsLink");
  SetTextColor(dc, link ? kLinkColor : GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void TMainWindow::MoveFocus(bool previous) {
  HWND next = GetNextDlgTabItem(window_, GetFocus(), previous);
  if (next) FocusAsDialog(next);
}

void TMainWindow::FocusAsDialog(HWND control) {
  if (!control) return;
  SetFocus(control);
  // As a dialog does: what is typed next replaces the edit's text rather than joining it.
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessageW(control, EM_SETSEL, 0, -1);
}

bool TMainWindow::PressUndo(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != 'Z' || GetKeyState(VK_CONTROL) >= 0 ||
      GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0)
    return false;
  if (IsSearchEdit(GetFocus(), Control("RepEdit"), Control("RepStartEdit")) ||
      !form_->Capture().CanUndo())
    return false;
  RunCommand(&TForm3::UndoKey);
  return true;
}

bool TMainWindow::TranslateDialogKeys(MSG& message) {
  if (!window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  // Esc cancels a harvest, wherever the focus is in the window.
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && form_->Harvesting()) {
    form_->CancelKey();
    return true;
  }
  ShowKeyboardCues(message);
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && PressEnter(GetFocus()))
    return true;
  if (PressUndo(message)) return true;
  // The link's access key stands in its hint label, which the dialog manager would take as the
  // caption of the next control: the key clicks the link instead.
  if (message.message == WM_SYSCHAR &&
      Lower(message.wParam) == AccessKey(FindControlSpec("Label7")->Text)) {
    OnCommand(Control("Label8"), STN_CLICKED);
    return true;
  }
  // The dialog manager would only move the focus for a static control's key: it clicks.
  if (message.message == WM_SYSCHAR &&
      Lower(message.wParam) == AccessKey(FindControlSpec("DefaultsLink")->Text)) {
    OnCommand(Control("DefaultsLink"), STN_CLICKED);
    return true;
  }
  // Ctrl+S saves, wherever the focus is, when Save can be pressed.
  if (message.message == WM_KEYDOWN && message.wParam == 'S' && GetKeyState(VK_CONTROL) < 0 &&
      GetKeyState(VK_MENU) >= 0) {
    OnCommand(Control("SaveBtn"), BN_CLICKED);
    return true;
  }
  // The other access keys, Tab and the arrows as in a dialog.
  return IsDialogMessageW(window_, &message);
}

void TMainWindow::ShowKeyboardCues(const MSG& message) {
  // Alt shows the access keys; Tab and the arrows show the focus as well.
  WORD shown = 0;
  if (message.message == WM_SYSKEYDOWN) {
    shown = UISF_HIDEACCEL;
  } else if (message.message == WM_KEYDOWN &&
             (message.wParam == VK_TAB ||
              (message.wParam >= VK_LEFT && message.wParam <= VK_DOWN))) {
    shown = UISF_HIDEACCEL | UISF_HIDEFOCUS;
  }
  const auto hidden = static_cast<WORD>(SendMessageW(window_, WM_QUERYUISTATE, 0, 0));
  if (shown & hidden)
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, shown & hidden), 0);
}

bool TMainWindow::PressEnter(HWND focus) {
  if (!focus) return false;
  for (const char* name : {"Button1", "GrabBtn", "CopyBtn", "SaveBtn"}) {
    if (focus == Control(name)) {
      OnCommand(focus, BN_CLICKED);
      return true;
    }
  }
  if (focus == status_line_.Link()) {
    OnCommand(focus, BN_CLICKED);
    return true;
  }
  if (IsSearchEdit(focus, Control("RepEdit"), Control("RepStartEdit"))) {
    OnCommand(Control("Button1"), BN_CLICKED);
    return true;
  }
  return false;
}

void TMainWindow::StartHarvest(std::shared_ptr<THarvestRun> run) {
  memo_filler_.SetStreaming(true);
  worker_->Start(std::move(run));
  SetTimer(window_, kProgressTimer, kProgressTimerMs, nullptr);
}

void TMainWindow::OnHarvestEnd() {
  if (!form_->Harvesting() || !worker_->Ended()) return;
  worker_->Join();
  KillTimer(window_, kProgressTimer);
  memo_filler_.SetStreaming(false);
  form_->Capture().SetHarvestError(worker_->TakeError());
  RunCommand([](TForm3& form) { form.Capture().FinishHarvest(); });
}

void TMainWindow::OnFinderHover(HWnd under) {
  // Over nothing (or over Vestrel) the status line shows its own notice again.
  const std::string hover = HoverText(PickWindow(SystemWindows(), under));
  // While the finder names a window the line is the name's alone: the notice and its link come
  // back when the drag ends.
  if (hover.empty())
    status_line_.Show(status_text_, status_action_);
  else
    status_line_.Show(hover, TStatusAction::None);
}

void TMainWindow::OnFinderPick(HWnd wnd) {
  OnFinderCancel();
  RunCommand([wnd](TForm3& form) { form.PickReport(PickWindow(SystemWindows(), wnd)); });
}

void TMainWindow::OnFinderCancel() {
  SetStatus(status_text_, status_action_);
}

void TMainWindow::FocusChanged(HWND focus) {
  if (focus && content_ && IsChild(content_, focus)) scroll_box_.ScrollInView(focus);
}

void TMainWindow::RunCommand(void (TForm3::*handler)()) {
  HandleEvent([&] { ((*form_).*handler)(); });
}

void TMainWindow::RunCommand(const std::function<void(TForm3&)>& handler) {
  HandleEvent([&] { handler(*form_); });
}

std::string TMainWindow::RepEditText() const {
  return WindowText(Control("RepEdit"));
}

std::string TMainWindow::RepStartEditText() const {
  return WindowText(Control("RepStartEdit"));
}

void TMainWindow::SetTopLevEditText(const std::string& text) {
  SetControlText(Control("TopLevEdit"), text);
}

void TMainWindow::SetStaticWndEditText(const std::string& text) {
  SetControlText(Control("StaticWndEdit"), text);
}

void TMainWindow::SetScrollerEditText(const std::string& text) {
  SetControlText(Control("ScrollerEdit"), text);
}

void TMainWindow::SetGrabBtnEnabled(bool enabled) {
  EnableWindow(Control("GrabBtn"), enabled);
}

void TMainWindow::SetMemo1Text(const std::string& text) {
  memo_filler_.SetText(text);
}

void TMainWindow::AppendMemo1Text(const std::string& text) {
  memo_filler_.Append(text);
}

void TMainWindow::SetStatus(const std::string& text, TStatusAction action) {
  status_text_ = text;
  status_action_ = action;
  status_line_.Show(text, action);
}

void TMainWindow::SetHarvesting(bool harvesting) {
  for (const char* name : kIdleOnlyControls)
    EnableWindow(Control(name), !harvesting);
  const TControlRow* grab = FindControlSpec("GrabBtn");
  SetControlText(Control("GrabBtn"), harvesting ? kCancelCaption : grab ? grab->Text : "");
}

void TMainWindow::SetCopyBtnEnabled(bool enabled) {
  // Save goes with Copy: both need a completed harvest.
  EnableWindow(Control("CopyBtn"), enabled);
  EnableWindow(Control("SaveBtn"), enabled);
}

void TMainWindow::SetRepEditText(const std::string& text) {
  SetControlText(Control("RepEdit"), text);
}

void TMainWindow::SetRepStartEditText(const std::string& text) {
  SetControlText(Control("RepStartEdit"), text);
}

void TMainWindow::CloseWindow() {
  PostMessageW(window_, WM_CLOSE, 0, 0);
}

TRect TMainWindow::BoundsRect() const {
  RECT rect{};
  GetWindowRect(window_, &rect);
  return TRect{rect.left, rect.top, rect.right, rect.bottom};
}

void TMainWindow::SetBoundsRect(const TRect& bounds) {
  SetWindowPos(window_, nullptr, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

TRect TMainWindow::RestoredBoundsRect() const {
  if (!IsIconic(window_) && !IsZoomed(window_)) return BoundsRect();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window_, &placement)) return BoundsRect();
  // The normal place is in work-area coordinates of its monitor: with a task bar at the top or
  // on the left they differ from the screen's.
  RECT rect = placement.rcNormalPosition;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor))
    OffsetRect(&rect, monitor.rcWork.left - monitor.rcMonitor.left,
               monitor.rcWork.top - monitor.rcMonitor.top);
  return TRect{rect.left, rect.top, rect.right, rect.bottom};
}

std::optional<std::string> TMainWindow::AskSaveFileName(const std::string& folder,
                                                        const std::string& name) {
  in_save_dialog_ = true;
  std::optional<std::string> path = ShowSaveDialog(window_, folder, name);
  in_save_dialog_ = false;
  if (close_pending_) {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return std::nullopt;
  }
  return path;
}

}  // namespace vestrel
