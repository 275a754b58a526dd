// What the output meter's tap costs the render callback: one callback
// through the device on the offline unit with the command line's signals,
// without a tap and with one, in nanoseconds per frame; and the main thread's
// side, the spectrum of both channels at each length offered.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/OutputTap.h"
#include "analysis/SpectrumAnalyser.h"
#include "audio/backend/OfflineBackend.h"
#include "bench/NanosecondsPer.h"
#include "cli/CommandLineDevice.h"
#include "cli/SignalRig.h"

namespace tonvale {
namespace {

constexpr double kRate = 48000.0;

enum class Signals { sine, everythingOn };

cli::SignalOptions signalsFor(Signals signals) {
  cli::SignalOptions options;
  options.periodic.a.waveform = 0;
  if (signals == Signals::everythingOn) {
    options.periodic.b.waveform = 0;
    options.periodic.b.frequency = 1500.0;
    options.noise.kind = cli::NoiseOptions::Kind::random;
    options.noise.filterType = 1;
    options.sweep.on = true;
    options.sweep.bottomFrequency = 20.0;
    options.sweep.topFrequency = 20000.0;
  }
  return options;
}

// `tapped`: 0 no tap, 1 the levels alone (the meter), 2 the samples too (the
// scope and spectrum open).
void BM_RenderCallback(benchmark::State& state, Signals signals, int tapped) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  cli::SignalRig rig(signalsFor(signals), kRate);
  OutputTap tap;
  OfflineBackend backend(frames);
  cli::CommandLineDevice output(backend, std::string(), kRate);
  output.device().addDataSource(&rig);
  if (tapped > 0) output.device().setOutputTap(&tap);
  tap.setSamplesWanted(tapped == 2);
  output.device().setIsRunning(true);
  LevelTotals levels[2];
  for (auto _ : state) {
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    benchmark::DoNotOptimize(backend.pull(frames, channel1, channel2));
    benchmark::DoNotOptimize(channel1);
    // The reader's share, so that every block is recorded as it would be
    // live rather than dropped from a full ring: one record a callback.
    if (tapped > 0) tap.takeLevels(levels[0], levels[1]);
  }
  bench::reportNanosecondsPer(state, "ns_per_frame", frames);
}
BENCHMARK_CAPTURE(BM_RenderCallback, sine_untapped, Signals::sine, 0)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(BM_RenderCallback, sine_levels, Signals::sine, 1)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(BM_RenderCallback, sine_levels_and_samples, Signals::sine, 2)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024);
BENCHMARK_CAPTURE(BM_RenderCallback, everything_on_untapped, Signals::everythingOn, 0)->Arg(1024);
BENCHMARK_CAPTURE(BM_RenderCallback, everything_on_levels, Signals::everythingOn, 1)->Arg(1024);
BENCHMARK_CAPTURE(BM_RenderCallback, everything_on_levels_and_samples, Signals::everythingOn, 2)
    ->Arg(1024);

// The tap's write alone, on a block of a sine: the levels, and the samples
// too (second argument 1).
void BM_TapWrite(benchmark::State& state) {
  const auto frames = static_cast<int32_t>(state.range(0));
  std::vector<int32_t> one(static_cast<size_t>(frames));
  std::vector<int32_t> two(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    one[static_cast<size_t>(i)] = (i * 7919) % 1677721 - 838860;
    two[static_cast<size_t>(i)] = -one[static_cast<size_t>(i)];
  }
  OutputTap tap;
  tap.setSamplesWanted(state.range(1) != 0);
  LevelTotals levels[2];
  for (auto _ : state) {
    tap.write(one.data(), two.data(), frames, 1);
    tap.takeLevels(levels[0], levels[1]);
  }
  bench::reportNanosecondsPer(state, "ns_per_frame", frames);
}
BENCHMARK(BM_TapWrite)->ArgsProduct({{64, 1024}, {0, 1}});

// The main thread's spectrum of both channels: one picture's analysis.
void BM_SpectrumAnalyse(benchmark::State& state) {
  const auto length = static_cast<int32_t>(state.range(0));
  SpectrumAnalyser analyser;
  analyser.setLength(length);
  analyser.setAveraging(SpectrumAnalyser::Averaging::slow);
  std::vector<int32_t> one(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) one[static_cast<size_t>(i)] = (i * 7919) % 1677721;
  for (auto _ : state) {
    analyser.analyse(one.data(), one.data(), 1.0 / 30.0);
    benchmark::DoNotOptimize(analyser.levels(0).data());
  }
}
BENCHMARK(BM_SpectrumAnalyse)
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(48000)
    ->Arg(65536)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tonvale
