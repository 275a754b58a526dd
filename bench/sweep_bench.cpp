// The swept sine's fills in nanoseconds per frame: linear and logarithmic, the
// two-channel fill the output mix calls (at three block sizes) and the
// single-buffer fill, with and without the cosine component. type 0 is linear,
// 1 logarithmic.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/ZEBGenerator.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace {

using tonvale::ZEBSweptSine;

// A 60 s sweep from 20 Hz to 20 kHz at 48 kHz, repeating, so a long run never
// stops and covers the whole range.
std::unique_ptr<ZEBSweptSine> makeBenchSweep(int32_t type, bool cosine) {
  auto sweep = tonvale::makeGenerator<ZEBSweptSine>();
  sweep->setSampleRate(48000.0);
  sweep->setBottomFrequency(20.0);
  sweep->setTopFrequency(20000.0);
  sweep->setSweepDuration(60 * 48000);
  sweep->setSweepType(type);
  sweep->setSweepRepeat(1);
  sweep->setSignalAmplitude(0.5);
  sweep->setRunningStateCosine(cosine);
  sweep->setRunningState(1);
  return sweep;
}

void setFrameCounter(benchmark::State& state, int64_t framesPerIteration) {
  state.SetItemsProcessed(state.iterations() * framesPerIteration);
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(framesPerIteration),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// args: sweep type, block size in frames, cosine on
void BM_SweepTwoChannelFill(benchmark::State& state) {
  const auto type = static_cast<int32_t>(state.range(0));
  const auto frames = static_cast<int32_t>(state.range(1));
  auto sweep = makeBenchSweep(type, state.range(2) != 0);
  std::vector<int32_t> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  for (auto _ : state) {
    sweep->fillBufferChannel1(left.data(), right.data(), frames, 1);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    benchmark::ClobberMemory();
  }
  setFrameCounter(state, frames);
}

void BM_SweepSingleBufferFill(benchmark::State& state) {
  const auto type = static_cast<int32_t>(state.range(0));
  const auto frames = static_cast<int32_t>(state.range(1));
  auto sweep = makeBenchSweep(type, false);
  std::vector<int32_t> buffer(static_cast<size_t>(frames));
  for (auto _ : state) {
    sweep->fillBuffer(buffer.data(), frames, 1);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  setFrameCounter(state, frames);
}

BENCHMARK(BM_SweepTwoChannelFill)
    ->ArgNames({"type", "frames", "cosine"})
    ->ArgsProduct({{tonvale::kSweepLinear, tonvale::kSweepLogarithmic}, {64, 512, 4096}, {0}})
    ->Args({tonvale::kSweepLinear, 4096, 1})
    ->Args({tonvale::kSweepLogarithmic, 4096, 1});
BENCHMARK(BM_SweepSingleBufferFill)
    ->ArgNames({"type", "frames"})
    ->Args({tonvale::kSweepLinear, 4096})
    ->Args({tonvale::kSweepLogarithmic, 4096});

}  // namespace
