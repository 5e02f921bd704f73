// Vestrel's Grab against its floor: the plain loop of the three messages a page needs (the text
// length, the text, Page Down), each sent to practice-report.exe's report window and waited for,
// run from this process over the same report. The two take turns for several rounds (the loop
// first in even rounds, Grab first in odd ones, so that a drift of the machine's load falls on
// both), after one round of each to warm up; the report is scrolled to its top before each.
//
// What is timed:
// - the loop: from its first message to the answer of its last, read until a page equals the one
//   before it and Page Down after every read, as Grab does;
// - Grab: from the posted click on Grab to the moment the window shows the whole result: Copy
//   enabled (the harvest's end as the window tells it) and the memo holding the whole text.
//   Nothing looks at the windows while the harvest runs: a look is a request to the window
//   server and wakes this process, and looks every 5 ms slowed the plain loop by about a tenth
//   on a 2-core machine (0 to 16 % in six paired rounds), which was charged to Grab alone. The
//   practice report signals an event at the last Page Down the harvest sends; from then on the
//   window is looked at every kTailPollMs. The time to Copy alone is printed as well.
// Each is printed per page read, and Grab's as a ratio to the loop's of the same round; the
// summary gives the medians over the rounds.
//
//   harvest_floor_bench [--pages N] [--lines-per-page N] [--rounds N] [--only loop|grab] [--trace]
//
// --only runs one of the two (the other's figures are then meaningless), to measure what each
// costs the machine apart; --trace prints each timed run's start and end (ms of the performance
// counter, which under Wine is the monotonic clock), to line them up with CPU samples taken
// outside.
//
// A benchmark, not a test: run it by hand under Wine (`./build.sh bench wine` runs it).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "page_down_messages.h"
#include "report_file.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

constexpr char kReportStart[] = "Exception Information";
constexpr UINT kSendTimeoutMs = 5000;
constexpr DWORD kTailPollMs = 1;
// The pause before each timed run, for the windows to finish what the last one left them.
constexpr DWORD kSettleMs = 300;

struct TOptions {
  int pages = 150;
  int lines_per_page = 12;
  int rounds = 11;
  std::string only;  // "loop" or "grab": that one alone, to measure each one's cost apart
  bool trace = false;
};

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--trace") {
      options.trace = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (option == "--only") {
      options.only = value;
      if (value != "loop" && value != "grab") return false;
      continue;
    }
    const int count = std::atoi(value.c_str());
    if (count < 1 || count > 100000) return false;
    if (option == "--pages") {
      options.pages = count;
    } else if (option == "--lines-per-page") {
      options.lines_per_page = count;
    } else if (option == "--rounds") {
      options.rounds = count;
    } else {
      return false;
    }
  }
  return true;
}

double NowMs() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD_PTR& result) {
  return SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &result) != 0;
}

struct TCloseHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using THandle = std::unique_ptr<void, TCloseHandle>;

// practice-report.exe with the report, its report control and scroll bar.
struct TReport {
  HWND window = nullptr;
  HWND control = nullptr;
  HWND scroller = nullptr;

  LONG PageDowns() const {
    static const UINT message = RegisterWindowMessageA(kPageDownCountMessage);
    DWORD_PTR count = 0;
    return Send(window, message, 0, 0, count) ? static_cast<LONG>(count) : -1;
  }

  // The practice report's event, set at the given count of Page Downs; null if it has none.
  HANDLE SignalPageDownsAt(LONG count) {
    static const UINT message = RegisterWindowMessageA(kPageDownSignalMessage);
    DWORD_PTR answered = 0;
    if (!Send(window, message, static_cast<WPARAM>(count), 0, answered) || answered != 1)
      return nullptr;
    if (!event) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      event.reset(OpenEventW(SYNCHRONIZE, FALSE,
                             (kPageDownEventPrefix + std::to_wstring(process)).c_str()));
    }
    return event.get();
  }
  THandle event;

  // Home on the scroll bar: the first page.
  bool ScrollToTop() const {
    DWORD_PTR result = 0;
    return Send(scroller, WM_KEYDOWN, VK_HOME, reinterpret_cast<LPARAM>(scroller), result) &&
           Text(control).rfind(kReportStart, 0) == 0;
  }
};

bool FindReport(HWND window, TReport& report) {
  report.window = window;
  for (HWND child : Descendants(window)) {
    const std::string name = ClassName(child);
    if (name == "Static" && !report.control && Text(child).rfind(kReportStart, 0) == 0)
      report.control = child;
    if (name == "ScrollBar" && !report.scroller) report.scroller = child;
  }
  return report.control && report.scroller;
}

struct TRun {
  bool ok = false;
  int reads = 0;      // reads of the report control, the last equal to the one before
  double ms = 0;      // the whole run
  double end_ms = 0;  // Grab: to Copy enabled
};

// The floor: the three messages per page, nothing else.
TRun PlainLoop(const TReport& report) {
  TRun run;
  std::vector<wchar_t> text, previous;
  const double start = NowMs();
  for (;;) {
    DWORD_PTR length = 0;
    if (!Send(report.control, WM_GETTEXTLENGTH, 0, 0, length)) return run;
    text.resize(length + 1);
    DWORD_PTR copied = 0;
    if (!Send(report.control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
              copied))
      return run;
    text.resize(std::min<size_t>(copied, length));
    ++run.reads;
    const bool changed = text != previous;
    DWORD_PTR ignored = 0;
    if (!Send(report.scroller, WM_KEYDOWN, VK_NEXT, reinterpret_cast<LPARAM>(report.scroller),
              ignored))
      return run;
    if (!changed) break;
    previous.swap(text);
  }
  run.ms = NowMs() - start;
  run.ok = true;
  return run;
}

// Find Report: it empties the memo and disables Copy, which the end of a Grab enables again.
bool FindAgain(const TVestrelControls& c) {
  return Click(c.Button1) && IsWindowEnabled(c.GrabBtn) && !IsWindowEnabled(c.CopyBtn);
}

// Grab, clicked as a user would, until the window shows the whole text: it waits for the Page
// Down that ends the harvest (page_downs in all), then looks at the window until it shows the end.
TRun Grab(const TVestrelControls& c, TReport& report, LONG page_downs, size_t expected_length) {
  TRun run;
  const HANDLE last_page_down = report.SignalPageDownsAt(page_downs);
  if (!last_page_down) return run;
  const double start = NowMs();
  if (!PostMessageW(c.GrabBtn, BM_CLICK, 0, 0)) return run;
  if (WaitForSingleObject(last_page_down, kDriverTimeoutMs) != WAIT_OBJECT_0) return run;
  const double limit = NowMs() + kDriverTimeoutMs;
  // Both at each look: a second wait for the memo after Copy would add a look's delay.
  for (;;) {
    const bool ended = IsWindowEnabled(c.CopyBtn);
    if (ended && run.end_ms == 0) run.end_ms = NowMs() - start;
    DWORD_PTR length = 0;
    if (ended && !Send(c.Memo1, WM_GETTEXTLENGTH, 0, 0, length)) return run;
    if (ended && length >= expected_length) break;
    if (NowMs() > limit) return run;
    Sleep(kTailPollMs);
  }
  run.ms = NowMs() - start;
  run.ok = true;
  return run;
}

int Run(const TOptions& options) {
  const auto lines = FrameLines(kReportStart, options.pages * options.lines_per_page, 6);
  const std::string expected = JoinedWithCrLf(lines, lines.size());
  ReportFile file(expected);
  TChildProcess practice(VESTREL_PRACTICE_REPORT, {"--report", file.Path(), "--lines-per-page",
                                                   std::to_string(options.lines_per_page)});
  TReport report;
  HWND report_window = practice.WaitForWindow(nullptr, "Error Report Contents");
  if (!report_window || !FindReport(report_window, report)) {
    std::printf("harvest_floor_bench: no practice report\n");
    return 1;
  }
  TVestrel vestrel;
  std::string error;
  if (!vestrel.Start(error)) {
    std::printf("harvest_floor_bench: %s\n", error.c_str());
    return 1;
  }
  const TVestrelControls& c = vestrel.Controls();
  if (!Click(c.Button1) || !IsWindowEnabled(c.GrabBtn)) {
    std::printf("harvest_floor_bench: Find Report found no report\n");
    return 1;
  }

  std::printf("%d pages of %d lines (%zu bytes), %d rounds after a warm-up\n", options.pages,
              options.lines_per_page, expected.size(), options.rounds);
  std::printf("%5s %14s %20s %14s %8s %12s\n", "round", "loop ms/page", "Grab ms/page (shown)",
              "(Copy enabled)", "ratio", "(Copy ratio)");
  std::vector<double> loop_ms, grab_ms, end_ms, ratios, end_ratios;
  for (int round = -1; round < options.rounds; ++round) {
    TRun loop, grab;
    for (int turn = 0; turn < 2; ++turn) {
      const bool loop_turn = (turn == 0) == (round % 2 == 0);
      if (!options.only.empty() && loop_turn != (options.only == "loop")) {
        (loop_turn ? loop : grab) = TRun{true, options.pages + 1, 1, 1};
        continue;
      }
      if (!report.ScrollToTop() || (!loop_turn && !FindAgain(c))) {
        std::printf("harvest_floor_bench: the report does not scroll to its top or is not found\n");
        return 1;
      }
      // Find Report and scrolling leave paints behind, which would run into the timed run.
      Sleep(kSettleMs);
      const LONG before = report.PageDowns();
      const double run_start = NowMs();
      TRun& run = loop_turn ? loop : grab;
      run = loop_turn ? PlainLoop(report)
                      : Grab(c, report, before + options.pages + 1, expected.size());
      if (!loop_turn) run.reads = report.PageDowns() - before;
      if (options.trace)
        std::printf("trace %s %.3f %.3f\n", loop_turn ? "loop" : "grab", run_start, NowMs());
      if (!run.ok || run.reads != options.pages + 1) {
        std::printf("harvest_floor_bench: %s failed (%d reads)\n", loop_turn ? "the loop" : "Grab",
                    run.reads);
        return 1;
      }
    }
    if (options.only != "loop" && Text(c.Memo1) != expected) {
      std::printf("harvest_floor_bench: Grab's text differs from the report\n");
      return 1;
    }
    if (round < 0) continue;
    const double reads = options.pages + 1;
    loop_ms.push_back(loop.ms / reads);
    grab_ms.push_back(grab.ms / reads);
    end_ms.push_back(grab.end_ms / reads);
    ratios.push_back(grab.ms / loop.ms);
    end_ratios.push_back(grab.end_ms / loop.ms);
    std::printf("%5d %14.2f %20.2f %14.2f %8.2f %12.2f\n", round + 1, loop_ms.back(),
                grab_ms.back(), end_ms.back(), ratios.back(), end_ratios.back());
    std::fflush(stdout);
  }
  std::printf("median %13.2f %20.2f %14.2f %8.2f %12.2f\n", Median(loop_ms), Median(grab_ms),
              Median(end_ms), Median(ratios), Median(end_ratios));
  std::printf("Grab takes %.2fx the plain loop's time (median of %d rounds)\n", Median(ratios),
              options.rounds);
  PostMessageA(c.Main, WM_CLOSE, 0, 0);
  return 0;
}

}  // namespace
}  // namespace vestrel

int main(int argc, char** argv) {
  vestrel::TOptions options;
  if (!vestrel::ParseOptions(argc, argv, options)) {
    std::printf(
        "usage: harvest_floor_bench [--pages N] [--lines-per-page N] [--rounds N] "
        "[--only loop|grab] [--trace]\n");
    return 2;
  }
  return vestrel::Run(options);
}
