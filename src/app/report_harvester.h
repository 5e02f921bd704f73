// Reads the report control page by page, paging with Page Down on the scroll bar until the
// text stops changing, and joins the pages into one text whose every line ends in CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/capture_view.h"
#include "app/report_locator.h"
#include "buffers/ubuf.h"
#include "platform/window_system.h"

namespace vestrel {

// Splits text into lines: a line ends at CR LF, a lone CR or a lone LF (so LF CR ends a line and
// then an empty one); a break at the very end adds no empty line; a zero character ends the
// text. lines is emptied first.
void SplitLines(const std::string& text, std::vector<std::string>& lines);

// Joins pages into one text, every line of every page followed by CR LF.
class TPageJoiner {
 public:
  explicit TPageJoiner(int64_t max_bytes) : max_bytes_(max_bytes) {}
  // Appends the page's lines, unless that would take the text past max_bytes; returns whether
  // it did.
  bool Append(const std::string& page);
  std::string AsString() const { return text_.AsString(); }
  // Bytes that can still be appended.
  int64_t Remaining() const { return max_bytes_ - int64_t{text_.Count()}; }

 private:
  const int64_t max_bytes_;
  TCharBuffer text_;
  std::vector<std::string> lines_;  // kept between pages for its capacity
};

// Bounds of one harvest: a control whose text changes at every read would otherwise page on
// for ever. Reaching either ends the run with the pages read so far.
struct THarvestLimits {
  int32_t MaxPages = 100000;                  // reads of the report control
  int64_t MaxTextBytes = int64_t{256} << 20;  // size of the joined text
};

// Reads report_wnd, sends Page Down to scroller_wnd and reads again until a read equals the one
// before it (one Page Down follows the last read too); returns every changed page's lines, each
// followed by CR LF. A page that would take the text past MaxTextBytes is left out and ends the
// run; no read takes more than what is left of MaxTextBytes, plus one character.
std::string HarvestPages(TWindowSystem& windows, HWnd report_wnd, HWnd scroller_wnd,
                         const THarvestLimits& limits = {});

// The Grab command: harvests through the found report control and scroll bar; on success
// replaces grabbed_text, shows it in the memo and enables Copy. An exception leaves all three
// as they were.
void HarvestReport(TWindowSystem& windows, const TReportSearch& search, std::string& grabbed_text,
                   TCaptureView& view, const THarvestLimits& limits = {});

// The Copy command: puts text on the clipboard as ANSI text, replacing what it held. When it
// cannot (it raises then), the clipboard keeps what it held.
void CopyGrabbedText(TWindowSystem& windows, const std::string& text);

}  // namespace vestrel
