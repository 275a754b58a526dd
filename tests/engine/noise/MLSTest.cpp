#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ZEBGenerator.h"
#include "engine/noise/ZEBNoiseSignal.h"

namespace tonvale {
namespace {

// Each order's characteristic polynomial x^N + sum x^e + 1, as its middle
// exponents e; the recurrence taps are N and N - e. Kept apart from the
// product's own tap list so that a typo in either shows.
struct Polynomial {
  int order;
  std::vector<int> middleExponents;
};

// Built on first use, so a failed allocation is a test failure, not a crash
// before main.
const std::vector<Polynomial>& polynomials() {
  static const std::vector<Polynomial> kAll = {
      {5, {2}},  {6, {1}},        {7, {3}},        {8, {4, 3, 2}},   {9, {4}},  {10, {3}},
      {11, {2}}, {12, {6, 4, 1}}, {13, {4, 3, 1}}, {14, {10, 6, 1}}, {15, {1}}, {16, {12, 3, 1}},
      {17, {3}}, {18, {7}},       {19, {6, 5, 1}}, {20, {3}},
  };
  return kAll;
}

std::vector<int> tapsOf(const Polynomial& polynomial) {
  std::vector<int> taps{polynomial.order};
  for (int e : polynomial.middleExponents) taps.push_back(polynomial.order - e);
  return taps;
}

// One period of the shift-register sequence straight from its rule: N - 1 ones,
// a zero, then s[k] = xor of s[k - t] over the taps.
std::vector<int> referenceBits(const Polynomial& polynomial) {
  const int order = polynomial.order;
  const std::vector<int> taps = tapsOf(polynomial);
  std::vector<int> bits((std::size_t{1} << order) - 1);
  for (int k = 0; k < order - 1; ++k) bits[static_cast<std::size_t>(k)] = 1;
  for (auto k = static_cast<std::size_t>(order); k < bits.size(); ++k) {
    int bit = 0;
    for (int t : taps) bit ^= bits[k - static_cast<std::size_t>(t)];
    bits[k] = bit;
  }
  return bits;
}

std::unique_ptr<ZEBNoiseSignal> selectOrder(int order, bool appendZero = false) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->setAppendZeroToMLS(appendZero);
  noise->setSequenceLengthMLS(order - 5);
  noise->setCurrentSequenceMLS();
  return noise;
}

std::vector<double> read(ZEBNoiseSignal& noise, std::size_t count) {
  std::vector<double> values(count);
  for (double& value : values) value = noise.currentValueMLS();
  return values;
}

TEST(MLS, OrderFiveSpelledOut) {
  auto noise = selectOrder(5);
  EXPECT_EQ(noise->currentLengthMLS(), 1u);
  std::string bits;
  for (double value : read(*noise, 31)) bits += value > 0 ? '1' : '0';
  EXPECT_EQ(bits, "1111000110111010100001001011001");
  EXPECT_EQ(noise->currentValueMLS(), 1.0);  // the 32nd value is the first again
}

// For every order, two periods and a bit of the output: the tap recurrence
// holds everywhere (wrapping included), the period is 2^N - 1, one period sums to
// +1 and starts with N - 1 ones and a zero. A sum of +1 also rules out any
// shorter period: a divisor d of the period would make the sum a multiple of
// (2^N - 1) / d.
TEST(MLS, EveryOrderFollowsItsRecurrenceAndPeriod) {
  for (const Polynomial& polynomial : polynomials()) {
    const int order = polynomial.order;
    SCOPED_TRACE("order " + std::to_string(order));
    auto noise = selectOrder(order);
    const std::size_t period = (std::size_t{1} << order) - 1;
    EXPECT_EQ(noise->currentLengthMLS(), uint32_t{1} << (order - 5));
    const std::vector<double> values = read(*noise, 2 * period + 64);

    std::vector<int> bits;
    for (double value : values) {
      ASSERT_TRUE(value == 1.0 || value == -1.0) << value;
      bits.push_back(value > 0 ? 1 : 0);
    }
    for (int k = 0; k < order - 1; ++k) EXPECT_EQ(bits[static_cast<std::size_t>(k)], 1) << k;
    EXPECT_EQ(bits[static_cast<std::size_t>(order - 1)], 0);

    const std::vector<int> taps = tapsOf(polynomial);
    for (auto k = static_cast<std::size_t>(order); k < bits.size(); ++k) {
      int expected = 0;
      for (int t : taps) expected ^= bits[k - static_cast<std::size_t>(t)];
      ASSERT_EQ(bits[k], expected) << "value " << k;
    }
    for (std::size_t k = 0; k + period < values.size(); ++k) {
      ASSERT_EQ(values[k + period], values[k]) << "value " << k;
    }
    double sum = 0.0;
    for (std::size_t k = 0; k < period; ++k) sum += values[k];
    EXPECT_EQ(sum, 1.0);
  }
}

// With the zero appended, every order plays its period, then 0.0 where the
// padding bit lies, then starts again: period 2^N, mean 1 / 2^N.
TEST(MLS, AppendedZeroFollowsEachPeriod) {
  for (const Polynomial& polynomial : polynomials()) {
    const int order = polynomial.order;
    SCOPED_TRACE("order " + std::to_string(order));
    const std::vector<int> bits = referenceBits(polynomial);
    auto noise = selectOrder(order, /*appendZero=*/true);
    const std::vector<double> values = read(*noise, 2 * (bits.size() + 1));
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::size_t phase = k % (bits.size() + 1);
      const double expected = phase == bits.size() ? 0.0 : (bits[phase] != 0 ? 1.0 : -1.0);
      ASSERT_EQ(values[k], expected) << "value " << k;
    }
  }
}

TEST(MLS, DefaultOrderSixteenWrapsWithAndWithoutTheZero) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  EXPECT_EQ(noise->sequenceLengthMLS(), 11);
  noise->setCurrentSequenceMLS();
  const double first = noise->currentValueMLS();
  read(*noise, 65534);
  EXPECT_EQ(noise->currentValueMLS(), first);  // the 65536th read

  noise->setAppendZeroToMLS(true);
  noise->setCurrentSequenceMLS();
  read(*noise, 65535);
  EXPECT_EQ(noise->currentValueMLS(), 0.0);    // the 65536th read
  EXPECT_EQ(noise->currentValueMLS(), first);  // the 65537th
}

TEST(MLS, IndexOutsideTheOrdersKeepsTheTableAndRewinds) {
  const std::vector<int> bits = referenceBits(polynomials()[0]);
  for (int index : {16, -1, 1000}) {
    SCOPED_TRACE("index " + std::to_string(index));
    auto noise = selectOrder(5);
    read(*noise, 10);
    noise->setSequenceLengthMLS(index);
    noise->setCurrentSequenceMLS();
    EXPECT_EQ(noise->currentLengthMLS(), 1u);
    const std::vector<double> values = read(*noise, bits.size());
    for (std::size_t k = 0; k < bits.size(); ++k) {
      ASSERT_EQ(values[k], bits[k] != 0 ? 1.0 : -1.0) << "value " << k;
    }
  }
}

// Never selected (the screen always selects first, but a generator used
// without resetGenerator must not read through a missing table): silence.
TEST(MLS, NothingPlaysBeforeTheFirstSelection) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  EXPECT_EQ(noise->currentLengthMLS(), 0u);
  EXPECT_EQ(noise->currentValueMLS(), 0.0);
  noise->setRunningStateMLS(1);
  std::vector<int32_t> channel1(64, 5), channel2(64, 5);
  noise->fillBufferChannel1(channel1.data(), channel2.data(), 64, 1);
  EXPECT_EQ(channel1, std::vector<int32_t>(64, 5));
  EXPECT_EQ(channel2, std::vector<int32_t>(64, 5));
}

// Fill calls of every awkward length, below, at and past the 32-bit word edges
// and the period, continue the sequence without a seam. Level 1 at centre pan
// gives each channel exactly +/-0.5 * 2^24.
TEST(MLS, ReadingContinuesAcrossFillCallsOfAnyLength) {
  const Polynomial& polynomial = polynomials()[2];  // order 7, period 127
  const std::vector<int> bits = referenceBits(polynomial);
  auto noise = selectOrder(polynomial.order);
  noise->setSignalAmplitudeMLS(1.0);
  noise->setRunningStateMLS(1);
  std::size_t position = 0;
  for (int round = 0; round < 3; ++round) {
    for (int frames : {1, 2, 31, 32, 33, 63, 64, 65, 126, 127, 128, 129, 1000, 7}) {
      std::vector<int32_t> channel1(static_cast<std::size_t>(frames)), channel2(channel1.size());
      noise->fillBufferChannel1(channel1.data(), channel2.data(), frames, 1);
      for (std::size_t i = 0; i < channel1.size(); ++i, ++position) {
        const int32_t expected = bits[position % bits.size()] != 0 ? 8388608 : -8388608;
        ASSERT_EQ(channel1[i], expected) << "frame " << position;
        ASSERT_EQ(channel2[i], expected) << "frame " << position;
      }
    }
  }
}

}  // namespace
}  // namespace tonvale
