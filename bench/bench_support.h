// What the side-by-side benchmarks share: repeated runs on a shared machine, and heap
// accounting (bench_support.cpp replaces operator new and delete so that the bytes in use and
// their peak are known; link it into the benchmark program itself).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

namespace vestrel::bench {

// Initializes Google Benchmark so that each benchmark runs three times and only the aggregates
// are reported, the median standing for the benchmark. Options given on the command line come
// later and win.
void InitializeWithRepetitions(int argc, char** argv);

// The run that stands for its benchmark: the median of repetitions, or the single run.
bool IsRepresentative(const benchmark::BenchmarkReporter::Run& run);

// Runs action and answers the most heap it held at once beyond what was in use before it.
int64_t PeakHeapDuring(const std::function<void()>& action);

}  // namespace vestrel::bench
