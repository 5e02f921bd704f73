#include "app/win32/memo_filler.h"

#include "platform/unicode_text.h"

namespace vestrel {

namespace {

const wchar_t* WcharText(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Runs update on the memo with its redrawing off; returns whether the memo is visible (and so
// wants a repaint). A visible edit control updates its picture and scroll bar as its text
// changes, which under Wine costs one and a half times as much as laying the lines out (and
// about 9 ms for setting even an empty text). With its WS_VISIBLE bit cleared (what switching
// its redrawing off does) it does neither, and its picture stays on the screen as it was until
// the next repaint. The bit alone: Wine's edit control ignores WM_SETREDRAW, and hiding it
// through SetWindowPos has the window manager work out the screen anew twice a portion (1-2 ms
// each time in this window). A caret drawn meanwhile would stay behind on the screen: it is
// hidden first.
template <typename TUpdate>
bool UpdateWithoutRedraw(HWND memo, TUpdate update) {
  const LONG style = GetWindowLongW(memo, GWL_STYLE);
  const bool visible = (style & WS_VISIBLE) != 0;
  const bool caret_hidden = GetFocus() == memo && HideCaret(memo);
  if (visible) SetWindowLongW(memo, GWL_STYLE, style & ~WS_VISIBLE);
  update();
  if (visible) SetWindowLongW(memo, GWL_STYLE, GetWindowLongW(memo, GWL_STYLE) | WS_VISIBLE);
  if (caret_hidden) ShowCaret(memo);
  return visible;
}

}  // namespace

void TMemoFiller::SetText(const std::string& utf8) {
  waiting_.clear();
  taken_ = 0;
  if (!memo_) return;
  const std::u16string text = Utf8ToUtf16(utf8);
  repaint_due_ = UpdateWithoutRedraw(memo_, [&] { SetWindowTextW(memo_, WcharText(text)); });
  // A harvest empties the memo as it starts streaming in: the memo is repainted with its first
  // text, or at the first tick without one, and so once instead of twice.
  if (!streaming_) RepaintIfDue();
}

void TMemoFiller::Append(const std::string& utf8) {
  if (utf8.empty()) return;
  // What the memo has taken goes once it is half of what is kept: a memo that lags behind a
  // long harvest keeps no more than twice what still waits.
  if (taken_ > waiting_.size() / 2) {
    waiting_.erase(0, taken_);
    taken_ = 0;
  }
  waiting_ += utf8;
  if (IntakeDue()) Post();
}

void TMemoFiller::SetStreaming(bool streaming) {
  streaming_ = streaming;
  // As if repainted an interval ago: the first text shows as soon as it arrives.
  if (streaming) repainted_at_ = GetTickCount() - kRepaintIntervalMs;
  if (Waiting()) {
    if (IntakeDue()) Post();
  } else {
    RepaintIfDue();
  }
}

void TMemoFiller::Tick() {
  if (Waiting()) {
    if (IntakeDue()) Post();
  } else {
    RepaintIfDue();
  }
}

void TMemoFiller::AddPortion() {
  posted_ = false;
  if (!memo_ || !Waiting()) return;
  // Whole lines, so that no character is cut in two.
  const size_t left = waiting_.size() - taken_;
  size_t size = left;
  if (size > kPortionBytes) {
    size_t line_end = waiting_.rfind('\n', taken_ + kPortionBytes - 1);
    if (line_end == std::string::npos || line_end < taken_)
      line_end = waiting_.find('\n', taken_ + kPortionBytes);
    if (line_end != std::string::npos) size = line_end + 1 - taken_;
  }
  const std::u16string portion = Utf8ToUtf16(waiting_.substr(taken_, size));
  taken_ += size;

  AppendToMemo(portion);

  if (Waiting()) {
    if (IntakeDue()) Post();
  } else {
    waiting_.clear();
    taken_ = 0;
    RepaintIfDue();
  }
}

void TMemoFiller::AppendToMemo(const std::u16string& text) {
  const bool visible = UpdateWithoutRedraw(memo_, [&] {
    // The text goes in at the end, and the memo stays where it was, as when its whole text is
    // set at once: the same first line in view (the top, after a Grab's start) and the same
    // selection.
    DWORD selection_start = 0, selection_end = 0;
    SendMessageW(memo_, EM_GETSEL, reinterpret_cast<WPARAM>(&selection_start),
                 reinterpret_cast<LPARAM>(&selection_end));
    const LRESULT first_line = SendMessageW(memo_, EM_GETFIRSTVISIBLELINE, 0, 0);
    const int end = GetWindowTextLengthW(memo_);
    SendMessageW(memo_, EM_SETSEL, end, end);
    SendMessageW(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WcharText(text)));
    // Scrolled back first: the caret's place follows from the view.
    SendMessageW(memo_, EM_LINESCROLL, 0,
                 first_line - SendMessageW(memo_, EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessageW(memo_, EM_SETSEL, selection_start, selection_end);
  });
  repaint_due_ = repaint_due_ || visible;
}

bool TMemoFiller::IntakeDue() const {
  return !streaming_ || waiting_.size() - taken_ >= kPortionBytes ||
         GetTickCount() - repainted_at_ >= kRepaintIntervalMs;
}

void TMemoFiller::Post() {
  if (Waiting() && !posted_) posted_ = PostMessageW(window_, portion_message_, 0, 0) != FALSE;
}

void TMemoFiller::RepaintIfDue() {
  if (!repaint_due_ || !memo_) return;
  const DWORD now = GetTickCount();
  if (streaming_ && now - repainted_at_ < kRepaintIntervalMs) return;
  repaint_due_ = false;
  repainted_at_ = now;
  // Text, frame and scroll bars in one paint, when the message loop is next idle.
  RedrawWindow(memo_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

}  // namespace vestrel
