#include "platform/file_writer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>

namespace vestrel {

namespace {

// A temporary name that no other writer (another Vestrel, another thread) picks at the same
// time; CreateNew refuses a name that exists, and the writer then tries the next.
std::string TemporaryName(int attempt) {
  static std::atomic<unsigned> counter{0};
  const auto ticks =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  return "~vestrel-" + std::to_string(ticks % 1000000007ULL) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(attempt) + ".tmp";
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

size_t NameStart(const std::string& path) {
  const size_t last = path.find_last_of("/\\");
  return last == std::string::npos ? 0 : last + 1;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The digits Windows takes after COM and LPT: 1 to 9, and the superscripts 1, 2 and 3.
bool IsPortNumber(const std::string& rest) {
  if (rest.size() == 1) return rest[0] >= '1' && rest[0] <= '9';
  static const std::array<std::string, 3> superscripts = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
  for (const std::string& digit : superscripts)
    if (rest == digit) return true;
  return false;
}

TWriteOutcome Failed(std::string error) {
  return TWriteOutcome{false, std::move(error)};
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t start = NameStart(path);
  return start == 0 ? std::string() : path.substr(0, start - 1);
}

bool IsDeviceName(const std::string& path) {
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == '.' &&
      IsSeparator(path[3]))
    return true;
  // The name's stem: up to its first dot or colon, without trailing blanks.
  std::string stem = path.substr(NameStart(path));
  stem = stem.substr(0, stem.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ')
    stem.pop_back();
  for (char& c : stem)
    c = Upper(c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (stem == device) return true;
  return (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && IsPortNumber(stem.substr(3));
}

TWriteOutcome WriteFileWhole(const std::string& path, std::string_view bytes,
                             TFileOperations& files) {
  if (path.empty()) return Failed(kNoFileNameError);
  if (IsSeparator(path.back())) return Failed(kFolderTargetError);
  if (IsDeviceName(path)) return Failed(kDeviceTargetError);
  switch (files.KindOf(path)) {
    case TPathKind::Folder:
      return Failed(kFolderTargetError);
    case TPathKind::Other:
      return Failed(kDeviceTargetError);
    case TPathKind::Missing:
    case TPathKind::File:
      break;
  }

  // Beside the target, so that the rename stays on one volume and replaces in one step.
  const std::string prefix = path.substr(0, NameStart(path));
  std::string temporary;
  std::unique_ptr<TOutputFile> file;
  TFileError error;
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts && !file; ++attempt) {
    temporary = prefix + TemporaryName(attempt);
    error = TFileError{};
    file = files.CreateNew(temporary, error);
    if (!file && !error.AlreadyExists) return Failed(error.Message);
  }
  if (!file) return Failed(error.Message);

  const bool written = file->Write(bytes, error) && file->Commit(error);
  file.reset();  // closed before it is removed or renamed
  if (!written || !files.RenameOver(temporary, path, error)) {
    files.Remove(temporary);
    return Failed(error.Message);
  }
  return TWriteOutcome{true, {}};
}

}  // namespace vestrel
