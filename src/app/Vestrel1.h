// The main form TForm3: its commands and states, apart from the window that shows them. The
// Windows build implements TMainFormView over the real controls; tests use a simulated one
// with a simulated window system and screen.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/capture_view.h"
#include "app/elevated_restart.h"
#include "app/report_capture.h"
#include "app/report_pick.h"
#include "app/res_picture.h"
#include "platform/bitmap.h"
#include "platform/screen.h"
#include "platform/types.h"
#include "platform/window_system.h"
#include "settings/settings_keeper.h"

namespace vestrel {

// What the form needs of its window besides the capture controls.
class TMainFormView : public TCaptureView {
 public:
  // The window's outer bounds in screen coordinates.
  virtual TRect BoundsRect() const = 0;
  // Moves and sizes the window in one step.
  virtual void SetBoundsRect(const TRect& bounds) = 0;
  // The bounds the window has when neither minimised nor maximised: what is kept for the next
  // run.
  virtual TRect RestoredBoundsRect() const = 0;
  // The system's Save dialog, opening in folder (empty: the system's choice) with name offered
  // and the text files filter; it asks before a file is replaced. The chosen path, or nullopt
  // when the user cancelled.
  virtual std::optional<std::string> AskSaveFileName(const std::string& folder,
                                                     const std::string& name) = 0;
  // The two search edits' texts.
  virtual void SetRepEditText(const std::string& text) = 0;
  virtual void SetRepStartEditText(const std::string& text) = 0;
  void SetSearchTexts(const std::string& title, const std::string& start) {
    SetRepEditText(title);
    SetRepStartEditText(start);
  }
  // Closes the window, which ends the program.
  virtual void CloseWindow() = 0;
};

class TForm3 {
 public:
  // start_test_thread starts the fault test's worker thread; resources opens the instruction
  // pictures. view, windows and screen must outlive the form.
  TForm3(TMainFormView& view, TWindowSystem& windows, const TScreenMetrics& screen,
         std::function<void()> start_test_thread, TResourceOpener resources = ProgramResources());
  ~TForm3() = default;
  TForm3(const TForm3&) = delete;
  TForm3& operator=(const TForm3&) = delete;

  // The form's creation: resets the shown state, reads the settings, loads the instruction
  // pictures and places the window (where it was last time, else fitted to the screen and
  // centred). An exception from the pictures (a missing resource, a damaged picture) ends it
  // there: the pictures loaded before stay, the window is not placed.
  void FormCreate();
  // Find Report.
  void Button1Click();
  // Grab: harvests the found report control into GrabbedText and the memo. While a harvest
  // runs the button is Cancel: a click ends the harvest. The second click of a double click
  // does nothing (see TReportCapture::ClickGrab).
  void GrabBtnClick();
  // Copy: GrabbedText to the clipboard.
  void CopyBtnClick();
  // Test it: a worker thread faults, and the system's own fault handling takes over.
  void Label8Click();
  // Esc: ends a running harvest.
  void CancelKey();
  // The status line's link, which offers action (what its notice came with).
  void StatusLinkClick(TStatusAction action);
  // Ctrl+Z: gives back the text the last Grab replaced, when it offers that.
  void UndoKey();
  // Defaults: the design texts back into the two search edits.
  void DefaultsLinkClick();
  // Save: GrabbedText to a file the user chooses.
  void SaveBtnClick();
  // The window closes: its place is kept for the next run.
  void FormClose();

  // The settings kept between runs: read by FormCreate, written as they change. Without them
  // (tests) nothing is read or written. settings must outlive the form.
  void UseSettings(TSettingsKeeper& settings) { settings_ = &settings; }
  // The finder was dropped on picked: its title and the beginning of its control's first line
  // go into the search edits and Find Report runs with them. A drop on Vestrel itself or on
  // nothing changes nothing. When the search finds no report control there, the status line
  // says to drop the finder on the report text itself.
  void PickReport(const TPickedWindow& picked);
  // Starts Vestrel again as administrator with the two search texts, and closes this window
  // once the new one has started. A refused elevation changes nothing.
  void RestartAsAdministrator();
  void SetElevatedRestarter(TElevatedRestarter restarter) { restarter_ = std::move(restarter); }
  // While a harvest runs, every command but Cancel does nothing: none waits to run after it.
  bool Harvesting() const { return capture_.Harvesting(); }

  // Grab and Copy disabled, "-" in the three handle edits, the memo empty. GrabbedText and the
  // search state stay.
  void ResetFound();
  // The largest window size to use on this screen.
  TPoint GetAvailScreenSize() const;

  const std::string& GrabbedText() const { return capture_.GrabbedText(); }
  const TReportSearch& Search() const { return capture_.Search(); }
  TReportCapture& Capture() { return capture_; }

  // The bitmaps the three image controls show.
  TBitmap& SShot() { return sshot_; }
  TBitmap& ImagePre1() { return image_pre1_; }
  TBitmap& ImagePre2() { return image_pre2_; }

 private:
  // The creation's picture step: "SShot", "SShotPre1" and "SShotPre2", in this order, into the
  // bitmaps of SShot, ImagePre1 and ImagePre2.
  void LoadPictures();
  // The creation's settings step: reads the file, puts the remembered search texts into the
  // edits and says in the status line what of the file could not be used.
  void LoadSettings();
  void ShowRememberedSearchTexts();
  // Where the window starts: its remembered place brought onto today's monitors, or else cut
  // to the screen and centred.
  TRect StartBounds() const;
  // After Find Report: a search that found a report window is kept for the next run.
  void RememberSearch();

  TMainFormView& view_;
  const TScreenMetrics& screen_;
  std::function<void()> start_test_thread_;
  TResourceOpener resources_;
  TReportCapture capture_;
  TElevatedRestarter restarter_;
  TBitmap sshot_;
  TBitmap image_pre1_;
  TBitmap image_pre2_;
  TSettingsKeeper* settings_ = nullptr;
};

}  // namespace vestrel
