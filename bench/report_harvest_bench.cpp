// The harvester's own work on a report: splitting each page into lines and joining the lines
// with CR LF into one text (TPageJoiner over a TCharBuffer), side by side with the same
// splitting joined by plain std::string concatenation. Window messages are left out: they cost
// milliseconds per page against microseconds for this.
//
// Bytes processed are page bytes, so the rate reads as report text per second; the run ends
// with the harvester's CPU time as a ratio of the baseline's for each report size (CPU time:
// the machines this runs on are shared, and wall time swings with their load).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/report_harvester.h"
#include "platform/simulated_window_system.h"

namespace vestrel {
namespace {

constexpr int kLinesPerPage = 30;

// A report of about megabytes MiB in pages of kLinesPerPage lines of 10 to 120 characters;
// pages use CR LF, lone CR and lone LF in turn.
const std::vector<std::string>& ReportPages(int megabytes) {
  static std::map<int, std::vector<std::string>> made;
  auto found = made.find(megabytes);
  if (found != made.end()) return found->second;
  std::mt19937 random(megabytes);
  std::uniform_int_distribution<int> length(10, 120);
  std::uniform_int_distribution<int> letter('!', '~');
  const char* breaks[] = {"\r\n", "\r", "\n"};
  std::vector<std::string> pages;
  size_t total = 0;
  while (total < static_cast<size_t>(megabytes) << 20) {
    std::string page;
    const char* line_break = breaks[pages.size() % 3];
    for (int line = 0; line < kLinesPerPage; ++line) {
      if (line > 0) page += line_break;
      const int n = length(random);
      for (int i = 0; i < n; ++i)
        page += static_cast<char>(letter(random));
    }
    total += page.size();
    pages.push_back(std::move(page));
  }
  return made.emplace(megabytes, std::move(pages)).first->second;
}

int64_t TotalBytes(const std::vector<std::string>& pages) {
  int64_t total = 0;
  for (const std::string& page : pages)
    total += static_cast<int64_t>(page.size());
  return total;
}

void BM_HarvesterJoin(benchmark::State& state) {
  const auto& pages = ReportPages(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TPageJoiner joiner(THarvestLimits{}.MaxTextBytes);
    for (const std::string& page : pages)
      joiner.Append(page);
    std::string text = joiner.AsString();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(pages));
}

void BM_StringConcatJoin(benchmark::State& state) {
  const auto& pages = ReportPages(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string text;
    std::vector<std::string> lines;
    for (const std::string& page : pages) {
      SplitLines(page, lines);
      for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
      }
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(pages));
}

// The whole harvest over the simulated window system: every read, comparison, Page Down and
// join, as pages per second (the window messages themselves cost the simulation little).
void BM_HarvestPages(benchmark::State& state) {
  const auto& pages = ReportPages(static_cast<int>(state.range(0)));
  TSimulatedWindowSystem windows;
  const HWnd top = windows.AddWindow(0, "#32770", "Error Report Contents");
  const HWnd report = windows.AddWindow(top, "Static", "");
  const HWnd scroller = windows.AddWindow(top, "ScrollBar", "");
  size_t shown = 0;
  windows.SetKeyDownHandler(scroller, [&](HWnd, uintptr_t, intptr_t) {
    if (shown + 1 < pages.size()) windows.SetText(report, pages[++shown]);
  });
  int64_t harvested = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shown = 0;
    windows.SetText(report, pages[0]);
    windows.ClearLogs();
    state.ResumeTiming();
    const THarvest harvest = HarvestPages(windows, report, scroller);
    harvested += harvest.Pages;
    benchmark::DoNotOptimize(harvest.Text.data());
  }
  state.counters["pages"] =
      benchmark::Counter(static_cast<double>(harvested), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(state.iterations() * TotalBytes(pages));
}

BENCHMARK(BM_HarvestPages)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarvesterJoin)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringConcatJoin)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// Prints the usual table, then harvester time / baseline time per report size.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      times_[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [size, by_name] : times_) {
      auto ours = by_name.find("BM_HarvesterJoin");
      auto baseline = by_name.find("BM_StringConcatJoin");
      if (ours == by_name.end() || baseline == by_name.end() || baseline->second <= 0) continue;
      std::printf("ratio harvester/std::string for %s MiB: %.2f\n", size.c_str(),
                  ours->second / baseline->second);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace
}  // namespace vestrel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vestrel::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
