// Fills the memo with text that arrives while a harvest runs, without taking the window's thread
// (or the window server) from the harvest for long, and without the memo ever showing blank.
//
// An edit control lays out every line it takes (under Wine tens of us a line), and a visible one
// repaints itself and its scroll bar as it goes: the memo takes the text in portions of whole
// lines, each in its own turn of the message loop (so the window answers between them), with its
// redrawing off, and is repainted whole once it has taken what waited. While a harvest streams
// text in, the memo takes it when a whole portion waits or the repaint interval has passed, and
// is repainted at most every repaint interval (its first text at once); its old picture stays on
// the screen meanwhile, and its view and selection stay where they are.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vestrel {

class TMemoFiller {
 public:
  // The most text the memo takes in one turn of the message loop.
  static constexpr size_t kPortionBytes = 8 * 1024;
  // While text streams in, the memo is repainted at most this often.
  static constexpr uint32_t kRepaintIntervalMs = 500;

  // portion_message is posted to the window, whose handler calls AddPortion.
  explicit TMemoFiller(UINT portion_message) : portion_message_(portion_message) {}
  void Attach(HWND window, HWND memo) {
    window_ = window;
    memo_ = memo;
  }

  // The memo's whole text at once; what waited is dropped. While streaming, its repaint waits
  // like the others.
  void SetText(const std::string& utf8);
  // Text for the memo's end, in order; it goes in over the next turns of the message loop.
  void Append(const std::string& utf8);
  // While streaming, text and repaints wait as above; at its end everything waiting goes in and
  // the memo is repainted.
  void SetStreaming(bool streaming);
  // Called now and then while streaming (the progress timer): text and a repaint that waited
  // for the interval.
  void Tick();
  // The posted message: one portion, and the next posted while text waits.
  void AddPortion();
  bool Waiting() const { return taken_ < waiting_.size(); }

 private:
  // Text at the memo's end, without a repaint and without moving its view or selection.
  void AppendToMemo(const std::u16string& text);
  bool IntakeDue() const;
  void Post();
  void RepaintIfDue();

  UINT portion_message_;
  HWND window_ = nullptr;
  HWND memo_ = nullptr;
  std::string waiting_;  // UTF-8; what lies before taken_ is in the memo already
  size_t taken_ = 0;
  bool posted_ = false;
  bool streaming_ = false;
  bool repaint_due_ = false;  // the memo took text since it was last repainted
  DWORD repainted_at_ = 0;    // or an interval before streaming began
};

}  // namespace vestrel
