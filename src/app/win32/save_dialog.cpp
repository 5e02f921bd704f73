#include "app/win32/save_dialog.h"

#include <commdlg.h>

#include <vector>

#include "platform/unicode_text.h"

namespace vestrel {

namespace {

std::wstring DialogText(const std::string& text) {
  const std::u16string units = Utf8ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

// Room for the longest path the system takes (the "\\?\" form's limit).
constexpr size_t kPathRoom = 32768;

}  // namespace

std::optional<std::string> ShowSaveDialog(HWND owner, const std::string& folder,
                                          const std::string& name) {
  std::vector<wchar_t> path(kPathRoom, L'\0');
  const std::wstring offered = DialogText(name);
  if (offered.size() < path.size()) offered.copy(path.data(), offered.size());
  const std::wstring initial_folder = DialogText(folder);
  // Pairs of a filter's name and its pattern, the list ending in an empty name.
  static constexpr wchar_t kFilter[] = L"Text files (*.txt)\0*.txt\0";

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = initial_folder.empty() ? nullptr : initial_folder.c_str();
  dialog.lpstrDefExt = L"txt";
  dialog.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  path.back() = L'\0';
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(path.data()), wcslen(path.data()));
}

}  // namespace vestrel
