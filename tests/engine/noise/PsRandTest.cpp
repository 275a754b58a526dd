#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/TwoPi.h"
#include "engine/ZEBGenerator.h"
#include "engine/noise/PsRandLengths.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "tests/engine/noise/ReferencePowers.h"

namespace tonvale {
namespace {

using Complex = std::complex<double>;
using test::referenceDft;

void build(ZEBNoiseSignal& noise, int32_t length) {
  noise.setSequenceLengthPsRand(length);
  noise.setCurrentSequencePsRand();
}

std::vector<double> read(ZEBNoiseSignal& noise, std::size_t count) {
  std::vector<double> values(count);
  for (double& value : values) value = noise.currentValuePsRand();
  return values;
}

std::string scientific(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

double peakOf(const std::vector<double>& values) {
  double peak = 0.0;
  for (double value : values) peak = std::max(peak, std::fabs(value));
  return peak;
}

// The C library's unseeded drand48 state, least significant 16 bits first: the
// builder's draws start there.
struct UnseededDraws {
  unsigned short xsubi[3] = {0x330E, 0xABCD, 0x1234};
  double next() { return erand48(xsubi); }
};

// What a build of length n must give, from the definition: phases for bins
// n/2 - 1 down to 0 (kept in single precision, as are their cosine and sine),
// 1 in the middle bin, the conjugate mirror above it, the forward transform in
// double, its real part over n, scaled to a peak of 0.99.
std::vector<double> expectedSequence(int32_t n, UnseededDraws& draws) {
  std::vector<Complex> spectrum(static_cast<std::size_t>(n));
  const int32_t half = n / 2;
  for (int32_t k = half - 1; k >= 0; --k) {
    const auto phase = static_cast<float>((draws.next() - 0.5) * kTwoPi);
    spectrum[static_cast<std::size_t>(k)] = {std::cos(phase), std::sin(phase)};
  }
  spectrum[static_cast<std::size_t>(half)] = 1.0;
  for (int32_t k = half + 1; k < n; ++k) {
    spectrum[static_cast<std::size_t>(k)] = std::conj(spectrum[static_cast<std::size_t>(n - k)]);
  }
  const std::vector<Complex> transform = referenceDft(spectrum);
  std::vector<double> values(transform.size());
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = transform[k].real() / n;
  const double scale = 0.99 / peakOf(values);
  for (double& value : values) value *= scale;
  return values;
}

// The product's transform works in single precision with recursive twiddles,
// whose error grows to about 1e-3 of the output's typical size at 48000 points
// (the output's RMS is about a quarter of its peak). 1e-3 of the peak is that
// bound with a factor of about four to spare.
constexpr double kSequenceTolerance = 1e-3 * 0.99;

TEST(PsRand, FirstBuildFollowsTheDefinitionForEveryOfferedLength) {
  for (int32_t length : kPsRandLengths) {
    SCOPED_TRACE("length " + std::to_string(length));
    auto noise = makeGenerator<ZEBNoiseSignal>();
    build(*noise, length);
    UnseededDraws draws;
    const std::vector<double> expected = expectedSequence(length, draws);
    const std::vector<double> values = read(*noise, expected.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < values.size(); ++k) {
      worst = std::max(worst, std::fabs(values[k] - expected[k]));
    }
    EXPECT_LE(worst, kSequenceTolerance);
    RecordProperty("worst" + std::to_string(length), scientific(worst));
  }
}

// For every offered length: peak 0.99, period exactly the length, and (by an
// independent transform in double) one magnitude in every bin but bin 0.
TEST(PsRand, EveryOfferedLengthIsFlatPeriodicAndPeaksAtNinetyNinePercent) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->resetGenerator();
  for (int32_t length : kPsRandLengths) {
    SCOPED_TRACE("length " + std::to_string(length));
    build(*noise, length);
    ASSERT_EQ(noise->currentLengthPsRand(), length);
    const auto n = static_cast<std::size_t>(length);
    const std::vector<double> values = read(*noise, 2 * n);

    // x * (0.99 / x) in double: two roundings, each within 2^-53 relative.
    EXPECT_NEAR(peakOf(values), 0.99, 3e-16);

    for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(values[k + n], values[k]) << "value " << k;
    for (std::size_t d = 1; d < n; ++d) {
      if (n % d != 0) continue;
      bool repeats = true;
      for (std::size_t k = 0; k + d < n && repeats; ++k) repeats = values[k + d] == values[k];
      EXPECT_FALSE(repeats) << "also repeats after " << d;
    }

    const std::vector<Complex> spectrum =
        referenceDft(std::vector<Complex>(values.begin(), values.begin() + length));
    double mean = 0.0;
    for (std::size_t k = 1; k < n; ++k) mean += std::abs(spectrum[k]);
    mean /= static_cast<double>(n - 1);
    double worst = 0.0;
    for (std::size_t k = 1; k < n; ++k) {
      worst = std::max(worst, std::fabs(std::abs(spectrum[k]) / mean - 1.0));
    }
    // Each bin collects the transform's error from all n points; that error is
    // noise-like, so it grows like sqrt(n) in a bin that itself grows like n,
    // and a bin's relative error stays near the transform's own (about 1e-3 at
    // the longest lengths, far less at short ones). Twice that leaves room for
    // the largest of n bins.
    EXPECT_LE(worst, 2e-3);
    RecordProperty("flat" + std::to_string(length), scientific(worst));
  }
}

TEST(PsRand, NewGeneratorHoldsEightThousandValues) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  EXPECT_EQ(noise->sequenceLengthPsRand(), 8000);
  EXPECT_EQ(noise->currentLengthPsRand(), 0);
  noise->resetGenerator();
  EXPECT_EQ(noise->currentLengthPsRand(), 8000);
  const std::vector<double> values = read(*noise, 8001);
  EXPECT_NEAR(peakOf(values), 0.99, 3e-16);
  EXPECT_EQ(values[8000], values[0]);
}

TEST(PsRand, SameLengthAgainChangesNothing) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->resetGenerator();
  const std::vector<double> period = read(*noise, 8000);
  read(*noise, 100);
  noise->setCurrentSequencePsRand();
  build(*noise, 8000);
  const std::vector<double> next = read(*noise, 100);
  for (std::size_t k = 0; k < next.size(); ++k) ASSERT_EQ(next[k], period[100 + k]) << k;
}

// 8000 -> 240 -> 8000: every rebuild draws fresh phases (continuing the
// builder's stream) and plays from its start.
TEST(PsRand, EachRebuildDrawsFreshPhasesAndStartsAtTheBeginning) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->resetGenerator();
  const std::vector<double> first = read(*noise, 8000);
  read(*noise, 123);
  build(*noise, 240);
  read(*noise, 17);
  build(*noise, 8000);
  const std::vector<double> again = read(*noise, 8000);

  UnseededDraws draws;
  const std::vector<double> expectedFirst = expectedSequence(8000, draws);
  expectedSequence(240, draws);
  const std::vector<double> expectedAgain = expectedSequence(8000, draws);
  double worst = 0.0;
  double change = 0.0;
  for (std::size_t k = 0; k < first.size(); ++k) {
    worst = std::max(
        {worst, std::fabs(first[k] - expectedFirst[k]), std::fabs(again[k] - expectedAgain[k])});
    change = std::max(change, std::fabs(again[k] - first[k]));
  }
  EXPECT_LE(worst, kSequenceTolerance);
  EXPECT_GT(change, 0.1);  // independent phases: not the same sequence
}

TEST(PsRand, RefusedLengthKeepsTheSequenceAndRewinds) {
  for (int32_t refused : {0, -240, 82, 86, 41}) {
    SCOPED_TRACE("length " + std::to_string(refused));
    auto noise = makeGenerator<ZEBNoiseSignal>();
    build(*noise, 240);
    const std::vector<double> period = read(*noise, 240);
    read(*noise, 17);
    build(*noise, refused);
    EXPECT_EQ(noise->currentLengthPsRand(), 240);
    EXPECT_EQ(read(*noise, 240), period);
    // The length still differs from the one held, so asking again tries again
    // and rewinds again.
    read(*noise, 5);
    noise->setCurrentSequencePsRand();
    EXPECT_EQ(read(*noise, 240), period);
  }
}

TEST(PsRand, StorageOnlyGrows) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->resetGenerator();
  EXPECT_EQ(noise->availableSequenceStorage(), 8000u);
  EXPECT_EQ(noise->complexBufferLengths(), 8000u);
  build(*noise, 240);
  EXPECT_EQ(noise->availableSequenceStorage(), 8000u);
  EXPECT_EQ(noise->complexBufferLengths(), 8000u);
  build(*noise, 48000);
  EXPECT_EQ(noise->availableSequenceStorage(), 48000u);
  EXPECT_EQ(noise->complexBufferLengths(), 48000u);
  build(*noise, 1000);
  EXPECT_EQ(noise->availableSequenceStorage(), 48000u);
  EXPECT_EQ(noise->currentLengthPsRand(), 1000);
  EXPECT_NEAR(peakOf(read(*noise, 1000)), 0.99, 3e-16);
}

// Never built (the screen always resets first): reads play silence instead of
// reading storage that does not exist.
TEST(PsRand, NothingPlaysBeforeTheFirstBuild) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  EXPECT_EQ(noise->currentValuePsRand(), 0.0);
  build(*noise, 82);
  EXPECT_EQ(noise->currentLengthPsRand(), 0);
  EXPECT_EQ(noise->currentValuePsRand(), 0.0);
}

}  // namespace
}  // namespace tonvale
