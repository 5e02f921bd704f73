// Save: the file's name from the Grab's time, its bytes, where the dialog opens and what the
// status line says of the write.
#include "app/report_save.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_folder.h"

namespace vestrel {
namespace {

using testing::FileBytes;
using testing::TScratchFolder;

TEST(ReportSave, TheFileNameComesFromTheGrabsLocalTime) {
  EXPECT_EQ(ReportFileName({2026, 12, 17, 7, 45, 3}), "error-report-2026-12-17-074503.txt");
  EXPECT_EQ(ReportFileName({2027, 1, 2, 23, 59, 59}), "error-report-2027-01-02-235959.txt");
}

TEST(ReportSave, TheFileIsTheTextExactlyAfterAUtf8ByteOrderMark) {
  const std::string text = "Exception Information\r\n\xD0\x9C\xD0\xBE\xD0\xB4\r\n\r\n";
  EXPECT_EQ(ReportFileBytes(text), "\xEF\xBB\xBF" + text);
  EXPECT_EQ(ReportFileBytes(""), "\xEF\xBB\xBF");
}

TEST(ReportSave, TheDialogOpensInTheLastFolderWhileItIsThere) {
  TScratchFolder folder;
  EXPECT_EQ(SaveDialogFolder(folder.Path().string(), "docs"), folder.Path().string());
  EXPECT_EQ(SaveDialogFolder(folder.File("gone"), "docs"), "docs");
  EXPECT_EQ(SaveDialogFolder("", "docs"), "docs");
}

TEST(ReportSave, OutcomesInTheStatusLine) {
  TScratchFolder folder;
  const std::string path = folder.File("report.txt");
  TSaveOutcome outcome = SaveReport(path, "text\r\n");
  EXPECT_TRUE(outcome.Saved);
  EXPECT_EQ(outcome.Status, "Saved to " + path + ".");
  EXPECT_EQ(FileBytes(path),
            "\xEF\xBB\xBF"
            "text\r\n");

  outcome = SaveReport(folder.Path().string(), "text\r\n");
  EXPECT_FALSE(outcome.Saved);
  EXPECT_EQ(outcome.Status,
            "Could not save " + folder.Path().string() + ": " + "That is a folder, not a file.");
}

}  // namespace
}  // namespace vestrel
