#include "report_file.h"

#include <windows.h>

#include <cstdio>
#include <fstream>

namespace vestrel {

std::vector<std::string> FrameLines(const std::string& first_line, int count, int digits) {
  std::vector<std::string> lines{first_line};
  for (int i = 1; i < count; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "Frame %0*d: 0x%08X in practice-report.exe", digits, i,
                  0x401000 + i * 0x1c);
    lines.push_back(line);
  }
  return lines;
}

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
