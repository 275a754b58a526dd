// The meter's figures of what the render path played, against the peak and
// RMS computed here, in double precision, from the very samples the output got.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/Decibels.h"
#include "analysis/OutputMeter.h"
#include "analysis/OutputTap.h"
#include "audio/backend/OfflineBackend.h"
#include "cli/CommandLineDevice.h"
#include "cli/SignalRig.h"

namespace tonvale {
namespace {

constexpr double kRate = 48000.0;

struct Rendered {
  std::vector<int32_t> channel[2];
};

// `frames` frames of `options` pulled through the device in blocks of 1 to
// 4096 frames, with `tap` on the device.
Rendered render(const cli::SignalOptions& options, int64_t frames, OutputTap& tap, uint32_t seed) {
  cli::SignalRig rig(options, kRate);
  OfflineBackend backend(4096);
  cli::CommandLineDevice output(backend, std::string(), kRate);
  output.device().addDataSource(&rig);
  output.device().setOutputTap(&tap);
  output.device().setIsRunning(true);
  std::mt19937 random(seed);
  std::uniform_int_distribution<uint32_t> blockSize(1, 4096);
  Rendered rendered;
  for (int64_t done = 0; done < frames;) {
    const auto count = static_cast<uint32_t>(std::min<int64_t>(blockSize(random), frames - done));
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    EXPECT_EQ(backend.pull(count, channel1, channel2), kNoErr);
    rendered.channel[0].insert(rendered.channel[0].end(), channel1, channel1 + count);
    rendered.channel[1].insert(rendered.channel[1].end(), channel2, channel2 + count);
    done += count;
  }
  output.device().setIsRunning(false);
  output.device().setOutputTap(nullptr);
  return rendered;
}

// The reference: straight from the samples, as a numerical package computes it.
double referencePeakDbfs(const std::vector<int32_t>& samples) {
  double peak = 0.0;
  for (const int32_t s : samples) peak = std::max(peak, std::fabs(s / 16777216.0));
  return 20.0 * std::log10(peak);
}
double referenceRmsDbfs(const std::vector<int32_t>& samples) {
  long double sum = 0.0L;
  for (const int32_t s : samples) {
    const long double x = s / 16777216.0L;
    sum += x * x;
  }
  const double rms = std::sqrt(static_cast<double>(sum / samples.size()));
  return 20.0 * std::log10(rms) + 20.0 * std::log10(std::numbers::sqrt2);
}

// Within 0.01 dB; a silent channel is -infinity on both sides.
void expectLevel(double measured, double reference) {
  if (std::isinf(reference)) {
    EXPECT_EQ(measured, reference);
  } else {
    EXPECT_NEAR(measured, reference, 0.01);
  }
}

cli::SignalOptions sine(double level, double pan) {
  cli::SignalOptions o;
  o.periodic.a.waveform = 0;
  o.periodic.a.frequency = 1000.0;
  o.periodic.a.level = level;
  o.periodic.a.pan = pan;
  return o;
}

TEST(RenderedLevels, TheTapsFiguresAgreeWithTheSamplesWithinAHundredthOfADecibel) {
  std::vector<std::pair<std::string, cli::SignalOptions>> signals;
  signals.emplace_back("sine -20 dBFS on channel 1", sine(0.1, -1.0));
  signals.emplace_back("sine at centre", sine(0.1, 0.0));
  {
    cli::SignalOptions o;
    o.noise.kind = cli::NoiseOptions::Kind::random;
    o.noise.filterType = 1;
    o.noise.level = 0.5;
    o.noise.pan = 0.3;
    o.noise.seed = 7;
    signals.emplace_back("pink noise", o);
  }
  {
    cli::SignalOptions o;
    o.sweep.on = true;
    o.sweep.type = 1;
    o.sweep.bottomFrequency = 20.0;
    o.sweep.topFrequency = 20000.0;
    o.sweep.samples = 24000;
    o.sweep.level = 0.25;
    signals.emplace_back("log sweep", o);
  }
  {
    cli::SignalOptions o = sine(3.0, 0.0);  // 1.5 on each channel: beyond full scale
    o.periodic.b.waveform = 3;
    o.periodic.b.frequency = 77.0;
    o.periodic.b.level = 0.5;
    o.periodic.b.pan = 1.0;
    signals.emplace_back("beyond full scale", o);
  }
  uint32_t seed = 1;
  for (const auto& [name, options] : signals) {
    SCOPED_TRACE(name);
    OutputTap tap;
    LevelTotals totals[2];
    // Read while rendering, as the main thread does, so blocks never drop.
    const Rendered rendered = render(options, int64_t{3} * 48000, tap, seed++);
    tap.takeLevels(totals[0], totals[1]);
    EXPECT_EQ(tap.droppedBlocks(), 0U);
    for (int c = 0; c < 2; ++c) {
      SCOPED_TRACE(c == 0 ? "channel 1" : "channel 2");
      ASSERT_EQ(totals[c].frames, rendered.channel[c].size());
      expectLevel(peakDbfs(totals[c].peakValue()), referencePeakDbfs(rendered.channel[c]));
      expectLevel(rmsDbfs(totals[c].rmsValue()), referenceRmsDbfs(rendered.channel[c]));
    }
  }
}

// The meter as the window shows it, fed the same totals: a steady sine reads
// its level as peak and as RMS; the channel it does not reach reads silence;
// a level beyond full scale lights the clip indicator.
TEST(RenderedLevels, TheMeterReadsASteadySineAtItsLevel) {
  OutputTap tap;
  const Rendered rendered = render(sine(0.2, -1.0), 48000, tap, 3);
  (void)rendered;
  LevelTotals totals[2];
  tap.takeLevels(totals[0], totals[1]);
  OutputMeter meter;
  meter.update(totals[0], totals[1], kRate, 1.0);
  EXPECT_NEAR(meter.channel(0).peakDbfs, -13.98, 0.01);
  EXPECT_NEAR(meter.channel(0).heldPeakDbfs, -13.98, 0.01);
  EXPECT_NEAR(meter.channel(0).rmsDbfs, -13.98, 0.01);
  EXPECT_FALSE(meter.channel(0).clipping);
  EXPECT_EQ(meter.channel(1).peakDbfs, OutputMeter::kSilence);
  EXPECT_EQ(meter.channel(1).rmsDbfs, OutputMeter::kSilence);

  OutputTap loud;
  render(sine(2.5, 0.0), 4800, loud, 4);
  LevelTotals over[2];
  loud.takeLevels(over[0], over[1]);
  meter.update(over[0], over[1], kRate, 1.1);
  EXPECT_TRUE(meter.channel(0).clipping);
  EXPECT_TRUE(meter.channel(1).clipping);
  EXPECT_NEAR(meter.channel(1).peakDbfs, peakDbfs(1.25), 0.01);
}

}  // namespace
}  // namespace tonvale
