// Reads the report control page by page, paging with Page Down on the scroll bar until the
// text stops changing, and joins the pages into one text whose every line ends in CR LF.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/capture_view.h"
#include "app/report_locator.h"
#include "app/uwndutl.h"
#include "buffers/ubuf.h"
#include "platform/window_system.h"

namespace vestrel {

// Splits text into lines: a line ends at CR LF, a lone CR or a lone LF (so LF CR ends a line and
// then an empty one); a break at the very end adds no empty line; a zero character ends the
// text. lines is emptied first.
void SplitLines(const std::string& text, std::vector<std::string>& lines);

// The same lines as places in the text.
struct TLineSpan {
  size_t Start = 0;
  size_t Length = 0;
};
void SplitLineSpans(const std::string& text, std::vector<TLineSpan>& lines);

// Joins pages into one text, every line of every page followed by CR LF.
class TPageJoiner {
 public:
  explicit TPageJoiner(int64_t max_bytes) : max_bytes_(max_bytes) {}
  // Appends the page's lines, unless that would take the text past max_bytes; returns whether
  // it did.
  bool Append(const std::string& page);
  std::string AsString() const { return text_.AsString(); }
  int64_t Size() const { return int64_t{text_.Count()}; }
  // Appends the text from byte from on to out.
  void AppendTail(int64_t from, std::string& out) const;
  // Bytes that can still be appended.
  int64_t Remaining() const { return max_bytes_ - int64_t{text_.Count()}; }

 private:
  const int64_t max_bytes_;
  TCharBuffer text_;
  std::vector<TLineSpan> lines_;  // kept between pages for its capacity
};

// The bounds of one harvest, one place for the program: a control whose text changes at every
// read would otherwise page on for ever.
constexpr int32_t kMaxHarvestPages = 100000;              // reads of the report control
constexpr int64_t kMaxHarvestBytes = int64_t{256} << 20;  // size of the joined text

// Reaching either ends the run with the pages read so far. Tests lower them.
struct THarvestLimits {
  int32_t MaxPages = kMaxHarvestPages;
  int64_t MaxTextBytes = kMaxHarvestBytes;
};

// Why a harvest ended.
enum class THarvestEnd {
  Settled,    // a read equalled the one before it: the whole report
  NoAnswer,   // the report window did not answer a message in time
  Refused,    // the system refused a message to the report window (it runs elevated)
  PageLimit,  // MaxPages reads, and the text still changed
  SizeLimit,  // the next page would have taken the text past MaxTextBytes
  Cancelled,  // the user stopped it
};

struct THarvest {
  std::string Text;        // the pages read, every line followed by CR LF
  int32_t Pages = 0;       // pages with text in Text
  int64_t Characters = 0;  // UTF-16 units of those pages, as the report control gave them
  THarvestEnd End = THarvestEnd::Settled;
  // The first page read did not begin with the start text: the report was not at its top.
  bool BeganMidReport = false;
  // The last read came back empty after pages with text, or the first read was empty.
  bool EndedEmpty = false;
  // The report window no longer existed when the run ended.
  bool WindowGone = false;
};

// How far a run has come, for the user; and the text joined since the last look.
struct THarvestProgress {
  int32_t Pages = 0;
  int64_t Characters = 0;  // UTF-16 units of the pages joined
  std::string NewText;
  bool Ended = false;
};

// One harvest advanced one message at a time, in HarvestPages' order: the text length, the
// text, the Page Down, and again. The thread that steps owns the run; Cancel and TakeProgress
// may be called from any other thread meanwhile.
class THarvestRun {
 public:
  // start_text: what the first page should begin with (empty: not checked). When stream is
  // set, the text joined is also kept for TakeProgress.
  THarvestRun(TWindowSystem& windows, HWnd report_wnd, HWnd scroller_wnd,
              const THarvestLimits& limits = {}, std::string start_text = {}, bool stream = false);
  THarvestRun(const THarvestRun&) = delete;
  THarvestRun& operator=(const THarvestRun&) = delete;

  // Sends the next message; false once the run has ended (no message is sent then).
  bool Step();
  bool Ended() const { return phase_ == TPhase::Ended; }
  // The run ends before its next message. A message under way is waited for: one message's
  // time limit at most. A run whose last read already settled it (or a limit already cut it)
  // ends as it would have without the Cancel.
  void Cancel() { cancelled_ = true; }
  THarvestProgress TakeProgress();
  // The result, once Step returned false.
  THarvest TakeResult();

 private:
  enum class TPhase { AskLength, ReadText, PageDown, Ended };

  void ReadText();
  // How a cancelled run ends: as cancelled, unless its last read decided otherwise.
  THarvestEnd EndOnCancel() const;
  void End(THarvestEnd end);

  TWindowSystem& windows_;
  const HWnd report_wnd_;
  const HWnd scroller_wnd_;
  const THarvestLimits limits_;
  const std::string start_text_;
  const bool stream_;
  std::atomic<bool> cancelled_{false};
  TPhase phase_ = TPhase::AskLength;
  TPageJoiner text_;
  std::u16string previous_;
  TWndUnitsRead current_;
  intptr_t reported_length_ = 0;
  int32_t reads_ = 0;
  bool changed_ = false;
  THarvest harvest_;

  std::mutex progress_lock_;  // guards what TakeProgress hands over
  THarvestProgress progress_;
};

// Reads report_wnd, sends Page Down to scroller_wnd and reads again until a read equals the one
// before it; one Page Down follows the last read too, also when a limit ends the run. Every
// changed page's lines go into the text, each followed by CR LF. A page that would take the
// text past MaxTextBytes is left out and ends the run; no read takes more than what is left of
// MaxTextBytes plus one character (nor more than kMaxWndTextLength), so no block is sized by
// what the window reports. A message that the report window does not answer in time ends the
// run at once.
THarvest HarvestPages(TWindowSystem& windows, HWnd report_wnd, HWnd scroller_wnd,
                      const THarvestLimits& limits = {});

// What the user is told, in one line, when the text is not the whole report; empty when it is.
std::string HarvestEndMessage(const THarvest& harvest, const THarvestLimits& limits);
// What the status line offers beside that message.
TStatusAction HarvestEndAction(const THarvest& harvest);

// The Grab command run to its end: harvests through the found report control and scroll bar,
// replaces grabbed_text, shows it in the memo and enables Copy; then, when the text is not the
// whole report, says so in the status line. An exception leaves grabbed_text, the memo and
// Copy as they were.
void HarvestReport(TWindowSystem& windows, const TReportSearch& search, std::string& grabbed_text,
                   TCaptureView& view, const THarvestLimits& limits = {});

// The Copy command: puts text on the clipboard as Unicode text and as its ANSI form, replacing
// what it held; an empty text leaves the clipboard alone (false). Failures raise: before the
// clipboard is emptied it keeps what it held, afterwards the exception says what it holds
// (TClipboard::SetAsUnicodeText).
bool CopyGrabbedText(TWindowSystem& windows, const std::string& text);

}  // namespace vestrel
