// A borderless scroll box: it holds one content panel of a fixed size and shows scroll bars
// when the content does not fit. The content follows the thumb while it is dragged.
#pragma once

#include <windows.h>

#include "app/scroll_layout.h"
#include "platform/types.h"

namespace vestrel {

constexpr char kScrollBoxClass[] = "VestrelScrollBox";

class TScrollBox {
 public:
  TScrollBox() = default;
  TScrollBox(const TScrollBox&) = delete;
  TScrollBox& operator=(const TScrollBox&) = delete;

  static bool RegisterClass(HINSTANCE instance);

  // Creates the box as a child of parent; nullptr on failure.
  HWND Create(HWND parent, HINSTANCE instance);
  HWND Handle() const { return window_; }

  // The panel to scroll (a child of the box) and its size.
  void SetContent(HWND content, TPoint size);
  // The pixel density the box is shown at: its scroll bars' sizes and steps follow it.
  void SetDpi(int32_t dpi);
  // Scrolls as little as needed for control, a descendant of the content, to be seen.
  void ScrollInView(HWND control);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // Shows or hides the bars for the box's present size and keeps the position in range.
  void UpdateBars();
  // The new position on one axis for a scroll bar request.
  int32_t RequestedPosition(int bar, WORD request, WORD thumb, int32_t line, int32_t page);
  void ScrollTo(TPoint position);

  HWND window_ = nullptr;
  HWND content_ = nullptr;
  TPoint size_;
  TPoint position_;
  TScrollLayout layout_;
  int32_t dpi_ = 96;
  bool updating_ = false;
};

}  // namespace vestrel
