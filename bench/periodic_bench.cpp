/*
 * Times the periodic generator's stereo fill for single waveforms and for pairs, with a bare sine
 * loop and the clock arithmetic alone as yardsticks. Each benchmark does its setup outside the
 * timed loop, then works through one fixed-size block per iteration and passes that size to
 * reportNanosecondsPer, so runs with different block sizes compare per frame. The registrations at
 * the end choose the waveforms, frequencies and paths.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/NanosecondsPer.h"
#include "engine/TwoPi.h"
#include "engine/periodic/SignalClock.h"
#include "engine/periodic/ZEBPeriodicSignal.h"

namespace {

using tonvale::kTwoPi;
using tonvale::ZEBPeriodicSignal;
constexpr int32_t kFrames = 1024;

// The periodic fill per waveform (A alone) and for A+B, in ns per stereo frame.
void fillPeriodic(benchmark::State& state, int32_t waveformA, int32_t waveformB) {
  auto generator = tonvale::makeGenerator<ZEBPeriodicSignal>();
  generator->setSamplePeriod(1.0 / 48000.0);
  generator->setSignalType(waveformA);
  generator->setFundamentalFrequency(997.0, 0);
  generator->resetGenerator();
  generator->switchSignalOn(0, true);
  // A negative waveformB leaves the second signal off, which is how the single-waveform runs pass
  // -1. In the frequency and switch calls, index 0 is A and index 1 is B.
  if (waveformB >= 0) {
    generator->setSignalType2(waveformB);
    generator->setFundamentalFrequency(1503.0, 1);
    generator->switchSignalOn(1, true);
  }
  std::vector<int32_t> left(kFrames), right(kFrames);
  for (auto _ : state) {
    generator->fillBufferChannel1(left.data(), right.data(), kFrames, 1);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  tonvale::bench::reportNanosecondsPer(state, "ns_per_frame", kFrames);
}

void bareSineLoop(benchmark::State& state) {
  std::vector<int32_t> left(kFrames);
  double phase = 0.0;
  const double increment = kTwoPi * 997.0 / 48000.0;
  for (auto _ : state) {
    for (int32_t i = 0; i < kFrames; ++i) {
      // Full scale is 2^24, so the peak is 0.05 * 16777216 = 838860.8, which the cast cuts to
      // 838860.
      left[i] += static_cast<int32_t>(0.05 * std::sin(phase) * 16777216.0);
      phase += increment;
      // One subtraction is enough, because a step is about 0.13 radians, far less than a turn.
      if (phase > kTwoPi) phase -= kTwoPi;
    }
    benchmark::DoNotOptimize(left.data());
  }
  tonvale::bench::reportNanosecondsPer(state, "ns_per_frame", kFrames);
}

// A clocked waveform's clock values alone, one render block at a time, beside
// the one-addition-after-the-other loop they reproduce. args: frequency in Hz,
// path (-1 the plain loop, 0 baseline, 1 AVX2).
void signalClock(benchmark::State& state) {
  const auto frequency = static_cast<double>(state.range(0));
  const auto path = static_cast<int>(state.range(1));
  // -1 is no VectorPath, so it must bypass this test; the plain loop below serves it.
  if (path >= 0 && !tonvale::isAvailable(static_cast<tonvale::VectorPath>(path))) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  constexpr int32_t kBlock = 4096;
  const double samplePeriod = 1.0 / 48000.0;
  const double period = 1.0 / frequency;
  std::vector<double> clocks(kBlock);
  double clock = period;
  for (auto _ : state) {
    if (path < 0) {
      // The clock is not restarted between blocks, so each block continues where the last one
      // ended. At 5000 Hz a period is 9.6 samples and a block spans about 427 periods; at 50 Hz it
      // is 960 samples and a block spans about four.
      for (int32_t i = 0; i < kBlock; ++i) {
        clocks[static_cast<std::size_t>(i)] = clock;
        clock = tonvale::periodic::advanceClock(clock, samplePeriod, period);
      }
    } else {
      tonvale::periodic::clockValues(static_cast<tonvale::VectorPath>(path), clock, samplePeriod,
                                     period, clocks.data(), kBlock);
    }
    benchmark::DoNotOptimize(clocks.data());
    benchmark::ClobberMemory();
  }
  tonvale::bench::reportNanosecondsPer(state, "ns_per_frame", kBlock);
}

}  // namespace

BENCHMARK_CAPTURE(fillPeriodic, sine, ZEBPeriodicSignal::kSine, -1);
BENCHMARK_CAPTURE(fillPeriodic, rectangle, ZEBPeriodicSignal::kRectangle, -1);
BENCHMARK_CAPTURE(fillPeriodic, triangle, ZEBPeriodicSignal::kTriangle, -1);
BENCHMARK_CAPTURE(fillPeriodic, sawtooth, ZEBPeriodicSignal::kSawtooth, -1);
BENCHMARK_CAPTURE(fillPeriodic, sine_plus_sine, ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kSine);
BENCHMARK_CAPTURE(fillPeriodic, sine_plus_triangle, ZEBPeriodicSignal::kSine,
                  ZEBPeriodicSignal::kTriangle);
BENCHMARK_CAPTURE(fillPeriodic, rectangle_plus_sawtooth, ZEBPeriodicSignal::kRectangle,
                  ZEBPeriodicSignal::kSawtooth);
BENCHMARK(bareSineLoop);
BENCHMARK(signalClock)->ArgNames({"hz", "path"})->ArgsProduct({{50, 997, 1503, 5000}, {-1, 0, 1}});
