// The file operations on Windows, in the W forms (any character in a name), with the system's
// error texts (FormatMessage, in the user's language).
#include <windows.h>

#include <vector>

#include "platform/file_system.h"
#include "platform/unicode_text.h"
#include "platform/win32/system_error_text.h"

namespace vestrel {

namespace {

// What CreateFileW and the others take without the "\\?\" form: MAX_PATH less the terminating
// zero.
constexpr size_t kClassicPathLimit = MAX_PATH - 1;

// path in UTF-16; beyond the classic limit as a full path in the "\\?\" form, which lifts it
// (such a path must be absolute and use backslashes, which GetFullPathNameW gives).
std::wstring WidePath(const std::string& path) {
  const std::u16string units = Utf8ToUtf16(path);
  std::wstring wide(units.begin(), units.end());
  if (wide.size() <= kClassicPathLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::vector<wchar_t> full(needed);
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  const std::wstring absolute(full.data(), length);
  if (absolute.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

TFileError LastError() {
  const DWORD code = GetLastError();
  return TFileError{SystemErrorText(code),
                    code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS};
}

class TWin32File final : public TOutputFile {
 public:
  explicit TWin32File(HANDLE file) : file_(file) {}
  ~TWin32File() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  TWin32File(const TWin32File&) = delete;
  TWin32File& operator=(const TWin32File&) = delete;

  bool Write(std::string_view bytes, TFileError& error) override {
    constexpr size_t kChunk = 1 << 20;  // WriteFile counts in 32 bits
    while (!bytes.empty()) {
      const DWORD size = static_cast<DWORD>(bytes.size() < kChunk ? bytes.size() : kChunk);
      DWORD written = 0;
      if (!WriteFile(file_, bytes.data(), size, &written, nullptr)) {
        error = LastError();
        return false;
      }
      if (written == 0) {
        error = TFileError{SystemErrorText(ERROR_DISK_FULL)};
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  bool Commit(TFileError& error) override {
    const HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    const bool flushed = FlushFileBuffers(file) != FALSE;
    if (!flushed) error = LastError();
    if (!CloseHandle(file) && flushed) {
      error = LastError();
      return false;
    }
    return flushed;
  }

 private:
  HANDLE file_;
};

class TWin32Files final : public TFileOperations {
 public:
  TPathKind KindOf(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TPathKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return TPathKind::Other;
    return TPathKind::File;
  }

  std::unique_ptr<TOutputFile> CreateNew(const std::string& path, TFileError& error) override {
    const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = LastError();
      return nullptr;
    }
    return std::make_unique<TWin32File>(file);
  }

  bool RenameOver(const std::string& from, const std::string& to, TFileError& error) override {
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    error = LastError();
    return false;
  }

  bool Remove(const std::string& path) override {
    return DeleteFileW(WidePath(path).c_str()) != FALSE;
  }

  bool MakeFolder(const std::string& path, TFileError& error) override {
    if (CreateDirectoryW(WidePath(path).c_str(), nullptr)) return true;
    error = LastError();
    return error.AlreadyExists && KindOf(path) == TPathKind::Folder;
  }

  TFileRead ReadAll(const std::string& path, size_t limit) override {
    TFileRead result;
    const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      result.Status = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                          ? TReadStatus::Missing
                          : TReadStatus::Failed;
      result.Error = SystemErrorText(code);
      return result;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
      result.Error = SystemErrorText(ERROR_INVALID_FUNCTION);
    } else if (!GetFileSizeEx(file, &size)) {
      result.Error = SystemErrorText(GetLastError());
    } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
      result.Status = TReadStatus::TooLarge;
    } else {
      result.Status = ReadUpTo(file, limit, result);
    }
    CloseHandle(file);
    return result;
  }

 private:
  // The file may grow while it is read: never more than limit bytes are taken.
  static TReadStatus ReadUpTo(HANDLE file, size_t limit, TFileRead& result) {
    char chunk[16 * 1024];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
        result.Error = SystemErrorText(GetLastError());
        result.Bytes.clear();
        return TReadStatus::Failed;
      }
      if (got == 0) return TReadStatus::Read;
      if (got > limit - result.Bytes.size()) {
        result.Bytes.clear();
        return TReadStatus::TooLarge;
      }
      result.Bytes.append(chunk, got);
    }
  }
};

}  // namespace

TFileOperations& SystemFiles() {
  static TWin32Files files;
  return files;
}

}  // namespace vestrel
