// Benchmarks judge speed only as ratios between two measurements of one run, so that the figure
// does not depend on how busy the machine is. A program registers its ratios with `VELK_RATIO`,
// and the counts it reports (draw calls, allocations) with `VELK_COUNT`, and links
// `bench_common`, whose `main` runs the benchmarks and prints each figure beside its aim.
#pragma once

#include <string>

namespace velk::bench {

/// Declares that `measured` may cost at most `aim` times `baseline` (benchmark names, as
/// registered).
struct Ratio {
  Ratio(std::string label, std::string measured, std::string baseline, double aim);
};

/// Declares that the counter `counter` of the benchmark `benchmark` (its name as registered) may
/// be at most `aim`.
struct Count {
  Count(std::string label, std::string benchmark, std::string counter, double aim);
};

/// Declares that the program's benchmarks run their repetitions in random turns with one another.
/// Two cases measured a few seconds apart can meet a shared machine in different states (half
/// again as fast or as slow); taken in turns, each case meets the same states. Whether declared or
/// not, a benchmark run several times counts its fastest repetition, the one least slowed by the
/// rest of the machine, and each of its counters the largest value of any repetition.
struct InTurns {
  InTurns();
};

/// The name that Google Benchmark gives the case `name` (as registered, with its argument) when
/// it is measured in `repetitions` repetitions of at least `seconds` each.
std::string RepeatedName(const char* name, double seconds, int repetitions);

}  // namespace velk::bench

#define VELK_RATIO_CAT2(a, b) a##b
#define VELK_RATIO_CAT(a, b) VELK_RATIO_CAT2(a, b)
#define VELK_RATIO(label, measured, baseline, aim) \
  static ::velk::bench::Ratio VELK_RATIO_CAT(velkRatio, __LINE__)(label, measured, baseline, aim)
#define VELK_COUNT(label, benchmark, counter, aim) \
  static ::velk::bench::Count VELK_RATIO_CAT(velkCount, __LINE__)(label, benchmark, counter, aim)
#define VELK_BENCH_IN_TURNS() static ::velk::bench::InTurns VELK_RATIO_CAT(velkInTurns, __LINE__)
