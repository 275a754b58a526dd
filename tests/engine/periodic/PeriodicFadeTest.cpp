#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

#include "tests/engine/periodic/PeriodicFixture.h"

namespace tonvale::test {
namespace {

constexpr int32_t kFade = 480;  // 10 ms at 48 kHz

// A on channel 1 alone and B on channel 2 alone, both playing.
PeriodicRig playingApart(int32_t waveformA, int32_t waveformB) {
  PeriodicRig rig;
  ZEBPeriodicSignal& g = *rig.generator;
  g.setSignalType(waveformA);
  g.setSignalType2(waveformB);
  g.setFundamentalFrequency(1000.0, 0);
  g.setFundamentalFrequency(1000.0, 1);
  g.setSignalAmplitude(1.0);
  g.setSignalAmplitude2(1.0);
  g.setPanValue(-1.0);
  g.setPanValue2(1.0);
  g.resetGenerator();
  rig.startA();
  rig.startB();
  return rig;
}

int64_t largestStep(const std::vector<int32_t>& samples, size_t from, size_t to) {
  int64_t largest = 0;
  for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
    largest = std::max<int64_t>(largest, std::llabs(int64_t{samples[i]} - samples[i - 1]));
  }
  return largest;
}

struct Change {
  const char* name;
  int32_t waveformA;
  int32_t waveformB;
  std::function<void(PeriodicRig&)> make;
  bool onChannel2;  // the channel of the signal it moves
};

// A change that moves a signal's phase or clock fades the signal out, is
// made once it is silent, and the signal fades in: no step beyond the
// signal's own (the larger of its waveforms'), and from the end of the fade
// in, the very samples of a generator without fades changed at that frame.
TEST(PeriodicFadeTest, APlacingChangeWaitsForSilence) {
  const std::vector<Change> changes = {
      {"B's relative phase", ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kSine,
       [](PeriodicRig& rig) {
         rig.generator->setInitialPhaseB(0.25);
         rig.generator->startGeneratorForSignal(1);
       },
       true},
      {"a triangle B's relative phase", ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kTriangle,
       [](PeriodicRig& rig) {
         rig.generator->setInitialPhaseB(-0.3);
         rig.generator->startGeneratorForSignal(1);
       },
       true},
      {"A from sine to triangle", ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kSine,
       [](PeriodicRig& rig) { rig.switchTo(0, ZEBPeriodicSignal::kTriangle); }, false},
      {"B from triangle to sine", ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kTriangle,
       [](PeriodicRig& rig) { rig.switchTo(1, ZEBPeriodicSignal::kSine); }, true},
  };
  for (const Change& change : changes) {
    PeriodicRig faded = playingApart(change.waveformA, change.waveformB);
    PeriodicRig reference = playingApart(change.waveformA, change.waveformB);
    faded.render(2400, 100);
    reference.render(2400, 100);
    faded.generator->setFadeSeconds(0.01);  // on from here: nothing fades in
    faded.render(2400, 100);
    reference.render(2400, 100);
    change.make(faded);
    faded.render(6000, 64);
    // The reference changes where the faded one has faded out.
    reference.render(kFade - 1, 64);
    change.make(reference);
    reference.render(6000 - (kFade - 1), 64);

    const std::vector<int32_t>& moved = change.onChannel2 ? faded.right : faded.left;
    const std::vector<int32_t>& kept = change.onChannel2 ? faded.left : faded.right;
    const std::vector<int32_t>& expected = change.onChannel2 ? reference.right : reference.left;
    for (size_t i = 4800 + 2 * (kFade - 1); i < moved.size(); ++i) {
      ASSERT_EQ(moved[i], expected[i]) << change.name << " frame " << i;
    }
    // A fade adds at most its own steepest step, pi / 2N of the gain (1 here),
    // times the value: where a triangle peaks at full slope, that adds up.
    const int64_t own = std::max(largestStep(moved, 1000, 4800), largestStep(moved, 6000, 10800));
    const double fadeStep = std::numbers::pi / (2.0 * kFade) * 16777216.0;
    EXPECT_LE(static_cast<double>(largestStep(moved, 4700, 6000)), own + fadeStep + 1.0)
        << change.name;
    EXPECT_EQ(std::vector<int32_t>(kept.begin(), kept.end()),
              std::vector<int32_t>((change.onChannel2 ? reference.left : reference.right)))
        << change.name << ": the other signal plays on untouched";
  }
}

// Without fades the same change steps: the test above measures something.
TEST(PeriodicFadeTest, WithoutFadesAPhaseChangeSteps) {
  PeriodicRig rig = playingApart(ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kSine);
  rig.render(4800, 100);
  rig.generator->setInitialPhaseB(0.25);
  rig.generator->startGeneratorForSignal(1);
  rig.render(4800, 100);
  EXPECT_GT(largestStep(rig.right, 4790, 4810), largestStep(rig.right, 100, 4790) + 1);
}

// Both off: the reset to phase 0 waits until both have faded out. A switched
// on again before then plays on from where it stands, and the reset is
// dropped: no step anywhere.
TEST(PeriodicFadeTest, SwitchedOffAndOnAgainPlaysOnWithoutAStep) {
  PeriodicRig rig = playingApart(ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kSine);
  rig.generator->setFadeSeconds(0.01);
  rig.render(4810, 100);  // a quarter period past a whole number of periods
  rig.generator->switchSignalOn(1, false);
  rig.generator->switchSignalOn(0, false);
  rig.render(200, 100);
  rig.startA();
  rig.render(4800, 100);
  const int64_t own = largestStep(rig.left, 1000, 4800);
  EXPECT_LE(largestStep(rig.left, 4700, 9810), own + 1);
  EXPECT_NE(rig.left.back(), 0);
  EXPECT_EQ(rig.right.back(), 0);
}

}  // namespace
}  // namespace tonvale::test
