#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ZEBGenerator.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "tests/engine/noise/PinkSignals.h"
#include "tests/engine/noise/ReferencePowers.h"

namespace tonvale {
namespace {

constexpr double kSampleRate = 48000.0;
constexpr int kBands = 10;  // octaves from 20 Hz: the last is 10240 .. 20480 Hz
constexpr std::size_t kSegment = 16384;
constexpr std::size_t kSegments = 256;  // 87 s of random noise
// The slowest pink section (pole 0.99886) settles within a few thousand frames.
constexpr int32_t kSettleFrames = 20000;

struct PinkCase {
  const char* name;
  void (*switchOn)(ZEBNoiseSignal&);
  std::size_t period;  // of the sequence; 0 for the random signal
};

// Renders `total` frames of one signal at full level into channel 1 (pan -1),
// once its filter has settled, as unit values.
std::vector<double> renderPink(const PinkCase& pinkCase, std::size_t total) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->setSequenceLengthPsRand(48000);  // 1 Hz lines: twenty in the lowest band
  noise->resetGenerator();
  pinkCase.switchOn(*noise);
  std::vector<int32_t> channel1(kSettleFrames), channel2(kSettleFrames);
  noise->fillBufferChannel1(channel1.data(), channel2.data(), kSettleFrames, 1);

  channel1.assign(total, 0);
  channel2.assign(total, 0);
  noise->fillBufferChannel1(channel1.data(), channel2.data(), static_cast<int32_t>(total), 1);
  std::vector<double> signal(total);
  for (std::size_t i = 0; i < total; ++i) signal[i] = channel1[i] / 16777216.0;
  return signal;
}

// Pink noise carries equal power in every octave (-3 dB per octave of density,
// +3 dB per octave of bandwidth). Fitting a line to the band levels gives the
// slope; each band must also lie near that line, so that a bump cannot hide in
// a good average. 0.5 dB is the allowance: the filter itself stays within about
// 0.05 dB of the ideal slope across the audio band. The random signal's
// estimate scatters by about 0.1 dB in the lowest octave (about 7 bins x 256
// Hann-windowed segments) and less above. The MLS and pseudo-random signals
// repeat, so once the filter has settled one exact period shows their lines
// without any scatter; what remains is the filter and how the lines fall into
// the lowest octaves (about 0.1 dB for 1 Hz or 0.73 Hz spacing).
TEST(PinkNoise, SlopeIsMinusThreeDecibelsPerOctaveForEverySignal) {
  const PinkCase cases[] = {
      {"random", test::pinkRandomOnChannel1, 0},
      {"MLS", test::pinkMLSOnChannel1, 65535},
      {"pseudo-random", test::pinkPsRandOnChannel1, 48000},
  };
  for (const PinkCase& pinkCase : cases) {
    SCOPED_TRACE(pinkCase.name);
    const std::vector<double> powers =
        pinkCase.period == 0 ? test::octaveBandPowers(renderPink(pinkCase, kSegment * kSegments),
                                                      kSampleRate, kSegment, kBands)
                             : test::periodOctaveBandPowers(renderPink(pinkCase, pinkCase.period),
                                                            kSampleRate, kBands);
    // Density level of each octave (power over bandwidth) against the octave
    // number, and its least-squares line.
    std::vector<double> level(kBands);
    double meanX = 0.0, meanY = 0.0;
    for (int k = 0; k < kBands; ++k) {
      const double bandwidth = 20.0 * std::exp2(k);
      level[static_cast<std::size_t>(k)] =
          10.0 * std::log10(powers[static_cast<std::size_t>(k)] / bandwidth);
      meanX += k;
      meanY += level[static_cast<std::size_t>(k)];
    }
    meanX /= kBands;
    meanY /= kBands;
    double sxy = 0.0, sxx = 0.0;
    for (int k = 0; k < kBands; ++k) {
      sxy += (k - meanX) * (level[static_cast<std::size_t>(k)] - meanY);
      sxx += (k - meanX) * (k - meanX);
    }
    const double slope = sxy / sxx;
    std::string report;
    double worst = 0.0;
    for (int k = 0; k < kBands; ++k) {
      const double deviation = level[static_cast<std::size_t>(k)] - (meanY + slope * (k - meanX));
      worst = std::max(worst, std::fabs(deviation));
      char text[48];
      std::snprintf(text, sizeof text, " %+.3f", deviation);
      report += text;
    }
    std::printf("%s: slope %.3f dB/octave, deviations from the line:%s dB\n", pinkCase.name, slope,
                report.c_str());
    EXPECT_NEAR(slope, -3.0, 0.5);
    EXPECT_LE(worst, 0.5) << report;
  }
}

}  // namespace
}  // namespace tonvale
