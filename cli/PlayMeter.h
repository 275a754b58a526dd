#pragma once

#include <CLI/App.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "analysis/BlockLevels.h"
#include "analysis/OutputTap.h"

namespace tonvale::cli {

// --meter: play's one-line meter on standard error.
CLI::Option* addMeterOption(CLI::App& command, bool& meter);

// The meter line: each channel's peak and RMS in dBFS over what was played
// since the last line, rewritten in place at most four times a second, only
// when asked for and only when standard error is a terminal. Its levels come
// from the tap on the device's render path (which it owns: the tap must
// outlive the device's stream, so the meter is made first).
//
// It writes to the terminal itself, as standard error was when the meter was
// made: play passes its standard error through a filter of whole lines, and
// the meter's line is never ended. So it is made before that filter. main
// thread
class PlayMeter {
 public:
  static constexpr std::chrono::milliseconds kInterval{250};

  explicit PlayMeter(bool wanted);
  ~PlayMeter();
  PlayMeter(const PlayMeter&) = delete;
  PlayMeter& operator=(const PlayMeter&) = delete;

  // What the device hands its blocks to; null when no meter is shown.
  OutputTap* tap() const { return tap_.get(); }
  // Takes the levels written since the last call and, once an interval has
  // passed, shows them. Once a stop is asked for, the line goes, leaving the
  // terminal's line to the message that follows.
  void show();
  // Erases the line, for what is printed next.
  void finish();

  // One write of the whole text, so a line passed on meanwhile never splits it.
  void write(const std::string& text) const;

  // "peak -20.0 | -20.0  RMS -20.0 | -20.0 dBFS", with "  CLIP 1 2" for a
  // channel beyond full scale.
  static std::string line(const LevelTotals& channel1, const LevelTotals& channel2);

 private:
  using Clock = std::chrono::steady_clock;
  int terminal_ = -1;  // a descriptor of standard error's terminal; -1: no meter
  std::unique_ptr<OutputTap> tap_;
  LevelTotals interval_[2];
  Clock::time_point lastShown_;
  bool shown_ = false;
  bool stopped_ = false;
};

}  // namespace tonvale::cli
