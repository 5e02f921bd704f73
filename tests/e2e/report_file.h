// Practice report texts for the end-to-end tests: lines joined with CR LF, and a report file in
// the temporary folder that practice-report.exe reads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vestrel {

// A report of count lines: first_line, then stack frame lines numbered from 1 with at least
// digits digits.
std::vector<std::string> FrameLines(const std::string& first_line, int count, int digits);

// The first count lines, each followed by CR LF.
std::string JoinedWithCrLf(const std::vector<std::string>& lines, size_t count);

// A file of text in the temporary folder, named after this process and a running number,
// removed with the object.
class ReportFile {
 public:
  explicit ReportFile(const std::string& text);
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vestrel
