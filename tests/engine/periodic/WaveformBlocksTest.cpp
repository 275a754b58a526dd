#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/periodic/PeriodicWaveforms.h"
#include "engine/periodic/SignalClock.h"
#include "engine/periodic/WaveformBlocks.h"

namespace tonvale::periodic {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

uint64_t bitsOf(double x) {
  return std::bit_cast<uint64_t>(x);
}

std::vector<VectorPath> availablePaths() {
  std::vector<VectorPath> paths{VectorPath::kBaseline};
  if (isAvailable(VectorPath::kAvx2)) paths.push_back(VectorPath::kAvx2);
  return paths;
}

TEST(WaveformBlocks, FloorAndTruncAreTheLibrarysBitForBit) {
  const double two52 = 4503599627370496.0;
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                1.0,
                                -1.0,
                                1.5,
                                -1.5,
                                2.5,
                                -2.5,
                                two52 - 0.5,
                                -(two52 - 0.5),
                                two52,
                                -two52,
                                two52 + 1,
                                1e300,
                                -1e300,
                                kInf,
                                -kInf,
                                1e-310,
                                -1e-310,
                                0.9999999999999999};
  std::mt19937_64 random(20240921);
  std::uniform_real_distribution<double> around(-100.0, 100.0);
  for (int i = 0; i < 10000; ++i) values.push_back(around(random));
  for (const double x : values) {
    EXPECT_EQ(bitsOf(floorExactly(x)), bitsOf(std::floor(x))) << x;
    EXPECT_EQ(bitsOf(truncExactly(x)), bitsOf(std::trunc(x))) << x;
  }
  EXPECT_TRUE(std::isnan(floorExactly(std::nan(""))));
  EXPECT_TRUE(std::isnan(truncExactly(std::nan(""))));
}

// The one-by-one forms, as the fill computed every frame before.
double oneByOne(const ClockedShape& shape, double clock, double& triangle) {
  const double t = clock - shape.readOffset;
  switch (shape.waveform) {
    case ClockedWaveform::kRectangle:
      return rectangleValue(t, shape.frequency, shape.period, shape.highTime);
    case ClockedWaveform::kTriangle:
      return triangleValue(t, shape.frequency, shape.period, triangle);
    case ClockedWaveform::kSawtooth:
      return sawtoothValue(t, shape.frequency, shape.period);
  }
  return 0.0;
}

struct ShapeCase {
  const char* name;
  double frequency;
  double readOffset;
  double firstClock;  // a run of clock values from here, one sample period apart
};

TEST(WaveformBlocks, ClockedValuesAreTheOneByOneValuesBitForBit) {
  // B's negative clock after a start (the triangle's carried value), the very
  // end of a period, 0 Hz, a clock far past its period, and plain runs.
  const ShapeCase cases[] = {{"1 kHz from 0", 1000.0, 0.0, 0.0},
                             {"997 Hz behind its clock", 997.0, 1.0 / 48000 + 0.25 / 997, 0.0},
                             {"negative clock", 440.0, 0.0, -0.003},
                             {"20 kHz", 20000.0, 0.0, 0.0},
                             {"0 Hz", 0.0, 0.0, 0.0},
                             {"far past its period", 50.0, 0.0, 1e6},
                             {"odd frequency", 1234.5678, 0.0, 1.0 / 1234.5678 - 2e-5}};
  const ClockedWaveform waveforms[] = {ClockedWaveform::kRectangle, ClockedWaveform::kTriangle,
                                       ClockedWaveform::kSawtooth};
  for (const VectorPath path : availablePaths()) {
    for (const ShapeCase& c : cases) {
      for (const ClockedWaveform waveform : waveforms) {
        SCOPED_TRACE(std::string(c.name) + ", waveform " +
                     std::to_string(static_cast<int>(waveform)) +
                     (path == VectorPath::kAvx2 ? ", AVX2" : ""));
        const double period = c.frequency != 0.0 ? 1.0 / c.frequency : 0.0;
        const ClockedShape shape{waveform, c.frequency, period, 0.3 * period, c.readOffset};
        std::vector<double> clocks;
        double clock = c.firstClock;
        for (int i = 0; i < 1027; ++i) {
          clocks.push_back(clock);
          clock = advanceClock(clock, 1.0 / 48000, period);
        }
        // A NaN and the exact period end in some blocks: both keep the value before.
        if (c.frequency == 997.0) clocks[500] = std::nan("");
        if (c.frequency == 1000.0) clocks[700] = period;
        for (const int32_t frames : {1, 5, 1027}) {
          double fastTriangle = 0.25;
          double plainTriangle = 0.25;
          std::vector<double> values(static_cast<std::size_t>(frames));
          clockedValues(path, shape, clocks.data(), values.data(), frames, fastTriangle);
          for (int32_t i = 0; i < frames; ++i) {
            const double expected =
                oneByOne(shape, clocks[static_cast<std::size_t>(i)], plainTriangle);
            ASSERT_EQ(bitsOf(values[static_cast<std::size_t>(i)]), bitsOf(expected))
                << "frame " << i << " of " << frames;
          }
          EXPECT_EQ(bitsOf(fastTriangle), bitsOf(plainTriangle));
        }
      }
    }
  }
}

// The block forms count whole periods and quarters by comparison where the
// plain form divides: a clock a few ulps either side of each edge (the start,
// every quarter of both periods the clock spans, the end) must land in the
// same quarter with the same value, for any frequency.
TEST(WaveformBlocks, TriangleAtEveryQuarterEdgeIsTheOneByOneValue) {
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> audible(1.0, 24000.0);
  std::vector<double> frequencies = {1000.0, 997.0, 3.0, 20000.0, 48000.0 / 7.0};
  for (int i = 0; i < 300; ++i) frequencies.push_back(audible(random));
  for (const VectorPath path : availablePaths()) {
    for (std::size_t f = 0; f < frequencies.size(); ++f) {
      const double frequency = frequencies[f];
      const double period = 1.0 / frequency;
      // Read on its clock, and behind it as B is.
      const ClockedShape shape{ClockedWaveform::kTriangle, frequency, period, 0.0,
                               f % 2 == 0 ? 0.0 : 13.0 / 48000};
      for (int edge = 0; edge <= 8; ++edge) {
        const double at = edge * (period / 4.0) + shape.readOffset;
        double clock = at;
        for (int step = 0; step < 6; ++step) clock = std::nextafter(clock, -kInf);
        for (int step = 0; step < 12; ++step, clock = std::nextafter(clock, kInf)) {
          double fastTriangle = 0.5;
          double plainTriangle = 0.5;
          double value = 0.0;
          clockedValues(path, shape, &clock, &value, 1, fastTriangle);
          const double expected = oneByOne(shape, clock, plainTriangle);
          ASSERT_EQ(bitsOf(value), bitsOf(expected))
              << frequency << " Hz, edge " << edge << ", clock " << clock;
          ASSERT_EQ(bitsOf(fastTriangle), bitsOf(plainTriangle));
        }
      }
    }
  }
}

TEST(SignalClock, ClockValuesAreOneAdditionAfterTheOther) {
  const uint32_t seed = 20240922;
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double rates[] = {8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 768000.0};
  const std::vector<VectorPath> paths = availablePaths();
  for (int trial = 0; trial < 3000; ++trial) {
    const double rate = rates[trial % 6];
    // Low frequencies give long runs, whole ones exact steps; some run backward.
    double frequency = trial % 3 == 0 ? std::floor(unit(random) * 2000.0) : unit(random) * 20000.0;
    if (trial % 29 == 0) frequency = -frequency;
    const double period = frequency != 0.0 ? 1.0 / frequency : 0.0;
    double start = unit(random) * 2.0 * period;
    if (trial % 7 == 0) start = -unit(random) * period;  // B's clock after a start
    if (trial % 11 == 0) start = unit(random) * 100.0;   // far past its period
    if (trial % 13 == 0) start = 0.0;
    // Up to a whole render block, over many periods.
    const auto frames = static_cast<int32_t>(1 + unit(random) * 4095);
    const VectorPath path = paths[static_cast<std::size_t>(trial) % paths.size()];
    SCOPED_TRACE("trial " + std::to_string(trial) + ": " + std::to_string(frequency) + " Hz at " +
                 std::to_string(rate) + ", from " + std::to_string(start) +
                 (path == VectorPath::kAvx2 ? ", AVX2" : ""));
    std::vector<double> fast(static_cast<std::size_t>(frames));
    double fastClock = start;
    clockValues(path, fastClock, 1.0 / rate, period, fast.data(), frames);
    double plainClock = start;
    for (int32_t i = 0; i < frames; ++i) {
      ASSERT_EQ(bitsOf(fast[static_cast<std::size_t>(i)]), bitsOf(plainClock)) << "frame " << i;
      plainClock = advanceClock(plainClock, 1.0 / rate, period);
    }
    ASSERT_EQ(bitsOf(fastClock), bitsOf(plainClock));
  }
  // A sample period halfway between two multiples of the clock's ulp: each
  // addition rounds to even, so the step depends on the clock.
  for (const VectorPath path : paths) {
    for (const double halves : {0.5, 1.5, 2.5}) {
      const double samplePeriod = halves * 0x1p-52;
      std::vector<double> fast(300);
      double fastClock = 1.0;
      clockValues(path, fastClock, samplePeriod, 1e9, fast.data(), 300);
      double plainClock = 1.0;
      for (std::size_t i = 0; i < fast.size(); ++i) {
        ASSERT_EQ(bitsOf(fast[i]), bitsOf(plainClock)) << halves << " half ulps, frame " << i;
        plainClock = advanceClock(plainClock, samplePeriod, 1e9);
      }
    }
  }
}

}  // namespace
}  // namespace tonvale::periodic
