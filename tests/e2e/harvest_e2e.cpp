// Grab as a person meets it, vestrel.exe driven from another process against
// practice-report.exe: the window answers all through a long harvest and shows its progress,
// a double click harvests once (also a short report read before the second click), Esc
// cancels, a report window that closes is told, closing the window mid-harvest ends the program
// cleanly; scroll to the top and grab, Undo, and an empty Grab that keeps the clipboard.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/main_form_layout.h"
#include "page_down_messages.h"
#include "platform/clipboard.h"
#include "platform/window_system.h"
#include "report_file.h"
#include "screenshot.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

std::vector<std::string> ReportLines(int count) {
  return FrameLines("Exception Information", count, 5);
}

// The practice report showing lines, lines_per_page a page, and vestrel.exe with the report
// found.
struct Session {
  Session(const std::vector<std::string>& lines, int lines_per_page,
          std::vector<std::string> options = {})
      : file(JoinedWithCrLf(lines, lines.size())),
        practice(VESTREL_PRACTICE_REPORT, WithReport(options, lines_per_page)) {}

  std::vector<std::string> WithReport(std::vector<std::string> options, int lines_per_page) {
    options.insert(options.begin(),
                   {"--report", file.Path(), "--lines-per-page", std::to_string(lines_per_page)});
    return options;
  }

  // Starts vestrel.exe and finds the report; false with a message on failure.
  ::testing::AssertionResult Start() {
    report_window = practice.WaitForWindow(nullptr, "Error Report Contents");
    if (!report_window) return ::testing::AssertionFailure() << "no practice report";
    std::string error;
    if (!vestrel.Start(error)) return ::testing::AssertionFailure() << error;
    if (!Click(vestrel.Controls().Button1) || !IsWindowEnabled(vestrel.Controls().GrabBtn))
      return ::testing::AssertionFailure() << "Find Report found no report";
    return ::testing::AssertionSuccess();
  }

  // Page Downs the practice report has received; -1 when it does not answer.
  LONG PageDowns() const {
    static const UINT message = RegisterWindowMessageA(kPageDownCountMessage);
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutA(report_window, message, 0, 0, SMTO_ABORTIFHUNG, kDriverTimeoutMs,
                             &count))
      return -1;
    return static_cast<LONG>(count);
  }

  ReportFile file;
  TChildProcess practice;
  HWND report_window = nullptr;
  TVestrel vestrel;
};

double Percentile(std::vector<DWORD> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  return values[at];
}

// The memo as the screen shows it: whether it shows text (dark pixels in its client area) and
// its frame (its left edge differs from the window's background just beside it).
struct TMemoOnScreen {
  bool Read = false;
  bool Text = false;
  bool Frame = false;
};

TMemoOnScreen LookAtMemo(HWND memo) {
  RECT outer, client;
  if (!GetWindowRect(memo, &outer) || !GetClientRect(memo, &client)) return {};
  MapWindowPoints(memo, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const RECT shot{outer.left - 2, outer.top, outer.right, outer.bottom};
  const std::vector<uint8_t> pixels = ScreenPixels(shot);
  const int width = shot.right - shot.left;
  const int height = shot.bottom - shot.top;
  if (pixels.size() != static_cast<size_t>(width) * height * 3) return {};
  const auto at = [&](int x, int y) {
    return pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
  };
  TMemoOnScreen look;
  look.Read = true;
  for (int y = client.top - shot.top; y < client.bottom - shot.top && !look.Text; ++y) {
    for (int x = client.left - shot.left; x < client.right - shot.left && !look.Text; ++x) {
      const uint8_t* p = at(x, y);
      look.Text = std::max({p[0], p[1], p[2]}) < 96;
    }
  }
  const uint8_t* beside = at(0, height / 2);
  const uint8_t* edge = at(2, height / 2);
  look.Frame = !std::equal(edge, edge + 3, beside);
  return look;
}

// The machine may be loaded (tests run two at a time on two cores): each probe of vestrel.exe
// follows the same probe of an idle window of another Wine program, and what vestrel.exe adds
// to that is what must stay small.
TEST(HarvestE2E, TheWindowAnswersThroughATenThousandLineHarvestAndShowsItsProgress) {
  const auto lines = ReportLines(10000);
  const std::string expected = JoinedWithCrLf(lines, lines.size());
  Session session(lines, 12);
  ASSERT_TRUE(session.Start());
  const TVestrelControls& c = session.vestrel.Controls();
  TChildProcess idle(VESTREL_PRACTICE_REPORT, {"--view", "invitation"});
  HWND idle_window = idle.WaitForWindow("VestrelPracticeErrorDialog", "practice-report.exe");
  ASSERT_NE(idle_window, nullptr);

  // A sent WM_NULL; its time in ms.
  const auto sent_probe = [](HWND window) {
    const DWORD t = GetTickCount();
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result));
    return GetTickCount() - t;
  };
  // Probes every 50-100 ms from the click to the end: a sent WM_NULL, and a posted EM_SETSEL
  // to a search edit, taken when the edit's selection shows it.
  std::vector<DWORD> sent_ms, posted_ms, idle_ms, sent_extra_ms, posted_extra_ms;
  bool shot = false;
  std::string progress_seen;
  // The memo on the screen at every probe: once it has shown text, it does not show blank or go
  // missing while it takes the rest.
  int memo_shots = 0;
  constexpr std::pair<WORD, WORD> kMemoSelection{3, 9};
  std::vector<int> memo_blank_at;
  bool memo_had_text = false;
  SetForegroundWindow(c.Main);
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == c.Main; }, 5000));
  const DWORD start = GetTickCount();
  ASSERT_TRUE(PostMessageA(c.GrabBtn, BM_CLICK, 0, 0));
  for (int probe = 0; GetTickCount() - start < 120000; ++probe) {
    const DWORD idle_sent = sent_probe(idle_window);
    idle_ms.push_back(idle_sent);
    sent_ms.push_back(sent_probe(c.Main));
    sent_extra_ms.push_back(sent_ms.back() - std::min(sent_ms.back(), idle_sent));

    const int at = probe % 20 + 1;
    const DWORD t = GetTickCount();
    ASSERT_TRUE(PostMessageW(c.RepEdit, EM_SETSEL, at, at));
    bool taken = false;
    while (!taken && GetTickCount() - t < 5000) {
      DWORD_PTR result = 0;
      SendMessageTimeoutW(c.RepEdit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
      taken = static_cast<int>(LOWORD(result)) == at;
      if (!taken) Sleep(2);
    }
    ASSERT_TRUE(taken) << "a posted message was not taken within 5 s";
    posted_ms.push_back(GetTickCount() - t);
    posted_extra_ms.push_back(posted_ms.back() - std::min(posted_ms.back(), idle_sent));

    const TMemoOnScreen memo = LookAtMemo(c.Memo1);
    ASSERT_TRUE(memo.Read) << "the screen could not be read";
    if (memo_had_text) {
      ++memo_shots;
      if (!memo.Text || !memo.Frame) {
        memo_blank_at.push_back(probe);
        std::printf("probe %d: the memo shows %s, %s\n", probe, memo.Text ? "text" : "no text",
                    memo.Frame ? "its frame" : "no frame");
      }
    }
    // A selection made in the memo while text streams in stays as it was made.
    if (!memo_had_text && memo.Text && memo.Frame)
      ASSERT_TRUE(PostMessageW(c.Memo1, EM_SETSEL, kMemoSelection.first, kMemoSelection.second));
    memo_had_text = memo_had_text || (memo.Text && memo.Frame);

    const std::string status = Text(c.CreditPanel);
    if (status.rfind("Reading the report:", 0) == 0) {
      progress_seen = status;
      if (!shot) {
        shot = SaveWindowScreenshot(c.Main, WindowsPath(VESTREL_HARVEST_SCREENSHOT));
        EXPECT_TRUE(shot);
      }
    }
    if (probe > 0 && Text(c.GrabBtn) != "Cancel" && IsWindowEnabled(c.CopyBtn)) break;
    Sleep(50 + probe % 50);
  }
  const DWORD elapsed = GetTickCount() - start;
  ASSERT_TRUE(WaitForHarvestEnd(c));
  EXPECT_FALSE(progress_seen.empty()) << "no progress in the status line";
  EXPECT_NE(progress_seen.find(" pages, "), std::string::npos) << progress_seen;

  EXPECT_EQ(Text(c.Memo1), expected);
  // It shows the report from its first line, as when its whole text is set at once.
  DWORD_PTR first_line = 1;
  EXPECT_TRUE(SendMessageTimeoutW(c.Memo1, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 5000,
                                  &first_line));
  EXPECT_EQ(first_line, 0u);
  DWORD_PTR selection = 0;
  EXPECT_TRUE(SendMessageTimeoutW(c.Memo1, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &selection));
  EXPECT_EQ(LOWORD(selection), kMemoSelection.first);
  EXPECT_EQ(HIWORD(selection), kMemoSelection.second);
  EXPECT_EQ(Text(c.CreditPanel).rfind("Read 834 pages, ", 0), 0u) << Text(c.CreditPanel);
  EXPECT_TRUE(IsWindowEnabled(c.CopyBtn));
  EXPECT_GE(memo_shots, 10) << "the memo showed no text early in the harvest";
  // Hiding the memo for each portion left it blank in a fifth of the shots. A shot may still
  // catch a repaint half-way on a loaded machine (Wine puts a long paint on the screen before
  // it ends): one in fifty is let pass.
  EXPECT_LE(memo_blank_at.size() * 50, static_cast<size_t>(memo_shots))
      << "the memo showed blank or was missing in " << memo_blank_at.size() << " of " << memo_shots
      << " screenshots, the first at probe " << memo_blank_at.front();

  const double pages = (10000 + 11) / 12;
  std::printf("harvest of %.0f pages in %lu ms (%.0f pages/s, probes included); %zu probes\n",
              pages, elapsed, pages * 1000.0 / elapsed, sent_ms.size());
  const auto print = [](const char* what, const std::vector<DWORD>& ms) {
    std::printf("%-26s p99 %4.0f ms, max %4.0f ms\n", what, Percentile(ms, 0.99),
                Percentile(ms, 1.0));
  };
  print("sent WM_NULL:", sent_ms);
  print("posted EM_SETSEL:", posted_ms);
  print("idle window, sent:", idle_ms);
  print("sent, beyond the idle's:", sent_extra_ms);
  print("posted, beyond the idle's:", posted_extra_ms);
  EXPECT_LE(Percentile(sent_extra_ms, 0.99), 250);
  EXPECT_LE(Percentile(posted_extra_ms, 0.99), 250);
  EXPECT_LE(Percentile(sent_extra_ms, 1.0), 1000);
  EXPECT_LE(Percentile(posted_extra_ms, 1.0), 1000);

  PostMessageA(c.Main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(session.vestrel.Process().HasEnded(kDriverTimeoutMs));
  EXPECT_EQ(session.vestrel.Process().ExitCode(), 0u);
}

TEST(HarvestE2E, ADoubleClickOnGrabHarvestsOnce) {
  const auto lines = ReportLines(30 * 4);
  Session session(lines, 4);
  ASSERT_TRUE(session.Start());
  const TVestrelControls& c = session.vestrel.Controls();
  // The second click lands on the button that says Cancel by then.
  ASSERT_TRUE(PostMessageA(c.GrabBtn, BM_CLICK, 0, 0));
  ASSERT_TRUE(PostMessageA(c.GrabBtn, BM_CLICK, 0, 0));
  ASSERT_TRUE(WaitForHarvestEnd(c));
  EXPECT_EQ(Text(c.Memo1), JoinedWithCrLf(lines, lines.size()));
  // 30 pages, each paged past, and the read that equals the last.
  EXPECT_EQ(session.PageDowns(), 31);
  EXPECT_EQ(Text(c.CreditPanel).rfind("Read 30 pages, ", 0), 0u) << Text(c.CreditPanel);
}

// A short report is read within the double-click time: the harvest has ended before the second
// click of a real double click arrives, which must not start another from the last page.
TEST(HarvestE2E, ADoubleClickOnGrabReadsAShortReportOnce) {
  const auto lines = ReportLines(3 * 4);
  Session session(lines, 4);
  ASSERT_TRUE(session.Start());
  const TVestrelControls& c = session.vestrel.Controls();
  ASSERT_TRUE(DoubleClickAt(c.GrabBtn, 150));
  ASSERT_TRUE(WaitForHarvestEnd(c));
  // Whatever the second click would start, it would have started by then.
  Sleep(GetDoubleClickTime());
  ASSERT_TRUE(WaitForHarvestEnd(c));
  EXPECT_EQ(Text(c.Memo1), JoinedWithCrLf(lines, lines.size()));
  EXPECT_EQ(session.PageDowns(), 4);
  EXPECT_EQ(Text(c.CreditPanel).rfind("Read 3 pages, ", 0), 0u) << Text(c.CreditPanel);
}

// The report left at its end: the notice offers to scroll it to the top and grab; a second Grab
// at its end gives the last page and offers Undo (and Ctrl+Z undoes); a Grab of a closed report
// leaves the clipboard with what was copied.
TEST(HarvestE2E, ScrollToTheTopUndoAndAnEmptyGrabThatKeepsTheClipboard) {
  const auto lines = ReportLines(3 * 4);
  const std::string whole = JoinedWithCrLf(lines, lines.size());
  const std::string last_page = JoinedWithCrLf({lines.end() - 4, lines.end()}, 4);
  Session session(lines, 4);
  ASSERT_TRUE(session.Start());
  const TVestrelControls& c = session.vestrel.Controls();
  EXPECT_EQ(Text(c.CreditPanel), "Found the report window, its report text and its scroll bar.");
  EXPECT_FALSE(IsWindowVisible(c.StatusLink));
  HWND scroll_bar = FindDescendant(session.report_window, "ScrollBar");
  ASSERT_NE(scroll_bar, nullptr);
  DWORD_PTR result = 0;
  ASSERT_TRUE(SendMessageTimeoutW(scroll_bar, WM_KEYDOWN, VK_END, 0, SMTO_ABORTIFHUNG,
                                  kDriverTimeoutMs, &result));

  ASSERT_TRUE(GrabAndWait(c));
  EXPECT_EQ(Text(c.Memo1), last_page);
  EXPECT_EQ(Text(c.CreditPanel), "The text begins mid-report: scroll the report to its top.");
  ASSERT_TRUE(IsWindowVisible(c.StatusLink));
  EXPECT_EQ(Text(c.StatusLink), "Scroll it to the top and grab again");
  ASSERT_TRUE(Click(c.StatusLink));
  ASSERT_TRUE(WaitForHarvestEnd(c));
  EXPECT_EQ(Text(c.Memo1), whole);
  EXPECT_EQ(Text(c.CreditPanel).rfind("Read 3 pages, ", 0), 0u) << Text(c.CreditPanel);
  EXPECT_FALSE(IsWindowVisible(c.StatusLink));

  TClipboard clipboard(SystemWindows().Clipboard());
  ASSERT_TRUE(Click(c.CopyBtn));
  EXPECT_EQ(clipboard.AsText(), whole);
  EXPECT_EQ(Text(c.CreditPanel), "Copied 12 lines to the clipboard.");

  // Grab again at the report's end: its last page, and Undo gives the whole text back.
  ASSERT_TRUE(GrabAndWait(c));
  EXPECT_EQ(Text(c.Memo1), last_page);
  ASSERT_TRUE(IsWindowVisible(c.StatusLink));
  EXPECT_EQ(Text(c.StatusLink), "Undo");
  ASSERT_TRUE(Click(c.StatusLink));
  EXPECT_TRUE(WaitUntil([&] { return Text(c.Memo1) == whole; }, 5000));
  EXPECT_EQ(Text(c.CreditPanel), "The text before the last Grab is back: 12 lines.");
  EXPECT_TRUE(IsWindowEnabled(c.CopyBtn));

  // Once more, undone by Ctrl+Z with the focus in the memo.
  ASSERT_TRUE(GrabAndWait(c));
  ASSERT_EQ(Text(c.Memo1), last_page);
  ASSERT_TRUE(ClickAt(c.Memo1));
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(c.Main) == c.Memo1; }, 5000));
  ASSERT_TRUE(PressCtrlKey(c.Main, 'z'));
  EXPECT_TRUE(WaitUntil([&] { return Text(c.Memo1) == whole; }, 5000));

  // The report window closed: Grab reads nothing, Copy cannot be clicked, and the clipboard
  // keeps the text copied before.
  PostMessageW(session.report_window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(session.report_window); }, 10000));
  ASSERT_TRUE(Click(c.GrabBtn));
  ASSERT_TRUE(WaitUntil([&] { return Text(c.GrabBtn) != "Cancel"; }, 10000));
  EXPECT_EQ(Text(c.CreditPanel), "The report window is gone: nothing was read.");
  EXPECT_TRUE(WaitUntil([&] { return Text(c.Memo1).empty(); }, 5000));
  EXPECT_FALSE(IsWindowEnabled(c.CopyBtn));
  Click(c.CopyBtn);
  EXPECT_EQ(clipboard.AsText(), whole);
  EXPECT_EQ(Text(c.StatusLink), "Undo");
  ASSERT_TRUE(Click(c.StatusLink));
  EXPECT_TRUE(WaitUntil([&] { return Text(c.Memo1) == whole; }, 5000));
  EXPECT_TRUE(IsWindowEnabled(c.CopyBtn));
}

TEST(HarvestE2E, EscCancelsKeepingThePagesReadAndClosingMidHarvestEndsTheProgram) {
  const auto lines = ReportLines(4000);
  Session session(lines, 1);
  ASSERT_TRUE(session.Start());
  const TVestrelControls& c = session.vestrel.Controls();
  ASSERT_TRUE(PostMessageA(c.GrabBtn, BM_CLICK, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return Text(c.GrabBtn) == "Cancel"; }, 10000));
  EXPECT_FALSE(IsWindowEnabled(c.Button1));
  EXPECT_FALSE(IsWindowEnabled(c.CopyBtn));
  EXPECT_FALSE(IsWindowEnabled(c.RepEdit));
  EXPECT_FALSE(IsWindowEnabled(c.Link));
  ASSERT_TRUE(WaitUntil([&] { return session.PageDowns() >= 5; }, 20000));

  HWND focus = FocusedWindow(c.Main);
  ASSERT_NE(focus, nullptr);
  ASSERT_TRUE(PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001));
  ASSERT_TRUE(WaitForHarvestEnd(c));
  const std::string status = Text(c.CreditPanel);
  int pages = 0;
  ASSERT_EQ(std::sscanf(status.c_str(), "Grab cancelled after %d pages", &pages), 1) << status;
  EXPECT_GE(pages, 5);
  EXPECT_LT(pages, 4000);
  EXPECT_EQ(Text(c.Memo1), JoinedWithCrLf(lines, static_cast<size_t>(pages)));
  EXPECT_TRUE(IsWindowEnabled(c.CopyBtn));
  EXPECT_TRUE(IsWindowEnabled(c.Button1));
  EXPECT_TRUE(IsWindowEnabled(c.RepEdit));

  // Grab goes on from where the report stands; closing the window ends it and the program.
  ASSERT_TRUE(PostMessageA(c.GrabBtn, BM_CLICK, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return Text(c.GrabBtn) == "Cancel"; }, 10000));
  const LONG before = session.PageDowns();
  ASSERT_TRUE(WaitUntil([&] { return session.PageDowns() >= before + 3; }, 20000));
  ASSERT_TRUE(PostMessageA(c.Main, WM_CLOSE, 0, 0));
  ASSERT_TRUE(session.vestrel.Process().HasEnded(kDriverTimeoutMs));
  EXPECT_EQ(session.vestrel.Process().ExitCode(), 0u);
  const LONG after_close = session.PageDowns();
  Sleep(300);
  EXPECT_EQ(session.PageDowns(), after_close) << "nothing pages the report any more";
}

TEST(HarvestE2E, AReportWindowClosingAtPageTwoIsTold) {
  const auto lines = ReportLines(5 * 3);
  Session session(lines, 3, {"--close-after", "2"});
  ASSERT_TRUE(session.Start());
  const TVestrelControls& c = session.vestrel.Controls();
  ASSERT_TRUE(GrabAndWait(c));
  EXPECT_EQ(Text(c.Memo1), JoinedWithCrLf(lines, 2 * 3));
  EXPECT_EQ(Text(c.CreditPanel), "The report window closed after 2 pages.");
  EXPECT_TRUE(IsWindowEnabled(c.CopyBtn));

  // The next command says its own outcome.
  ASSERT_TRUE(Click(c.Button1));
  EXPECT_EQ(Text(c.CreditPanel).rfind("No window title begins with ", 0), 0u)
      << Text(c.CreditPanel);
}

}  // namespace
}  // namespace vestrel
