#include "vestrel_window.h"

#include <algorithm>

namespace vestrel {

namespace {

HWND MultiLineEdit(HWND parent) {
  for (HWND window : Descendants(parent)) {
    if (ClassName(window) == "Edit" && (GetWindowLongA(window, GWL_STYLE) & ES_MULTILINE))
      return window;
  }
  return nullptr;
}

}  // namespace

std::string TVestrelControls::Attach(HWND main) {
  Main = main;
  std::string missing;
  auto need = [&](HWND& field, HWND found, const char* name) {
    field = found;
    if (!found) missing += std::string(missing.empty() ? "" : ", ") + name;
  };
  const auto panels = Children(main, "VestrelPanel");
  need(CreditPanel, panels.empty() ? nullptr : panels.front(), "credit panel");
  const auto links = CreditPanel ? Children(CreditPanel, "Button") : std::vector<HWND>{};
  need(StatusLink, links.empty() ? nullptr : links.front(), "status link");
  const auto boxes = Children(main, "VestrelScrollBox");
  need(ScrollBox, boxes.empty() ? nullptr : boxes.front(), "scroll box");
  const auto contents = ScrollBox ? Children(ScrollBox, "VestrelPanel") : std::vector<HWND>{};
  need(Content, contents.empty() ? nullptr : contents.front(), "content panel");
  need(RepEdit, FindDescendant(main, "Edit", "Error Report Contents"), "RepEdit");
  need(RepStartEdit, FindDescendant(main, "Edit", "Exception Information"), "RepStartEdit");
  need(Link, FindDescendant(main, "Static", "Test it"), "Label8");
  need(Button1, FindDescendant(main, "Button", "&Find Report"), "Button1");
  need(GroupBox, FindDescendant(main, "Button", "Found window handles"), "GroupBox1");
  const auto edits = GroupBox ? Children(GroupBox, "Edit") : std::vector<HWND>{};
  need(TopLevEdit, edits.size() == 3 ? edits[0] : nullptr, "TopLevEdit");
  need(StaticWndEdit, edits.size() == 3 ? edits[1] : nullptr, "StaticWndEdit");
  need(ScrollerEdit, edits.size() == 3 ? edits[2] : nullptr, "ScrollerEdit");
  need(GrabBtn, FindDescendant(main, "Button", "&Grab"), "GrabBtn");
  need(Memo1, MultiLineEdit(main), "Memo1");
  need(CopyBtn, FindDescendant(main, "Button", "&Copy"), "CopyBtn");
  return missing;
}

std::string TVestrelControls::Handles() const {
  return Text(TopLevEdit) + " " + Text(StaticWndEdit) + " " + Text(ScrollerEdit);
}

bool WaitForHarvestEnd(const TVestrelControls& c, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  // Copy is disabled from the start of a harvest to its end.
  if (!WaitUntil([&] { return Text(c.GrabBtn) != "Cancel" && IsWindowEnabled(c.CopyBtn); },
                 timeout_ms))
    return false;
  int same = 0;
  LRESULT last = -1;
  return WaitUntil(
      [&] {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(c.Memo1, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG,
                                 kDriverTimeoutMs, &length))
          return false;
        same = static_cast<LRESULT>(length) == last ? same + 1 : 0;
        last = static_cast<LRESULT>(length);
        return same >= 3;
      },
      timeout_ms - std::min(timeout_ms, GetTickCount() - start));
}

bool GrabAndWait(const TVestrelControls& c, DWORD timeout_ms) {
  return Click(c.GrabBtn) && WaitForHarvestEnd(c, timeout_ms);
}

std::string VestrelExePath() {
  return WindowsPath(VESTREL_EXE);
}

TVestrel::TVestrel() : process_(VESTREL_EXE, {}) {}

bool TVestrel::Start(std::string& error) {
  if (!process_.Started()) {
    error = "vestrel.exe did not start";
    return false;
  }
  HWND main = process_.WaitForWindow("VestrelMainWindow", "Vestrel");
  if (!main) {
    error = "no main window (exit code " + std::to_string(process_.ExitCode()) + ")";
    return false;
  }
  const std::string missing = controls_.Attach(main);
  if (!missing.empty()) {
    error = "controls not found: " + missing;
    return false;
  }
  return true;
}

}  // namespace vestrel
