#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/ZEBSweptSine.h"
#include "ui/controls/Label.h"
#include "ui/controls/SegmentedControl.h"

namespace tonvale {

// What a level means at the output: beside each level field, the peak in
// dBFS of that signal on each channel it reaches (its level through the pan
// law), and for the noises their RMS too. A noise's peak and RMS for its
// level are measured once per kind, filter and length on a generator of the
// readouts' own, the way the output meter measures (analysis/), and kept; the
// random noise's RMS is its long-run value.
// main thread
class LevelReadouts {
 public:
  // The screens' generators and the controls that say which signal a screen
  // shows, as the screens read them; any may be absent.
  struct Sources {
    const ZEBPeriodicSignal* periodic = nullptr;
    const SegmentedControl* periodicSignal = nullptr;  // 1: B, else A
    const ZEBNoiseSignal* noise = nullptr;
    const SegmentedControl* noiseType = nullptr;  // 0 random, 1 MLS, 2 pseudo-random
    const ZEBSweptSine* sweep = nullptr;
  };
  struct Outlets {
    Label* periodic = nullptr;
    Label* noise = nullptr;
    Label* sweep = nullptr;
  };

  LevelReadouts(const Sources& sources, const Outlets& outlets);

  // Shows what the generators hold now; a text that did not change is left.
  void refresh();

  // A signal's figures at level 1, before the pan law: its peak value and its
  // RMS value, full scale 1.0.
  struct UnitLevels {
    double peak = 0.0;
    double rms = 0.0;
  };
  enum class Noise { random, mls, psRand };
  // Measured on a generator of its own: `length` is the MLS order index or the
  // pseudo-random length (ignored for the random noise).
  static UnitLevels measureNoise(Noise noise, int32_t filter, int32_t length, bool appendZero);

  // "peak  1: -26.0   2: -26.0 dBFS", a channel's part only where its gain is
  // above 0; with `rms`, a second line of RMS levels; "silent" for none.
  static std::string readoutText(const double gains[2], const UnitLevels& unit, bool rms);
  // What the readouts' tooltips say, for a signal with and without its RMS.
  static std::string toolTip(bool rms);

 private:
  UnitLevels noiseLevels(Noise noise, int32_t filter, int32_t length, bool appendZero);
  static void show(Label* label, const std::string& text);

  Sources sources_;
  Outlets outlets_;
  std::map<std::tuple<Noise, int32_t, int32_t, bool>, UnitLevels> measured_;
};

}  // namespace tonvale
