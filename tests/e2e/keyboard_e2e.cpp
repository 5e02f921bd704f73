// vestrel.exe from the keyboard, as a user types (SendInput): access keys, Enter on a focused
// button and in a search edit, characters of any script in the search edits, and a report
// window titled in Cyrillic found; and the bottom panel whole after the window is resized.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/report_locator.h"
#include "app/uwndutl.h"
#include "platform/clipboard.h"
#include "platform/unicode_text.h"
#include "platform/window_system.h"
#include "screenshot.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

std::string HandleText(HWND window) {
  return FormatWndHandle(static_cast<HWnd>(reinterpret_cast<uintptr_t>(window)));
}

// The first report window practice-report.exe shows.
HWND ReportWindow(TChildProcess& practice) {
  HWND found = nullptr;
  WaitUntil([&] {
    const auto windows = practice.TopLevelWindows();
    if (!windows.empty()) found = windows.front();
    return found || practice.HasEnded();
  });
  return found;
}

// The edit's selection, as (start, end).
std::pair<int, int> Selection(HWND edit) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, kDriverTimeoutMs, &result);
  return {LOWORD(result), HIWORD(result)};
}

// The whole text of edit selected.
bool AllSelected(HWND edit) {
  return Selection(edit) == std::pair<int, int>(0, static_cast<int>(UnicodeText(edit).size()));
}

// Moves the focus with Tab until it reaches target; false if it never does.
bool TabTo(HWND main, HWND target) {
  for (int i = 0; i < 12 && FocusedWindow(main) != target; ++i)
    PressTab(main);
  return FocusedWindow(main) == target;
}

TEST(KeyboardE2E, AccessKeysMoveToTheSearchEditsAndRunTheCommands) {
  TChildProcess practice(VESTREL_PRACTICE_REPORT, {"--lines-per-page", "8"});
  HWND report = practice.WaitForWindow(nullptr, "Error Report Contents");
  ASSERT_NE(report, nullptr);
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();

  // The captions' keys move to the edit each one names and select its text, as in a dialog,
  // also when the focus is there already: what is typed next replaces the text.
  ASSERT_TRUE(PressAltKey(c.Main, 's'));
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(c.Main) == c.RepStartEdit; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return AllSelected(c.RepStartEdit); }, 5000));
  PostMessageW(c.RepStartEdit, EM_SETSEL, 3, 3);
  ASSERT_TRUE(WaitUntil([&] { return Selection(c.RepStartEdit).second == 3; }, 5000));
  ASSERT_TRUE(PressAltKey(c.Main, 's'));
  EXPECT_TRUE(WaitUntil([&] { return AllSelected(c.RepStartEdit); }, 5000))
      << Selection(c.RepStartEdit).first << "-" << Selection(c.RepStartEdit).second;
  ASSERT_TRUE(PressAltKey(c.Main, 'e'));
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(c.Main) == c.RepEdit; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return AllSelected(c.RepEdit); }, 5000));
  // Tab, too.
  ASSERT_EQ(PressTab(c.Main), c.RepStartEdit);
  EXPECT_TRUE(WaitUntil([&] { return AllSelected(c.RepStartEdit); }, 5000));
  ASSERT_TRUE(TypeUnicode(c.Main, u"Exception"));
  EXPECT_TRUE(WaitUntil([&] { return Text(c.RepStartEdit) == "Exception"; }, 5000))
      << Text(c.RepStartEdit);

  // Alt+F finds the report, Alt+G grabs it, Alt+C copies it.
  ASSERT_TRUE(PressAltKey(c.Main, 'f'));
  EXPECT_TRUE(WaitUntil([&] { return Text(c.TopLevEdit) == HandleText(report); }, 10000))
      << Text(c.TopLevEdit);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(c.GrabBtn) != FALSE; }, 5000));
  ASSERT_TRUE(PressAltKey(c.Main, 'g'));
  ASSERT_TRUE(WaitForHarvestEnd(c, 30000));
  const std::string grabbed = Text(c.Memo1);
  EXPECT_EQ(grabbed.compare(0, 21, "Exception Information"), 0) << grabbed.substr(0, 40);
  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.SetAsText("something else");
  ASSERT_TRUE(PressAltKey(c.Main, 'c'));
  EXPECT_TRUE(WaitUntil([&] { return clipboard.AsText() == grabbed; }, 5000));
}

TEST(KeyboardE2E, EnterPressesTheFocusedButtonAndFindsFromASearchEdit) {
  TChildProcess practice(VESTREL_PRACTICE_REPORT, {"--lines-per-page", "8"});
  HWND report = practice.WaitForWindow(nullptr, "Error Report Contents");
  ASSERT_NE(report, nullptr);
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  const std::string found = HandleText(report);

  // Enter in each search edit runs Find Report.
  for (HWND edit : {c.RepEdit, c.RepStartEdit}) {
    ASSERT_TRUE(TabTo(c.Main, edit));
    ASSERT_TRUE(SetText(c.TopLevEdit, "-"));
    ASSERT_TRUE(PressKey(c.Main, VK_RETURN));
    EXPECT_TRUE(WaitUntil([&] { return Text(c.TopLevEdit) == found; }, 10000))
        << "Enter in " << (edit == c.RepEdit ? "RepEdit" : "RepStartEdit");
  }

  // Enter on Grab grabs, on Copy copies, on Find Report finds (and empties the memo).
  ASSERT_TRUE(TabTo(c.Main, c.GrabBtn));
  ASSERT_TRUE(PressKey(c.Main, VK_RETURN));
  ASSERT_TRUE(WaitForHarvestEnd(c, 30000));
  const std::string grabbed = Text(c.Memo1);
  EXPECT_EQ(grabbed.compare(0, 21, "Exception Information"), 0);

  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.SetAsText("something else");
  ASSERT_TRUE(TabTo(c.Main, c.CopyBtn));
  ASSERT_TRUE(PressKey(c.Main, VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] { return clipboard.AsText() == grabbed; }, 5000));

  ASSERT_TRUE(TabTo(c.Main, c.Button1));
  ASSERT_TRUE(PressKey(c.Main, VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] { return Text(c.Memo1).empty(); }, 10000));
  EXPECT_EQ(Text(c.TopLevEdit), found);
  EXPECT_FALSE(IsWindowEnabled(c.CopyBtn));
}

TEST(KeyboardE2E, CharactersOfAnyScriptReachTheSearchEditsAndFindAReportTitledInCyrillic) {
  const std::string title = "Содержимое отчёта об ошибке";  // "Error Report Contents"
  TChildProcess practice(VESTREL_PRACTICE_REPORT, {"--title", title});
  HWND report = ReportWindow(practice);
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(Utf16ToUtf8(UnicodeText(report)), title);
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();

  // Cyrillic, CJK and an emoji (a surrogate pair) typed into each edit.
  const std::u16string typed = u"Ж A 例 \U0001F600";
  for (HWND edit : {c.RepStartEdit, c.RepEdit}) {
    ASSERT_TRUE(TabTo(c.Main, edit));
    ASSERT_TRUE(SetText(edit, ""));
    ASSERT_TRUE(TypeUnicode(c.Main, typed));
    EXPECT_TRUE(WaitUntil([&] { return UnicodeText(edit) == typed; }, 5000))
        << Utf16ToUtf8(UnicodeText(edit));
  }

  // The beginning of the Cyrillic title, typed, finds the report window.
  ASSERT_TRUE(SetText(c.RepStartEdit, "Exception Information"));
  ASSERT_TRUE(TabTo(c.Main, c.RepEdit));
  ASSERT_TRUE(SetText(c.RepEdit, ""));
  ASSERT_TRUE(TypeUnicode(c.Main, u"Содержимое отчёта"));
  ASSERT_TRUE(WaitUntil([&] { return UnicodeText(c.RepEdit) == u"Содержимое отчёта"; }, 5000));
  ASSERT_TRUE(PressKey(c.Main, VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] { return Text(c.TopLevEdit) == HandleText(report); }, 10000))
      << Text(c.TopLevEdit);
  // The search may still be under way (the handle edits answer meanwhile).
  EXPECT_TRUE(WaitUntil([&] { return Text(c.ScrollerEdit) != "-"; }, 10000));
  EXPECT_NE(Text(c.StaticWndEdit), "-");
}

// The bottom panel's pixels on the screen.
std::vector<uint8_t> PanelPixels(HWND panel) {
  RECT rect;
  GetWindowRect(panel, &rect);
  return ScreenPixels(rect);
}

// The panel's pixels once its window has painted what it had to paint (painted at once by the
// update, from this process) and the screen has held still for three looks in a row.
std::vector<uint8_t> SettledPanelPixels(HWND main, HWND panel) {
  RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  std::vector<uint8_t> last = PanelPixels(panel);
  int same = 0;
  WaitUntil(
      [&] {
        std::vector<uint8_t> now = PanelPixels(panel);
        same = !now.empty() && now == last ? same + 1 : 0;
        last = std::move(now);
        return same >= 3;
      },
      10000);
  return last;
}

TEST(KeyboardE2E, BottomPanelIsWholeAfterAResize) {
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  RECT start;
  GetWindowRect(c.Main, &start);
  const std::vector<uint8_t> at_start = SettledPanelPixels(c.Main, c.CreditPanel);
  ASSERT_FALSE(at_start.empty());

  const auto resize = [&](int width, int height) {
    SetWindowPos(c.Main, nullptr, start.left, start.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return SettledPanelPixels(c.Main, c.CreditPanel);
  };
  // Larger: what the panel shows equals a fresh paint of it at that size.
  const std::vector<uint8_t> larger =
      resize(start.right - start.left + 180, start.bottom - start.top + 40);
  RedrawWindow(c.CreditPanel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_TRUE(larger == SettledPanelPixels(c.Main, c.CreditPanel)) << "stale pieces after growing";

  // Back to the start: as at the start.
  EXPECT_TRUE(at_start == resize(start.right - start.left, start.bottom - start.top))
      << "stale pieces after shrinking";
}

}  // namespace
}  // namespace vestrel
