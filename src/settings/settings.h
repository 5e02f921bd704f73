// What Vestrel keeps between runs, and the text format of the file that keeps it: one
// "name=value" line per setting under a comment that says what the file is, so that a person
// can read and edit it. Reading takes the file as outside input: a value that cannot be used
// is left out (the program's default takes its place) and the rest is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace vestrel {

// Absent values mean "as the program starts without a settings file".
struct TSettings {
  std::optional<std::string> ReportTitle;  // title search text of the last successful search
  std::optional<std::string> ReportStart;  // its start-of-report search text
  std::optional<TRect> WindowBounds;       // the main window's outer bounds, screen pixels
  std::optional<std::string> SaveFolder;   // the folder a report was last saved to
};

bool operator==(const TSettings& a, const TSettings& b);
inline bool operator!=(const TSettings& a, const TSettings& b) {
  return !(a == b);
}

// Bounds on what a settings file may hold; past them a value, or the whole file, is unusable.
constexpr size_t kMaxSettingsFileBytes = 64 * 1024;
constexpr size_t kMaxSearchTextBytes = 1024;  // a window title is read up to 1023 characters
constexpr size_t kMaxFolderBytes = 8 * 1024;
// Window coordinates and sizes: what a window system of 16-bit coordinates can place.
constexpr int32_t kMinWindowCoordinate = -32768;
constexpr int32_t kMaxWindowCoordinate = 32767;
constexpr int32_t kMinWindowSize = 1;
constexpr int32_t kMaxWindowSize = 32767;

// The problem of a file past kMaxSettingsFileBytes, which is not read at all.
inline constexpr char kTooLargeProblem[] = "the whole file (larger than 64 KiB)";

enum class TSettingsState {
  Missing,     // no file: every default
  Read,        // every value of the file used
  Damaged,     // read, but some values (or the whole file) could not be used
  Unreadable,  // the system refused to read it
};

struct TSettingsRead {
  TSettings Settings;
  TSettingsState State = TSettingsState::Missing;
  // Damaged: what could not be used, in the file's own words ("WindowWidth", "line 7",
  // kTooLargeProblem); Unreadable: the system's words.
  std::vector<std::string> Problems;
};

// The values of a settings file's bytes (UTF-8, with or without a byte-order mark, or UTF-16
// with one), value by value.
TSettingsRead ParseSettings(std::string_view bytes);

// The file's text for settings (UTF-8, CR LF line ends). A text that the format cannot carry
// (a control character in it, or longer than its bound) is left out, and is not remembered.
std::string FormatSettings(const TSettings& settings);

}  // namespace vestrel
