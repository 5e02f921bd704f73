#include "post_mortem_debugger.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vestrel {

namespace {

constexpr char kKeyPath[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug";
const char* const kValueNames[] = {"Debugger", "Auto"};

class Key {
 public:
  Key() {
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr) != ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

bool WriteString(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// One line per value: name, 0 (absent) or 1 and the type, and the data in hexadecimal.
bool WriteBackup(const std::string& path, const std::vector<TPostMortemDebugger::TValue>& values) {
  const std::string temporary = path + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    for (const auto& value : values) {
      file << value.Name << ' ' << (value.Present ? 1 : 0) << ' ' << value.Type << ' ';
      char hex[3];
      for (BYTE byte : value.Data) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        file << hex;
      }
      file << " .\n";
    }
    if (!file) return false;
  }
  return MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool ReadBackup(const std::string& path, std::vector<TPostMortemDebugger::TValue>& values) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    TPostMortemDebugger::TValue value;
    int present = 0;
    std::string hex, end;
    fields >> value.Name >> present >> value.Type;
    fields >> hex;
    if (hex == ".") hex.clear();
    if (!fields || value.Name.empty() || hex.size() % 2 != 0) return false;
    value.Present = present != 0;
    for (size_t i = 0; i < hex.size(); i += 2)
      value.Data.push_back(static_cast<BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    values.push_back(value);
  }
  return true;
}

}  // namespace

std::vector<TPostMortemDebugger::TValue> TPostMortemDebugger::Read() {
  std::vector<TValue> values;
  Key key;
  for (const char* name : kValueNames) {
    TValue value;
    value.Name = name;
    DWORD size = 0;
    if (key.get() &&
        RegQueryValueExA(key.get(), name, nullptr, &value.Type, nullptr, &size) == ERROR_SUCCESS) {
      value.Data.resize(size);
      value.Present = RegQueryValueExA(key.get(), name, nullptr, &value.Type,
                                       size ? value.Data.data() : nullptr, &size) == ERROR_SUCCESS;
      value.Data.resize(size);
    }
    values.push_back(value);
  }
  return values;
}

TPostMortemDebugger::TPostMortemDebugger(const std::string& command, const std::string& backup_path)
    : backup_path_(backup_path) {
  if (!RestoreFromBackup(backup_path)) {
    error_ = "a backup of the AeDebug values from an earlier run cannot be restored";
    backup_path_.clear();
    return;
  }
  if (!WriteBackup(backup_path, Read())) {
    error_ = "cannot write the backup " + backup_path;
    backup_path_.clear();
    return;
  }
  Key key;
  if (!key.get() || !WriteString(key.get(), "Debugger", command) ||
      !WriteString(key.get(), "Auto", "1"))
    error_ = "cannot write the AeDebug key";
}

TPostMortemDebugger::~TPostMortemDebugger() {
  if (!backup_path_.empty() && !RestoreFromBackup(backup_path_))
    std::printf("post-mortem debugger: the AeDebug values could not be restored from %s\n",
                backup_path_.c_str());
}

bool TPostMortemDebugger::RestoreFromBackup(const std::string& backup_path) {
  if (GetFileAttributesA(backup_path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  std::vector<TValue> values;
  if (!ReadBackup(backup_path, values)) return false;
  Key key;
  if (!key.get()) return false;
  bool ok = true;
  for (const TValue& value : values) {
    if (value.Present) {
      ok &= RegSetValueExA(key.get(), value.Name.c_str(), 0, value.Type,
                           value.Data.empty() ? nullptr : value.Data.data(),
                           static_cast<DWORD>(value.Data.size())) == ERROR_SUCCESS;
    } else {
      const LONG result = RegDeleteValueA(key.get(), value.Name.c_str());
      ok &= result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }
  }
  if (ok) DeleteFileA(backup_path.c_str());
  return ok;
}

}  // namespace vestrel
