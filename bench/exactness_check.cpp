// How far the block forms of the sine and of the logarithmic sweep move a
// sample, over an hour at 48 kHz, in 8.24 steps:
// - the periodic sine (through SLEEF) against the same accumulator through
//   std::sin, one sample after the other, as the fill computed it before;
// - the logarithmic sweep (exponential form) against its formula evaluated in
//   long double at the positions the sweep accumulates, and, for comparison,
//   the one-by-one form (pow in double) against the same reference.
// Both at level 200 and centre pan, so a channel carries full scale: the
// largest step a rounding can move.
//   build/release/bench/exactness_check [seconds]   (3600 by default)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/SampleConversion.h"
#include "engine/TwoPi.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace {

using tonvale::kTwoPi;
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 4096;

struct Differences {
  std::map<int64_t, int64_t> counts;  // difference in steps -> samples
  void add(int64_t difference) { ++counts[difference]; }
  int64_t largest() const {
    int64_t most = 0;
    for (const auto& [difference, count] : counts)
      most = std::max<int64_t>(most, std::llabs(difference));
    return most;
  }
  void print(const char* what) const {
    std::printf("%s: largest difference %lld steps;", what, static_cast<long long>(largest()));
    for (const auto& [difference, count] : counts) {
      std::printf(" %+lld: %lld", static_cast<long long>(difference),
                  static_cast<long long>(count));
    }
    std::printf("\n");
  }
};

void checkSine(int64_t frames, double hertz) {
  auto generator = tonvale::makeGenerator<tonvale::ZEBPeriodicSignal>();
  generator->setSamplePeriod(1.0 / kRate);
  generator->setFundamentalFrequency(hertz, 0);
  generator->setSignalAmplitude(2.0);
  generator->resetGenerator();
  generator->switchSignalOn(0, true);
  const double gain = 1.0;  // level 2.0 at centre pan
  double phase = 0.0;
  double increment = generator->freq(0);
  const double target = kTwoPi * hertz * (1.0 / kRate);  // as the generator forms it
  std::vector<int32_t> left(kBlock), right(kBlock);
  Differences differences;
  for (int64_t done = 0; done < frames; done += kBlock) {
    const auto count = static_cast<int32_t>(std::min<int64_t>(kBlock, frames - done));
    std::fill(left.begin(), left.end(), 0);
    std::fill(right.begin(), right.end(), 0);
    generator->fillBufferChannel1(left.data(), right.data(), count, 1);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t before = tonvale::sampleFromUnit(gain * std::sin(phase));
      phase += increment;
      if (phase > kTwoPi) phase -= kTwoPi;
      increment = 0.001 * target + (1.0 - 0.001) * increment;
      differences.add(static_cast<int64_t>(left[i]) - before);
    }
  }
  char what[96];
  std::snprintf(what, sizeof what, "sine %.0f Hz, SLEEF against std::sin", hertz);
  differences.print(what);
}

void checkLogSweep(int64_t frames, double bottom, double top) {
  auto sweep = tonvale::makeGenerator<tonvale::ZEBSweptSine>();
  sweep->setSampleRate(kRate);
  sweep->setBottomFrequency(bottom);
  sweep->setTopFrequency(top);
  sweep->setSweepDuration(static_cast<int32_t>(frames));
  sweep->setSweepType(tonvale::kSweepLogarithmic);
  sweep->setSweepDirection(tonvale::kSweepUp);
  sweep->setSweepRepeat(1);
  sweep->setSignalAmplitude(2.0);
  sweep->resetSweepTime();
  sweep->setRunningState(1);

  // The formula in long double, and the one-by-one form in double.
  const long double seconds = static_cast<long double>(frames) / kRate;
  const long double ratio = static_cast<long double>(top) / bottom;
  const long double scale = 6.28318530717959L * seconds * bottom / std::log(ratio);
  const double secondsDouble = static_cast<double>(frames) / kRate;
  const double ratioDouble = top / bottom;
  const double scaleDouble = kTwoPi * secondsDouble * bottom / std::log(ratioDouble);
  const double step = 1.0 / kRate;  // the sample period the sweep adds

  std::vector<int32_t> left(kBlock), right(kBlock);
  Differences blockForm;
  Differences oneByOne;
  double position = 0.0;
  for (int64_t done = 0; done < frames; done += kBlock) {
    const auto count = static_cast<int32_t>(std::min<int64_t>(kBlock, frames - done));
    std::fill(left.begin(), left.end(), 0);
    std::fill(right.begin(), right.end(), 0);
    sweep->fillBufferChannel1(left.data(), right.data(), count, 1);
    for (int32_t i = 0; i < count; ++i) {
      const long double phase = scale * std::pow(ratio, position / seconds);
      const auto reference =
          static_cast<int64_t>(std::trunc(std::sin(phase) * 16777216.0L));  // gain 1.0
      const double before = scaleDouble * std::pow(ratioDouble, position / secondsDouble);
      blockForm.add(left[i] - reference);
      oneByOne.add(tonvale::sampleFromUnit(std::sin(before)) - reference);
      position += step;  // the sweep's own step, up to its top and back to 0
      if (position > secondsDouble) position = 0.0;
    }
  }
  char what[128];
  std::snprintf(what, sizeof what, "log sweep %.0f-%.0f Hz, block form against long double", bottom,
                top);
  blockForm.print(what);
  std::snprintf(what, sizeof what, "log sweep %.0f-%.0f Hz, pow in double against long double",
                bottom, top);
  oneByOne.print(what);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3600.0;
  const auto frames = static_cast<int64_t>(seconds * kRate);
  std::printf("%.0f s at %.0f Hz, level 200, centre pan\n", seconds, kRate);
  checkLogSweep(frames, 20.0, 20000.0);
  checkSine(frames, 1000.0);
  checkSine(frames, 997.0);
  return 0;
}
