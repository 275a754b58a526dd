// One render callback through the device on the offline unit, with the
// command line's signals as its data source: the very path live playback runs.
// "realtime_factor" is seconds of audio rendered per second of CPU.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/backend/OfflineBackend.h"
#include "cli/CommandLineDevice.h"
#include "cli/SignalRig.h"

namespace tonvale {
namespace {

constexpr double kRate = 48000.0;

enum class Variant { everythingOn, logSweep, psRand };

// Everything on: A and B sines, random pink noise, a linear sweep. The
// variants swap in a logarithmic sweep, or the pseudo-random noise (which
// takes its lock for every value).
cli::SignalOptions signalsFor(Variant variant) {
  cli::SignalOptions options;
  options.periodic.a.waveform = 0;
  options.periodic.b.waveform = 0;
  options.periodic.b.frequency = 1500.0;
  options.noise.kind = variant == Variant::psRand ? cli::NoiseOptions::Kind::psRand
                                                  : cli::NoiseOptions::Kind::random;
  options.noise.filterType = 1;
  options.sweep.on = true;
  options.sweep.type = variant == Variant::logSweep ? 1 : 0;
  options.sweep.bottomFrequency = 20.0;
  options.sweep.topFrequency = 20000.0;
  return options;
}

void setRealtimeFactor(benchmark::State& state, uint32_t frames) {
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * frames / kRate, benchmark::Counter::kIsRate);
}

void BM_DeviceCallback(benchmark::State& state, Variant variant) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  cli::SignalRig rig(signalsFor(variant), kRate);
  OfflineBackend backend(frames);
  cli::CommandLineDevice output(backend, std::string(), kRate);
  output.device().addDataSource(&rig);
  output.device().setIsRunning(true);
  for (auto _ : state) {
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    benchmark::DoNotOptimize(backend.pull(frames, channel1, channel2));
    benchmark::DoNotOptimize(channel1);
  }
  setRealtimeFactor(state, frames);
}
BENCHMARK_CAPTURE(BM_DeviceCallback, everything_on, Variant::everythingOn)->Arg(1024);
BENCHMARK_CAPTURE(BM_DeviceCallback, log_sweep, Variant::logSweep)->Arg(1024);
BENCHMARK_CAPTURE(BM_DeviceCallback, psrand, Variant::psRand)->Arg(1024);

// What a file render does per block: through the device, then interleaved;
// beside the mix straight into interleaved frames, as files were rendered
// before the device stood between.
void BM_RenderBlockThroughDevice(benchmark::State& state) {
  constexpr uint32_t kBlock = 4096;
  cli::SignalRig rig(signalsFor(Variant::everythingOn), kRate);
  OfflineBackend backend(kBlock);
  cli::CommandLineDevice output(backend, std::string(), kRate);
  output.device().addDataSource(&rig);
  output.device().setIsRunning(true);
  std::vector<int32_t> interleaved(2 * kBlock);
  for (auto _ : state) {
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    backend.pull(kBlock, channel1, channel2);
    for (uint32_t i = 0; i < kBlock; ++i) {
      interleaved[2 * std::size_t{i}] = channel1[i];
      interleaved[2 * std::size_t{i} + 1] = channel2[i];
    }
    benchmark::DoNotOptimize(interleaved.data());
  }
  setRealtimeFactor(state, kBlock);
}
BENCHMARK(BM_RenderBlockThroughDevice);

void BM_RenderBlockDirect(benchmark::State& state) {
  constexpr uint32_t kBlock = 4096;
  cli::SignalRig rig(signalsFor(Variant::everythingOn), kRate);
  std::vector<int32_t> interleaved(2 * kBlock);
  for (auto _ : state) {
    std::fill(interleaved.begin(), interleaved.end(), 0);
    rig.render(interleaved.data(), interleaved.data() + 1, kBlock, 2);
    benchmark::DoNotOptimize(interleaved.data());
  }
  setRealtimeFactor(state, kBlock);
}
BENCHMARK(BM_RenderBlockDirect);

}  // namespace
}  // namespace tonvale
