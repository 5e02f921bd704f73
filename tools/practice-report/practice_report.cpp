// practice-report.exe: a stand-in for the system's error report, to practise capturing a report
// without making anything fail, for the end-to-end tests and for the instruction pictures.
//
//   practice-report [--view contents|invitation|details] [--title TEXT] [--report FILE]
//                   [--lines-per-page N] [--line-break crlf|cr|lf|mixed] [--close-after N]
//                   [--hang-after N] [--encoding ansi|utf8]
//
// The report contents window is laid out like the system's: a static text and an inner panel
// that holds the report control (a "Static" showing one page of the report) and a vertical
// "ScrollBar"; so the report control lies two levels below the top-level window. Page Down on
// the scroll bar shows the next page; the last page stays. The two views before it are the
// error report dialog's pages, whose click-here links lead on to the next view.
//
//   --view           what shows first: the report contents window (default), the dialog's
//                    invitation to see the report's data, or the dialog's details page
//   --title          the contents window's title, in any script (default "Error Report
//                    Contents"); the command line is read in Unicode
//   --report         the report text (any line breaks); default a built-in sample report
//   --lines-per-page lines shown per page (default 12)
//   --line-break     breaks between the lines of a page; "mixed" takes CR LF, lone CR and lone
//                    LF page by page and ends every fourth page with a break (default crlf)
//   --close-after    close the contents window at a Page Down on page N (default 0: never)
//   --hang-after     at a Page Down on page N the window's thread stops answering for a minute,
//                    then goes on (default 0: never)
//   --encoding       the report file's encoding: the ANSI code page (default) or UTF-8; the
//                    report control is a Unicode window either way
//
// Exit status: 0 when the last window was closed, 1 when it could not be shown (no display,
// unreadable report), 2 for bad options.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "error_dialog.h"
#include "report_contents.h"

namespace vestrel {
namespace {

constexpr char kUsage[] =
    "usage: practice-report [--view contents|invitation|details] [--title TEXT] "
    "[--report FILE] [--lines-per-page N] [--line-break crlf|cr|lf|mixed] [--close-after N] "
    "[--hang-after N] [--encoding ansi|utf8]\n";

struct Options {
  std::string view = "contents";
  std::string title = "Error Report Contents";
  std::string report_file;
  int lines_per_page = 12;
  std::string line_break = "crlf";
  int close_after = 0;
  int hang_after = 0;
  bool utf8 = false;
};

std::string SampleReport() {
  std::ostringstream text;
  text << "Exception Information\r\n"
          "Code: 0xc0000005    Flags: 0x00000000\r\n"
          "Record: 0x0000000000000000    Address: 0x0000000000401a2b\r\n"
          "\r\n"
          "System Information\r\n"
          "Windows version: 6.1 (build 7601)\r\n"
          "Processors: 2    Memory: 4096 MB\r\n"
          "\r\n"
          "Module 1\r\n"
          "practice-report.exe\r\n"
          "Image base: 0x0000000000400000    Image size: 0x00040000\r\n"
          "\r\n"
          "Thread 0\r\n";
  for (int frame = 0; frame < 30; ++frame) {
    char line[96];
    std::snprintf(line, sizeof line, "Frame %02d: 0x%016llx  0x%016llx  0x%016llx\r\n", frame,
                  0x401000ULL + frame * 0x1c3ULL, 0x22fe00ULL - frame * 0x40ULL,
                  0x7ff0000ULL + frame * 0x11ULL);
    text << line;
  }
  text << "\r\nThis is a practice report: nothing has failed.\r\n";
  return text.str();
}

// Lines of text; CR LF, lone CR and lone LF each end one line, a final break adds no line.
std::vector<std::string> ReportLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n')
      ++i;
    lines.push_back(text.substr(start, i - start));
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

std::vector<std::string> MakePages(const std::vector<std::string>& lines, const Options& options) {
  const char* const mixed[] = {"\r\n", "\r", "\n"};
  std::vector<std::string> pages;
  for (size_t first = 0; first < lines.size(); first += options.lines_per_page) {
    const size_t number = pages.size();
    const char* line_break = options.line_break == "cr"      ? "\r"
                             : options.line_break == "lf"    ? "\n"
                             : options.line_break == "mixed" ? mixed[number % 3]
                                                             : "\r\n";
    std::string page;
    for (size_t i = first; i < lines.size() && i < first + options.lines_per_page; ++i) {
      if (i > first) page += line_break;
      page += lines[i];
    }
    if (options.line_break == "mixed" && number % 4 == 3) page += line_break;
    pages.push_back(std::move(page));
  }
  if (pages.empty()) pages.emplace_back();
  return pages;
}

bool ParseCount(const char* text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 0 || parsed > 1000000) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (option == "--view") {
      options.view = value;
      if (options.view != "contents" && options.view != "invitation" && options.view != "details")
        return false;
    } else if (option == "--title") {
      options.title = value;
    } else if (option == "--report") {
      options.report_file = value;
    } else if (option == "--lines-per-page") {
      if (!ParseCount(value, options.lines_per_page) || options.lines_per_page < 1) return false;
    } else if (option == "--line-break") {
      options.line_break = value;
      if (options.line_break != "crlf" && options.line_break != "cr" &&
          options.line_break != "lf" && options.line_break != "mixed")
        return false;
    } else if (option == "--close-after") {
      if (!ParseCount(value, options.close_after)) return false;
    } else if (option == "--hang-after") {
      if (!ParseCount(value, options.hang_after)) return false;
    } else if (option == "--encoding") {
      const std::string encoding = value;
      if (encoding != "ansi" && encoding != "utf8") return false;
      options.utf8 = encoding == "utf8";
    } else {
      return false;
    }
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

// The command line's arguments in UTF-8, read in Unicode: the ANSI arguments would lose every
// character outside the system's code page.
std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 0; i < count; ++i) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (length > 0)
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &argument[0], length, nullptr, nullptr);
    argument.resize(argument.size() - 1);  // the terminating zero
    arguments.push_back(std::move(argument));
  }
  LocalFree(wide);
  return arguments;
}

int Run(HINSTANCE instance, int argc, char** argv, int show) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  std::string report = SampleReport();
  if (!options.report_file.empty() && !ReadFile(options.report_file, report)) {
    std::fprintf(stderr, "practice-report: cannot read %s\n", options.report_file.c_str());
    return 1;
  }
  const TReportContents contents{options.title, MakePages(ReportLines(report), options),
                                 options.close_after, options.hang_after, options.utf8};

  bool shown = false;
  if (options.view == "contents") {
    shown = ShowReportContents(instance, contents, show);
  } else {
    const TDialogPage page =
        options.view == "details" ? TDialogPage::Details : TDialogPage::Invitation;
    shown = ShowErrorDialog(
        instance, page, [instance, contents] { ShowReportContents(instance, contents, SW_SHOW); },
        show);
  }
  if (!shown) {
    // Without a display there is no window to wait on: fail instead.
    std::fprintf(stderr, "practice-report: cannot create the window (is there a display?)\n");
    return 1;
  }

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

}  // namespace
}  // namespace vestrel

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  std::vector<std::string> arguments = vestrel::Utf8Arguments();
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  return vestrel::Run(instance, static_cast<int>(arguments.size()), argv.data(), show);
}
