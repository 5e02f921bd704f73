// The main window: TForm3's controls made from the control table, with the credit panel and the
// scroll box, and the form's commands wired to their clicks (Windows build only).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/Vestrel1.h"
#include "app/pixel_density.h"
#include "app/win32/controls.h"
#include "app/win32/fonts.h"
#include "app/win32/harvest_worker.h"
#include "app/win32/memo_filler.h"
#include "app/win32/scroll_box.h"

namespace vestrel {

constexpr char kMainWindowClass[] = "VestrelMainWindow";

class TMainWindow final : public TMainFormView {
 public:
  explicit TMainWindow(HINSTANCE instance);
  ~TMainWindow() override;
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // Makes the window and its controls, hidden, and runs the form's creation. False when there
  // is no window (no display, or the system refused).
  bool Create();
  void Show(int show);
  HWND Handle() const { return window_; }
  // The message loop's part: keyboard navigation between the controls, access keys, and Enter
  // on the focused button or in a search edit.
  bool TranslateDialogKeys(MSG& message);
  // The keyboard focus moved: the scroll box brings the focused control into view.
  void FocusChanged(HWND focus);

  // TCaptureView and TMainFormView over the controls.
  std::string RepEditText() const override;
  std::string RepStartEditText() const override;
  void SetTopLevEditText(const std::string& text) override;
  void SetStaticWndEditText(const std::string& text) override;
  void SetScrollerEditText(const std::string& text) override;
  void SetGrabBtnEnabled(bool enabled) override;
  void SetMemo1Text(const std::string& text) override;
  void SetCopyBtnEnabled(bool enabled) override;
  void AppendMemo1Text(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void SetHarvesting(bool harvesting) override;
  TRect BoundsRect() const override;
  void SetBoundsRect(const TRect& bounds) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  bool CreateControls();
  HWND CreateControl(const TControlRow& row, int id);
  // A control's bounds in its parent at the window's density; a label without a size takes its
  // text's.
  RECT PlacedBounds(const TControlRow& row);
  // The credit panel along the bottom, the scroll box over the rest.
  void LayOut();
  // Lays every control out again at a new density (the window moved to another monitor) and
  // takes the size and place the system suggests.
  void ChangeDpi(int32_t dpi, const RECT& suggested);
  // The pictures at the window's density: the decoded bitmaps themselves at 96 dots per inch,
  // smoothly scaled copies otherwise.
  void ShowPictures();
  // Enter: the focused command button, or Find Report from a search edit. False for keys it
  // leaves to the controls.
  bool PressEnter(HWND focus);
  // Shows the access keys and the focus once the keyboard is used, when the system hides them
  // until then.
  void ShowKeyboardCues(const MSG& message);
  void OnCommand(HWND control, WORD code);
  LRESULT OnControlColor(HDC dc, HWND control);
  void MoveFocus(bool previous);
  // Runs one of the form's handlers; an exception is shown and the program goes on.
  void RunCommand(void (TForm3::*handler)());
  void RunCommand(const std::function<void(TForm3&)>& handler);
  HWND Control(const char* name) const;
  // The harvest's worker: starts it; its end.
  void StartHarvest(std::shared_ptr<THarvestRun> run);
  void OnHarvestEnd();
  TBitmap* BitmapOf(const char* image_name);
  HFONT FontOf(const TFontStyle& design) { return fonts_.Get(FontAt(design, dpi_)); }

  HINSTANCE instance_;
  TFontCache fonts_;
  TPanelLook credit_look_;
  TPanelLook content_look_;
  TPanelLook frame_look_;
  TScrollBox scroll_box_;
  std::unique_ptr<TForm3> form_;
  std::map<std::string, HWND> controls_;
  std::map<std::string, std::unique_ptr<TBitmap>> scaled_pictures_;
  int32_t dpi_ = kDesignDpi;
  HWND window_ = nullptr;
  HWND credit_panel_ = nullptr;
  HWND content_ = nullptr;
  HWND saved_focus_ = nullptr;  // given back when the window is activated again
  std::unique_ptr<THarvestWorker> worker_;
  TMemoFiller memo_filler_;
};

}  // namespace vestrel
