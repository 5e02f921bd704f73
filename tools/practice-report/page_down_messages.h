// What the report contents window answers to other processes about the Page Downs its scroll
// bar receives: for the end-to-end tests and the harvest benchmark, which include this header.
#pragma once

namespace vestrel {

// The contents window answers this registered message with the number of Page Downs its
// scroll bar has received, so that a test can tell how often it was paged.
inline constexpr char kPageDownCountMessage[] = "VestrelPracticeReportPageDowns";
// Given a count N as wparam, the contents window sets the auto-reset event named
// kPageDownEventPrefix and its process id (decimal) once its scroll bar has received N Page
// Downs, so that a benchmark can wait for the end of a harvest without looking at any window.
// It answers 1, or 0 when there is no event.
inline constexpr char kPageDownSignalMessage[] = "VestrelPracticeReportSignalPageDowns";
inline constexpr wchar_t kPageDownEventPrefix[] = L"VestrelPracticeReportPageDowns-";

}  // namespace vestrel
