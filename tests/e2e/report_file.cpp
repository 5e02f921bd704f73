#include "report_file.h"

#include <windows.h>

#include <fstream>

namespace vestrel {

std::string JoinedWithCrLf(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count && i < lines.size(); ++i)
    text += lines[i] + "\r\n";
  return text;
}

ReportFile::ReportFile(const std::string& text) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  static int count = 0;
  path_ = std::string(folder) + "vestrel-report-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(++count) + ".txt";
  std::ofstream(path_, std::ios::binary) << text;
}

ReportFile::~ReportFile() {
  DeleteFileA(path_.c_str());
}

}  // namespace vestrel
