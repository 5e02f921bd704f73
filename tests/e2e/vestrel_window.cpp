#include "vestrel_window.h"

#include <algorithm>

#include "platform/unicode_text.h"
#include "platform/user_folders.h"
#include "settings/settings_file.h"

namespace vestrel {

namespace {

bool IsMultiLine(HWND edit) {
  return (GetWindowLongA(edit, GWL_STYLE) & ES_MULTILINE) != 0;
}

HWND MultiLineEdit(HWND parent) {
  for (HWND window : Descendants(parent)) {
    if (ClassName(window) == "Edit" && IsMultiLine(window)) return window;
  }
  return nullptr;
}

// The single-line edits placed on the content panel itself: the two search edits, in order.
std::vector<HWND> SearchEdits(HWND content) {
  std::vector<HWND> edits;
  for (HWND edit : Children(content, "Edit"))
    if (!IsMultiLine(edit)) edits.push_back(edit);
  return edits;
}

bool RemoveSettingsFile() {
  const std::u16string path = Utf8ToUtf16(PrefixSettingsFile());
  DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
  return GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str())) ==
         INVALID_FILE_ATTRIBUTES;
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
  const auto search_edits = Content ? SearchEdits(Content) : std::vector<HWND>{};
  need(RepEdit, search_edits.size() == 2 ? search_edits[0] : nullptr, "RepEdit");
  need(RepStartEdit, search_edits.size() == 2 ? search_edits[1] : nullptr, "RepStartEdit");
  need(DefaultsLink, FindDescendant(main, "Static", "&Defaults"), "DefaultsLink");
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
  need(SaveBtn, FindDescendant(main, "Button", "Sa&ve..."), "SaveBtn");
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

std::string PrefixSettingsFile() {
  return vestrel::SettingsFilePath(AppDataFolder());
}

TVestrel::TVestrel(TStartSettings settings)
    : settings_ready_(settings == TStartSettings::Remembered || RemoveSettingsFile()),
      process_(VESTREL_EXE, {}) {}

bool TVestrel::Start(std::string& error) {
  if (!settings_ready_) {
    error = "the settings file " + PrefixSettingsFile() + " could not be removed";
    return false;
  }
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
