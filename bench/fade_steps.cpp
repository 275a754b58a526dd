// Not a benchmark: the largest step between neighbouring samples at each
// change a user makes, without fades and with 10 ms fades, beside the
// signal's own largest step away from any change. The generators play
// through the output mix in blocks of 512 frames at 48 kHz, as the desktop
// app's controller plays them; each change is made between two blocks, as the
// screens make it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/EndFade.h"
#include "engine/OutputMix.h"
#include "engine/ZEBMasterOutput.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace {

using namespace tonvale;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
constexpr int64_t kChangeAt = 23552;  // a block boundary, half a second in
constexpr int64_t kLength = 48128;
constexpr double kStep = 1.0 / 16777216.0;  // one 8.24 step

struct Generators {
  std::unique_ptr<ZEBPeriodicSignal> periodic = makeGenerator<ZEBPeriodicSignal>();
  std::unique_ptr<ZEBNoiseSignal> noise = makeGenerator<ZEBNoiseSignal>();
  std::unique_ptr<ZEBSweptSine> sweep = makeGenerator<ZEBSweptSine>();
  std::unique_ptr<ZEBMasterOutput> master = makeGenerator<ZEBMasterOutput>();
  EndFade endFade;

  explicit Generators(double fadeSeconds) {
    periodic->setSamplePeriod(1.0 / kRate);
    periodic->resetGenerator();
    noise->setSamplePeriod(1.0 / kRate);
    noise->resetGenerator();
    sweep->setSampleRate(kRate);
    for (ZEBGenerator* g :
         {static_cast<ZEBGenerator*>(periodic.get()), static_cast<ZEBGenerator*>(noise.get()),
          static_cast<ZEBGenerator*>(sweep.get())}) {
      g->setFadeSeconds(fadeSeconds);
    }
  }
  void startA(int32_t waveform, double level) {
    periodic->setSignalType(waveform);
    periodic->setSignalAmplitude(level);
    periodic->switchSignalOn(0, true);
  }
  void startB(double level) {
    periodic->setSignalAmplitude2(level);
    periodic->switchSignalOn(1, true);
  }
  void startSweep(int32_t type, double bottom, double top, double seconds, bool repeat) {
    sweep->setBottomFrequency(bottom);
    sweep->setTopFrequency(top);
    sweep->setSweepDuration(static_cast<int32_t>(seconds * kRate));
    sweep->setSweepType(type);
    sweep->setSweepRepeat(repeat ? 1 : 0);
    sweep->resetSweepTime();
    sweep->setRunningState(1);
  }
};

struct Action {
  const char* name;
  std::function<void(Generators&)> before;  // at frame 0
  std::function<void(Generators&)> change;  // at kChangeAt; none: the start and the end
  int64_t length = kLength;
  std::function<void(Generators&)> earlier = nullptr;  // at kEarlier, left out of the own step
};

constexpr int64_t kEarlier = 12288;  // a block boundary, a quarter second in

double largestStep(const std::vector<double>& x, int64_t from, int64_t to) {
  double largest = 0.0;
  for (int64_t i = std::max<int64_t>(from, 1); i < std::min<int64_t>(to, std::ssize(x)); ++i) {
    largest =
        std::max(largest, std::fabs(x[static_cast<size_t>(i)] - x[static_cast<size_t>(i - 1)]));
  }
  return largest;
}

// Both channels as full-scale values, one after the other, with one silent
// frame before each and one after (the sound card's silence around the
// signal); `withChange` false leaves the change out.
struct Output {
  std::vector<double> channel[2];
};

Output render(const Action& action, double fadeSeconds, bool withChange) {
  Generators g(fadeSeconds);
  action.before(g);
  if (!action.change) g.endFade.schedule(action.length, static_cast<int32_t>(fadeSeconds * kRate));
  Output out;
  for (auto& c : out.channel) c.push_back(0.0);
  std::vector<int32_t> channel1(kBlock), channel2(kBlock);
  for (int64_t done = 0; done < action.length; done += kBlock) {
    if (action.earlier && done == kEarlier) action.earlier(g);
    if (withChange && action.change && done == kChangeAt) action.change(g);
    std::fill(channel1.begin(), channel1.end(), 0);
    std::fill(channel2.begin(), channel2.end(), 0);
    MixSources sources{g.noise.get(), g.sweep.get(), g.periodic.get(), g.master.get(),
                       action.change ? nullptr : &g.endFade};
    const auto frames = static_cast<int32_t>(std::min<int64_t>(kBlock, action.length - done));
    mixOutput(sources, channel1.data(), channel2.data(), frames, 1);
    for (int32_t i = 0; i < frames; ++i) {
      out.channel[0].push_back(channel1[static_cast<size_t>(i)] * kStep);
      out.channel[1].push_back(channel2[static_cast<size_t>(i)] * kStep);
    }
  }
  for (auto& c : out.channel) c.push_back(0.0);
  return out;
}

double largestStep(const Output& out, int64_t from, int64_t to) {
  return std::max(largestStep(out.channel[0], from, to), largestStep(out.channel[1], from, to));
}

// The last frame that sounds, without fades.
int64_t lastSounding(const Output& out) {
  for (auto i = static_cast<int64_t>(out.channel[0].size()) - 1; i > 0; --i) {
    if (out.channel[0][static_cast<size_t>(i)] != 0.0 ||
        out.channel[1][static_cast<size_t>(i)] != 0.0) {
      return i;
    }
  }
  return 0;
}

struct Row {
  const char* name;
  double own;
  double off;
  double on;
};

// Two fades and a little either side of a change count as the change.
constexpr int64_t kReach = 2 * 480 + 64;

// A change: the signal's own step is the larger of the unchanged signal's
// in the same stretch and the changed one's after its fades.
Row changeRow(const Action& action) {
  const Output unchanged = render(action, 0.0, false);
  const Output off = render(action, 0.0, true);
  const Output on = render(action, 0.01, true);
  const int64_t at = kChangeAt + 1;
  const int64_t after = at + kReach;
  const auto end = static_cast<int64_t>(off.channel[0].size()) - 1000;
  const double own = std::max(largestStep(unchanged, at - 64, after), largestStep(off, after, end));
  return {action.name, own, largestStep(off, at - 64, after), largestStep(on, at - 64, after)};
}

// The start, from the silence before it, and the end, into the silence
// after it: the signal's own step is its own next to them.
Row startRow(const Action& action, const char* name) {
  const Output off = render(action, 0.0, false);
  const Output on = render(action, 0.01, false);
  return {name, largestStep(off, 2, 1 + kReach), largestStep(off, 1, 1 + kReach),
          largestStep(on, 1, 1 + kReach)};
}

Row endRow(const Action& action, const char* name) {
  const Output off = render(action, 0.0, false);
  const Output on = render(action, 0.01, false);
  const int64_t last = lastSounding(off);
  return {name, largestStep(off, last - kReach, last + 1),
          largestStep(off, last - kReach, last + 2), largestStep(on, last - kReach, last + 2)};
}

}  // namespace

int main() {
  using P = ZEBPeriodicSignal;
  const std::vector<Action> actions = {
      {"A off (sine 1 kHz, 100 %)", [](Generators& g) { g.startA(P::kSine, 1.0); },
       [](Generators& g) {
         g.periodic->setRunningState(0);
         g.periodic->startGeneratorForSignal(0);
       }},
      {"B on while A plays (B 20 %)", [](Generators& g) { g.startA(P::kSine, 1.0); },
       [](Generators& g) { g.startB(0.2); }},
      {"noise off (random, 10 %)", [](Generators& g) { g.noise->setRunningState(1); },
       [](Generators& g) { g.noise->setRunningState(0); }},
      {"sweep off (lin 20 Hz-20 kHz, 10 s)",
       [](Generators& g) { g.startSweep(kSweepLinear, 20.0, 20000.0, 10.0, true); },
       [](Generators& g) { g.sweep->setRunningState(0); }},
      {"A level 10 % to 50 %", [](Generators& g) { g.startA(P::kSine, 0.1); },
       [](Generators& g) { g.periodic->setSignalAmplitude(0.5); }},
      {"A pan 0 to -100", [](Generators& g) { g.startA(P::kSine, 0.5); },
       [](Generators& g) { g.periodic->setPanValue(-1.0); }},
      {"B phase 0 to 90 degrees",
       [](Generators& g) {
         g.startA(P::kSine, 0.5);
         g.startB(0.5);
       },
       [](Generators& g) {
         g.periodic->setInitialPhaseB(0.25);
         g.periodic->startGeneratorForSignal(1);
       }},
      {"A sine to triangle (50 %)", [](Generators& g) { g.startA(P::kSine, 0.5); },
       [](Generators& g) {
         g.periodic->setSignalType(P::kTriangle);
         g.periodic->switchSignalToTriangle(0);
       }},
      {"sweep top 10 kHz to 5 kHz, running",
       [](Generators& g) { g.startSweep(kSweepLinear, 100.0, 10000.0, 2.0, true); },
       [](Generators& g) { g.sweep->setTopFrequency(5000.0); }},
      {"sweep resumed after a pause (lin 100-150 Hz, 10 %)",
       [](Generators& g) { g.startSweep(kSweepLinear, 100.0, 150.0, 2.0, true); },
       [](Generators& g) { g.sweep->setRunningState(1); }, kLength,
       [](Generators& g) { g.sweep->setRunningState(0); }},
      {"start of a render (A sine 997 Hz, 100 %)",
       [](Generators& g) {
         g.periodic->setFundamentalFrequency(997.0, 0);
         g.startA(P::kSine, 1.0);
       },
       nullptr},
      {"start of a single log sweep (20 Hz-20 kHz-20 Hz, 100 %)",
       [](Generators& g) {
         g.sweep->setSweepDirection(kSweepUpThenDown);
         g.startSweep(kSweepLogarithmic, 20.0, 20000.0, 0.25, false);
         g.sweep->setSignalAmplitude(1.0);
       },
       nullptr, 24600},
      {"the same with --sweep-phase zero --sweep-taper 10",
       [](Generators& g) {
         g.sweep->setStartsAtZeroPhase(true);
         g.sweep->setTaperSeconds(0.01);
         g.sweep->setSweepDirection(kSweepUpThenDown);
         g.startSweep(kSweepLogarithmic, 20.0, 20000.0, 0.25, false);
         g.sweep->setSignalAmplitude(1.0);
       },
       nullptr, 24600},
  };
  std::vector<Row> rows;
  for (const Action& action : actions) {
    if (action.change) {
      rows.push_back(changeRow(action));
    } else {
      rows.push_back(startRow(action, action.name));
      rows.push_back(endRow(action, "  ... its end"));
    }
  }
  std::printf("%-58s %10s %10s %10s  %s\n", "change", "own step", "fades off", "10 ms fade",
              "10 ms within own + 1 step");
  bool allWithin = true;
  for (const Row& row : rows) {
    const bool within = row.on <= row.own + kStep * 1.5;
    allWithin = allWithin && within;
    std::printf("%-58s %10.6f %10.6f %10.6f  %s\n", row.name, row.own, row.off, row.on,
                within ? "yes" : "no");
  }
  return allWithin ? 0 : 1;
}
