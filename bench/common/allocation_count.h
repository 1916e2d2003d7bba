// Counts the program's native allocations, for benchmarks that show a step allocates nothing.
// One definition of the global allocation functions serves every benchmark of this program.
#pragma once

#include <cstdint>

namespace bench_alloc {

/// Allocations through the global `operator new` since the program started.
uint64_t Count();

}  // namespace bench_alloc
