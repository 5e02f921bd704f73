// What the report capture reads from and shows in the main window: the two search edits, the
// three handle edits, the Grab and Copy buttons, the memo and the status line. The main form
// implements it over its controls; TCaptureViewState keeps the same things as plain values (tests,
// headless use).
#pragma once

#include <string>

namespace vestrel {

// Design-time texts of the search edits and of a handle edit with nothing found.
inline constexpr char kDefaultReportTitle[] = "Error Report Contents";
inline constexpr char kDefaultReportStart[] = "Exception Information";
inline constexpr char kNoHandleText[] = "-";
// What the Grab button says while a harvest runs.
inline constexpr char kCancelCaption[] = "Cancel";

// What the status line offers to do about its notice: a link after the text.
enum class TStatusAction {
  None,
  Undo,                    // gives back the text the last Grab replaced
  ScrollToTopAndGrab,      // scrolls the report to its top and grabs again
  RestartAsAdministrator,  // starts Vestrel elevated with the same search texts
};

// The link's caption for action; empty for None.
inline const char* StatusActionCaption(TStatusAction action) {
  switch (action) {
    case TStatusAction::Undo:
      return "Undo";
    case TStatusAction::ScrollToTopAndGrab:
      return "Scroll it to the top and grab again";
    case TStatusAction::RestartAsAdministrator:
      return "Restart as administrator";
    case TStatusAction::None:
      break;
  }
  return "";
}

class TCaptureView {
 public:
  virtual ~TCaptureView() = default;

  virtual std::string RepEditText() const = 0;       // title search text
  virtual std::string RepStartEditText() const = 0;  // start-of-report search text
  virtual void SetTopLevEditText(const std::string& text) = 0;
  virtual void SetStaticWndEditText(const std::string& text) = 0;
  virtual void SetScrollerEditText(const std::string& text) = 0;
  virtual void SetGrabBtnEnabled(bool enabled) = 0;
  virtual void SetMemo1Text(const std::string& text) = 0;
  virtual void SetCopyBtnEnabled(bool enabled) = 0;
  // Adds text at the memo's end (a view may show it in portions, in order).
  virtual void AppendMemo1Text(const std::string& text) = 0;
  // One line that says how a command went (empty: the window at rest), and what it offers to do
  // about it.
  virtual void SetStatus(const std::string& text, TStatusAction action) = 0;
  void SetStatusText(const std::string& text) { SetStatus(text, TStatusAction::None); }
  // While a harvest runs Grab says "Cancel", and Find Report, the search edits and the Test it
  // link take no input (the capture disables Copy itself); false gives them back.
  virtual void SetHarvesting(bool harvesting) = 0;
};

// The controls' state as values, starting as the main window does after its start.
struct TCaptureViewState final : TCaptureView {
  std::string RepEdit = kDefaultReportTitle;
  std::string RepStartEdit = kDefaultReportStart;
  std::string TopLevEdit = kNoHandleText;
  std::string StaticWndEdit = kNoHandleText;
  std::string ScrollerEdit = kNoHandleText;
  bool GrabBtnEnabled = false;
  std::string Memo1;
  bool CopyBtnEnabled = false;
  std::string Status;
  TStatusAction StatusAction = TStatusAction::None;
  bool Harvesting = false;

  std::string RepEditText() const override { return RepEdit; }
  std::string RepStartEditText() const override { return RepStartEdit; }
  void SetTopLevEditText(const std::string& text) override { TopLevEdit = text; }
  void SetStaticWndEditText(const std::string& text) override { StaticWndEdit = text; }
  void SetScrollerEditText(const std::string& text) override { ScrollerEdit = text; }
  void SetGrabBtnEnabled(bool enabled) override { GrabBtnEnabled = enabled; }
  void SetMemo1Text(const std::string& text) override { Memo1 = text; }
  void SetCopyBtnEnabled(bool enabled) override { CopyBtnEnabled = enabled; }
  void AppendMemo1Text(const std::string& text) override { Memo1 += text; }
  void SetStatus(const std::string& text, TStatusAction action) override {
    Status = text;
    StatusAction = action;
  }
  void SetHarvesting(bool harvesting) override { Harvesting = harvesting; }
};

}  // namespace vestrel
