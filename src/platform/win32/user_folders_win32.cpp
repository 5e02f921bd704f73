#include <windows.h>

#include <shlobj.h>

#include "platform/unicode_text.h"
#include "platform/user_folders.h"

namespace vestrel {

namespace {

// SHGetFolderPathW is on every Windows from 7 on (the known-folder call that replaced it
// gives the same folders).
std::string ShellFolder(int folder) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(path), wcslen(path));
}

}  // namespace

std::string AppDataFolder() {
  return ShellFolder(CSIDL_APPDATA);
}

std::string DocumentsFolder() {
  return ShellFolder(CSIDL_PERSONAL);
}

}  // namespace vestrel
