// Writing a file whole or not at all, on the real file system of the build (POSIX natively,
// Windows under Wine), with failures put into each step: no partial file is ever left, and an
// earlier file stays byte for byte as it was.
#include "platform/file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/scratch_folder.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using testing::TScratchFolder;

std::string Contents(const std::string& path) {
  return testing::FileBytes(path);
}

void Put(const std::string& path, const std::string& bytes) {
  testing::PutFile(path, bytes);
}

enum class TFailingStep { None, Create, WriteMidway, Commit, Rename, CreateExistsOnce };

// The real file system with one step failing.
class TFailingFiles final : public TFileOperations {
 public:
  explicit TFailingFiles(TFailingStep step) : step_(step) {}

  TPathKind KindOf(const std::string& path) override { return real_.KindOf(path); }
  std::unique_ptr<TOutputFile> CreateNew(const std::string& path, TFileError& error) override {
    ++creations_;
    if (step_ == TFailingStep::Create) {
      error = TFileError{"Access is denied (injected)."};
      return nullptr;
    }
    if (step_ == TFailingStep::CreateExistsOnce && creations_ == 1) {
      error = TFileError{"The file exists (injected).", true};
      return nullptr;
    }
    std::unique_ptr<TOutputFile> file = real_.CreateNew(path, error);
    if (!file) return nullptr;
    return std::make_unique<TFailingFile>(std::move(file), step_);
  }
  bool RenameOver(const std::string& from, const std::string& to, TFileError& error) override {
    if (step_ == TFailingStep::Rename) {
      error = TFileError{"The process cannot access the file (injected)."};
      return false;
    }
    return real_.RenameOver(from, to, error);
  }
  bool Remove(const std::string& path) override { return real_.Remove(path); }
  bool MakeFolder(const std::string& path, TFileError& error) override {
    return real_.MakeFolder(path, error);
  }
  TFileRead ReadAll(const std::string& path, size_t limit) override {
    return real_.ReadAll(path, limit);
  }
  int Creations() const { return creations_; }

 private:
  class TFailingFile final : public TOutputFile {
   public:
    TFailingFile(std::unique_ptr<TOutputFile> file, TFailingStep step)
        : file_(std::move(file)), step_(step) {}
    bool Write(std::string_view bytes, TFileError& error) override {
      if (step_ != TFailingStep::WriteMidway) return file_->Write(bytes, error);
      // Half of it reaches the disk, then the disk is full.
      file_->Write(bytes.substr(0, bytes.size() / 2), error);
      error = TFileError{"There is not enough space on the disk (injected)."};
      return false;
    }
    bool Commit(TFileError& error) override {
      if (step_ != TFailingStep::Commit) return file_->Commit(error);
      error = TFileError{"The request could not be performed (injected)."};
      return false;
    }

   private:
    std::unique_ptr<TOutputFile> file_;
    TFailingStep step_;
  };

  TFileOperations& real_ = SystemFiles();
  TFailingStep step_;
  int creations_ = 0;
};

const std::string kEarlier = "earlier text\r\nkept whole\r\n";
const std::string kNew(100000, 'x');  // large enough that half of it is a real partial file

TEST(WriteFileWhole, WritesANewFileAndReplacesAnEarlierOneLeavingNothingElse) {
  TScratchFolder folder;
  const std::string target = folder.File("report.txt");
  ASSERT_TRUE(WriteFileWhole(target, "first").Written);
  EXPECT_EQ(Contents(target), "first");
  const TWriteOutcome outcome = WriteFileWhole(target, kNew);
  EXPECT_TRUE(outcome.Written) << outcome.Error;
  EXPECT_EQ(Contents(target), kNew);
  EXPECT_EQ(folder.Names(), std::set<std::string>{"report.txt"});
  // Empty contents are a file too.
  ASSERT_TRUE(WriteFileWhole(target, "").Written);
  EXPECT_EQ(Contents(target), "");
}

TEST(WriteFileWhole, AFailingStepLeavesNoPartialFileAndTheEarlierFileWhole) {
  const struct {
    TFailingStep step;
    const char* error;
  } cases[] = {
      {TFailingStep::Create, "Access is denied (injected)."},
      {TFailingStep::WriteMidway, "There is not enough space on the disk (injected)."},
      {TFailingStep::Commit, "The request could not be performed (injected)."},
      {TFailingStep::Rename, "The process cannot access the file (injected)."},
  };
  for (const auto& c : cases) {
    for (const bool earlier : {true, false}) {
      SCOPED_TRACE(std::string(c.error) + (earlier ? ", over an earlier file" : ", new file"));
      TScratchFolder folder;
      const std::string target = folder.File("report.txt");
      if (earlier) Put(target, kEarlier);
      TFailingFiles files(c.step);
      const TWriteOutcome outcome = WriteFileWhole(target, kNew, files);
      EXPECT_FALSE(outcome.Written);
      EXPECT_EQ(outcome.Error, c.error);
      if (earlier) {
        EXPECT_EQ(Contents(target), kEarlier);
        EXPECT_EQ(folder.Names(), std::set<std::string>{"report.txt"});
      } else {
        EXPECT_TRUE(folder.Names().empty());
      }
    }
  }
}

TEST(WriteFileWhole, ATemporaryNameThatIsTakenIsPassedOver) {
  TScratchFolder folder;
  const std::string target = folder.File("report.txt");
  TFailingFiles files(TFailingStep::CreateExistsOnce);
  EXPECT_TRUE(WriteFileWhole(target, "text", files).Written);
  EXPECT_EQ(files.Creations(), 2);
  EXPECT_EQ(Contents(target), "text");
  EXPECT_EQ(folder.Names(), std::set<std::string>{"report.txt"});
}

TEST(WriteFileWhole, RefusesAFolderAndSaysWhyWhenTheFolderIsMissing) {
  TScratchFolder folder;
  const std::string inner = folder.File("inner");
  fs::create_directory(inner);
  for (const std::string& target : {inner, inner + "/"}) {
    const TWriteOutcome outcome = WriteFileWhole(target, "text");
    EXPECT_FALSE(outcome.Written);
    EXPECT_EQ(outcome.Error, kFolderTargetError);
  }
  EXPECT_TRUE(fs::is_directory(inner));
  EXPECT_TRUE(fs::is_empty(inner));

  const TWriteOutcome missing = WriteFileWhole(folder.File("gone/report.txt"), "text");
  EXPECT_FALSE(missing.Written);
  EXPECT_FALSE(missing.Error.empty());
  EXPECT_EQ(missing.Error.back(), '.');
  EXPECT_EQ(folder.Names(), std::set<std::string>{"inner"});

  EXPECT_EQ(WriteFileWhole("", "text").Error, kNoFileNameError);
}

TEST(WriteFileWhole, RefusesDeviceNamesWithoutTouchingThem) {
  TScratchFolder folder;
  for (const char* name : {"NUL", "nul.txt", "CON", "com1", "LPT9.log", "aux .txt"}) {
    const TWriteOutcome outcome = WriteFileWhole(folder.File(name), "text");
    EXPECT_FALSE(outcome.Written) << name;
    EXPECT_EQ(outcome.Error, kDeviceTargetError) << name;
  }
  EXPECT_TRUE(folder.Names().empty());
#ifndef _WIN32
  // Not a plain file, whatever its name.
  EXPECT_EQ(WriteFileWhole("/dev/null", "text").Error, kDeviceTargetError);
#endif
}

TEST(IsDeviceName, TakesWindowsReservedNamesInAnyFormOnly) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      {"NUL", true},
      {"C:\\folder\\nul", true},
      {"dir/Con.txt", true},
      {"PRN.tar.gz", true},
      {"AUX  ", true},
      {"nul:", true},
      {"COM1", true},
      {"lpt9", true},
      {"COM\xC2\xB9", true},  // COM with a superscript one
      {"CONIN$", true},
      {"\\\\.\\PhysicalDrive0", true},
      {"//./pipe/name", true},
      {"COM0", false},
      {"COM10", false},
      {"LPT", false},
      {"nullable.txt", false},
      {"console.log", false},
      {"xNUL", false},
      {"NUL\\report.txt", false},  // a folder of that name is not the file's name
      {"error-report-2026-12-17-074500.txt", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsDeviceName(c.path), c.device) << c.path;
}

TEST(WriteFileWhole, WritesPathsLongerThanTheClassicLimit) {
  TScratchFolder folder;
  fs::path deep = folder.Path();
  while (deep.string().size() < 300)
    deep /= std::string(60, 'd');
  fs::create_directories(deep);
  const std::string target = (deep / "report.txt").string();
  ASSERT_GT(target.size(), 260u);
  const TWriteOutcome outcome = WriteFileWhole(target, kEarlier);
  EXPECT_TRUE(outcome.Written) << outcome.Error;
  EXPECT_EQ(SystemFiles().ReadAll(target, 1000).Bytes, kEarlier);
}

TEST(ReadAll, ReadsAFileWithinItsLimitAndTellsMissingTooLargeAndFailed) {
  TScratchFolder folder;
  const std::string file = folder.File("settings.ini");
  Put(file, kEarlier);
  TFileRead read = SystemFiles().ReadAll(file, kEarlier.size());
  EXPECT_EQ(read.Status, TReadStatus::Read);
  EXPECT_EQ(read.Bytes, kEarlier);
  EXPECT_EQ(SystemFiles().ReadAll(file, kEarlier.size() - 1).Status, TReadStatus::TooLarge);
  EXPECT_EQ(SystemFiles().ReadAll(folder.File("none.ini"), 100).Status, TReadStatus::Missing);
  read = SystemFiles().ReadAll(folder.Path().string(), 100);  // a folder
  EXPECT_EQ(read.Status, TReadStatus::Failed);
  EXPECT_FALSE(read.Error.empty());
}

TEST(MakeFolder, MakesAFolderOnceAndRefusesWhereAFileIs) {
  TScratchFolder folder;
  TFileError error;
  EXPECT_TRUE(SystemFiles().MakeFolder(folder.File("Vestrel"), error));
  EXPECT_TRUE(SystemFiles().MakeFolder(folder.File("Vestrel"), error));  // already there
  Put(folder.File("file"), "x");
  EXPECT_FALSE(SystemFiles().MakeFolder(folder.File("file"), error));
  EXPECT_FALSE(error.Message.empty());
}

TEST(JoinPath, AddsOneSeparator) {
  EXPECT_EQ(JoinPath("", "a.ini"), "a.ini");
  EXPECT_EQ(JoinPath("dir/", "a.ini"), "dir/a.ini");
  EXPECT_EQ(JoinPath("dir", "a.ini"), std::string("dir") + kPathSeparator + "a.ini");
  EXPECT_EQ(FolderOf("C:\\Users\\x\\a.txt"), "C:\\Users\\x");
  EXPECT_EQ(FolderOf("a.txt"), "");
}

}  // namespace
}  // namespace vestrel
