#pragma once

#include "control/ControlKeys.h"
#include "control/SignalSettings.h"

namespace tonvale::control {

// One change a remote command asks for, read and checked against the rules
// already: a signal switched on or off, one setting set, or every signal off.
// `next` is every setting as it is to be once the change is made.
struct Change {
  enum class Kind : uint8_t { switchOn, switchOff, set, stopAll };
  Kind kind = Kind::set;
  Signal signal = Signal::a;         // what is switched, or what the setting belongs to
  Setting setting = Setting::aWave;  // for set
  SignalSettings next;
};

// Makes `change` the way every target does: `switchSignal(signal, on)` for a
// switch, and for each signal when every signal goes off; `set(change)` for a
// setting.
template <typename Switch, typename Set>
void makeChange(const Change& change, Switch&& switchSignal, Set&& set) {
  switch (change.kind) {
    case Change::Kind::switchOn:
      switchSignal(change.signal, true);
      break;
    case Change::Kind::switchOff:
      switchSignal(change.signal, false);
      break;
    case Change::Kind::stopAll:
      for (const Signal signal : allSignals()) switchSignal(signal, false);
      break;
    case Change::Kind::set:
      set(change);
      break;
  }
}

// What the remote commands drive: the generators of a running play, or the
// desktop app's screens. main thread
class ControlTarget {
 public:
  virtual ~ControlTarget() = default;

  // The rate the signals play at, against which frequencies are checked.
  virtual double sampleRate() const = 0;
  // Every setting as it stands, with what plays now.
  virtual SignalSettings settings() const = 0;
  // Makes the change. A target that cannot hold a value the rules let
  // through (a window's level stops at 100 %) throws UsageError before it
  // changes anything.
  virtual void apply(const Change& change) = 0;
};

}  // namespace tonvale::control
