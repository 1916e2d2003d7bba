#include "bench/common/ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace velk::bench {
namespace {

struct Declared {
  std::string label;
  std::string measured;
  std::string baseline;
  double aim;
};

std::vector<Declared>& Declarations() {
  static std::vector<Declared> list;
  return list;
}

// Keeps the CPU time per iteration of every run, and still prints the usual console report.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

Ratio::Ratio(std::string label, std::string measured, std::string baseline, double aim) {
  Declarations().push_back({std::move(label), std::move(measured), std::move(baseline), aim});
}

}  // namespace velk::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velk::bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  int misses = 0;
  std::printf("\n%-56s %10s %8s  %s\n", "ratio", "measured", "aim", "");
  for (const auto& d : velk::bench::Declarations()) {
    auto m = collector.times.find(d.measured);
    auto b = collector.times.find(d.baseline);
    if (m == collector.times.end() || b == collector.times.end() || b->second <= 0) {
      std::printf("%-56s %10s %8.2f  not run\n", d.label.c_str(), "-", d.aim);
      ++misses;
      continue;
    }
    double ratio = m->second / b->second;
    bool met = ratio <= d.aim;
    misses += !met;
    std::printf("%-56s %10.3f %8.2f  %s\n", d.label.c_str(), ratio, d.aim, met ? "met" : "MISSED");
  }
  return misses == 0 ? 0 : 1;
}
