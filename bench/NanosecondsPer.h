#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace tonvale::bench {

// Reports the items each iteration handled, and the time each took as the
// counter `name`, in nanoseconds: the reciprocal of the rate, so runs of any
// length compare.
inline void reportNanosecondsPer(benchmark::State& state, const char* name,
                                 int64_t itemsPerIteration) {
  state.SetItemsProcessed(state.iterations() * itemsPerIteration);
  state.counters[name] = benchmark::Counter(
      static_cast<double>(itemsPerIteration) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace tonvale::bench
