// Save: the grabbed report as a text file that every Notepad from Windows 7 on reads (UTF-8
// with a byte-order mark, the CR LF line breaks of the grabbed text), written whole or not at
// all, and what the status line says of it.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/local_time.h"

namespace vestrel {

// The name the Save dialog offers for a report grabbed at time:
// error-report-YYYY-MM-DD-HHMMSS.txt.
std::string ReportFileName(const TLocalTime& grabbed);

// The file's bytes: the UTF-8 byte-order mark, then the text exactly.
std::string ReportFileBytes(const std::string& grabbed_text);

// Where the Save dialog opens: the folder last saved to while it is a folder, else the user's
// Documents folder (empty: the system's choice).
std::string SaveDialogFolder(const std::string& last_folder, const std::string& documents,
                             TFileOperations& files = SystemFiles());

struct TSaveOutcome {
  bool Saved = false;
  std::string Status;  // "Saved to <path>." or "Could not save <path>: <why>"
};

// Writes the report to path whole or not at all.
TSaveOutcome SaveReport(const std::string& path, const std::string& grabbed_text,
                        TFileOperations& files = SystemFiles());

}  // namespace vestrel
