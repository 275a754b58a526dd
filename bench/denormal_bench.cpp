// The sine fill's cost as its frequency glides to 0 Hz: at 1000 Hz, and at
// 0 Hz after the glide, with the audio callback's flush of subnormal numbers
// and without it. Without it the increment ends at the smallest subnormal
// double and stays there, and the fill slows down; with it the increment is
// 0 and the fill costs what it cost before.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "base/FlushDenormals.h"
#include "bench/NanosecondsPer.h"
#include "engine/periodic/ZEBPeriodicSignal.h"

namespace {

using tonvale::ZEBPeriodicSignal;
constexpr int32_t kFrames = 1024;
// About 860 000 frames: past the 706 000 the increment takes to leave the
// normal numbers.
constexpr int kGlideFills = 840;

enum class Glide { none, toZero };

void fillSine(benchmark::State& state, Glide glide, bool flush) {
  std::optional<tonvale::FlushDenormalsScope> flushed;
  if (flush) flushed.emplace();
  auto generator = tonvale::makeGenerator<ZEBPeriodicSignal>();
  generator->setSamplePeriod(1.0 / 48000.0);
  generator->setFundamentalFrequency(1000.0, 0);
  generator->resetGenerator();
  generator->setRunningState(1);
  generator->startGeneratorForSignal(0);
  std::vector<int32_t> left(kFrames), right(kFrames);
  if (glide == Glide::toZero) {
    generator->setFundamentalFrequency(0.0, 0);
    for (int i = 0; i < kGlideFills; ++i) {
      generator->fillBufferChannel1(left.data(), right.data(), kFrames, 1);
    }
  }
  state.counters["increment"] = generator->freq(0);
  for (auto _ : state) {
    generator->fillBufferChannel1(left.data(), right.data(), kFrames, 1);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  tonvale::bench::reportNanosecondsPer(state, "ns_per_frame", kFrames);
}

}  // namespace

BENCHMARK_CAPTURE(fillSine, at1000HzFlushed, Glide::none, true);
BENCHMARK_CAPTURE(fillSine, glidedTo0HzFlushed, Glide::toZero, true);
BENCHMARK_CAPTURE(fillSine, at1000HzNotFlushed, Glide::none, false);
BENCHMARK_CAPTURE(fillSine, glidedTo0HzNotFlushed, Glide::toZero, false);
