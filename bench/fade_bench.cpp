// What a fade costs, in nanoseconds per frame: the raised cosine's weights
// alone, the end fade of the whole output, and each generator's two-channel
// fill while its gains ramp (ramps of 10 s, so that nearly every frame
// measured is on one) beside the same fill at steady gains. The fade's own
// cost is the difference between the fills.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/NanosecondsPer.h"
#include "engine/EndFade.h"
#include "engine/RaisedCosine.h"
#include "engine/ZEBGenerator.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace {

using tonvale::ZEBGenerator;
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 1024;

// The raised cosine's weights, one run of them at a time, as a ramp takes
// them. arg: the fade's length in frames (480: 10 ms at 48 kHz)
void BM_RaisedCosineWeights(benchmark::State& state) {
  const int64_t length = state.range(0);
  std::vector<double> weights(static_cast<size_t>(tonvale::kRiseRunSteps));
  // A fade shorter than a run is computed to its end only.
  const int64_t steps = std::min(tonvale::kRiseRunSteps, length);
  int64_t start = 0;
  for (auto _ : state) {
    tonvale::raisedCosineRun(weights.data(), start, length);
    start = start + 2 * tonvale::kRiseRunSteps < length ? start + tonvale::kRiseRunSteps : 0;
    benchmark::DoNotOptimize(weights.data());
    benchmark::ClobberMemory();
  }
  tonvale::bench::reportNanosecondsPer(state, "per_frame", steps);
}

void BM_EndFade(benchmark::State& state) {
  std::vector<int32_t> left(kBlock, 1 << 22);
  std::vector<int32_t> right(kBlock, -(1 << 22));
  tonvale::EndFade fade;
  fade.schedule(2000000000, 2000000000);  // the whole run inside the fade
  for (auto _ : state) {
    fade.apply(left.data(), right.data(), kBlock, 1);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  tonvale::bench::reportNanosecondsPer(state, "per_frame", kBlock);
}

std::unique_ptr<ZEBGenerator> makeSine() {
  auto g = tonvale::makeGenerator<tonvale::ZEBPeriodicSignal>();
  g->setSamplePeriod(1.0 / kRate);
  g->setFundamentalFrequency(997.0, 0);
  g->resetGenerator();
  g->setRunningState(1);
  g->startGeneratorForSignal(0);
  return g;
}

std::unique_ptr<ZEBGenerator> makeRandomNoise() {
  auto g = tonvale::makeGenerator<tonvale::ZEBNoiseSignal>();
  g->setSamplePeriod(1.0 / kRate);
  g->resetGenerator();
  g->setRunningState(1);
  return g;
}

std::unique_ptr<ZEBGenerator> makeLogSweep() {
  auto g = tonvale::makeGenerator<tonvale::ZEBSweptSine>();
  g->setSampleRate(kRate);
  g->setBottomFrequency(20.0);
  g->setTopFrequency(20000.0);
  g->setSweepDuration(60 * 48000);
  g->setSweepType(tonvale::kSweepLogarithmic);
  g->setRunningState(1);
  return g;
}

// The signal switched on and off again every 10 s, each time the fade of its
// switch has ended (from silence, or to it); or a new level every 5 s, half
// way through the fade toward the last one.
enum Fading { kSteady = 0, kSwitching = 1, kNewLevels = 2 };

// args: the generator (0 sine A, 1 random noise, 2 log sweep), the fading
void BM_FillWhileFading(benchmark::State& state) {
  std::unique_ptr<ZEBGenerator> g;
  switch (state.range(0)) {
    case 0:
      g = makeSine();
      break;
    case 1:
      g = makeRandomNoise();
      break;
    default:
      g = makeLogSweep();
      break;
  }
  const auto fading = static_cast<Fading>(state.range(1));
  g->setFadeSeconds(fading != kSteady ? 10.0 : 0.0);
  std::vector<int32_t> left(kBlock), right(kBlock);
  int64_t frames = 0;
  for (auto _ : state) {
    if (fading == kSwitching && frames % (10 * 48000) < kBlock && frames > 0) {
      g->setSignalAmplitude(g->signalAmplitude() == 0.0 ? 0.5 : 0.0);
    }
    if (fading == kNewLevels && frames % (5 * 48000) < kBlock) {
      g->setSignalAmplitude(g->signalAmplitude() == 0.1 ? 0.5 : 0.1);
    }
    g->fillBufferChannel1(left.data(), right.data(), kBlock, 1);
    frames += kBlock;
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    benchmark::ClobberMemory();
  }
  tonvale::bench::reportNanosecondsPer(state, "per_frame", kBlock);
}

BENCHMARK(BM_RaisedCosineWeights)->ArgName("length")->Arg(480)->Arg(48000)->Arg(480000);
BENCHMARK(BM_EndFade);
BENCHMARK(BM_FillWhileFading)
    ->ArgNames({"generator", "fading"})
    ->ArgsProduct({{0, 1, 2}, {kSteady, kSwitching, kNewLevels}});

}  // namespace
