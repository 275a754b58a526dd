// The noise generator's costs: building a pseudo-random sequence of each offered
// length (main thread; 48000 is the one a user waits for), and filling a block
// of each signal, white and pink (render thread), per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/ZEBGenerator.h"
#include "engine/noise/PsRandLengths.h"
#include "engine/noise/ZEBNoiseSignal.h"

namespace tonvale {
namespace {

void BM_PsRandBuild(benchmark::State& state) {
  const auto length = static_cast<int32_t>(state.range(0));
  // Any other length forces the next build; its own build stays off the clock.
  const int32_t other = length == 240 ? 256 : 240;
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->resetGenerator();
  for (auto _ : state) {
    state.PauseTiming();
    noise->setSequenceLengthPsRand(other);
    noise->setCurrentSequencePsRand();
    noise->setSequenceLengthPsRand(length);
    state.ResumeTiming();
    noise->setCurrentSequencePsRand();
    benchmark::DoNotOptimize(noise->currentValuePsRand());
  }
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(length),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void psRandLengths(benchmark::internal::Benchmark* benchmark) {
  for (int32_t length : kPsRandLengths) benchmark->Arg(length);
}

BENCHMARK(BM_PsRandBuild)->Apply(psRandLengths)->Unit(benchmark::kMicrosecond);

// One 4096-frame block of one signal at the defaults (level 0.1, centre pan).
// The buffers are not cleared between blocks: the fill adds, and its cost does
// not depend on what the buffers already hold.
void BM_NoiseFill(benchmark::State& state) {
  const auto signal = state.range(0);  // 0 random, 1 MLS, 2 pseudo-random
  const auto filter = static_cast<int32_t>(state.range(1));
  constexpr int32_t kFrames = 4096;
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->resetGenerator();
  noise->setFilterType(filter);
  noise->setFilterTypeMLS(filter);
  noise->setFilterTypePsRand(filter);
  if (signal == 0) noise->setRunningState(1);
  if (signal == 1) noise->setRunningStateMLS(1);
  if (signal == 2) noise->setRunningStatePsRand(1);
  std::vector<int32_t> channel1(kFrames), channel2(kFrames);
  for (auto _ : state) {
    noise->fillBufferChannel1(channel1.data(), channel2.data(), kFrames, 1);
    benchmark::ClobberMemory();
  }
  state.counters["per_frame"] = benchmark::Counter(
      kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_NoiseFill)->ArgNames({"signal", "pink"})->ArgsProduct({{0, 1, 2}, {0, 1}});

}  // namespace
}  // namespace tonvale
