#include "app/report_save.h"

#include <cstdio>

#include "platform/file_writer.h"

namespace vestrel {

std::string ReportFileName(const TLocalTime& grabbed) {
  char name[64];
  std::snprintf(name, sizeof name, "error-report-%04d-%02d-%02d-%02d%02d%02d.txt", grabbed.Year,
                grabbed.Month, grabbed.Day, grabbed.Hour, grabbed.Minute, grabbed.Second);
  return name;
}

std::string ReportFileBytes(const std::string& grabbed_text) {
  return "\xEF\xBB\xBF" + grabbed_text;
}

std::string SaveDialogFolder(const std::string& last_folder, const std::string& documents,
                             TFileOperations& files) {
  if (!last_folder.empty() && files.KindOf(last_folder) == TPathKind::Folder) return last_folder;
  return documents;
}

TSaveOutcome SaveReport(const std::string& path, const std::string& grabbed_text,
                        TFileOperations& files) {
  const TWriteOutcome outcome = WriteFileWhole(path, ReportFileBytes(grabbed_text), files);
  if (!outcome.Written) return TSaveOutcome{false, "Could not save " + path + ": " + outcome.Error};
  return TSaveOutcome{true, "Saved to " + path + "."};
}

}  // namespace vestrel
