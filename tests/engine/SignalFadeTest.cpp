/*
 * Renders each kind of signal through the output mix in pairs of runs, such as with and without
 * fades, and compares them frame by frame. fadedSignals() supplies a factory and matching setters
 * for each signal, so the tests put them all through the same steps. The comparison rests on two
 * generators from one factory giving identical samples. render() appends to a Stereo and the
 * generator carries on where it stopped, so an index in the vectors is a frame number, and a
 * change made between two renders takes effect at the next frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/OutputMix.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace tonvale {
namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kFade = 480;  // 10 ms at 48 kHz
// kFade as a time: 0.01 s times 48000 is 480 frames. The three constants have to change together.
constexpr double kFadeSeconds = 0.01;

// One signal of one generator, and how the screens switch it and set its
// level and pan.
struct FadedSignal {
  const char* name;
  std::function<std::unique_ptr<ZEBGenerator>()> make;  // on, at frame 0
  std::function<void(ZEBGenerator&, bool)> setOn;
  // Takes the level first, then the pan.
  std::function<void(ZEBGenerator&, double, double)> setLevelAndPan;
};

// The three casts are unchecked: they hold because each entry of fadedSignals() pairs a factory
// with setters for the same class.
ZEBPeriodicSignal& periodic(ZEBGenerator& g) {
  return static_cast<ZEBPeriodicSignal&>(g);
}
ZEBNoiseSignal& noise(ZEBGenerator& g) {
  return static_cast<ZEBNoiseSignal&>(g);
}
ZEBSweptSine& sweep(ZEBGenerator& g) {
  return static_cast<ZEBSweptSine&>(g);
}

// `signal` is 0 for A and 1 for B. Waveform and level are set for both, but only the chosen one
// gets the frequency and is switched on. No fade time is set, so a test that wants fades sets it
// on the result.
std::unique_ptr<ZEBGenerator> makePeriodic(int signal, int32_t waveform, double hertz) {
  auto g = makeGenerator<ZEBPeriodicSignal>();
  g->setSamplePeriod(1.0 / kRate);
  g->setSignalType(waveform);
  g->setSignalType2(waveform);
  g->setFundamentalFrequency(hertz, signal);
  g->setSignalAmplitude(0.5);
  g->setSignalAmplitude2(0.5);
  g->resetGenerator();
  g->switchSignalOn(signal, true);
  return g;
}

// Filter and sequence length are set whichever noise is wanted; `switchOn` decides which one
// sounds. The lambdas passed here capture nothing, as they must to convert to a function pointer.
std::unique_ptr<ZEBGenerator> makeNoise(void (*switchOn)(ZEBNoiseSignal&)) {
  auto g = makeGenerator<ZEBNoiseSignal>();
  g->setSamplePeriod(1.0 / kRate);
  g->setFilterTypeMLS(kNoiseFilterPink);
  g->setSequenceLengthPsRand(240);
  g->resetGenerator();
  switchOn(*g);
  return g;
}

std::unique_ptr<ZEBGenerator> makeSweep(int32_t type, bool cosine) {
  auto g = makeGenerator<ZEBSweptSine>();
  g->setSampleRate(kRate);
  g->setBottomFrequency(100.0);
  g->setTopFrequency(5000.0);
  g->setSweepDuration(9600);
  g->setSweepType(type);
  g->setSignalAmplitude(0.5);
  // The cosine's state and level are set in both cases, so the plain sweeps differ from the one
  // with its cosine only in this switch.
  g->setRunningStateCosine(cosine);
  g->setSignalAmplitudeCosine(0.3);
  g->resetSweepTime();
  g->setRunningState(1);
  return g;
}

std::vector<FadedSignal> fadedSignals() {
  const auto setPeriodic = [](int signal) {
    // Captures `signal` by value, since the returned function outlives the call that made it.
    return [signal](ZEBGenerator& g, bool on) { periodic(g).switchSignalOn(signal, on); };
  };
  return {
      {"A sine", [] { return makePeriodic(0, ZEBPeriodicSignal::kSine, 997.0); }, setPeriodic(0),
       [](ZEBGenerator& g, double level, double pan) {
         g.setSignalAmplitude(level);
         g.setPanValue(pan);
       }},
      {"B triangle", [] { return makePeriodic(1, ZEBPeriodicSignal::kTriangle, 441.0); },
       setPeriodic(1),
       [](ZEBGenerator& g, double level, double pan) {
         periodic(g).setSignalAmplitude2(level);
         periodic(g).setPanValue2(pan);
       }},
      {"random noise", [] { return makeNoise([](ZEBNoiseSignal& n) { n.setRunningState(1); }); },
       [](ZEBGenerator& g, bool on) { g.setRunningState(on ? 1 : 0); },
       [](ZEBGenerator& g, double level, double pan) {
         g.setSignalAmplitude(level);
         g.setPanValue(pan);
       }},
      {"pink MLS", [] { return makeNoise([](ZEBNoiseSignal& n) { n.setRunningStateMLS(1); }); },
       [](ZEBGenerator& g, bool on) { noise(g).setRunningStateMLS(on ? 1 : 0); },
       [](ZEBGenerator& g, double level, double pan) {
         noise(g).setSignalAmplitudeMLS(level);
         noise(g).setPanValueMLS(pan);
       }},
      {"pseudo-random noise",
       [] { return makeNoise([](ZEBNoiseSignal& n) { n.setRunningStatePsRand(1); }); },
       [](ZEBGenerator& g, bool on) { noise(g).setRunningStatePsRand(on ? 1 : 0); },
       [](ZEBGenerator& g, double level, double pan) {
         noise(g).setSignalAmplitudePsRand(level);
         noise(g).setPanValuePsRand(pan);
       }},
      {"linear sweep", [] { return makeSweep(kSweepLinear, false); },
       [](ZEBGenerator& g, bool on) { g.setRunningState(on ? 1 : 0); },
       [](ZEBGenerator& g, double level, double pan) {
         g.setSignalAmplitude(level);
         g.setPanValue(pan);
       }},
      {"log sweep", [] { return makeSweep(kSweepLogarithmic, false); },
       [](ZEBGenerator& g, bool on) { g.setRunningState(on ? 1 : 0); },
       [](ZEBGenerator& g, double level, double pan) {
         g.setSignalAmplitude(level);
         g.setPanValue(pan);
       }},
      {"log sweep with its cosine", [] { return makeSweep(kSweepLogarithmic, true); },
       [](ZEBGenerator& g, bool on) { g.setRunningState(on ? 1 : 0); },
       [](ZEBGenerator& g, double level, double pan) {
         g.setSignalAmplitude(level);
         g.setPanValue(pan);
         // The cosine gets half the level and the mirrored pan, so its gains move to other targets
         // than the sine's in the same frames.
         sweep(g).setSignalAmplitudeCosine(level * 0.5);
         sweep(g).setPanValueCosine(-pan);
       }},
  };
}

struct Stereo {
  std::vector<int32_t> left, right;
};

// Appends `frames` frames of the output mix over the generator, in blocks.
void render(ZEBGenerator& g, Stereo& out, int32_t frames, int32_t block) {
  for (int32_t done = 0; done < frames;) {
    // The last block may be shorter: 3000 frames in blocks of 97 are 30 full ones and one of 90.
    const int32_t n = std::min(block, frames - done);
    const size_t start = out.left.size();
    // New samples start at 0 for the mix to add to. Resizing can move the storage, so the place is
    // kept as an index and the pointers are taken afterwards.
    out.left.resize(start + static_cast<size_t>(n), 0);
    out.right.resize(start + static_cast<size_t>(n), 0);
    MixSources sources;
    // The generator goes into the slot of its own class, and the other slots stay as MixSources
    // sets them.
    if (dynamic_cast<ZEBPeriodicSignal*>(&g) != nullptr) sources.periodic = &g;
    if (dynamic_cast<ZEBNoiseSignal*>(&g) != nullptr) sources.noise = &g;
    if (dynamic_cast<ZEBSweptSine*>(&g) != nullptr) sources.sweep = &g;
    mixOutput(sources, out.left.data() + start, out.right.data() + start, n, 1);
    done += n;
  }
}

// The share of the way covered at step k: 0 at 0, one half at 240, 1 at 480.
double rise(int32_t k) {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * k / kFade);
}

// The gain and the product are rounded in another order than in the render
// without fades: each truncation moves a sample by less than one 8.24 step,
// and the gains agree to 1e-11.
constexpr double kProductTolerance = 2.0;

// Frames `from` + k - 1, k = 1 .. kFade - 1, are the unfaded ones times
// `gain(k)`; from `from` + kFade - 1 on, those of `after`.
void expectRamp(const Stereo& faded, const Stereo& plain, size_t from,
                const std::function<double(int32_t)>& gain, const char* name) {
  // Covers only the kFade - 1 frames under way. Step 1 falls on frame `from` itself, so the first
  // frame after a change has already moved. The callers check the frames from `from` + 479 on,
  // where equality must be exact.
  for (int32_t k = 1; k < kFade; ++k) {
    const size_t i = from + static_cast<size_t>(k) - 1;
    ASSERT_NEAR(faded.left[i], plain.left[i] * gain(k), kProductTolerance)
        << name << " frame " << i;
    ASSERT_NEAR(faded.right[i], plain.right[i] * gain(k), kProductTolerance)
        << name << " frame " << i;
  }
}

TEST(SignalFadeTest, SwitchedOnRisesFromSilenceThenPlaysAsWithoutFades) {
  for (const FadedSignal& signal : fadedSignals()) {
    auto plain = signal.make();
    auto faded = signal.make();
    // Set after make() has switched the signal on but before a frame is rendered; the rise is
    // still expected from frame 0.
    faded->setFadeSeconds(kFadeSeconds);
    Stereo withoutFade, withFade;
    render(*plain, withoutFade, 3000, 4096);
    // 97 does not divide 480, so the ramp ends inside the fifth block, which covers frames 388 to
    // 484.
    render(*faded, withFade, 3000, 97);
    expectRamp(withFade, withoutFade, 0, rise, signal.name);
    for (size_t i = kFade - 1; i < 3000; ++i) {
      ASSERT_EQ(withFade.left[i], withoutFade.left[i]) << signal.name << " frame " << i;
      ASSERT_EQ(withFade.right[i], withoutFade.right[i]) << signal.name << " frame " << i;
    }
  }
}

TEST(SignalFadeTest, SwitchedOffFadesOutThenStops) {
  for (const FadedSignal& signal : fadedSignals()) {
    auto plain = signal.make();
    auto faded = signal.make();
    // Both get the fade, so their openings match too, and the one that plays on is the reference
    // for the fade-out from frame 1000.
    plain->setFadeSeconds(kFadeSeconds);
    faded->setFadeSeconds(kFadeSeconds);
    Stereo playsOn, switchedOff;
    render(*plain, playsOn, 1000 + kFade, 100);
    render(*faded, switchedOff, 1000, 100);
    signal.setOn(*faded, false);
    // Switching off only starts the fade. The generator has to count as on until the fade is over,
    // or the mix would pass it by and cut the sound.
    EXPECT_TRUE(faded->isOn()) << signal.name << ": it still sounds";
    render(*faded, switchedOff, kFade + 1000, 100);
    expectRamp(
        switchedOff, playsOn, 1000, [](int32_t k) { return 1.0 - rise(k); }, signal.name);
    // The fade has 479 audible steps, on frames 1000 to 1478, so silence begins at 1479.
    for (size_t i = 1000 + kFade - 1; i < switchedOff.left.size(); ++i) {
      ASSERT_EQ(switchedOff.left[i], 0) << signal.name << " frame " << i;
      ASSERT_EQ(switchedOff.right[i], 0) << signal.name << " frame " << i;
    }
    EXPECT_FALSE(faded->isOn()) << signal.name;
  }
}

// The largest step between neighbouring samples of one channel.
int64_t largestStep(const std::vector<int32_t>& samples, size_t from, size_t to) {
  int64_t largest = 0;
  // Each sample is compared with the one before it, so the first possible index is 1. With a later
  // `from`, the step into `from` counts as well.
  for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
    // Widened to 64 bits, because the difference of two int32 samples may not fit in 32.
    largest = std::max<int64_t>(largest, std::llabs(int64_t{samples[i]} - samples[i - 1]));
  }
  return largest;
}

TEST(SignalFadeTest, LevelAndPanMoveWithoutAStepAndArriveExactly) {
  for (const FadedSignal& signal : fadedSignals()) {
    // Has no fade time, so its gains jump at frame 1000. From frame 1479 on the faded one must
    // equal it bit for bit: the ramp has to arrive at the target itself, not merely near it.
    auto stepped = signal.make();
    auto faded = signal.make();
    faded->setFadeSeconds(kFadeSeconds);
    Stereo jumps, glides;
    render(*stepped, jumps, 1000, 100);
    render(*faded, glides, 1000, 100);
    signal.setLevelAndPan(*stepped, 1.0, -0.6);
    signal.setLevelAndPan(*faded, 1.0, -0.6);
    render(*stepped, jumps, 3000, 100);
    render(*faded, glides, 3000, 100);
    for (size_t i = 1000 + kFade - 1; i < 4000; ++i) {
      ASSERT_EQ(glides.left[i], jumps.left[i]) << signal.name << " frame " << i;
      ASSERT_EQ(glides.right[i], jumps.right[i]) << signal.name << " frame " << i;
    }
  }
  // A sine's own steepest step at its new, higher level bounds every step of
  // the change: the gain moves slowly against a 997 Hz sine.
  const FadedSignal sine = fadedSignals().front();
  // The run without fades shows that the measure does detect a jump; otherwise the bound on the
  // faded run would prove little.
  for (const double fade : {0.0, kFadeSeconds}) {
    auto g = sine.make();
    g->setFadeSeconds(fade);
    Stereo out;
    render(*g, out, 1000, 100);
    sine.setLevelAndPan(*g, 1.0, -0.6);
    render(*g, out, 3000, 100);
    // From frame 2000 the ramp is long over, so this is the sine's own movement at the new level.
    const int64_t own =
        std::max(largestStep(out.left, 2000, 4000), largestStep(out.right, 2000, 4000));
    // Spans the change at frame 1000 and the whole ramp after it.
    const int64_t atChange =
        std::max(largestStep(out.left, 990, 2000), largestStep(out.right, 990, 2000));
    if (fade == 0.0) {
      EXPECT_GT(atChange, own + 1) << "without fades the level steps";
    } else {
      // The ramp moves the gain by at most pi / 960 of its change per frame, about 0.003, while
      // the sine itself moves by up to 0.13 of its level. The extra 1 allows for truncation.
      EXPECT_LE(atChange, own + 1);
    }
  }
}

TEST(SignalFadeTest, BlocksDoNotMatter) {
  for (const FadedSignal& signal : fadedSignals()) {
    std::vector<Stereo> renders;
    // The changes come at the same frames in each run, and the three sizes divide all the lengths
    // rendered, so the runs differ only in how the work is cut.
    for (const int32_t block : {480, 96, 32}) {
      auto g = signal.make();
      g->setFadeSeconds(kFadeSeconds);
      Stereo out;
      render(*g, out, 960, block);
      signal.setLevelAndPan(*g, 0.8, 0.4);
      render(*g, out, 480, block);  // a new target while the ramp is under way
      signal.setOn(*g, false);
      render(*g, out, 960, block);
      // The 960 frames since switching off are twice the fade, so the signal has stopped and rises
      // from silence again.
      signal.setOn(*g, true);
      render(*g, out, 1440, block);
      renders.push_back(out);
    }
    // Exact equality, without a tolerance: the gain of a frame must not depend on where a block
    // begins.
    for (size_t r = 1; r < renders.size(); ++r) {
      EXPECT_EQ(renders[r].left, renders[0].left) << signal.name;
      EXPECT_EQ(renders[r].right, renders[0].right) << signal.name;
    }
  }
}

}  // namespace
}  // namespace tonvale
