// An in-memory window system: a tree of windows with titles (or texts), class names and
// scripted answers to key presses, a clipboard (simulated_clipboard.h) and counted scratch
// blocks. It stands in for the
// real one in native builds and tests, and records every message sent so that tests can check
// what was asked and in which order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/simulated_clipboard.h"
#include "platform/window_system.h"

namespace vestrel {

class TSimulatedWindowSystem final : public TWindowSystem {
 public:
  // Called when a window receives WM_KEYDOWN; it may change texts or remove windows.
  using TKeyDownHandler = std::function<void(HWnd wnd, uintptr_t key, intptr_t lparam)>;

  struct TSentMessage {
    HWnd Wnd;
    uint32_t Message;
    uintptr_t WParam;
    intptr_t LParam;
    uint32_t TimeoutMs;
  };

  // Adds a window: top-level when parent is 0, else the last child of parent. Its text (UTF-8)
  // is the title of a top-level window and what WM_GETTEXT reads from any window, in UTF-16; it
  // may contain zero characters, which WM_GETTEXT copies like any other (the title query stops
  // at them).
  // Returns the new handle, or 0 when parent does not exist.
  HWnd AddWindow(HWnd parent, const std::string& class_name, const std::string& text);
  // Removes a window and all its descendants; unknown handles are ignored.
  void RemoveWindow(HWnd wnd);
  bool Exists(HWnd wnd) const { return windows_.count(wnd) != 0; }
  void SetText(HWnd wnd, const std::string& text);
  // Gives wnd a text as UTF-16 units, which need not be valid UTF-16 (unpaired surrogates);
  // the next SetText replaces it.
  void SetTextUnits(HWnd wnd, const std::u16string& units);
  void SetKeyDownHandler(HWnd wnd, TKeyDownHandler handler);
  // Makes wnd answer WM_GETTEXTLENGTH with length whatever its text (a window of another
  // process reports what it likes); a negative length returns to the text's own.
  void SetReportedTextLength(HWnd wnd, intptr_t length);
  // A window that does not answer lets every message sent to it time out (its thread hangs);
  // its title and class name can still be asked.
  void SetAnswering(HWnd wnd, bool answering);
  // Every message to wnd takes delay_ms of the simulated clock (clock.h; natively) before its
  // answer; a message whose time limit is shorter times out after its limit.
  void SetAnswerDelay(HWnd wnd, uint32_t delay_ms);
  // The system refuses every message to wnd (as it refuses a program's messages to one of a
  // higher integrity level); its title and class name can still be asked.
  void SetRefusing(HWnd wnd, bool refusing);
  // Where wnd lies on the screen (screen coordinates; a child lies inside its parent). A window
  // without bounds is found at no point.
  void SetBounds(HWnd wnd, const TRect& bounds);
  // The process that made a top-level window and its descendants (by default the id kOtherProcess;
  // the system's own process is kOwnProcess).
  void SetProcessId(HWnd top_level, uint32_t process_id);
  static constexpr uint32_t kOwnProcess = 100;
  static constexpr uint32_t kOtherProcess = 200;
  // The handle that AddWindow gives out next (then counting up by 4); never 0.
  void SetNextHandle(HWnd handle) { next_handle_ = handle != 0 ? handle : 4; }

  // Scratch blocks above this size are refused.
  void SetScratchLimit(size_t bytes) { scratch_limit_ = bytes; }
  // Scratch blocks handed out and not yet released.
  int LiveScratchBlocks() const { return live_scratch_blocks_; }
  // The largest scratch block asked for so far, granted or not.
  size_t LargestScratchRequest() const { return largest_scratch_request_; }
  // Scratch blocks asked for so far, granted or not.
  int ScratchRequests() const { return scratch_requests_; }

  const std::vector<TSentMessage>& SentMessages() const { return sent_; }
  int CountSent(uint32_t message) const;
  // Windows whose title was asked for, in order.
  const std::vector<HWnd>& TitleQueries() const { return title_queries_; }
  void ClearLogs() {
    sent_.clear();
    title_queries_.clear();
  }

  void EnumWindows(TWndEnumProc proc, intptr_t param) override;
  void EnumChildWindows(HWnd parent, TWndEnumProc proc, intptr_t param) override;
  int32_t GetWindowTextW(HWnd wnd, char16_t* buffer, int32_t max_count) override;
  int32_t GetClassNameA(HWnd wnd, char* buffer, int32_t max_count) override;
  bool IsWindow(HWnd wnd) override { return Exists(wnd); }
  TSendResult SendMessageTimeoutW(HWnd wnd, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                  uint32_t timeout_ms) override;
  // The first top-level window in enumeration order (the topmost) whose bounds hold the point,
  // then down to the last-found child level by level (the first child in order whose bounds
  // hold it).
  HWnd WindowFromPoint(TPoint screen_point) override;
  HWnd RootWindow(HWnd wnd) override;
  uint32_t WindowProcessId(HWnd wnd) override;
  uint32_t OwnProcessId() override { return kOwnProcess; }
  std::unique_ptr<TScratchBlock> AllocScratch(size_t size) override;
  TSimulatedClipboard& Clipboard() override { return clipboard_; }

 private:
  struct TWindow {
    HWnd Parent = 0;
    std::string ClassName;
    std::string Text;
    std::optional<std::u16string> Units;  // set: the text as given in UTF-16
    std::vector<HWnd> Children;
    TKeyDownHandler OnKeyDown;
    intptr_t ReportedLength = -1;  // -1: the text's own
    bool Answering = true;
    bool Refusing = false;
    std::optional<TRect> Bounds;
    uint32_t ProcessId = kOtherProcess;  // of a top-level window
    uint32_t AnswerDelayMs = 0;
    std::u16string TextUnits() const;
  };

  void CollectDescendants(HWnd parent, std::vector<HWnd>& out) const;
  // The first of wnds whose bounds hold point, or 0.
  HWnd WindowAt(const std::vector<HWnd>& wnds, TPoint point) const;
  // Calls proc for each window of the list that still exists when its turn comes, as the real
  // enumerations do for windows destroyed meanwhile.
  static void CallForEach(const std::vector<HWnd>& wnds, const TSimulatedWindowSystem& system,
                          TWndEnumProc proc, intptr_t param);

  std::map<HWnd, TWindow> windows_;
  std::vector<HWnd> top_level_;
  HWnd next_handle_ = 0x00010010;
  std::vector<TSentMessage> sent_;
  std::vector<HWnd> title_queries_;
  TSimulatedClipboard clipboard_;
  size_t scratch_limit_ = size_t{1} << 30;
  int live_scratch_blocks_ = 0;
  size_t largest_scratch_request_ = 0;
  int scratch_requests_ = 0;
};

}  // namespace vestrel
