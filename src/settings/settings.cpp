#include "settings/settings.h"

#include <array>

#include "platform/unicode_text.h"

namespace vestrel {

namespace {

constexpr char kTitleKey[] = "ReportTitle";
constexpr char kStartKey[] = "ReportStart";
constexpr char kLeftKey[] = "WindowLeft";
constexpr char kTopKey[] = "WindowTop";
constexpr char kWidthKey[] = "WindowWidth";
constexpr char kHeightKey[] = "WindowHeight";
constexpr char kFolderKey[] = "SaveFolder";

constexpr char kHeader[] =
    "# Vestrel's settings, kept between runs. Vestrel writes this file whole when Find Report\r\n"
    "# finds a report window, when a report is saved and when its window closes.\r\n"
    "# One setting per line, as name=value. A text runs from just after \"=\" to the end of\r\n"
    "# the line, blanks included. A value Vestrel cannot use gives way to its default.\r\n";

// Past this many, the problems are summed up in one more entry: the status line has one line.
constexpr size_t kMaxProblems = 8;

// A byte that can never stand in UTF-8: marks a unit of bad UTF-16, so that the UTF-8 check
// refuses the value it stands in.
constexpr char kBadUnit = '\xFF';

bool IsUsableBounds(const TRect& bounds) {
  const auto within = [](int64_t value, int64_t low, int64_t high) {
    return value >= low && value <= high;
  };
  return within(bounds.Left, kMinWindowCoordinate, kMaxWindowCoordinate) &&
         within(bounds.Top, kMinWindowCoordinate, kMaxWindowCoordinate) &&
         within(int64_t{bounds.Right} - bounds.Left, kMinWindowSize, kMaxWindowSize) &&
         within(int64_t{bounds.Bottom} - bounds.Top, kMinWindowSize, kMaxWindowSize);
}

bool RectEquals(const std::optional<TRect>& a, const std::optional<TRect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a ||
         (a->Left == b->Left && a->Top == b->Top && a->Right == b->Right && a->Bottom == b->Bottom);
}

// UTF-16 (after its byte-order mark) as UTF-8; an unpaired surrogate becomes kBadUnit. False
// when the file ends in the middle of a unit.
bool Utf16FileToUtf8(std::string_view bytes, bool big_endian, std::string& out) {
  const auto unit_at = [&](size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<uint32_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  const size_t units = bytes.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    const uint32_t unit = unit_at(2 * i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const uint32_t low = unit_at(2 * i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
        ++i;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF)
      out += kBadUnit;
    else
      AppendUtf8(unit, out);
  }
  return bytes.size() % 2 == 0;
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF) without control
// characters (C0, DEL, C1).
bool IsCleanUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    size_t length = 0;
    if (lead < 0x80) {
      code = lead;
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      code = lead & 0x1F;
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      code = lead & 0x0F;
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      code = lead & 0x07;
      length = 4;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::array<uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
    i += length;
  }
  return true;
}

std::optional<std::string> UsableText(std::string_view value, size_t max_bytes) {
  if (value.empty() || value.size() > max_bytes || !IsCleanUtf8(value)) return std::nullopt;
  return std::string(value);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// A decimal integer within [low, high]: an optional minus and at most six digits, blanks
// around it allowed.
std::optional<int32_t> UsableNumber(std::string_view value, int32_t low, int32_t high) {
  value = Trimmed(value);
  const bool negative = !value.empty() && value.front() == '-';
  if (negative) value.remove_prefix(1);
  if (value.empty() || value.size() > 6) return std::nullopt;
  int32_t number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (negative) number = -number;
  if (number < low || number > high) return std::nullopt;
  return number;
}

class TParser {
 public:
  explicit TParser(TSettingsRead& result) : result_(result) {}

  void Line(std::string_view line, size_t number) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = Trimmed(line);
    if (content.empty() || content.front() == '#' || content.front() == ';' ||
        content.front() == '[')
      return;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      Problem("line " + std::to_string(number));
      return;
    }
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = line.substr(equals + 1);
    TSettings& settings = result_.Settings;
    if (key == kTitleKey) {
      Take(settings.ReportTitle, UsableText(value, kMaxSearchTextBytes), key);
    } else if (key == kStartKey) {
      Take(settings.ReportStart, UsableText(value, kMaxSearchTextBytes), key);
    } else if (key == kFolderKey) {
      Take(settings.SaveFolder, UsableText(value, kMaxFolderBytes), key);
    } else if (key == kLeftKey) {
      TakeWindow(left_, UsableNumber(value, kMinWindowCoordinate, kMaxWindowCoordinate), key);
    } else if (key == kTopKey) {
      TakeWindow(top_, UsableNumber(value, kMinWindowCoordinate, kMaxWindowCoordinate), key);
    } else if (key == kWidthKey) {
      TakeWindow(width_, UsableNumber(value, kMinWindowSize, kMaxWindowSize), key);
    } else if (key == kHeightKey) {
      TakeWindow(height_, UsableNumber(value, kMinWindowSize, kMaxWindowSize), key);
    } else {
      Problem("line " + std::to_string(number) + " (an unknown name)");
    }
  }

  // The window's place only whole: four usable values or none. Values that are missing are
  // named only when none of the others was unusable (a cut file).
  void Finish() {
    if (left_ && top_ && width_ && height_) {
      result_.Settings.WindowBounds = TRect{*left_, *top_, *left_ + *width_, *top_ + *height_};
    } else if (seen_window_ && !window_problem_) {
      for (const auto& [value, key] :
           {std::pair{&left_, kLeftKey}, std::pair{&top_, kTopKey}, std::pair{&width_, kWidthKey},
            std::pair{&height_, kHeightKey}})
        if (!*value) Problem(std::string(key) + " (missing)");
    }
  }

  void Problem(std::string problem) {
    auto& problems = result_.Problems;
    if (problems.size() < kMaxProblems)
      problems.push_back(std::move(problem));
    else if (problems.size() == kMaxProblems)
      problems.push_back("and more");
  }

 private:
  template <typename T>
  void Take(std::optional<T>& target, std::optional<T> value, std::string_view key) {
    if (value) {
      target = std::move(value);
    } else {
      Problem(std::string(key));
    }
  }

  void TakeWindow(std::optional<int32_t>& target, std::optional<int32_t> value,
                  std::string_view key) {
    seen_window_ = true;
    if (!value) window_problem_ = true;
    Take(target, value, key);
  }

  TSettingsRead& result_;
  std::optional<int32_t> left_, top_, width_, height_;
  bool seen_window_ = false;
  bool window_problem_ = false;
};

}  // namespace

bool operator==(const TSettings& a, const TSettings& b) {
  return a.ReportTitle == b.ReportTitle && a.ReportStart == b.ReportStart &&
         RectEquals(a.WindowBounds, b.WindowBounds) && a.SaveFolder == b.SaveFolder;
}

TSettingsRead ParseSettings(std::string_view bytes) {
  TSettingsRead result;
  result.State = TSettingsState::Read;
  TParser parser(result);
  if (bytes.size() > kMaxSettingsFileBytes) {
    result.State = TSettingsState::Damaged;
    parser.Problem(kTooLargeProblem);
    return result;
  }

  std::string utf16_text;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
  } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    const bool big_endian = bytes[0] == '\xFE';
    if (!Utf16FileToUtf8(bytes.substr(2), big_endian, utf16_text))
      parser.Problem("the file's end (cut in the middle of a character)");
    bytes = utf16_text;
  }

  size_t number = 1;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    parser.Line(bytes.substr(0, end), number++);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  parser.Finish();
  if (!result.Problems.empty()) result.State = TSettingsState::Damaged;
  return result;
}

std::string FormatSettings(const TSettings& settings) {
  std::string text = kHeader;
  const auto line = [&text](const char* key, const std::string& value) {
    text += key;
    text += '=';
    text += value;
    text += "\r\n";
  };
  if (settings.ReportTitle && UsableText(*settings.ReportTitle, kMaxSearchTextBytes))
    line(kTitleKey, *settings.ReportTitle);
  if (settings.ReportStart && UsableText(*settings.ReportStart, kMaxSearchTextBytes))
    line(kStartKey, *settings.ReportStart);
  if (const std::optional<TRect>& bounds = settings.WindowBounds;
      bounds && IsUsableBounds(*bounds)) {
    line(kLeftKey, std::to_string(bounds->Left));
    line(kTopKey, std::to_string(bounds->Top));
    line(kWidthKey, std::to_string(bounds->Width()));
    line(kHeightKey, std::to_string(bounds->Height()));
  }
  if (settings.SaveFolder && UsableText(*settings.SaveFolder, kMaxFolderBytes))
    line(kFolderKey, *settings.SaveFolder);
  return text;
}

}  // namespace vestrel
