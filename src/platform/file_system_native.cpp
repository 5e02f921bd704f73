// The file operations on POSIX (the native build): the same steps as on Windows, with the
// system's error texts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/file_system.h"

namespace vestrel {

namespace {

std::string SystemWords(int code) {
  std::string words = std::generic_category().message(code);
  if (words.empty()) return "Error " + std::to_string(code) + ".";
  if (words[0] >= 'a' && words[0] <= 'z') words[0] = static_cast<char>(words[0] - 'a' + 'A');
  return words + ".";
}

TFileError ErrorOf(int code) {
  return TFileError{SystemWords(code), code == EEXIST};
}

class TPosixFile final : public TOutputFile {
 public:
  explicit TPosixFile(int fd) : fd_(fd) {}
  ~TPosixFile() override {
    if (fd_ >= 0) close(fd_);
  }
  TPosixFile(const TPosixFile&) = delete;
  TPosixFile& operator=(const TPosixFile&) = delete;

  bool Write(std::string_view bytes, TFileError& error) override {
    while (!bytes.empty()) {
      const ssize_t done = write(fd_, bytes.data(), bytes.size());
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) {
        error = ErrorOf(done < 0 ? errno : ENOSPC);
        return false;
      }
      bytes.remove_prefix(static_cast<size_t>(done));
    }
    return true;
  }

  bool Commit(TFileError& error) override {
    const int fd = fd_;
    fd_ = -1;
    const bool synced = fsync(fd) == 0;
    const int sync_error = errno;
    if (close(fd) != 0 && synced) {
      error = ErrorOf(errno);
      return false;
    }
    if (!synced) error = ErrorOf(sync_error);
    return synced;
  }

 private:
  int fd_;
};

class TPosixFiles final : public TFileOperations {
 public:
  TPathKind KindOf(const std::string& path) override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return TPathKind::Missing;
    if (S_ISREG(info.st_mode)) return TPathKind::File;
    if (S_ISDIR(info.st_mode)) return TPathKind::Folder;
    return TPathKind::Other;
  }

  std::unique_ptr<TOutputFile> CreateNew(const std::string& path, TFileError& error) override {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = ErrorOf(errno);
      return nullptr;
    }
    return std::make_unique<TPosixFile>(fd);
  }

  bool RenameOver(const std::string& from, const std::string& to, TFileError& error) override {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = ErrorOf(errno);
    return false;
  }

  bool Remove(const std::string& path) override { return unlink(path.c_str()) == 0; }

  bool MakeFolder(const std::string& path, TFileError& error) override {
    if (mkdir(path.c_str(), 0777) == 0) return true;
    const int code = errno;
    if (code == EEXIST && KindOf(path) == TPathKind::Folder) return true;
    error = ErrorOf(code);
    return false;
  }

  TFileRead ReadAll(const std::string& path, size_t limit) override {
    TFileRead result;
    // Not blocking: a pipe in the file's place must not hold the program.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      // A file where a folder of the path should be: nothing there, as Windows says too.
      result.Status =
          errno == ENOENT || errno == ENOTDIR ? TReadStatus::Missing : TReadStatus::Failed;
      result.Error = SystemWords(errno);
      return result;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      result.Error = SystemWords(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    } else if (static_cast<unsigned long long>(info.st_size) > limit) {
      result.Status = TReadStatus::TooLarge;
    } else {
      result.Status = ReadUpTo(fd, limit, result);
    }
    close(fd);
    return result;
  }

 private:
  // The file may grow while it is read: never more than limit bytes are taken.
  static TReadStatus ReadUpTo(int fd, size_t limit, TFileRead& result) {
    char chunk[16 * 1024];
    for (;;) {
      const ssize_t got = read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result.Error = SystemWords(errno);
        result.Bytes.clear();
        return TReadStatus::Failed;
      }
      if (got == 0) return TReadStatus::Read;
      if (static_cast<size_t>(got) > limit - result.Bytes.size()) {
        result.Bytes.clear();
        return TReadStatus::TooLarge;
      }
      result.Bytes.append(chunk, static_cast<size_t>(got));
    }
  }
};

}  // namespace

TFileOperations& SystemFiles() {
  static TPosixFiles files;
  return files;
}

}  // namespace vestrel
