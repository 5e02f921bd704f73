// The part of the window system that the report capture talks to: enumerating windows, asking
// for titles and class names, sending messages to windows of other processes, zero-filled
// scratch memory and the clipboard.
//
// The calls mirror the system's own, so that the logic above them (buffer sizes, cut texts,
// counts that are not to be trusted) lives in portable code and is tested against the simulated
// window system; the Windows build forwards each call to the real one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/clipboard.h"
#include "platform/types.h"

namespace vestrel {

// The messages and the keys the capture sends (named apart from the system headers' macros).
constexpr uint32_t kWmGetText = 0x000D;
constexpr uint32_t kWmGetTextLength = 0x000E;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uintptr_t kVkNext = 0x22;  // Page Down
constexpr uintptr_t kVkHome = 0x24;

// How a sent message ended: the window's answer, or why there is none.
enum class TSendFailure {
  None,
  TimedOut,  // the window's thread did not answer in time, or the system deems it hung
  Refused,   // the system refused the message: the window belongs to a program of a higher
             // integrity level (running as administrator) and this one may not talk to it
};

// The result of SendMessageTimeoutW. Reads like an optional answer: true and *result when the
// window answered; Failure() says why it did not. An answer converts to a result, and so does
// std::nullopt, as a time-out (what the call gave before it told the reasons apart).
class TSendResult {
 public:
  TSendResult(intptr_t answer) : answer_(answer) {}
  TSendResult(std::nullopt_t) : failure_(TSendFailure::TimedOut) {}
  static TSendResult Failed(TSendFailure failure) {
    TSendResult result(0);
    result.failure_ = failure == TSendFailure::None ? TSendFailure::TimedOut : failure;
    return result;
  }

  bool Answered() const { return failure_ == TSendFailure::None; }
  bool has_value() const { return Answered(); }
  explicit operator bool() const { return Answered(); }
  intptr_t operator*() const { return answer_; }
  TSendFailure Failure() const { return failure_; }
  bool Refused() const { return failure_ == TSendFailure::Refused; }

 private:
  intptr_t answer_ = 0;
  TSendFailure failure_ = TSendFailure::None;
};

// Called once per window by the enumerations; return true to go on, false to stop.
using TWndEnumProc = bool (*)(HWnd wnd, intptr_t param);

// A zero-filled block of scratch memory, released when the object goes.
class TScratchBlock {
 public:
  virtual ~TScratchBlock() = default;
  virtual char* Data() = 0;
};

class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;

  // Calls proc once per top-level window, in the system's order, until it returns false.
  virtual void EnumWindows(TWndEnumProc proc, intptr_t param) = 0;
  // Calls proc once per descendant of parent (all levels), in the system's order, until it
  // returns false.
  virtual void EnumChildWindows(HWnd parent, TWndEnumProc proc, intptr_t param) = 0;
  // Copies at most max_count - 1 UTF-16 units of the window's title and a terminating zero into
  // buffer; returns the number of units copied (0 when there is no such window). Asks no
  // message of a window of another process.
  virtual int32_t GetWindowTextW(HWnd wnd, char16_t* buffer, int32_t max_count) = 0;
  // Whether wnd names a window that exists.
  virtual bool IsWindow(HWnd wnd) = 0;
  // Copies the class name the same way; returns its length, 0 on failure.
  virtual int32_t GetClassNameA(HWnd wnd, char* buffer, int32_t max_count) = 0;
  // Sends a message (texts in UTF-16) and waits until the window's thread has handled it, but
  // no longer than timeout_ms, and not at all when the system deems that thread hung. The
  // window's answer; 0 for a window that no longer exists; a failure when the window exists and
  // did not answer in time, or when the system refused to deliver the message. For WM_GETTEXT
  // lparam is the address of a block of wparam UTF-16 units.
  virtual TSendResult SendMessageTimeoutW(HWnd wnd, uint32_t message, uintptr_t wparam,
                                          intptr_t lparam, uint32_t timeout_ms) = 0;
  // The deepest visible window at a point of the screen (child controls included); 0 where
  // there is none, the screen's background (the desktop) included.
  virtual HWnd WindowFromPoint(TPoint screen_point) = 0;
  // The top-level window that wnd lies in (wnd itself when it is top-level); 0 for no window.
  virtual HWnd RootWindow(HWnd wnd) = 0;
  // The id of the process that made wnd; 0 for no window.
  virtual uint32_t WindowProcessId(HWnd wnd) = 0;
  // The id of this program's own process.
  virtual uint32_t OwnProcessId() = 0;
  // A zero-filled block of size bytes, or nullptr when none can be had.
  virtual std::unique_ptr<TScratchBlock> AllocScratch(size_t size) = 0;
  // The clipboard's calls (TClipboard puts text and pictures there through them).
  virtual TClipboardSystem& Clipboard() = 0;
};

// The program's window system: the real one in the Windows build; natively a simulated one
// that starts empty.
TWindowSystem& SystemWindows();

}  // namespace vestrel
