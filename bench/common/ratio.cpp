/*
 * Gathers the ratios and counts declared by static objects before `main`, runs the benchmarks and
 * turns the results into a table and an exit code. The declarations wait in function-local lists
 * while `Collector`, acting as the reporter, files times and counters under each benchmark's
 * reported name. `main` then looks the declared names up there. A declared name must equal the
 * reported one exactly, suffixes included; otherwise its row reads "not run" and counts as a miss.
 */
#include "bench/common/ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace velk::bench {
namespace {

struct DeclaredRatio {
  std::string label;
  std::string measured;
  std::string baseline;
  double aim;
};

struct DeclaredCount {
  std::string label;
  std::string benchmark;
  std::string counter;
  double aim;
};

// A function-local static is built on first use, so a declaration in another source file can
// register during static initialization, whichever file is initialized first.
std::vector<DeclaredRatio>& Ratios() {
  static std::vector<DeclaredRatio> list;
  return list;
}

std::vector<DeclaredCount>& Counts() {
  static std::vector<DeclaredCount> list;
  return list;
}

bool& InTurnsDeclared() {
  static bool declared = false;
  return declared;
}

// Keeps the CPU time per iteration of a benchmark's fastest repetition and each counter's
// largest value over its repetitions (a count's aim is a bound that every repetition must keep),
// and still prints the usual console report.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregate rows such as the mean of the repetitions are left out, since they would mix with
      // the single runs' figures.
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // This time is expressed in the benchmark's own time unit, so both sides of a ratio must be
      // registered with the same unit.
      const double time = run.GetAdjustedCPUTime();
      auto [fastest, first] = times.try_emplace(run.benchmark_name(), time);
      if (!first) fastest->second = std::min(fastest->second, time);
      auto& kept = counters[run.benchmark_name()];
      for (const auto& [name, counter] : run.counters) {
        auto [largest, firstValue] = kept.try_emplace(name, counter.value);
        if (!firstValue) largest->second = std::max(largest->second, counter.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, std::map<std::string, double>> counters;
};

}  // namespace

Ratio::Ratio(std::string label, std::string measured, std::string baseline, double aim) {
  Ratios().push_back({std::move(label), std::move(measured), std::move(baseline), aim});
}

Count::Count(std::string label, std::string benchmark, std::string counter, double aim) {
  Counts().push_back({std::move(label), std::move(benchmark), std::move(counter), aim});
}

InTurns::InTurns() { InTurnsDeclared() = true; }

std::string RepeatedName(const char* name, double seconds, int repetitions) {
  char text[160];
  // For example, ("BM_X", 0.1, 8) gives "BM_X/min_time:0.100/repeats:8". A result longer than 159
  // characters is cut to fit the buffer.
  std::snprintf(text, sizeof(text), "%s/min_time:%.3f/repeats:%d", name, seconds, repetitions);
  return text;
}

}  // namespace velk::bench

int main(int argc, char** argv) {
  // Given first, so that a flag on the command line still decides.
  std::vector<char*> args(argv, argv + argc);
  char inTurns[] = "--benchmark_enable_random_interleaving=true";
  if (velk::bench::InTurnsDeclared()) args.insert(args.begin() + 1, inTurns);
  // Taken before the terminating null is added, so that `argc` does not count it and `argv[argc]`
  // is still null.
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  velk::bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  int misses = 0;
  auto row = [&](const std::string& label, const double* measured, double aim) {
    if (!measured) {
      std::printf("%-56s %10s %8.2f  not run\n", label.c_str(), "-", aim);
      ++misses;
      return;
    }
    // The aim itself still passes, so a count with aim 0 is met by exactly 0.
    const bool met = *measured <= aim;
    misses += !met;
    std::printf("%-56s %10.3f %8.2f  %s\n", label.c_str(), *measured, aim, met ? "met" : "MISSED");
  };
  std::printf("\n%-56s %10s %8s  %s\n", "ratio", "measured", "aim", "");
  for (const auto& d : velk::bench::Ratios()) {
    auto m = collector.times.find(d.measured);
    auto b = collector.times.find(d.baseline);
    // A baseline time of zero is reported as "not run" rather than divided by.
    const bool run = m != collector.times.end() && b != collector.times.end() && b->second > 0;
    const double ratio = run ? m->second / b->second : 0.0;
    row(d.label, run ? &ratio : nullptr, d.aim);
  }
  for (const auto& d : velk::bench::Counts()) {
    const double* value = nullptr;
    auto counters = collector.counters.find(d.benchmark);
    if (counters != collector.counters.end()) {
      auto found = counters->second.find(d.counter);
      if (found != counters->second.end()) value = &found->second;
    }
    row(d.label, value, d.aim);
  }
  return misses == 0 ? 0 : 1;
}
