// Window class name and text queries that also work for windows of other processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window_system.h"

namespace vestrel {

// How long the capture waits for a window of another process to answer one message. A thread
// that hangs (or sits in a debugger) must not freeze the program with it.
constexpr uint32_t kWndAnswerTimeoutMs = 3000;

// The class name of wnd (at most 1023 characters); empty when the query fails.
std::string WndClassName(TWindowSystem& windows, HWnd wnd);

// The title of a top-level window, asked without a message (GetWindowTextW), up to its
// terminating zero and cut to 1023 UTF-16 units, in UTF-8.
std::string WndTitle(TWindowSystem& windows, HWnd wnd);

// The most characters (UTF-16 units) one text read takes by default. A window of another
// process reports the length it likes, and the reader sizes its block by that length.
constexpr size_t kMaxWndTextLength = size_t{64} << 20;

struct TWndTextRead {
  std::string Text;      // UTF-8
  bool Answered = true;  // false: a message timed out or was refused; Text is then empty
  bool Refused = false;  // the system refused a message (the window's program runs elevated)
  bool Cut = false;      // the text was longer than the limit: Text holds its beginning
};

// The same read, with the text as the window gave it: two texts that differ in any unit
// (unpaired surrogates included) differ here, which they may not after conversion.
struct TWndUnitsRead {
  std::u16string Units;
  bool Answered = true;
  bool Refused = false;
  bool Cut = false;
  // The scratch block of the last read and its size in units, kept for the next read into this
  // object: a harvest allocates only for a page longer than every page before it.
  std::unique_ptr<TScratchBlock> Block;
  size_t BlockUnits = 0;
};

// The two halves of a read, so that a caller can stop between its messages. The length the
// window reports (WM_GETTEXTLENGTH), or the failure when it did not answer within timeout_ms or
// the system refused the message.
TSendResult AskWndTextLength(TWindowSystem& windows, HWnd wnd,
                             uint32_t timeout_ms = kWndAnswerTimeoutMs);
// WM_GETTEXT into a block sized by reported_length, at most max_length units. The second form
// reads into read, whose Units and Block keep their room from one read to the next.
TWndUnitsRead ReadWndUnits(TWindowSystem& windows, HWnd wnd, intptr_t reported_length,
                           size_t max_length, uint32_t timeout_ms = kWndAnswerTimeoutMs);
void ReadWndUnits(TWindowSystem& windows, HWnd wnd, intptr_t reported_length, size_t max_length,
                  uint32_t timeout_ms, TWndUnitsRead& read);

// The whole text of wnd, read by message in UTF-16 (every message with the time limit) so that
// controls of other processes answer too, and given in UTF-8. A text longer than max_length
// characters is read cut to its first max_length (the block never has room for more than
// max_length + 1). Empty when the window reports no text, no longer exists, does not answer (or
// the system refuses the message), or no scratch memory can be had for the block.
// Every message waits at most timeout_ms.
TWndTextRead ReadWndText(TWindowSystem& windows, HWnd wnd, size_t max_length = kMaxWndTextLength,
                         uint32_t timeout_ms = kWndAnswerTimeoutMs);

// ReadWndText's text alone.
inline std::string WndText(TWindowSystem& windows, HWnd wnd,
                           size_t max_length = kMaxWndTextLength) {
  return ReadWndText(windows, wnd, max_length).Text;
}

}  // namespace vestrel
