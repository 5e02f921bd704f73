// The file operations the program needs, one call each: what lies at a path, a new file written
// and made lasting, a rename over an existing file, a removal, a folder made, a small file read
// whole. SystemFiles() is the real file system (Win32 natively on Windows, POSIX elsewhere);
// tests put their own in its place to make any step fail.
//
// Paths are UTF-8 throughout the program; the Windows side turns them into UTF-16 at its edge,
// in the "\\?\" form when they are longer than the system's classic limit of 260 characters.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vestrel {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

enum class TPathKind {
  Missing,  // nothing there (or nothing the caller may see)
  File,
  Folder,
  Other,  // a device, a pipe, a socket: nothing to write a file over
};

// Why an operation failed: the system's own words, one sentence ending in a full stop.
struct TFileError {
  std::string Message;
  bool AlreadyExists = false;  // CreateNew: a file of that name is there
};

// A new file being written; closed (without being made lasting) when it goes.
class TOutputFile {
 public:
  virtual ~TOutputFile() = default;
  // Writes all of bytes at the file's end.
  virtual bool Write(std::string_view bytes, TFileError& error) = 0;
  // Flushes the file to the disk and closes it.
  virtual bool Commit(TFileError& error) = 0;
};

enum class TReadStatus { Read, Missing, TooLarge, Failed };

struct TFileRead {
  TReadStatus Status = TReadStatus::Failed;
  std::string Bytes;  // when Read
  std::string Error;  // when Failed: the system's words
};

class TFileOperations {
 public:
  virtual ~TFileOperations() = default;
  virtual TPathKind KindOf(const std::string& path) = 0;
  // Creates path for writing; fails (AlreadyExists) when anything is there.
  virtual std::unique_ptr<TOutputFile> CreateNew(const std::string& path, TFileError& error) = 0;
  // Renames the file from to to, replacing a file there in one step.
  virtual bool RenameOver(const std::string& from, const std::string& to, TFileError& error) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // Makes the folder path (its parent must exist); true when it exists afterwards.
  virtual bool MakeFolder(const std::string& path, TFileError& error) = 0;
  // The whole file, when it is a file of at most limit bytes.
  virtual TFileRead ReadAll(const std::string& path, size_t limit) = 0;
};

TFileOperations& SystemFiles();

// folder and name joined by the platform's separator (none added after a separator).
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace vestrel
