// The main window: TForm3's controls made from the control table, with the status line and the
// scroll box, and the form's commands wired to their clicks (Windows build only).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/Vestrel1.h"
#include "app/pixel_density.h"
#include "app/win32/controls.h"
#include "app/win32/fonts.h"
#include "app/win32/harvest_worker.h"
#include "app/win32/memo_filler.h"
#include "app/win32/scroll_box.h"
#include "app/win32/status_line.h"

namespace vestrel {

constexpr char kMainWindowClass[] = "VestrelMainWindow";
// Posted by the harvest's worker when a run has ended.
constexpr UINT kHarvestEndMessage = WM_APP + 1;
// The status line's link (below the control table's numbers, which start at 100).
constexpr int kStatusLinkId = 90;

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
  // The search texts given on the command line into the two edits, over what the window starts
  // with; an absent one keeps its edit's text.
  void ShowCommandLineTexts(const std::optional<std::string>& title,
                            const std::optional<std::string>& start);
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
  void SetStatus(const std::string& text, TStatusAction action) override;
  void SetHarvesting(bool harvesting) override;
  TRect BoundsRect() const override;
  void SetBoundsRect(const TRect& bounds) override;
  TRect RestoredBoundsRect() const override;
  std::optional<std::string> AskSaveFileName(const std::string& folder,
                                             const std::string& name) override;
  void SetRepEditText(const std::string& text) override;
  void SetRepStartEditText(const std::string& text) override;
  void CloseWindow() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  bool CreateControls();
  HWND CreateControl(const TControlRow& row, int id);
  // A control's bounds in its parent at the window's density; a label without a size takes its
  // text's.
  RECT PlacedBounds(const TControlRow& row);
  // The status line along the bottom, the scroll box over the rest.
  void LayOut();
  // The status line's fonts at the window's density.
  void SetStatusFonts();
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
  // The focus to control as a dialog gives it by Tab or an access key: an edit's text selected.
  void FocusAsDialog(HWND control);
  // Ctrl+Z outside the search edits (whose own undo it stays): the text the last Grab replaced.
  bool PressUndo(const MSG& message);
  // Runs one of the form's handlers; an exception is shown and the program goes on.
  void RunCommand(void (TForm3::*handler)());
  void RunCommand(const std::function<void(TForm3&)>& handler);
  HWND Control(const char* name) const;
  // The harvest's worker: starts it; its end.
  void StartHarvest(std::shared_ptr<THarvestRun> run);
  void OnHarvestEnd();
  // The finder's drag (window_finder.h): the status line names the window under it meanwhile,
  // and shows its own notice again when the drag ends.
  void OnFinderHover(HWnd under);
  void OnFinderPick(HWnd wnd);
  void OnFinderCancel();
  TBitmap* BitmapOf(const char* image_name);
  HFONT FontOf(const TFontStyle& design) { return fonts_.Get(FontAt(design, dpi_)); }

  HINSTANCE instance_;
  TFontCache fonts_;
  TPanelLook content_look_;
  TPanelLook frame_look_;
  TScrollBox scroll_box_;
  std::unique_ptr<TSettingsKeeper> settings_;  // before the form, which uses it
  std::unique_ptr<TForm3> form_;
  std::map<std::string, HWND> controls_;
  std::map<std::string, std::unique_ptr<TBitmap>> scaled_pictures_;
  int32_t dpi_ = kDesignDpi;
  HWND window_ = nullptr;
  HWND content_ = nullptr;
  HWND saved_focus_ = nullptr;  // given back when the window is activated again
  TStatusLine status_line_;     // along the bottom: the credit text, each command's outcome
  // The last notice and its offer, shown again when a drag of the finder, which names the
  // windows under it meanwhile, ends.
  std::string status_text_;
  TStatusAction status_action_ = TStatusAction::None;
  std::unique_ptr<THarvestWorker> worker_;
  bool in_save_dialog_ = false;  // the Save dialog's own message loop runs
  bool close_pending_ = false;   // WM_CLOSE came meanwhile: the window closes after the dialog
  TMemoFiller memo_filler_;
};

}  // namespace vestrel
