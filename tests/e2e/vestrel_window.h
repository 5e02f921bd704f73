// vestrel.exe started by a test, and the controls of its main window as another process finds
// them: by class and text, the handle edits as the edits inside the group box.
#pragma once

#include <windows.h>

#include <string>

#include "window_driver.h"

namespace vestrel {

struct TVestrelControls {
  HWND Main = nullptr;
  HWND CreditPanel = nullptr;
  HWND StatusLink = nullptr;  // in the credit panel, shown when the notice offers an action
  HWND ScrollBox = nullptr;
  HWND Content = nullptr;
  HWND RepEdit = nullptr;
  HWND RepStartEdit = nullptr;
  HWND Link = nullptr;
  HWND Button1 = nullptr;
  HWND GroupBox = nullptr;
  HWND TopLevEdit = nullptr;
  HWND StaticWndEdit = nullptr;
  HWND ScrollerEdit = nullptr;
  HWND GrabBtn = nullptr;
  HWND Memo1 = nullptr;
  HWND CopyBtn = nullptr;

  // Finds the controls below main, as they are right after the start; returns what is missing
  // (empty when all were found).
  std::string Attach(HWND main);
  // The three handle edits' texts, joined by blanks.
  std::string Handles() const;
};

// Waits until the harvest that a click on Grab started has ended (the button no longer says
// "Cancel" and Copy is enabled, so Copy must have been disabled before the click) and the memo
// has taken all of its text, which it takes in portions (its length stays the same over a few
// polls); false when the time runs out.
bool WaitForHarvestEnd(const TVestrelControls& c, DWORD timeout_ms = kDriverTimeoutMs);
// Grab, and the wait for its end.
bool GrabAndWait(const TVestrelControls& c, DWORD timeout_ms = kDriverTimeoutMs);

// vestrel.exe's path, as Windows programs name it.
std::string VestrelExePath();

class TVestrel {
 public:
  TVestrel();
  // Waits for the main window and finds its controls; false (with a message) on failure.
  bool Start(std::string& error);
  TChildProcess& Process() { return process_; }
  const TVestrelControls& Controls() const { return controls_; }

 private:
  TChildProcess process_;
  TVestrelControls controls_;
};

}  // namespace vestrel
