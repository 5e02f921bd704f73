#include "platform/simulated_window_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "platform/unicode_text.h"

namespace vestrel {

namespace {

// Heap memory that counts itself in and out of the owner's tally.
class TCountedBlock final : public TScratchBlock {
 public:
  TCountedBlock(std::unique_ptr<char[]> data, int& live) : data_(std::move(data)), live_(live) {
    ++live_;
  }
  ~TCountedBlock() override { --live_; }
  char* Data() override { return data_.get(); }

 private:
  std::unique_ptr<char[]> data_;
  int& live_;
};

// Copies at most max_count - 1 characters of text and a terminating zero, the way the system's
// text queries fill a caller's buffer; returns the count copied.
template <typename Char>
int64_t CopyCut(const std::basic_string<Char>& text, Char* buffer, int64_t max_count) {
  if (buffer == nullptr || max_count <= 0) return 0;
  const size_t count =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(text.size()), max_count - 1));
  std::memcpy(buffer, text.data(), count * sizeof(Char));
  buffer[count] = Char{};
  return static_cast<int64_t>(count);
}

}  // namespace

HWnd TSimulatedWindowSystem::AddWindow(HWnd parent, const std::string& class_name,
                                       const std::string& text) {
  if (parent != 0 && !Exists(parent)) return 0;
  while (next_handle_ == 0 || Exists(next_handle_))
    next_handle_ += 4;
  const HWnd wnd = next_handle_;
  next_handle_ += 4;
  TWindow& window = windows_[wnd];
  window.Parent = parent;
  window.ClassName = class_name;
  window.Text = text;
  if (parent == 0)
    top_level_.push_back(wnd);
  else
    windows_[parent].Children.push_back(wnd);
  return wnd;
}

void TSimulatedWindowSystem::RemoveWindow(HWnd wnd) {
  auto found = windows_.find(wnd);
  if (found == windows_.end()) return;
  std::vector<HWnd> doomed{wnd};
  CollectDescendants(wnd, doomed);
  const HWnd parent = found->second.Parent;
  auto& siblings = parent == 0 ? top_level_ : windows_[parent].Children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), wnd), siblings.end());
  for (HWnd each : doomed)
    windows_.erase(each);
}

void TSimulatedWindowSystem::SetText(HWnd wnd, const std::string& text) {
  auto found = windows_.find(wnd);
  if (found == windows_.end()) return;
  found->second.Text = text;
  found->second.Units.reset();
}

void TSimulatedWindowSystem::SetTextUnits(HWnd wnd, const std::u16string& units) {
  auto found = windows_.find(wnd);
  if (found == windows_.end()) return;
  found->second.Text = Utf16ToUtf8(units);
  found->second.Units = units;
}

void TSimulatedWindowSystem::SetAnswerDelay(HWnd wnd, uint32_t delay_ms) {
  auto found = windows_.find(wnd);
  if (found != windows_.end()) found->second.AnswerDelayMs = delay_ms;
}

std::u16string TSimulatedWindowSystem::TWindow::TextUnits() const {
  return Units ? *Units : Utf8ToUtf16(Text);
}

void TSimulatedWindowSystem::SetKeyDownHandler(HWnd wnd, TKeyDownHandler handler) {
  auto found = windows_.find(wnd);
  if (found != windows_.end()) found->second.OnKeyDown = std::move(handler);
}

void TSimulatedWindowSystem::SetReportedTextLength(HWnd wnd, intptr_t length) {
  auto found = windows_.find(wnd);
  if (found != windows_.end()) found->second.ReportedLength = length < 0 ? -1 : length;
}

void TSimulatedWindowSystem::SetAnswering(HWnd wnd, bool answering) {
  auto found = windows_.find(wnd);
  if (found != windows_.end()) found->second.Answering = answering;
}

void TSimulatedWindowSystem::SetRefusing(HWnd wnd, bool refusing) {
  auto found = windows_.find(wnd);
  if (found != windows_.end()) found->second.Refusing = refusing;
}

void TSimulatedWindowSystem::SetBounds(HWnd wnd, const TRect& bounds) {
  auto found = windows_.find(wnd);
  if (found != windows_.end()) found->second.Bounds = bounds;
}

void TSimulatedWindowSystem::SetProcessId(HWnd top_level, uint32_t process_id) {
  auto found = windows_.find(top_level);
  if (found != windows_.end()) found->second.ProcessId = process_id;
}

HWnd TSimulatedWindowSystem::WindowAt(const std::vector<HWnd>& wnds, TPoint point) const {
  for (HWnd wnd : wnds) {
    const std::optional<TRect>& bounds = windows_.at(wnd).Bounds;
    if (bounds && point.X >= bounds->Left && point.X < bounds->Right && point.Y >= bounds->Top &&
        point.Y < bounds->Bottom)
      return wnd;
  }
  return 0;
}

HWnd TSimulatedWindowSystem::WindowFromPoint(TPoint screen_point) {
  HWnd found = WindowAt(top_level_, screen_point);
  while (found != 0) {
    const HWnd child = WindowAt(windows_.at(found).Children, screen_point);
    if (child == 0) break;
    found = child;
  }
  return found;
}

HWnd TSimulatedWindowSystem::RootWindow(HWnd wnd) {
  if (!Exists(wnd)) return 0;
  while (windows_.at(wnd).Parent != 0)
    wnd = windows_.at(wnd).Parent;
  return wnd;
}

uint32_t TSimulatedWindowSystem::WindowProcessId(HWnd wnd) {
  const HWnd root = RootWindow(wnd);
  return root == 0 ? 0 : windows_.at(root).ProcessId;
}

int TSimulatedWindowSystem::CountSent(uint32_t message) const {
  return static_cast<int>(std::count_if(
      sent_.begin(), sent_.end(), [&](const TSentMessage& m) { return m.Message == message; }));
}

void TSimulatedWindowSystem::CollectDescendants(HWnd parent, std::vector<HWnd>& out) const {
  auto found = windows_.find(parent);
  if (found == windows_.end()) return;
  for (HWnd child : found->second.Children) {
    out.push_back(child);
    CollectDescendants(child, out);
  }
}

void TSimulatedWindowSystem::CallForEach(const std::vector<HWnd>& wnds,
                                         const TSimulatedWindowSystem& system, TWndEnumProc proc,
                                         intptr_t param) {
  for (HWnd wnd : wnds) {
    if (!system.Exists(wnd)) continue;
    if (!proc(wnd, param)) return;
  }
}

void TSimulatedWindowSystem::EnumWindows(TWndEnumProc proc, intptr_t param) {
  // A snapshot first: the callback may add or remove windows.
  const std::vector<HWnd> wnds = top_level_;
  CallForEach(wnds, *this, proc, param);
}

void TSimulatedWindowSystem::EnumChildWindows(HWnd parent, TWndEnumProc proc, intptr_t param) {
  std::vector<HWnd> wnds;
  CollectDescendants(parent, wnds);
  CallForEach(wnds, *this, proc, param);
}

int32_t TSimulatedWindowSystem::GetWindowTextW(HWnd wnd, char16_t* buffer, int32_t max_count) {
  title_queries_.push_back(wnd);
  auto found = windows_.find(wnd);
  if (found == windows_.end()) {
    CopyCut(std::u16string(), buffer, max_count);
    return 0;
  }
  // A title ends at its first zero character.
  const std::string& text = found->second.Text;
  return static_cast<int32_t>(
      CopyCut(Utf8ToUtf16(text.substr(0, text.find('\0'))), buffer, max_count));
}

int32_t TSimulatedWindowSystem::GetClassNameA(HWnd wnd, char* buffer, int32_t max_count) {
  auto found = windows_.find(wnd);
  if (found == windows_.end()) return 0;
  return static_cast<int32_t>(CopyCut(found->second.ClassName, buffer, max_count));
}

TSendResult TSimulatedWindowSystem::SendMessageTimeoutW(HWnd wnd, uint32_t message,
                                                        uintptr_t wparam, intptr_t lparam,
                                                        uint32_t timeout_ms) {
  sent_.push_back({wnd, message, wparam, lparam, timeout_ms});
  auto found = windows_.find(wnd);
  if (found == windows_.end()) return 0;
  if (found->second.Refusing) return TSendResult::Failed(TSendFailure::Refused);
  if (!found->second.Answering) return TSendResult::Failed(TSendFailure::TimedOut);
  if (found->second.AnswerDelayMs > 0) {
#if !defined(_WIN32)  // the simulated clock is the native build's
    simulated_clock::Advance(std::min(found->second.AnswerDelayMs, timeout_ms));
#endif
    if (found->second.AnswerDelayMs > timeout_ms)
      return TSendResult::Failed(TSendFailure::TimedOut);
  }
  switch (message) {
    case kWmGetTextLength:
      if (found->second.ReportedLength >= 0) return found->second.ReportedLength;
      return static_cast<intptr_t>(found->second.TextUnits().size());
    case kWmGetText: {
      const auto max_count = static_cast<int64_t>(std::min<uintptr_t>(wparam, INT64_MAX));
      return static_cast<intptr_t>(
          CopyCut(found->second.TextUnits(), reinterpret_cast<char16_t*>(lparam), max_count));
    }
    case kWmKeyDown: {
      // A copy: the handler may remove the window that holds it.
      TKeyDownHandler handler = found->second.OnKeyDown;
      if (handler) handler(wnd, wparam, lparam);
      return 0;
    }
    default:
      return 0;
  }
}

std::unique_ptr<TScratchBlock> TSimulatedWindowSystem::AllocScratch(size_t size) {
  largest_scratch_request_ = std::max(largest_scratch_request_, size);
  ++scratch_requests_;
  if (size == 0 || size > scratch_limit_) return nullptr;
  std::unique_ptr<char[]> data(new (std::nothrow) char[size]());
  if (!data) return nullptr;
  return std::make_unique<TCountedBlock>(std::move(data), live_scratch_blocks_);
}

}  // namespace vestrel
